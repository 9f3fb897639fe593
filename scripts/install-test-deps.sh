#!/usr/bin/env bash
# Installs, from Debian's packages, everything the whole test suite needs: the
# Linux build and its tests, the sanitizer and fuzzing builds (clang), the hostile
# runs (setpriv, a tmpfs mount), the Windows build under Wine, and the Linux home:
# gnuplot for the plot adapter, cpack's Debian tools and lintian, git, NumPy,
# pandas, numdiff and the web build (emscripten, Node.js). Run as root.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  cmake g++ make libgtest-dev bc util-linux bsdutils              # build, tests, pseudo-terminal, setpriv
  clang libclang-rt-dev                                             # fuzzing
  g++-mingw-w64-x86-64-posix wine wine64 xvfb xdotool x11-utils     # the Windows program under Wine
  gnuplot-nox dpkg-dev file lintian                                 # the wgnuplot adapter, the .deb (cpack, dpkg-shlibdeps) and its check
  git                                                               # the fresh-clone install test lists the tracked files
  python3-numpy python3-pandas                                      # the README's snippets for reading the tables
  numdiff                                                           # the README's comparison of two runs to a tolerance
  emscripten nodejs                                                 # the web build and its runner under Node.js
  chromium                                                          # the page's tests in a real browser (playwright-core from npm drives it)
)
command -v npm >/dev/null || packages+=(npm)                        # the page's build and tests (its libraries come from npm's registry)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}"
fi
