#!/usr/bin/env bash
# Builds the web build (zandovir and zandovir-study for WebAssembly, in build-web/)
# with Debian's emscripten, then the native Release build told where it is, and runs
# the tests that compare the two under Node.js (tests/web: every end-to-end fixture,
# every failure case of the run's suite, the study) and the checked arithmetic
# against the traps. The packages come from scripts/install-test-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's emscripten runs its optimizer on Debian's Node.js modules.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs:/usr/lib/nodejs"
echo "== the web build"
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release
cmake --build build-web -j2
echo "== the native build beside it"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZANDOVIR_TESTS=ON -DZANDOVIR_WEB_BUILD="$PWD/build-web"
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2 --no-tests=error -R 'NodeRunner|CheckedAgainstTraps|CauseLine|NumberRoutes'
