#!/usr/bin/env bash
# Instructions of whole runs, this tree against an earlier commit, counted by
# valgrind's callgrind (which a busy machine does not move): one run of each at N
# nodes with --batch, the total and the solver's share (the functions of
# src/solver/: grid, closed form, systems, Thomas, strain, stress).
# Usage: bench/solve_instructions.sh [N]   (default 1000000)
#   BASELINE=<commit> (default f522358, before the formulas over their number type)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
baseline=${BASELINE:-f522358}
n=${1:-1000000}
work=$(mktemp -d "${BENCH_DIR:-/tmp}/zandovir-instructions.XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$work/build-new" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build-new" -j2 --target zandovir >/dev/null
mkdir -p "$work/baseline-src"
git -C "$root" archive "$baseline" | tar -x -C "$work/baseline-src"
cmake -S "$work/baseline-src" -B "$work/build-old" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build-old" -j2 --target zandovir >/dev/null
for which in old new; do
  mkdir -p "$work/case-$which"
  cd "$work/case-$which"
  for f in T u e s; do printf 'a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n' > "$f.gnu"; done
  printf '%s\n1\n100\n20\n50\n1e4\n1.2e-5\n2e11\n1e-4\n'"'"'Bench'"'"'\n' "$n" > dados.ent
  valgrind --tool=callgrind --callgrind-out-file="$work/$which.out" "$work/build-$which/zandovir" --batch \
    >/dev/null 2>&1 </dev/null
  total=$(callgrind_annotate "$work/$which.out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
  solver=$(callgrind_annotate --inclusive=no "$work/$which.out" 2>/dev/null |
    grep -E 'buildGrid|computeClosedForm|buildThermalSystem|buildMechanicalSystem|solveTridiagonal|computeStrain|computeStress|computeNumericForces' |
    awk '{gsub(",", "", $1); s += $1} END {print s + 0}')
  label=$([ "$which" = old ] && echo "$baseline" || echo "this tree")
  printf '%-10s n = %s: %.1f M instructions, of which the solver %.1f M\n' "$label" "$n" \
    "$(echo "$total / 1000000" | bc -l)" "$(echo "$solver / 1000000" | bc -l)"
done
