# The Windows target's libraries (sourced by tools/cross_deps.sh): SDL2, zlib, libpng, FreeType,
# OpenJPEG and libmodplug, static, built from Debian's sources with Debian's MinGW-w64 (its
# posix-thread compilers) through cmake/mingw-w64.cmake, into <prefix>/include and <prefix>/lib.
# A library is built again when its stamp differs (deps_library: this file's steps and toolchain
# file, the MinGW-w64 compilers' versions, the source's version).
# Known quirks: Debian's zlib has no win32/ folder (its DLL resource), so only the static library is
# built, and installed as libz.a; OpenJPEG and libmodplug need OPJ_STATIC and MODPLUG_STATIC in
# their users when linked statically.

deps_windows_toolchain=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/cmake/mingw-w64.cmake
windows_triplet=x86_64-w64-mingw32
windows_work=$SNOWCARD_CACHE/windows-build

deps_windows_tools() {
  deps_install g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-tools cmake ninja-build make pkg-config
}

# The stamps' parts that every library of the target shares.
deps_target_recipe() {
  declare -f deps_windows_cmake
  declare -p windows_triplet
  cat "$deps_windows_toolchain"
}
deps_target_compiler() {
  [ -n "${windows_compilers_version:-}" ] || windows_compilers_version=$(windows_compilers)
  echo "$windows_compilers_version"
}
# Debian's MinGW-w64 compilers name themselves "12-posix" whatever the release: the packages'
# versions (with the Windows headers and runtime) are named too.
windows_compilers() {
  echo "$("$windows_triplet-gcc-posix" --version | head -n 1); $("$windows_triplet-g++-posix" --version | head -n 1);" \
    "$(dpkg-query -W -f='${Package} ${Version}; ' gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix \
      mingw-w64-x86-64-dev 2>/dev/null)"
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

windows_zlib() {
  local prefix=$1 work=$windows_work
  # zlib's CMake file renames the source folder's zconf.h: it builds in a copy of its own.
  deps_copy_source zlib "$work/zlib-src" && rm -rf "$work/zlib" || return
  cmake -S "$work/zlib-src" -B "$work/zlib" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$deps_windows_toolchain" \
    -DCMAKE_BUILD_TYPE=Release >"$work/zlib.log" 2>&1 || { tail -n 30 "$work/zlib.log" >&2; return 1; }
  cmake --build "$work/zlib" -j2 --target zlibstatic >>"$work/zlib.log" 2>&1 ||
    { tail -n 30 "$work/zlib.log" >&2; return 1; }
  cp "$work/zlib/libzlibstatic.a" "$prefix/lib/libz.a" &&
    cp "$work/zlib-src/zlib.h" "$work/zlib/zconf.h" "$prefix/include/" || return
  local version
  version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$work/zlib-src/zlib.h")
  printf 'prefix=%s\nName: zlib\nDescription: zlib compression library\nVersion: %s\nLibs: -L${prefix}/lib -lz\nCflags: -I${prefix}/include\n' \
    "$prefix" "$version" >"$prefix/lib/pkgconfig/zlib.pc" || return
  rm -rf "$work/zlib-src"
}

windows_libpng() {
  local prefix=$1 source
  source=$(deps_source libpng1.6) || return
  deps_windows_cmake "$prefix" "$source" "$windows_work/libpng" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -Dld-version-script=OFF
}

# The card reads plain TrueType and OpenType faces: no colour glyphs, no bzip2 or Brotli. The gzip
# module stays (FreeType's own copy of zlib would clash with zlib's): it uses zlib.
windows_freetype() {
  local prefix=$1 source
  source=$(deps_source freetype) || return
  deps_windows_cmake "$prefix" "$source" "$windows_work/freetype" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DFT_REQUIRE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# OpenJPEG's own CMake file adds -ffast-math to a Release build, and its lossy decode then differs
# from Debian's library (built without it) by one level in a few pixels: measured, 1 of 1,440,000
# bytes of a card's 800 x 600 picture. It is built as Debian builds it, -O2 with no -ffast-math,
# so that the Windows card shows the same pixels as the Linux card.
windows_openjpeg() {
  local prefix=$1 source
  source=$(deps_source openjpeg2) || return
  deps_windows_cmake "$prefix" "$source" "$windows_work/openjpeg" -DBUILD_STATIC_LIBS=ON \
    -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF -DBUILD_DOC=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
}

# An autotools build, in a copy of the source (configure writes beside it).
windows_libmodplug() {
  local prefix=$1 work=$windows_work
  deps_copy_source libmodplug "$work/libmodplug-src" || return
  (cd "$work/libmodplug-src" &&
    ./configure --host=$windows_triplet --prefix="$prefix" --disable-shared --enable-static \
      CC=$windows_triplet-gcc-posix CXX=$windows_triplet-g++-posix >"$work/libmodplug.log" 2>&1 &&
    make -j2 >>"$work/libmodplug.log" 2>&1 && make install >>"$work/libmodplug.log" 2>&1) ||
    { tail -n 30 "$work/libmodplug.log" >&2; return 1; }
  rm -rf "$work/libmodplug-src"
}

# SDL2_test (a small library) is kept for the renderer benchmark's testsprite2.
windows_sdl2() {
  local prefix=$1 source
  source=$(deps_source libsdl2) || return
  deps_windows_cmake "$prefix" "$source" "$windows_work/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=ON -DSDL_TESTS=OFF
}

deps_build_windows() {
  local prefix=$1
  mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$windows_work"
  deps_windows_tools >&2
  export SNOWCARD_WINDOWS_PREFIX=$prefix
  windows_compilers_version=$(windows_compilers)
  rm -f "$prefix"/.built-*  # the marks of an earlier version of this file, which stamps replace
  deps_library "$prefix" zlib windows_zlib
  deps_library "$prefix" libpng1.6 windows_libpng zlib
  deps_library "$prefix" freetype windows_freetype zlib
  deps_library "$prefix" openjpeg2 windows_openjpeg
  deps_library "$prefix" libmodplug windows_libmodplug
  deps_library "$prefix" libsdl2 windows_sdl2
  rm -rf "$windows_work"
}
