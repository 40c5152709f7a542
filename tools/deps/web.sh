# The web page's libraries, built with Debian's emscripten from Debian's sources (sourced by
# tools/cross_deps.sh): SDL2 without threads, zlib, libpng, FreeType, OpenJPEG, libmodplug and
# libjpeg (the card maker's),
# all static and for size (-Oz), into <prefix>/include and <prefix>/lib. emscripten's own ports
# download at build time and cannot be used offline. A library is built again when its stamp
# differs (deps_library: this file's steps, emscripten's version, the source's version).
# SDL's configure runs ~300 checks at ~2 s each under emscripten; their results are kept, one file
# for each pair of SDL and emscripten versions (Debian 12's and Debian 13's are in
# tools/deps/sdl2_emscripten_checks/), and handed to it with -C (a run of seconds). For versions
# without a file (or with `SNOWCARD_SDL_CHECKS=fresh`) the checks run again and their file is
# written into the cache folder, where the next build finds it; copied into the checkout's folder
# it serves every machine with those versions.

web_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
web_flags="-Oz -DNDEBUG"
web_sdl_checks_kept=${web_sdl_checks_kept:-$web_here/sdl2_emscripten_checks}
web_sdl_checks_cache=${web_sdl_checks_cache:-$SNOWCARD_CACHE/sdl2_emscripten_checks}
web_build=$SNOWCARD_CACHE/build/web

# Debian's emscripten, its JavaScript optimiser's acorn (Debian's node modules), and CMake/Ninja.
web_toolchain() {
  deps_install emscripten node-acorn cmake ninja-build make >&2
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  # Node 18 and later load a .wasm by path through fetch(), which fails: configure scripts run what
  # they compile.
  export NODE_OPTIONS=--no-experimental-fetch
}

# The stamps' parts that every library of the target shares.
deps_target_recipe() {
  declare -f web_cmake_build
  declare -p web_flags
}
deps_target_compiler() {
  [ -n "${web_emcc_version:-}" ] || web_emcc_version=$(web_compilers)
  echo "$web_emcc_version"
}
# emcc's version line names emscripten's own version only: the clang under it and Debian's
# revision of the package are named too.
web_compilers() {
  echo "$(emcc --version | head -n 1); $(emcc -v 2>&1 | grep -m 1 'clang version');" \
    "$(dpkg-query -W -f='${Package} ${Version}' emscripten 2>/dev/null)"
}

# The versions that SDL's configure checks hold for: "libsdl2 <source version>, emscripten <version>".
web_sdl_versions() {
  echo "libsdl2 $(deps_source_version libsdl2), emscripten $(emcc -dumpversion)"
}

# The file name of the checks for a versions line: "libsdl2-<version>_emscripten-<version>.cmake".
web_sdl_checks_name() {
  local versions=$1 sdl emscripten
  sdl=${versions#libsdl2 } sdl=${sdl%%,*} emscripten=${versions##*emscripten }
  echo "libsdl2-${sdl}_emscripten-${emscripten}.cmake"
}

web_cmake_build() {  # <source> <build> <prefix> [cmake options...]
  local source=$1 build=$2 prefix=$3
  shift 3
  rm -rf "$build"
  emcmake cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_C_FLAGS_MINSIZEREL="$web_flags" -DCMAKE_CXX_FLAGS_MINSIZEREL="$web_flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >&2 &&
    cmake --build "$build" -j"$(nproc)" >&2 &&
    cmake --install "$build" >&2
}

web_sdl2() {
  local prefix=$1 build=$web_build checks= cache=() versions source name dir
  versions=$(web_sdl_versions) && source=$(deps_source libsdl2) || return
  name=$(web_sdl_checks_name "$versions")
  if [ "${SNOWCARD_SDL_CHECKS:-}" != fresh ]; then
    # A file counts only if it says it holds for these versions.
    for dir in "$web_sdl_checks_kept" "$web_sdl_checks_cache"; do
      if [ -f "$dir/$name" ] && grep -qxF "# versions: $versions" "$dir/$name"; then
        checks=$dir/$name
        break
      fi
    done
  fi
  if [ -n "$checks" ]; then
    cache=(-C "$checks")
  elif [ "${SNOWCARD_SDL_CHECKS:-}" != fresh ]; then
    echo "cross_deps: web: no kept checks for $versions: SDL's configure checks run again (about 11 minutes)," \
      "kept in $web_sdl_checks_cache/$name" >&2
  fi
  # One canvas, WebGL through OpenGL ES 2, WebAudio, keyboard and pointer events: no threads (a
  # page opened from disk gets none), and none of the subsystems the card does not use.
  web_cmake_build "$source" "$build/sdl2" "$prefix" "${cache[@]}" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON \
    -DSDL_THREADS=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYVIDEO=OFF \
    -DSDL_OFFSCREEN=OFF || return
  if [ ${#cache[@]} -eq 0 ]; then
    # Keep the check results (the HAVE_* and similar entries CMake's checks cached) for next time,
    # with the versions they hold for.
    checks=$web_sdl_checks_cache/$name
    mkdir -p "$web_sdl_checks_cache"
    {
      echo "# SDL2's configure checks under Debian's emscripten, written by tools/deps/web.sh for:"
      echo "# versions: $versions"
      grep -E '^[A-Za-z0-9_]+:INTERNAL=' "$build/sdl2/CMakeCache.txt" |
        grep -vE '^(CMAKE_|_|SDL2_|SDL_|EMSCRIPTEN|__)|_(ADVANCED|STRINGS)$|^[^:]*(DIR|PATH|FOUND|VERSION)[^:]*:' |
        grep -E '^(HAVE|COMPILER|LIBC|HAS|C_|SIZEOF|PTHREAD)' |
        sed -E 's/^([^:]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
    } > "$checks.part" && mv "$checks.part" "$checks"
  fi
}

# zlib's CMake file fails under emscripten (Debian's tarball has no win32/zlib1.rc, and two
# targets both become libz.a); its own configure script builds the static library.
web_zlib() {
  local prefix=$1 build=$web_build
  deps_copy_source zlib "$build/zlib" || return
  (cd "$build/zlib" && CFLAGS="$web_flags" emconfigure ./configure --static --prefix="$prefix" >&2 &&
    emmake make -j"$(nproc)" libz.a >&2 && emmake make install >&2)
}

web_libpng() {
  local prefix=$1 build=$web_build source
  source=$(deps_source libpng1.6) || return
  web_cmake_build "$source" "$build/libpng" "$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}

# No PNG glyphs, no shaping; gzip-packed fonts through our zlib (without it FreeType compiles a
# copy of zlib of its own, whose symbols clash with ours at link time).
web_freetype() {
  local prefix=$1 build=$web_build source
  source=$(deps_source freetype) || return
  web_cmake_build "$source" "$build/freetype" "$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

web_openjpeg() {
  local prefix=$1 build=$web_build source
  source=$(deps_source openjpeg2) || return
  web_cmake_build "$source" "$build/openjpeg" "$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_STATIC_LIBS=ON -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF -DBUILD_PKGCONFIG_FILES=ON
}

# Its sources declare `register` variables, which C++17 refuses: emscripten 3.1.6's clang compiles
# C++14 unless told otherwise, 3.1.69's (Debian 13) C++17, so the dialect is named.
web_libmodplug() {
  local prefix=$1 build=$web_build
  deps_copy_source libmodplug "$build/libmodplug" || return
  (cd "$build/libmodplug" && CFLAGS="$web_flags" CXXFLAGS="$web_flags -std=gnu++14" emconfigure ./configure \
    --prefix="$prefix" --disable-shared --enable-static >&2 && emmake make -j"$(nproc)" >&2 && emmake make install >&2)
}

# The card maker reads a chosen JPEG picture with the same libjpeg calls as the build step. No
# SIMD (WebAssembly has none of its kinds), no TurboJPEG API. CMake's type-size checks read 9 for
# size_t and unsigned long under this emscripten (measured): their 4 is given.
web_libjpeg() {
  local prefix=$1 build=$web_build source
  source=$(deps_source libjpeg-turbo) || return
  web_cmake_build "$source" "$build/libjpeg" "$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
}

deps_build_web() {
  local prefix=$1
  web_toolchain
  web_emcc_version=$(web_compilers)
  mkdir -p "$web_build"
  deps_library "$prefix" zlib web_zlib
  deps_library "$prefix" libpng1.6 web_libpng zlib
  deps_library "$prefix" freetype web_freetype zlib
  deps_library "$prefix" openjpeg2 web_openjpeg
  deps_library "$prefix" libmodplug web_libmodplug
  deps_library "$prefix" libjpeg-turbo web_libjpeg
  deps_library "$prefix" libsdl2 web_sdl2
  rm -rf "$web_build"
}
