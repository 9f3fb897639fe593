#!/usr/bin/env bash
# The exponent field against std::to_chars(scientific, 17) and snprintf("%24.15E"):
# runs exponent_field_bench (all four in the same binary, on the same mixed values,
# each repeated 15 times) and prints the time per value of each, median and least,
# and how many times faster the field is than the other two.
# Usage: bench/field_ratios.sh   (builds build-bench/ with ZANDOVIR_BENCH=ON first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZANDOVIR_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target exponent_field_bench >/dev/null
"$build/exponent_field_bench" 2>/dev/null | awk '
  # "formatE24_15All/repeats:15_median ... per_value=9.87809ns": seconds per value.
  /_(median|min) / {
    split($1, name, "/"); statistic = $1; sub(/.*_/, "", statistic)
    for (i = 2; i <= NF; ++i) if ($i ~ /^per_value=/) {
      value = $i; sub(/^per_value=/, "", value)
      scale = 1
      if (value ~ /ns$/) scale = 1e-9; else if (value ~ /us$/) scale = 1e-6; else if (value ~ /ms$/) scale = 1e-3
      sub(/[a-z]+$/, "", value)
      t[name[1], statistic] = value * scale
    }
  }
  END {
    printf "%-24s %12s %12s\n", "per value", "median", "least"
    split("formatE24_15All toCharsScientific17All snprintfAll formatExponentFieldAll", names, " ")
    for (k = 1; k <= 4; ++k) printf "%-24s %10.2f ns %10.2f ns\n", names[k], t[names[k], "median"] * 1e9, t[names[k], "min"] * 1e9
    for (k = 2; k <= 3; ++k) printf "E24.15 field faster than %-22s %6.1fx (median) %6.1fx (least)\n", names[k],
      t[names[k], "median"] / t["formatE24_15All", "median"], t[names[k], "min"] / t["formatE24_15All", "min"]
  }'
