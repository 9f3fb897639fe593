#!/usr/bin/env bash
# Builds the page (the WebAssembly build in build-web, npm ci, the bundle) into
# web/dist and serves it on http://127.0.0.1:${PORT:-8000}/ until Ctrl-C.
#   scripts/web.sh            build, then serve
#   scripts/web.sh --build    build only
# web/dist is the whole page, static files only, asking for nothing outside
# itself: copy the folder as it is to any static host (a web server's folder,
# GitHub Pages, a bucket) and open its index.html there. The host should serve
# .wasm as application/wasm, as common servers do.
set -euo pipefail
cd "$(dirname "$0")/.."

# The WebAssembly build of zandovir and zandovir-study with Debian's emscripten.
# Debian's emscripten runs its optimizer on Debian's Node.js modules.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs:/usr/lib/nodejs"
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j2 --target zandovir zandovir-study

# The page's libraries from npm, as pinned by web/package-lock.json, and the bundle.
(cd web && npm ci --no-audit --no-fund --loglevel=error && node page/build.mjs)

[ "${1:-}" = --build ] && exit 0
echo "serving web/dist on http://127.0.0.1:${PORT:-8000}/ (Ctrl-C ends)"
exec python3 -m http.server --bind 127.0.0.1 --directory web/dist "${PORT:-8000}"
