#!/usr/bin/env bash
# Builds cards and makes their Debian packages, ready to send and to install with `apt install ./<file>.deb`.
#   tools/package.sh                    snowcard-a and snowcard-b, built in build/
#   tools/package.sh <name> <folder>    a card of your own from a folder holding flakes.png (160 x 32) and
#                                       banner.png (550 x 118), and if you like words.txt, picture.png/.jpg/.bmp
#                                       and music.mod/.xm/.s3m/.it, built in build-card/; package <name> ('-' for '_')
#   tools/package.sh web [<name> <folder>]   the same cards as web pages, out/<name>.html (tools/web.sh)
#   tools/package.sh windows [<name> <folder>]   the same cards as Windows programs: one .exe each
#                                       (snowcard-a.exe, snowcard-b.exe, or <name>.exe with '-' for '_':
#                                       card A's .exe with the folder's card written into its slot)
#   tools/package.sh maker              the card maker, out/snowcard-maker.html: one page that makes a
#                                       card (its page and its .exe) in any browser, with no tools
# Options, before or after the rest: --out DIR (where the files go, default out/), --build DIR (the
# build folder), and for web, windows and maker --host DIR (a native build of this project whose tools the
# cross build runs, built there as needed; without it the cross build makes a native build of its own).
# SNOWCARD_PACKAGE_CONTACT="Your Name <you@example.org>" in the environment names you as the maintainer.
# An asset that breaks a rule stops the build with the file, the rule and the figure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0" >&2
  exit 2
}

out=$root/out build='' host=''
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --out | --build | --host)
      [ $# -ge 2 ] || usage
      case $1 in
        --out) out=$(realpath -m "$2") ;;
        --build) build=$(realpath -m "$2") ;;
        --host) host=$(realpath -m "$2") ;;
      esac
      shift 2
      ;;
    --*) usage ;;
    *) args+=("$1"); shift ;;
  esac
done
set -- ${args[@]+"${args[@]}"}

if [ "${1:-}" = maker ]; then
  [ $# -eq 1 ] || usage
  # Card A's Windows program first (the maker carries it), then the maker's page; both cross
  # builds run the tools of one native build.
  if [ -z "$host" ]; then
    bash "$root/tools/setup.sh"
    host=$root/build-host
    cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNOWCARD_TESTS=OFF -DSNOWCARD_BENCH=OFF >/dev/null
  fi
  windows=$root/build-windows
  bash "$root/tools/package_windows.sh" --out "$windows/out" --build "$windows" --host "$host"
  exec bash "$root/tools/web.sh" --out "$out" ${build:+--build "$build"} --host "$host" \
    --maker "$windows/out/snowcard-a.exe"
fi
if [ "${1:-}" = web ] || [ "${1:-}" = windows ]; then
  target=$1
  shift
  [ $# -eq 0 ] || [ $# -eq 2 ] || usage
  script=$root/tools/web.sh
  [ "$target" = web ] || script=$root/tools/package_windows.sh
  exec bash "$script" --out "$out" ${build:+--build "$build"} ${host:+--host "$host"} "$@"
fi
[ -z "$host" ] || usage  # the Debian packages build their own tools

case $# in
  0)
    build=${build:-$root/build}
    cards="snowcard_a;snowcard_b"
    configure=()
    ;;
  2)
    name=$1
    if [ ! -d "$2" ]; then
      echo "package: $2: no such folder" >&2
      exit 1
    fi
    folder=$(realpath "$2")
    build=${build:-$root/build-card}
    cards=$name
    configure=(-DSNOWCARD_TESTS=OFF -DSNOWCARD_BENCH=OFF "-DSNOWCARD_CARD=$name:$folder")
    ;;
  *) usage ;;
esac

if [ -n "${SNOWCARD_PACKAGE_CONTACT:-}" ]; then
  configure+=("-DSNOWCARD_PACKAGE_CONTACT=$SNOWCARD_PACKAGE_CONTACT")
fi

bash "$root/tools/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${configure[@]+"${configure[@]}"} >/dev/null
# shellcheck disable=SC2086 # the card names are plain words
if ! cmake --build "$build" -j"$(nproc)" --target ${cards//;/ }; then
  echo "package: the card was not built (an asset that breaks a rule is named above, with the rule)" >&2
  exit 1
fi
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" -D "CPACK_COMPONENTS_ALL=$cards" | grep 'package:.*generated'
rm -rf "$out/_CPack_Packages"
