#!/usr/bin/env bash
# Which web pages carry the symbol face (cmake/card.cmake's snowcard_words_need_symbols), in a
# scratch project over a table of card folders: only words with a byte outside printable ASCII and
# line ends need it; the standard words and plain ASCII words are drawn in the serif face alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# folder | words.txt's bytes (printf format; "-": no words.txt) | wanted answer
cases=(
  "standard|-|FALSE"
  "ascii|Happy New Year\nMerry Christmas and a Happy New Year!\n|FALSE"
  "crlf|Joy ~ peace\r\nLove {and} [light]\r\n|FALSE"
  "greek|Καλά Χριστούγεννα\nJoy\n|TRUE"
  "star_last|Joy\nPeace ★\n|TRUE"
  "tab|Joy\tto all\nPeace\n|TRUE"
  "delete|Joy\x7f\nPeace\n|TRUE"
)
{
  echo 'cmake_minimum_required(VERSION 3.22)'
  echo 'project(carried_faces_test NONE)'
  echo "include($root/cmake/card.cmake)"
} >"$work/CMakeLists.txt"
for case in "${cases[@]}"; do
  IFS='|' read -r name words want <<<"$case"
  mkdir -p "$work/$name"
  [ "$words" = - ] || printf "$words" >"$work/$name/words.txt"
  echo "snowcard_words_need_symbols(answer \${PROJECT_SOURCE_DIR}/$name)" >>"$work/CMakeLists.txt"
  echo "message(STATUS \"$name: \${answer}\")" >>"$work/CMakeLists.txt"
done
cmake -S "$work" -B "$work/build" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }

failures=0
for case in "${cases[@]}"; do
  IFS='|' read -r name words want <<<"$case"
  said=$(sed -n "s/^-- $name: //p" "$work/log")
  [ "$said" = "$want" ] || { echo "FAIL: $name: needs the symbol face: $said, want $want"; failures=$((failures + 1)); }
done
[ $failures -eq 0 ] && echo "ok: only words beyond printable ASCII take the symbol face into a page"
[ $failures -eq 0 ]
