#!/usr/bin/env bash
# tools/package.sh's arguments: options before or after the target and the card, handed on to
# tools/web.sh or tools/package_windows.sh (the maker: both, card A's program first), and the usage for what it cannot take. The script runs
# from a scratch copy of tools/ whose web.sh and package_windows.sh only print what they were given.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root/tools" "$work/cwd"
cp "$here/../../tools/package.sh" "$root/tools/"
for script in web package_windows; do
  printf '#!/usr/bin/env bash\necho "%s.sh $*"\n' "$script" >"$root/tools/$script.sh"
done
cd "$work/cwd"

# arguments | what package.sh runs ("usage" when it prints the usage and stops with status 2)
cases=(
  "web|web.sh --out $root/out"
  "--out D web|web.sh --out $work/cwd/D"
  "web --out D|web.sh --out $work/cwd/D"
  "web --build X|web.sh --out $root/out --build $work/cwd/X"
  "web my_card folder --out D --host H|web.sh --out $work/cwd/D --host $work/cwd/H my_card folder"
  "--host H windows|package_windows.sh --out $root/out --host $work/cwd/H"
  "windows my_card --build B folder|package_windows.sh --out $root/out --build $work/cwd/B my_card folder"
  "--host H maker|package_windows.sh --out $root/build-windows/out --build $root/build-windows --host $work/cwd/H
web.sh --out $root/out --host $work/cwd/H --maker $root/build-windows/out/snowcard-a.exe"
  "maker --out D --host H|package_windows.sh --out $root/build-windows/out --build $root/build-windows --host $work/cwd/H
web.sh --out $work/cwd/D --host $work/cwd/H --maker $root/build-windows/out/snowcard-a.exe"
  "maker my_card folder|usage"
  "web my_card|usage"
  "windows --out|usage"
  "--bogus web|usage"
  "--host H|usage"
  "a b c|usage"
)
failures=0
for entry in "${cases[@]}"; do
  args=${entry%%|*} expected=${entry#*|}
  status=0
  # shellcheck disable=SC2086 # the arguments are plain words
  actual=$(bash "$root/tools/package.sh" $args 2>"$work/stderr") || status=$?
  if [ "$expected" = usage ]; then
    if [ $status -ne 2 ] || ! grep -q "Options, before or after the rest" "$work/stderr"; then
      echo "FAIL: package.sh $args: status $status, printed '$actual' $(head -c 300 "$work/stderr"), expected the usage"
      failures=$((failures + 1))
    fi
  elif [ $status -ne 0 ] || [ "$actual" != "$expected" ]; then
    echo "FAIL: package.sh $args: status $status, ran '$actual', expected '$expected' $(head -c 300 "$work/stderr")"
    failures=$((failures + 1))
  fi
done

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "package_args: every case passed"
