#!/usr/bin/env bash
# Runs the browser tests against a built page folder (default build/web): installs the pinned
# DevTools client from package-lock.json on first use, then node's test runner over tests/web.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
site="$(cd "${1:-$here/../../build/web}" && pwd)"
[ -f "$site/woodline.wasm" ] || { echo "test-web: no build in $site (make web)" >&2; exit 1; }
command -v chromium >/dev/null || { echo "test-web: chromium missing (scripts/install-web-toolchain.sh)" >&2; exit 1; }
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
cd "$here"
WOODLINE_WEB_DIR="$site" node --test --test-concurrency=1 "$here"/*.test.mjs
