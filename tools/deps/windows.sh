# The Windows target's libraries (sourced by tools/cross_deps.sh): SDL2, zlib, libpng, FreeType,
# OpenJPEG and libmodplug, static, built from Debian's sources with Debian's MinGW-w64 (its
# posix-thread compilers) through cmake/mingw-w64.cmake, into <prefix>/include and <prefix>/lib.
# Each library leaves <prefix>/.built-<package> behind, and is skipped when that is there.
# Known quirks: Debian's zlib has no win32/ folder (its DLL resource), so only the static library is
# built, and installed as libz.a; OpenJPEG and libmodplug need OPJ_STATIC and MODPLUG_STATIC in
# their users when linked statically.

deps_windows_toolchain=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/cmake/mingw-w64.cmake

deps_windows_tools() {
  deps_install g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-tools cmake ninja-build make pkg-config
}

# Configures, builds and installs one CMake project, out of its (shared, untouched) source folder.
deps_windows_cmake() {
  local prefix=$1 source=$2 build=$3
  shift 3
  rm -rf "$build"
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$deps_windows_toolchain" \
    -DSNOWCARD_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 || { tail -n 30 "$build.log" >&2; return 1; }
  cmake --build "$build" -j2 >>"$build.log" 2>&1 || { tail -n 30 "$build.log" >&2; return 1; }
  cmake --install "$build" >>"$build.log" 2>&1 || { tail -n 30 "$build.log" >&2; return 1; }
}

deps_build_windows() {
  local prefix=$1 work=$SNOWCARD_CACHE/windows-build
  local triplet=x86_64-w64-mingw32
  mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$work"
  deps_windows_tools >&2
  export SNOWCARD_WINDOWS_PREFIX=$prefix

  if [ ! -f "$prefix/.built-zlib" ]; then
    echo "cross_deps: windows: zlib" >&2
    # zlib's CMake file renames the source folder's zconf.h: it builds in a copy of its own.
    deps_copy_source zlib "$work/zlib-src"
    rm -rf "$work/zlib"
    cmake -S "$work/zlib-src" -B "$work/zlib" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$deps_windows_toolchain" \
      -DCMAKE_BUILD_TYPE=Release >"$work/zlib.log" 2>&1
    cmake --build "$work/zlib" -j2 --target zlibstatic >>"$work/zlib.log" 2>&1 ||
      { tail -n 30 "$work/zlib.log" >&2; return 1; }
    cp "$work/zlib/libzlibstatic.a" "$prefix/lib/libz.a"
    cp "$work/zlib-src/zlib.h" "$work/zlib/zconf.h" "$prefix/include/"
    local version
    version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$work/zlib-src/zlib.h")
    printf 'prefix=%s\nName: zlib\nDescription: zlib compression library\nVersion: %s\nLibs: -L${prefix}/lib -lz\nCflags: -I${prefix}/include\n' \
      "$prefix" "$version" >"$prefix/lib/pkgconfig/zlib.pc"
    rm -rf "$work/zlib-src"
    touch "$prefix/.built-zlib"
  fi

  local zlib=(-DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a")
  if [ ! -f "$prefix/.built-libpng1.6" ]; then
    echo "cross_deps: windows: libpng" >&2
    deps_windows_cmake "$prefix" "$(deps_source libpng1.6)" "$work/libpng" "${zlib[@]}" \
      -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -Dld-version-script=OFF
    touch "$prefix/.built-libpng1.6"
  fi

  if [ ! -f "$prefix/.built-freetype" ]; then
    echo "cross_deps: windows: FreeType" >&2
    # The card reads plain TrueType and OpenType faces: no colour glyphs, no bzip2 or Brotli. The
    # gzip module stays (FreeType's own copy of zlib would clash with zlib's): it uses zlib.
    deps_windows_cmake "$prefix" "$(deps_source freetype)" "$work/freetype" "${zlib[@]}" -DFT_REQUIRE_ZLIB=ON \
      -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    touch "$prefix/.built-freetype"
  fi

  if [ ! -f "$prefix/.built-openjpeg2" ]; then
    echo "cross_deps: windows: OpenJPEG" >&2
    deps_windows_cmake "$prefix" "$(deps_source openjpeg2)" "$work/openjpeg" -DBUILD_STATIC_LIBS=ON \
      -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF -DBUILD_DOC=OFF
    touch "$prefix/.built-openjpeg2"
  fi

  if [ ! -f "$prefix/.built-libmodplug" ]; then
    echo "cross_deps: windows: libmodplug" >&2
    # An autotools build, in a copy of the source (configure writes beside it).
    deps_copy_source libmodplug "$work/libmodplug-src"
    (cd "$work/libmodplug-src" &&
      ./configure --host=$triplet --prefix="$prefix" --disable-shared --enable-static \
        CC=$triplet-gcc-posix CXX=$triplet-g++-posix >"$work/libmodplug.log" 2>&1 &&
      make -j2 >>"$work/libmodplug.log" 2>&1 && make install >>"$work/libmodplug.log" 2>&1) ||
      { tail -n 30 "$work/libmodplug.log" >&2; return 1; }
    rm -rf "$work/libmodplug-src"
    touch "$prefix/.built-libmodplug"
  fi

  if [ ! -f "$prefix/.built-libsdl2" ]; then
    echo "cross_deps: windows: SDL2" >&2
    # SDL2_test (a small library) is kept for the renderer benchmark's testsprite2.
    deps_windows_cmake "$prefix" "$(deps_source libsdl2)" "$work/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
      -DSDL_TEST=ON -DSDL_TESTS=OFF
    touch "$prefix/.built-libsdl2"
  fi
  rm -rf "$work"
}
