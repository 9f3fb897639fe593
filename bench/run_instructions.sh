#!/usr/bin/env bash
# Instructions of whole runs, this tree's ZANDOVIR against an earlier commit's,
# counted by valgrind's callgrind: unlike times, the counts do not move with the
# load of a shared machine, so a small difference is a real one. Both programs run
# the same case for scripts (--batch, no viewer), in folders of their own.
#
# Usage: bench/run_instructions.sh [N ...]   (default: 1000000)
#   BASELINE=<commit>  the program to compare with (default f522358)
#   BENCH_DIR=<folder> where the builds and the cases go (default: a folder in /tmp)
#
# Prints per N the instructions of each program (millions) and their ratio, and
# checks that both wrote the same bytes (the report after its header, which holds
# the time of the run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
baseline=${BASELINE:-f522358}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000)
work=$(mktemp -d "${BENCH_DIR:-/tmp}/zandovir-instructions.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "building this tree and $baseline (Release) in $work" >&2
cmake -S "$root" -B "$work/build-new" -DCMAKE_BUILD_TYPE=Release -DZANDOVIR_TESTS=OFF >/dev/null
cmake --build "$work/build-new" -j2 --target zandovir >/dev/null
mkdir -p "$work/baseline-src"
git -C "$root" archive "$baseline" | tar -x -C "$work/baseline-src"
cmake -S "$work/baseline-src" -B "$work/build-old" -DCMAKE_BUILD_TYPE=Release -DZANDOVIR_TESTS=OFF >/dev/null
cmake --build "$work/build-old" -j2 --target zandovir >/dev/null

# count PROGRAM FOLDER: the instructions of one run in FOLDER.
count() {
  (
    cd "$2"
    for f in T u e s; do printf 'a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n' > "$f.gnu"; done
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$1" --batch >/dev/null 2>&1 </dev/null
    awk '/^summary:/ {print $2}' "$work/callgrind.out"
  )
}

printf '%9s | %14s | %14s | %7s\n' n "$baseline (M)" "this tree (M)" ratio
for n in "${sizes[@]}"; do
  for side in old new; do
    mkdir -p "$work/case-$side"
    printf '%s\n1\n100\n20\n50\n1e4\n1.2e-5\n2e11\n1e-4\n'"'"'Bench'"'"'\n' "$n" > "$work/case-$side/dados.ent"
  done
  old=$(count "$work/build-old/zandovir" "$work/case-old")
  new=$(count "$work/build-new/zandovir" "$work/case-new")
  for f in T.dat u.dat e.dat s.dat; do
    cmp -s "$work/case-new/$f" "$work/case-old/$f" || { echo "$f differs" >&2; exit 1; }
  done
  cmp -s <(tail -c +157 "$work/case-new/saida.txt") <(tail -c +157 "$work/case-old/saida.txt") ||
    { echo "saida.txt differs after its header" >&2; exit 1; }
  awk -v n="$n" -v o="$old" -v w="$new" 'BEGIN {printf "%9d | %14.1f | %14.1f | %7.4f\n", n, o / 1e6, w / 1e6, w / o}'
done
