#!/usr/bin/env bash
# Runs the example case with the viewers switched off and draws its four plots
# from the run's own tables and refreshed plot scripts into docs/plots/*.png, then
# the convergence study of the same case into docs/plots/convergence.png. The
# pictures are drawn by zandovir-draw, as a user's run draws them (800 x 600).
# Needs gnuplot (Debian: gnuplot-nox).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target zandovir zandovir-study >/dev/null
rm -rf run/plots
mkdir -p run docs/plots
cp -r examples run/plots
mkdir -p run/plots/quiet
printf '#!/bin/sh\nexit 0\n' > run/plots/quiet/notepad
cp run/plots/quiet/notepad run/plots/quiet/wgnuplot
chmod +x run/plots/quiet/*
(cd run/plots && PATH="$PWD/quiet:$PATH" ../../build/zandovir)
draw=../../build/libexec/zandovir/zandovir-draw
for field in T u e s; do
  (cd run/plots && "$draw" png "$field.gnu")
  cp "run/plots/$field.png" docs/plots/
done
(cd run/plots && PATH="$PWD/quiet:$PATH" ../../build/zandovir-study >/dev/null)
(cd run/plots && "$draw" png convergence.gnu)
cp run/plots/convergence.png docs/plots/
echo "docs/plots: T.png u.png e.png s.png convergence.png"
