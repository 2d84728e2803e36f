#!/usr/bin/env bash
# Builds the browser build's libraries from Debian's source packages with emscripten: SDL2,
# SDL2_mixer and Bullet through emcmake, Dear ImGui (with its SDL2 and WebGL 2 backends), SQLite and the stb
# implementations with emcc. The header-only libraries (glm, nlohmann-json, CLI11, stb) are taken
# from the installed Debian packages. Everything lands in DEPS (default build/web-deps): sources
# under src/, the installed prefix under prefix/. A finished prefix is kept; remove it to rebuild.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
deps="${1:-$root/build/web-deps}"
jobs="${JOBS:-4}"
src="$deps/src"
prefix="$deps/prefix"
stamp="$prefix/.complete-v3"

# pkg-config files for the libraries whose Debian build writes its own (imgui, stb).
write_pc() { # name, cflags, libs
  mkdir -p "$prefix/lib/pkgconfig"
  printf 'prefix=%s\nincludedir=${prefix}/include/%s\nName: %s\nDescription: %s for the web build\nVersion: 0\nCflags: %s\nLibs: %s\n' \
    "$prefix" "$1" "$1" "$1" "$2" "$3" >"$prefix/lib/pkgconfig/$1.pc"
}
write_pc stb '-I${prefix}/include/stb' '-L${prefix}/lib -lstb'
write_pc imgui '-I${prefix}/include/imgui' '-L${prefix}/lib -limgui -lstb'
[ -f "$stamp" ] && exit 0

command -v emcc >/dev/null || { echo "build-web-deps: emcc missing; run scripts/install-web-toolchain.sh" >&2; exit 1; }
# Debian's emscripten ships its system libraries prebuilt in a frozen cache: use that one.
mkdir -p "$src" "$prefix/include" "$prefix/lib/pkgconfig"
# Its link step runs Debian's node modules (acorn), which a Node.js from elsewhere does not search.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

fetch() { # source package -> its unpacked folder
  local pkg="$1" dir
  dir="$(find "$src" -maxdepth 1 -type d -name "$2" | head -n1)"
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -qq "$pkg" >/dev/null 2>&1 || apt-get source "$pkg")
    dir="$(find "$src" -maxdepth 1 -type d -name "$2" | head -n1)"
  fi
  [ -n "$dir" ] || { echo "build-web-deps: no source for $pkg" >&2; exit 1; }
  echo "$dir"
}

flags="-O2"

echo "build-web-deps: SDL2"
sdl="$(fetch libsdl2 'libsdl2-[0-9]*')"
emcmake cmake -S "$sdl" -B "$deps/build-sdl2" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
  -DCMAKE_C_FLAGS="$flags" >"$deps/sdl2.log"
cmake --build "$deps/build-sdl2" -j "$jobs" >>"$deps/sdl2.log"
cmake --install "$deps/build-sdl2" >>"$deps/sdl2.log"

echo "build-web-deps: SDL2_mixer"
# Only its mixing: the engine decodes clips itself (stb_vorbis), so no codec library comes along.
# SDL2_DIR: our SDL2 build, not emscripten's own SDL2 port, which its frozen cache cannot build.
mixer="$(fetch libsdl2-mixer 'libsdl2-mixer-*')"
emcmake cmake -S "$mixer" -B "$deps/build-sdl2-mixer" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
  -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
  -DCMAKE_C_FLAGS="$flags" >"$deps/sdl2-mixer.log"
cmake --build "$deps/build-sdl2-mixer" -j "$jobs" >>"$deps/sdl2-mixer.log"
cmake --install "$deps/build-sdl2-mixer" >>"$deps/sdl2-mixer.log"

echo "build-web-deps: Bullet"
bullet="$(fetch bullet 'bullet-*')"
emcmake cmake -S "$bullet" -B "$deps/build-bullet" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
  -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
  -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF -DCMAKE_CXX_FLAGS="$flags" >"$deps/bullet.log"
cmake --build "$deps/build-bullet" -j "$jobs" >>"$deps/bullet.log"
cmake --install "$deps/build-bullet" >>"$deps/bullet.log"

echo "build-web-deps: header-only libraries"
for d in glm nlohmann CLI stb; do
  rm -rf "$prefix/include/$d"
  cp -r "/usr/include/$d" "$prefix/include/$d"
done

echo "build-web-deps: stb"
obj="$deps/build-small"
mkdir -p "$obj"
cat >"$obj/stb.c" <<'C'
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
/* Last: its implementation defines short macros of its own. */
#include <stb/stb_vorbis.h>
C
emcc $flags -I"$prefix/include" -c "$obj/stb.c" -o "$obj/stb.o"
emar rcs "$prefix/lib/libstb.a" "$obj/stb.o"

echo "build-web-deps: Dear ImGui"
imgui="$(fetch imgui 'imgui-*')"
mkdir -p "$prefix/include/imgui/backends" "$obj/imgui"
cp "$imgui"/*.h "$prefix/include/imgui/"
cp "$imgui"/backends/imgui_impl_sdl.h "$imgui"/backends/imgui_impl_opengl3.h "$imgui"/backends/imgui_impl_opengl3_loader.h \
  "$prefix/include/imgui/backends/"
# Its OpenGL 3 backend reads the GL state back every frame, which a browser answers only once the
# frame's drawing is done; the patch in web-patches drops those reads.
patched="$obj/imgui/patched"
rm -rf "$patched"
mkdir -p "$patched/backends"
cp "$imgui"/backends/imgui_impl_opengl3.cpp "$patched/backends/"
patch -s -d "$patched" -p1 <"$root/scripts/web-patches/imgui-gl3-no-state-reads.patch"
imgui_objs=()
for f in "$imgui"/imgui.cpp "$imgui"/imgui_draw.cpp "$imgui"/imgui_tables.cpp "$imgui"/imgui_widgets.cpp \
         "$imgui"/imgui_demo.cpp "$imgui"/backends/imgui_impl_sdl.cpp "$patched"/backends/imgui_impl_opengl3.cpp; do
  o="$obj/imgui/$(basename "${f%.cpp}").o"
  # The same stb choices as Debian's own build: stb's headers, implementations in libstb.
  em++ $flags -I"$imgui" -I"$imgui/backends" -I"$prefix/include" -I"$prefix/include/SDL2" -DIMGUI_IMPL_OPENGL_ES3 \
    -DIMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION -DIMGUI_STB_RECT_PACK_FILENAME="<stb/stb_rect_pack.h>" \
    -DIMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION -DIMGUI_STB_TRUETYPE_FILENAME="<stb/stb_truetype.h>" \
    -c "$f" -o "$o" &
  imgui_objs+=("$o")
done
wait
emar rcs "$prefix/lib/libimgui.a" "${imgui_objs[@]}"

echo "build-web-deps: SQLite"
sqlite="$(fetch sqlite3 'sqlite3-*')"
# The amalgamation is generated by the source tree's own (host) tools, then compiled for the web.
if [ ! -f "$deps/build-sqlite/sqlite3.c" ]; then
  mkdir -p "$deps/build-sqlite"
  (cd "$deps/build-sqlite" && "$sqlite/configure" --disable-tcl >"$deps/sqlite.log" 2>&1 && make sqlite3.c >>"$deps/sqlite.log" 2>&1)
fi
emcc $flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$deps/build-sqlite/sqlite3.c" -o "$obj/sqlite3.o"
cp "$deps/build-sqlite/sqlite3.h" "$prefix/include/"
emar rcs "$prefix/lib/libsqlite3.a" "$obj/sqlite3.o"

touch "$stamp"
echo "build-web-deps: done in $prefix"
