#!/usr/bin/env bash
# The configure-time checks (cmake/requirements.cmake, and the face lookup of
# cmake/embedded_font.cmake) in a scratch project: each missing module, header, program or face
# stops the configure step with one line naming the package to install; what is there configures.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# check | expected: "ok", or the line's words ("install <package> (tools/setup.sh)")
cases=(
  "snowcard_pkg_modules(FOUND_ONE libsdl2-dev sdl2)|ok"
  "snowcard_pkg_modules(MISSING libno-such-dev no-such-module)|pkg-config finds no no-such-module: install libno-such-dev (tools/setup.sh)"
  "snowcard_pkg_modules(ONE_MISSING \"libsdl2-dev libno-such-dev\" GLOBAL sdl2 no-such-module)|pkg-config finds no no-such-module: install libsdl2-dev libno-such-dev (tools/setup.sh)"
  "snowcard_require_header(stdio.h libc6-dev)|ok"
  "snowcard_require_header(no-such/header.h no-such-package)|no-such/header.h not found: install no-such-package (tools/setup.sh)"
  "snowcard_font_file(face \"Liberation Serif:style=Regular\" LiberationSerif-Regular.ttf fonts-liberation2)|ok"
  "snowcard_font_file(face \"No Such Face\" NoSuchFace.ttf fonts-no-such)|NoSuchFace.ttf (No Such Face): fontconfig lists no such face: install fonts-no-such (tools/setup.sh)"
  "snowcard_font_file(face \"Liberation Serif\" LiberationSerif-Wide.ttf fonts-liberation2)|LiberationSerif-Wide.ttf (Liberation Serif): fontconfig lists no such face: install fonts-liberation2 (tools/setup.sh)"
  "snowcard_require_program(FOUND_SH sh dash)|ok"
  "snowcard_require_program(NO_SUCH no-such-program fonts-no-such-tools)|no-such-program not found: install fonts-no-such-tools (tools/setup.sh)"
)
n=0
for case in "${cases[@]}"; do
  check=${case%%|*} want=${case#*|}
  n=$((n + 1))
  mkdir -p "$work/$n"
  cat >"$work/$n/CMakeLists.txt" <<PROJECT
cmake_minimum_required(VERSION 3.22)
project(requirements C)
include($root/cmake/requirements.cmake)
include($root/cmake/embedded_font.cmake)
$check
PROJECT
  status=0
  cmake -S "$work/$n" -B "$work/$n/build" >"$work/$n/log" 2>&1 || status=$?
  # CMake wraps a long message: its lines are joined again.
  said=$(sed -n '/^CMake Error/,/^\(Call Stack\|$\)/p' "$work/$n/log" | sed '1d; /^Call Stack/d' | tr -s ' \n' ' ' |
    sed 's/^ //; s/ $//')
  if [ "$want" = ok ]; then
    [ $status -eq 0 ] || fail "$check: configure failed: $said"
  elif [ $status -eq 0 ]; then
    fail "$check: configured, want the line \"$want\""
  elif [ "$said" != "$want" ]; then
    fail "$check: said \"$said\", want \"$want\""
  fi
done

[ $failures -eq 0 ] && echo "ok: each missing module, header, program or face names its package"
[ $failures -eq 0 ]
