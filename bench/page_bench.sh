#!/usr/bin/env bash
# The page at 10^6 nodes in headless Chromium beside the native program:
#   bench/page_bench.sh [NODES] [PAIRS]
# builds the page (scripts/web.sh --build) and the native program if missing.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/zandovir ] && [ -f build/libzandovir_clock_shim.so ] ||
  cmake --build build -j2 --target zandovir zandovir_clock_shim
[ "${NO_BUILD:-0}" = 1 ] || scripts/web.sh --build
node bench/page_bench.mjs "$@"
