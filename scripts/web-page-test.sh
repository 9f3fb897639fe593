#!/usr/bin/env bash
# Tests the page in Debian's Chromium, headless, driven by playwright-core: the
# WebAssembly core against the native program (build/, built here if missing) at a
# fixed clock. Needs chromium and the npm registry (scripts/install-test-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/zandovir ] || [ ! -x build/zandovir-study ] || [ ! -f build/libzandovir_clock_shim.so ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZANDOVIR_TESTS=ON >/dev/null
  cmake --build build -j2 --target zandovir zandovir-study zandovir_clock_shim
fi
scripts/web.sh --build
cd web && node --test --test-concurrency=1 test/tables.test.mjs test/page.test.mjs
