#!/usr/bin/env bash
# When tools/deps/ builds a cached cross library again: its stamp (deps_library) through a series
# of changes, with stand-in build functions that only write the library file, over a scratch
# cache whose unpacked sources are bare changelogs; and when web.sh hands SDL's
# configure the kept check results (tools/deps/sdl2_emscripten_checks.cmake), with a stand-in for
# the CMake build and for emcc's version.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/deps_scratch.sh"

source_version() {  # <package> <Debian version>: the unpacked source's changelog names that version
  mkdir -p "$deps_src/$1/debian"
  printf '%s (%s) unstable; urgency=medium\n\n  * A stand-in.\n' "$1" "$2" >"$deps_src/$1/debian/changelog"
  touch "$deps_src/$1/.unpacked"
}

# The stand-in target: its shared recipe and compiler version are variables the steps change.
shared_recipe="flags -Oz"
compiler="cc 1.0"
deps_target_recipe() { echo "$shared_recipe"; }
deps_target_compiler() { echo "$compiler"; }
fail_after_install=
# The builds run inside $(build_all), so the build functions log what they built to a file; one
# of them may fail after its install, as an interrupted build does.
fake_install() {  # <prefix> <library file>
  mkdir -p "$1/lib" && echo "built" >"$1/lib/$2"
  echo "$2" >>"$work/built"
  [ "$fail_after_install" != "$2" ]
}
fake_zlib() { fake_install "$1" libz.a; }
fake_png() { fake_install "$1" libpng16.a; }
fake_jpeg() { fake_install "$1" libopenjp2.a; }

prefix=$SNOWCARD_CACHE/fake
build_all() {  # echoes the libraries built, in order, after "failed: " when the build stopped
  local status=0
  rm -f "$work/built"
  {
    deps_library "$prefix" zlib fake_zlib &&
      deps_library "$prefix" libpng1.6 fake_png zlib &&
      deps_library "$prefix" openjpeg2 fake_jpeg
  } 2>/dev/null || status=$?
  [ $status -eq 0 ] || echo -n "failed: "
  paste -sd' ' "$work/built" 2>/dev/null || echo
}

source_version zlib 1.2.13.dfsg-1
source_version libpng1.6 1.6.39-2
source_version openjpeg2 2.5.0-2

# step (run before the build) | the libraries that build then builds, in order
steps=(
  ":|libz.a libpng16.a libopenjp2.a"
  ":|"
  "rm -f $prefix/.stamp-openjpeg2|libopenjp2.a"
  "rm -f $prefix/.stamp-libpng1.6; fail_after_install=libpng16.a|failed: libpng16.a"
  "fail_after_install=|libpng16.a"
  "compiler='cc 1.1'|libz.a libpng16.a libopenjp2.a"
  "source_version openjpeg2 2.5.0-2+deb12u1|libopenjp2.a"
  "fake_jpeg() { : -DBUILD_CODEC=OFF; fake_install \"\$1\" libopenjp2.a; }|libopenjp2.a"
  "fake_zlib() { : --static; fake_install \"\$1\" libz.a; }|libz.a libpng16.a"
  "shared_recipe='flags -O2'|libz.a libpng16.a libopenjp2.a"
  ":|"
)
for entry in "${steps[@]}"; do
  step=${entry%%|*} expected=${entry#*|}
  eval "$step"
  actual=$(build_all)
  [ "$actual" = "$expected" ] || fail "after '$step': built '$actual', expected '$expected'"
done

# A failed build leaves no stamp, not even the one of the build before it.
fail_after_install=libz.a
compiler='cc 2.0'
build_all >/dev/null
[ ! -f "$prefix/.stamp-zlib" ] || fail "a failed build left the stamp: $(cat "$prefix/.stamp-zlib")"
fail_after_install=

# SDL's kept configure checks: used only for the SDL and emscripten versions they were written for.
. "$here/../../tools/deps/web.sh"
web_sdl_checks=$work/checks.cmake
web_build=$work/web-build
source_version libsdl2 2.26.5+dfsg-1
emscripten_version=3.1.6
emcc() { [ "$1" = -dumpversion ] && echo "$emscripten_version"; }
web_cmake_build() {  # records its options and leaves the cache of a configure that ran the checks
  echo "$*" >"$work/sdl_options"
  mkdir -p "$2" && printf 'HAVE_FRESH_CHECK:INTERNAL=1\nCMAKE_C_FLAGS:INTERNAL=-Oz\n' >"$2/CMakeCache.txt"
}
kept_checks() {  # <versions line>: a checks file as web.sh writes it
  printf '# SDL2 checks\n# versions: %s\nset(HAVE_KEPT_CHECK "1" CACHE INTERNAL "")\n' "$1" >"$web_sdl_checks"
}

# kept versions | SNOWCARD_SDL_CHECKS | installed emscripten | checks kept (yes) or run again (no)
sdl_cases=(
  "libsdl2 2.26.5+dfsg-1, emscripten 3.1.6||3.1.6|yes"
  "libsdl2 2.26.5+dfsg-1, emscripten 3.1.6|fresh|3.1.6|no"
  "libsdl2 2.26.5+dfsg-1, emscripten 3.1.6||3.1.62|no"
  "libsdl2 2.24.0+dfsg-1, emscripten 3.1.6||3.1.6|no"
  "-||3.1.6|no"
)
for entry in "${sdl_cases[@]}"; do
  IFS='|' read -r kept mode emscripten_version expected <<<"$entry"
  if [ "$kept" = - ]; then
    printf '# SDL2 checks of a file without versions\nset(HAVE_KEPT_CHECK "1" CACHE INTERNAL "")\n' >"$web_sdl_checks"
  else
    kept_checks "$kept"
  fi
  SNOWCARD_SDL_CHECKS=$mode web_sdl2 "$work/prefix" 2>/dev/null
  used=no
  grep -qF -- "-C $web_sdl_checks" "$work/sdl_options" && used=yes
  [ "$used" = "$expected" ] || fail "kept '$kept', mode '$mode', emscripten $emscripten_version: kept checks used: $used"
  now="# versions: libsdl2 2.26.5+dfsg-1, emscripten $emscripten_version"
  if [ "$expected" = no ]; then
    grep -qxF "$now" "$web_sdl_checks" && grep -q HAVE_FRESH_CHECK "$web_sdl_checks" &&
      ! grep -q HAVE_KEPT_CHECK "$web_sdl_checks" ||
      fail "kept '$kept', emscripten $emscripten_version: the checks file was not written anew: $(cat "$web_sdl_checks")"
  else
    grep -q HAVE_KEPT_CHECK "$web_sdl_checks" || fail "kept '$kept': the kept checks file was changed"
  fi
done

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "deps_stamp: every case passed"
