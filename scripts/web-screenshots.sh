#!/usr/bin/env bash
# Screenshots of the page after a run of the example, in a wide and in a narrow
# (phone) window, for the README: docs/web-wide.png and docs/web-narrow.png.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${1:-}" = --no-build ] || scripts/web.sh --build
cd web && node test/screenshots.mjs ../docs
