#!/usr/bin/env bash
# The web page around the program (cmake/card.cmake's snowcard_web_page_shell) follows an edit of
# runtime/platform/web_page.html or of the licence text on a plain build, with no new configure.
# A scratch project includes card.cmake beside its own small page and licence, and copies the
# page written into page.html at build time, as the web cards' link does. Needs no emscripten.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/src build=$work/build
mkdir -p "$src/runtime/platform"
cat >"$src/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.22)
project(web_page_shell_test NONE)
set(SNOWCARD_CARRIED_FONTS_LICENCE \${PROJECT_SOURCE_DIR}/licence.txt)
include($root/cmake/card.cmake)
snowcard_web_page_shell(shell)
add_custom_command(OUTPUT \${PROJECT_BINARY_DIR}/page.html
  COMMAND \${CMAKE_COMMAND} -E copy \${shell} \${PROJECT_BINARY_DIR}/page.html DEPENDS \${shell})
add_custom_target(card ALL DEPENDS \${PROJECT_BINARY_DIR}/page.html)
if(TARGET snowcard_web_page_shell)
  add_dependencies(card snowcard_web_page_shell)
endif()
EOF
printf '<p>first page</p>\n<script type="text/plain">\n@FONT_LICENCE@\n</script>\n' >"$src/runtime/platform/web_page.html"
printf 'Licence, first words; </script> inside\n' >"$src/licence.txt"

failures=0
expect() {  # <what was done> <text page.html must hold>...
  local what=$1 text
  shift
  for text in "$@"; do
    grep -qF -- "$text" "$build/page.html" ||
      { echo "FAIL: after $what, page.html lacks '$text':"; cat "$build/page.html"; failures=$((failures + 1)); }
  done
}

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$src" -B "$build" "${generator[@]}" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$build" >/dev/null
expect "the first build" "<p>first page</p>" 'Licence, first words; <\/script> inside'

# The next edits land a second later, so that even a build tool that keeps whole seconds sees them.
sleep 1
sed -i 's/first page/second page/' "$src/runtime/platform/web_page.html"
cmake --build "$build" >/dev/null
expect "an edit of the page and a plain build" "<p>second page</p>" 'Licence, first words'

sleep 1
sed -i 's/first words/second words/' "$src/licence.txt"
cmake --build "$build" >/dev/null
expect "an edit of the licence and a plain build" "<p>second page</p>" 'Licence, second words'

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "web_page_shell: every case passed"
