#!/usr/bin/env bash
# Prints the folder that holds (or will hold) the web dependencies for this machine: one per set of
# inputs, under the user's cache folder, so every checkout and CI run shares one build. The key is
# a hash of the Debian source versions built, the header packages copied, emscripten's version and
# the build script itself with its patches. WOODLINE_WEB_DEPS_CACHE moves the cache (default $XDG_CACHE_HOME/woodline-web-deps).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${WOODLINE_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/woodline-web-deps}"
{
  for src in libsdl2 libsdl2-mixer bullet imgui sqlite3; do
    # The version apt-get source fetches: the newest the source lists offer.
    printf '%s %s\n' "$src" "$(apt-cache showsrc --only-source "$src" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n1)"
  done
  for pkg in libglm-dev nlohmann-json3-dev libcli11-dev libstb-dev; do
    printf '%s %s\n' "$pkg" "$(dpkg-query -W -f='${Version}' "$pkg" 2>/dev/null || true)"
  done
  emcc --version 2>/dev/null | head -n1 || true
  cat "$root/scripts/build-web-deps.sh" "$root"/scripts/web-patches/*.patch
} | sha256sum | cut -c1-16 | sed "s|^|$cache/|"
