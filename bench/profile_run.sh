#!/usr/bin/env bash
# Where a whole run spends its time: one run of PROGRAM at N nodes under `perf record`
# (cpu-clock sampling, which works without hardware counters, in a virtual machine
# too), then the share of the kernel and of the program, and the symbols that take
# most of the samples.
# Usage: bench/profile_run.sh [PROGRAM] [N]   (default: build/zandovir, 1000000)
# perf comes with Debian's linux-perf.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/zandovir}")
n=${2:-1000000}
work=$(mktemp -d "${BENCH_DIR:-/tmp}/zandovir-profile.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/case"
printf '#!/bin/sh\nexit 0\n' > "$work/bin/notepad"
cp "$work/bin/notepad" "$work/bin/wgnuplot"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH"
cd "$work/case"
for f in T u e s; do printf 'a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n' > "$f.gnu"; done
printf '%s\n1\n100\n20\n50\n1e4\n1.2e-5\n2e11\n1e-4\n'"'"'Bench'"'"'\n' "$n" > dados.ent
sync
perf record -q -e cpu-clock -F 4000 -o "$work/perf.data" "$program" >/dev/null 2>&1 </dev/null
echo "== $program, n = $n: samples by object (4000 a second: 4000 samples are one second)"
perf report -q -n -i "$work/perf.data" --no-children --sort dso --stdio 2>/dev/null | head -5
echo "== the symbols with most samples"
perf report -q -n -i "$work/perf.data" --no-children --sort dso,sym --stdio 2>/dev/null | head -"${TOP:-16}"
