#!/usr/bin/env bash
# Builds the web client's libraries with emcc from Debian's own source packages: SDL2, FreeType, zlib, libpng, SQLite
# and Dear ImGui. emscripten's ports would download them from the internet; Debian's sources come through the
# machine's configured archive instead, read from its apt sources in a private apt folder (nothing under /etc is
# changed). Each library is built once: its stamp in build-web/libraries/ makes the next run skip it while the stamp
# names the flags it would be built with.
set -euo pipefail
cd "$(dirname "$0")/.."

root=$PWD/build-web/libraries
prefix=$root/prefix
sources=$root/sources
mkdir -p "$prefix/include" "$prefix/lib" "$sources"
export NODE_PATH=/usr/share/nodejs
# Built for size, as the client is: the libraries are most of the first load's WebAssembly.
size_flags=(-Oz -DNDEBUG)

step() { echo "web: $*"; }

# A private apt folder whose one source list is the machine's own, with source entries added.
apt_options=()
prepare_apt() {
  local apt=$root/apt
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
  local found=0
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -e "$list" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$list" >"$apt/parts/$(basename "$list")"
    found=1
  done
  if [ "$found" -eq 0 ]; then
    echo "web: the machine has no apt sources in /etc/apt/sources.list.d to take source packages from" >&2
    exit 1
  fi
  apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User="$(id -un)")
  step "reading the source package lists"
  apt-get "${apt_options[@]}" update >"$root/apt.log" 2>&1 || {
    tail -n 20 "$root/apt.log" >&2
    exit 1
  }
}

# Unpacks Debian's source package into sources/NAME (once) and prints that folder.
source_of() {
  local package=$1 dir=$sources/$1
  if [ ! -d "$dir" ]; then
    [ ${#apt_options[@]} -gt 0 ] || prepare_apt >&2
    step "fetching the source of $package" >&2
    local fetch=$root/fetch-$package
    rm -rf "$fetch" && mkdir -p "$fetch"
    (cd "$fetch" && apt-get "${apt_options[@]}" source "$package" >"$root/source-$package.log" 2>&1) || {
      tail -n 20 "$root/source-$package.log" >&2
      exit 1
    }
    local unpacked
    unpacked=$(find "$fetch" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    mv "$unpacked" "$dir"
    rm -rf "$fetch"
  fi
  echo "$dir"
}

# Runs a library's build once; its stamp records the flags it was built with, so that other flags build it again.
once() {
  local name=$1
  shift
  [ -e "$root/$name.done" ] && [ "$(cat "$root/$name.done")" = "${size_flags[*]}" ] && return 0
  step "building $name"
  local started=$SECONDS
  # Run where a failing command ends the build: a function called as a condition would ignore set -e.
  set +e
  (
    set -e
    "$@"
  ) >"$root/$name.log" 2>&1
  local status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    echo "web: building $name failed; the end of its log:" >&2
    tail -n 30 "$root/$name.log" >&2
    exit 1
  fi
  echo "${size_flags[*]}" >"$root/$name.done"
  step "built $name in $((SECONDS - started)) s"
}

# Configured afresh each time: a library is built again only for other flags, or from a build folder copied from
# another tree.
cmake_library() {
  local src=$1 build=$2
  shift 2
  rm -rf "$build"
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_C_FLAGS_MINSIZEREL="${size_flags[*]}" -DCMAKE_CXX_FLAGS_MINSIZEREL="${size_flags[*]}" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@"
  cmake --build "$build" -j "$(nproc)"
  cmake --install "$build"
}

build_sdl2() {
  cmake_library "$(source_of libsdl2)" "$root/build/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
}

# With the zlib built here: without one FreeType compiles in its own copy, whose symbols clash with it.
build_freetype() {
  cmake_library "$(source_of freetype)" "$root/build/freetype" -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# libpng needs zlib; emcc's own zlib is a port that would be downloaded.
# Its own CMake file renames a header of the source tree, so its C files are compiled here instead; libpng needs
# none of its gzip file functions.
build_zlib() {
  local src
  src=$(source_of zlib)
  local build=$root/build/zlib
  mkdir -p "$build"
  local objects=()
  local file
  for file in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    emcc "${size_flags[@]}" -c "$src/$file.c" -o "$build/$file.o"
    objects+=("$build/$file.o")
  done
  emar rcs "$prefix/lib/libz.a" "${objects[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

build_libpng() {
  cmake_library "$(source_of libpng1.6)" "$root/build/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DM_LIBRARY=
}

# SQLite's amalgamation is made from its source tree by its own makefile (with the host's tclsh); one thread, as the
# page has one.
build_sqlite() {
  local src
  src=$(source_of sqlite3)
  local build=$root/build/sqlite
  mkdir -p "$build"
  (cd "$build" && "$src/configure" --disable-tcl >/dev/null && make sqlite3.c sqlite3.h)
  emcc "${size_flags[@]}" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$build/sqlite3.c" -o "$build/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o"
  cp "$build/sqlite3.h" "$prefix/include/"
}

# stb's picture resizing, whose implementation the desktop takes from Debian's libstb; the header is Debian's too.
build_stb() {
  local build=$root/build/stb
  mkdir -p "$build"
  printf '#define STB_IMAGE_RESIZE_IMPLEMENTATION\n#include <stb_image_resize.h>\n' >"$build/stb_image_resize.c"
  emcc "${size_flags[@]}" -isystem /usr/include/stb -c "$build/stb_image_resize.c" -o "$build/stb_image_resize.o"
  emar rcs "$prefix/lib/libstb.a" "$build/stb_image_resize.o"
}

# Dear ImGui: the core, its SDL and SDL_Renderer backends, the C++ string helpers and the FreeType font builder.
build_imgui() {
  local src
  src=$(source_of imgui)
  local build=$root/build/imgui
  mkdir -p "$build" "$prefix/include/imgui"
  local files=(imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp backends/imgui_impl_sdl.cpp
    backends/imgui_impl_sdlrenderer.cpp misc/cpp/imgui_stdlib.cpp misc/freetype/imgui_freetype.cpp)
  local objects=()
  for file in "${files[@]}"; do
    local object=$build/$(basename "${file%.cpp}").o
    em++ "${size_flags[@]}" -std=c++20 -DIMGUI_ENABLE_FREETYPE -I"$src" -I"$prefix/include" -I"$prefix/include/SDL2" \
      -I"$prefix/include/freetype2" -c "$src/$file" -o "$object"
    objects+=("$object")
  done
  emar rcs "$prefix/lib/libimgui.a" "${objects[@]}"
  cp "$src"/*.h "$src"/backends/imgui_impl_sdl.h "$src"/backends/imgui_impl_sdlrenderer.h \
    "$src"/misc/cpp/imgui_stdlib.h "$src"/misc/freetype/imgui_freetype.h "$prefix/include/imgui/"
}

once stb build_stb
once sdl2 build_sdl2
once zlib build_zlib
once freetype build_freetype
once libpng build_libpng
once sqlite build_sqlite
once imgui build_imgui
