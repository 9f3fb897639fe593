#!/usr/bin/env bash
# Instructions per E24.15 field, a figure the machine's load does not move: runs
# exponent_field_bench's field loop (the same mixed values) under callgrind and
# divides formatE24_15's inclusive instruction count (its exact way included) by
# its calls.
# Usage: bench/field_instructions.sh   (builds build-bench/ like field_ratios.sh; needs valgrind)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZANDOVIR_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target exponent_field_bench >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" "$build/exponent_field_bench" \
  --benchmark_filter='^formatE24_15All' --benchmark_repetitions=1 --benchmark_min_time=0.01 >/dev/null 2>&1
callgrind_annotate --inclusive=yes --tree=caller "$out" 2>/dev/null | awk '
  # "  4,366,940 (60.54%)  < ???:caller (40,960x) [...]" lines lead to the "*" line of the callee.
  /<.*\(.*x\)/ { gsub(/,/, "", $1); calls = $0; sub(/.*\(/, "", calls); sub(/x\).*/, "", calls); gsub(/,/, "", calls) }
  /\* .*zandovir::formatE24_15\(double, char\*\)/ { gsub(/,/, "", $1); printf "formatE24_15: %.1f instructions per field (%d calls)\n", $1 / calls, calls; exit }'
