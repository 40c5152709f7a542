#!/usr/bin/env bash
# When tools/deps/ builds a cached cross library again: its stamp (deps_library) through a series
# of changes, with stand-in build functions that only write the library file, over a scratch
# cache whose unpacked sources are bare changelogs; and when web.sh hands SDL's
# configure the kept check results (tools/deps/sdl2_emscripten_checks/), with a stand-in for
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

# SDL's kept configure checks: a file for each pair of SDL and emscripten versions, in the
# checkout's folder or in the cache, used only for the versions it says it holds for; checks run
# again are kept in the cache under their versions, and no other versions' file changes.
. "$here/../../tools/deps/web.sh"
web_sdl_checks_kept=$work/kept
web_sdl_checks_cache=$work/checks-cache
web_build=$work/web-build
source_version libsdl2 2.26.5+dfsg-1
emscripten_version=3.1.6
emcc() { [ "$1" = -dumpversion ] && echo "$emscripten_version"; }
web_cmake_build() {  # records its options and leaves the cache of a configure that ran the checks
  echo "$*" >"$work/sdl_options"
  mkdir -p "$2" && printf 'HAVE_FRESH_CHECK:INTERNAL=1\nCMAKE_C_FLAGS:INTERNAL=-Oz\n' >"$2/CMakeCache.txt"
}
checks_file() {  # <kept|checks-cache> <emscripten version> [versions line, - for none]: a file as web.sh writes it
  local versions="# versions: ${3:-libsdl2 2.26.5+dfsg-1, emscripten $2}"
  [ "${3:-}" != - ] || versions=
  mkdir -p "$work/$1"
  printf '# SDL2 checks\n%s\nset(HAVE_KEPT_CHECK "1" CACHE INTERNAL "")\n' "$versions" \
    >"$work/$1/libsdl2-2.26.5+dfsg-1_emscripten-$2.cmake"
}

# files present (folder:emscripten version[:the versions line inside], separated by ;) |
# SNOWCARD_SDL_CHECKS | installed emscripten | the file handed to configure, or "none" when the
# checks run again
sdl_cases=(
  "kept:3.1.6||3.1.6|kept/libsdl2-2.26.5+dfsg-1_emscripten-3.1.6.cmake"
  "kept:3.1.6|fresh|3.1.6|none"
  "kept:3.1.6||3.1.69|none"
  "kept:3.1.6;kept:3.1.69||3.1.69|kept/libsdl2-2.26.5+dfsg-1_emscripten-3.1.69.cmake"
  "kept:3.1.6;checks-cache:3.1.69||3.1.69|checks-cache/libsdl2-2.26.5+dfsg-1_emscripten-3.1.69.cmake"
  "kept:3.1.6;kept:3.1.69;checks-cache:3.1.69||3.1.69|kept/libsdl2-2.26.5+dfsg-1_emscripten-3.1.69.cmake"
  "kept:3.1.6:libsdl2 2.24.0+dfsg-1, emscripten 3.1.6||3.1.6|none"
  "kept:3.1.6:-||3.1.6|none"
)
for entry in "${sdl_cases[@]}"; do
  IFS='|' read -r files mode emscripten_version expected <<<"$entry"
  rm -rf "$work/kept" "$work/checks-cache" && mkdir -p "$work/kept"
  IFS=';' read -r -a present <<<"$files"
  for file in "${present[@]}"; do
    IFS=: read -r folder version line <<<"$file"
    checks_file "$folder" "$version" "$line"
  done
  before=$(cat "$work"/kept/* | sha256sum)
  SNOWCARD_SDL_CHECKS=$mode web_sdl2 "$work/prefix" 2>/dev/null
  used=none
  given=$(grep -o -- "-C [^ ]*" "$work/sdl_options" | cut -c4-) && used=${given#"$work/"}
  [ "$used" = "$expected" ] || fail "'$files', mode '$mode', emscripten $emscripten_version: handed $used"
  [ "$(cat "$work"/kept/* | sha256sum)" = "$before" ] || fail "'$files', emscripten $emscripten_version: a kept file changed"
  written=$work/checks-cache/libsdl2-2.26.5+dfsg-1_emscripten-$emscripten_version.cmake
  if [ "$expected" = none ]; then
    grep -qxF "# versions: libsdl2 2.26.5+dfsg-1, emscripten $emscripten_version" "$written" &&
      grep -q HAVE_FRESH_CHECK "$written" && ! grep -q HAVE_KEPT_CHECK "$written" ||
      fail "'$files', emscripten $emscripten_version: the checks run again were not kept: $(cat "$written" 2>&1)"
  fi
done

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "deps_stamp: every case passed"
