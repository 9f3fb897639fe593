#!/usr/bin/env bash
# Whole runs of the web build under Node.js (web/zandovir-node.mjs) beside the
# native program, at N nodes (default 1000000), in alternating pairs; prints the
# median wall seconds of each and the median of the per-pair ratios (web / native),
# and counts the rows of each table where the two differ (the closed form's squares
# come from each platform's pow: glibc's, with FMA where the processor has it, and
# musl's in WebAssembly, which differ in the last bit for a few coordinates in a
# thousand at fine grids).
# Usage: bench/web_runs.sh [N]   (PAIRS=<count>, default 5)
#   NATIVE=<program> (default build/zandovir)  ZANDOVIR_WEB_BUILD=<folder> (default build-web)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-1000000}
pairs=${PAIRS:-5}
native=$(realpath "${NATIVE:-$root/build/zandovir}")
export ZANDOVIR_WEB_BUILD=${ZANDOVIR_WEB_BUILD:-$root/build-web}
work=$(mktemp -d "${BENCH_DIR:-/tmp}/zandovir-web.XXXXXX")
trap 'rm -rf "$work"' EXIT
for which in native web; do
  mkdir -p "$work/$which"
  for f in T u e s; do printf 'a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n' > "$work/$which/$f.gnu"; done
  printf '%s\n1\n100\n20\n50\n1e4\n1.2e-5\n2e11\n1e-4\n'"'"'Bench'"'"'\n' "$n" > "$work/$which/dados.ent"
done
seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null 2>&1 </dev/null; end=$(date +%s.%N); echo "$end - $start" | bc -l; }
native_times=(); web_times=(); ratios=()
for ((i = 0; i < pairs; ++i)); do
  a=$(seconds "$native" --batch -C "$work/native")
  b=$(seconds node "$root/web/zandovir-node.mjs" --batch -C "$work/web")
  native_times+=("$a"); web_times+=("$b"); ratios+=("$(echo "$b / $a" | bc -l)")
done
for f in T.dat u.dat e.dat s.dat; do
  echo "$f: $(diff "$work/native/$f" "$work/web/$f" | grep -c '^<' || true) rows of $n differ"
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
printf 'n = %s, %s pairs: native %.3f s, web under Node.js %.3f s, ratio %.2f (median of the pairs)\n' "$n" "$pairs" \
  "$(median "${native_times[@]}")" "$(median "${web_times[@]}")" "$(median "${ratios[@]}")"
