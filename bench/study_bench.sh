#!/usr/bin/env bash
# Time and peak memory of a whole convergence study up to the default largest grid
# (2^22 + 1 nodes), from the heated bar with 3 nodes (22 grids).
# Usage: bench/study_bench.sh   (REPEATS runs, default 3; needs /usr/bin/time)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repeats=${REPEATS:-3}
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j2 --target zandovir-study >/dev/null
work=$(mktemp -d "${BENCH_DIR:-$root/build}/bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/case"
printf '#!/bin/sh\nexit 0\n' > "$work/bin/wgnuplot"
chmod +x "$work/bin/wgnuplot"
printf '3\n1.0\n100\n20\n50\n1.0E4\n1.2E-5\n2.0E11\n1.0E-4\n%s\n' "'Barra aquecida'" > "$work/case/dados.ent"
cd "$work/case"
for run in $(seq "$repeats"); do
  PATH="$work/bin:$PATH" /usr/bin/time -f "run $run: %e s wall, %U s user, %S s system, peak %M KiB" \
    "$root/build/zandovir-study" >/dev/null
done
echo "grids: $(($(wc -l < convergence.dat) - 1)), the largest $(tail -n 1 convergence.dat | cut -d' ' -f1) nodes"
