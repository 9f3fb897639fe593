#!/usr/bin/env bash
# Builds ZANDOVIR (and zandovir-study) and runs the bundled example case in a fresh
# copy, run/example. The two programs are all that `cmake --install build` needs.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target zandovir zandovir-study >/dev/null
rm -rf run/example
mkdir -p run
cp -r examples run/example
cd run/example
# The program finds the editor and gnuplot adapters in build/libexec/zandovir by
# itself, after any notepad or wgnuplot of the user's own on PATH.
../../build/zandovir
echo "Results in run/example: saida.txt, T.dat, u.dat, e.dat, s.dat and the refreshed *.gnu"
