# The web page's libraries, built with Debian's emscripten from Debian's sources (sourced by
# tools/cross_deps.sh): SDL2 without threads, zlib, libpng, FreeType, OpenJPEG and libmodplug,
# all static and for size (-Oz), into <prefix>/include and <prefix>/lib. emscripten's own ports
# download at build time and cannot be used offline. A library the prefix holds is not built again.
# SDL's configure runs ~300 checks at ~2 s each under emscripten; their results are kept in
# tools/deps/sdl2_emscripten_checks.cmake and handed to it with -C (a run of seconds). After a
# change of emscripten, `SNOWCARD_SDL_CHECKS=fresh` runs the checks again and writes that file anew.

web_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
web_flags="-Oz -DNDEBUG"

# Debian's emscripten, its JavaScript optimiser's acorn (Debian's node modules), and CMake/Ninja.
web_toolchain() {
  deps_install emscripten node-acorn cmake ninja-build make >&2
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  export EM_FROZEN_CACHE=1
}

web_cmake_build() {  # <source> <build> <prefix> [cmake options...]
  local source=$1 build=$2 prefix=$3
  shift 3
  rm -rf "$build"
  emcmake cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_C_FLAGS_MINSIZEREL="$web_flags" -DCMAKE_CXX_FLAGS_MINSIZEREL="$web_flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >&2
  cmake --build "$build" -j"$(nproc)" >&2
  cmake --install "$build" >&2
}

web_sdl2() {
  local prefix=$1 build=$2
  [ -f "$prefix/lib/libSDL2.a" ] && return 0
  local checks=$web_here/sdl2_emscripten_checks.cmake cache=()
  [ "${SNOWCARD_SDL_CHECKS:-}" != fresh ] && [ -f "$checks" ] && cache=(-C "$checks")
  # One canvas, WebGL through OpenGL ES 2, WebAudio, keyboard and pointer events: no threads (a
  # page opened from disk gets none), and none of the subsystems the card does not use.
  web_cmake_build "$(deps_source libsdl2)" "$build/sdl2" "$prefix" "${cache[@]}" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON \
    -DSDL_THREADS=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYVIDEO=OFF \
    -DSDL_OFFSCREEN=OFF
  if [ ${#cache[@]} -eq 0 ]; then
    # Keep the check results (the HAVE_* and similar entries CMake's checks cached) for next time.
    {
      echo "# SDL2 2.26.5's configure checks under Debian's emscripten 3.1.6, written by tools/deps/web.sh."
      grep -E '^[A-Za-z0-9_]+:INTERNAL=' "$build/sdl2/CMakeCache.txt" |
        grep -vE '^(CMAKE_|_|SDL2_|SDL_|EMSCRIPTEN|__)|_(ADVANCED|STRINGS)$|^[^:]*(DIR|PATH|FOUND|VERSION)[^:]*:' |
        grep -E '^(HAVE|COMPILER|LIBC|HAS|C_|SIZEOF|PTHREAD)' |
        sed -E 's/^([^:]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
    } > "$checks.part" && mv "$checks.part" "$checks"
  fi
}
