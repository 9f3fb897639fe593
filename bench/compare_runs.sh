#!/usr/bin/env bash
# Whole runs of this tree's ZANDOVIR against an earlier commit's, side by side in
# one folder: each pair runs both programs once, in alternating order, so that a
# busy machine weighs on both alike. Viewers are stubs that return at once.
#
# Usage: bench/compare_runs.sh [N ...]      (default: 1000000 10000000)
#   BASELINE=<commit>  the program to compare with (default 31a1940)
#   PAIRS=<count>      pairs of runs per N (default 3; the medians are quoted)
#   BENCH_DIR=<folder> where the builds and the case go (default: a folder in /tmp)
#
# Prints per N: the median wall, user and system seconds of each program, the
# median of the per-pair ratios (this tree / baseline) and the peak memory per node.
# Both programs must write the same bytes: the tables whole and the report after
# its header (which holds the time of the run) are compared after every pair.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
baseline=${BASELINE:-31a1940}
pairs=${PAIRS:-3}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000 10000000)
work=$(mktemp -d "${BENCH_DIR:-/tmp}/zandovir-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "building this tree and $baseline (Release) in $work" >&2
cmake -S "$root" -B "$work/build-new" -DCMAKE_BUILD_TYPE=Release -DZANDOVIR_TESTS=OFF >/dev/null
cmake --build "$work/build-new" -j2 --target zandovir >/dev/null
mkdir -p "$work/baseline-src"
git -C "$root" archive "$baseline" | tar -x -C "$work/baseline-src"
cmake -S "$work/baseline-src" -B "$work/build-old" -DCMAKE_BUILD_TYPE=Release -DZANDOVIR_TESTS=OFF >/dev/null
cmake --build "$work/build-old" -j2 --target zandovir >/dev/null
new="$work/build-new/zandovir"
old="$work/build-old/zandovir"

mkdir -p "$work/bin" "$work/case-new" "$work/case-old"
printf '#!/bin/sh\nexit 0\n' > "$work/bin/notepad"
cp "$work/bin/notepad" "$work/bin/wgnuplot"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH"

# run PROGRAM FOLDER: one run in FOLDER after removing its outputs; prints
# "wall user system peak-KiB".
run() {
  (
    cd "$2"
    rm -f T.dat u.dat e.dat s.dat saida.txt
    for f in T u e s; do printf 'a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n' > "$f.gnu"; done
    sync
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$1" >/dev/null 2>&1 </dev/null
    cat "$work/time"
  )
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
same_outputs() {
  for f in T.dat u.dat e.dat s.dat; do
    cmp -s "$work/case-new/$f" "$work/case-old/$f" || { echo "$f differs" >&2; return 1; }
  done
  cmp -s <(tail -c +157 "$work/case-new/saida.txt") <(tail -c +157 "$work/case-old/saida.txt") ||
    { echo "saida.txt differs after its header" >&2; return 1; }
}

printf '%9s | %23s | %23s | %6s %6s | %9s %9s\n' "" "baseline $baseline" "this tree" "" "" "peak B/node" ""
printf '%9s | %7s %7s %7s | %7s %7s %7s | %6s %6s | %9s %9s\n' \
  n wall user sys wall user sys ratio range baseline this
for n in "${sizes[@]}"; do
  for folder in case-new case-old; do
    printf '%s\n1\n100\n20\n50\n1e4\n1.2e-5\n2e11\n1e-4\n'"'"'Bench'"'"'\n' "$n" > "$work/$folder/dados.ent"
  done
  : > "$work/old.times"; : > "$work/new.times"; : > "$work/ratios"
  for ((i = 0; i < pairs; i++)); do
    if ((i % 2 == 0)); then
      run "$old" "$work/case-old" >> "$work/old.times"
      run "$new" "$work/case-new" >> "$work/new.times"
    else
      run "$new" "$work/case-new" >> "$work/new.times"
      run "$old" "$work/case-old" >> "$work/old.times"
    fi
    same_outputs
    paste <(tail -1 "$work/new.times") <(tail -1 "$work/old.times") | awk '{print $1 / $5}' >> "$work/ratios"
  done
  col() { awk -v c="$2" '{print $c}' "$1" | median; }
  low=$(sort -g "$work/ratios" | head -1)
  high=$(sort -g "$work/ratios" | tail -1)
  printf '%9s | %7.3f %7.3f %7.3f | %7.3f %7.3f %7.3f | %6.3f %6s | %9.1f %9.1f\n' "$n" \
    "$(col "$work/old.times" 1)" "$(col "$work/old.times" 2)" "$(col "$work/old.times" 3)" \
    "$(col "$work/new.times" 1)" "$(col "$work/new.times" 2)" "$(col "$work/new.times" 3)" \
    "$(median < "$work/ratios")" "$(printf '%.2f-%.2f' "$low" "$high")" \
    "$(echo "$(col "$work/old.times" 4) * 1024 / $n" | bc -l)" \
    "$(echo "$(col "$work/new.times" 4) * 1024 / $n" | bc -l)"
done
