#!/usr/bin/env bash
# Installs what the browser build and its tests need: Debian's emscripten and Chromium, dpkg-dev
# for `apt-get source`, patch for the libraries' web patches, fonttools to cut the fonts down to the
# glyphs the GUI draws, and a deb-src list so the web dependencies can be built from Debian's
# sources. Does nothing when all are present.
set -euo pipefail

packages=(emscripten binaryen chromium dpkg-dev python3 gzip patch fonttools)
# A machine whose Node.js already brings npm keeps it (Debian's npm conflicts with such builds).
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
# The web dependencies are built from these source packages (see scripts/build-web-deps.sh).
src_list=/etc/apt/sources.list.d/woodline-src.sources

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

need_update=0
if [ ! -f "$src_list" ]; then
  # Source lists for the same suites as the binary ones.
  $sudo tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi
[ ${#missing[@]} -gt 0 ] && need_update=1
[ $need_update -eq 0 ] && exit 0

echo "install-web-toolchain: installing ${missing[*]:-(source lists only)}"
$sudo apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
