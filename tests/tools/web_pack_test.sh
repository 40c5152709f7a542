#!/usr/bin/env bash
# The web page's packer (tools/web_pack) on small pages written as emcc writes them: the program
# and the script come out of the packed page whole (base64, then gzip), the script with an empty
# data URI in the program's place, the page around them unchanged; a page it cannot pack is named
# and nothing is written. Usage: web_pack_test.sh <snowcard_web_pack>
set -uo pipefail
pack=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A program of every byte value, and a script that names the URI's prefix before the program.
head -c 3000 /dev/urandom >"$work/program.wasm"
program=$(base64 -w0 "$work/program.wasm")
prefix='data:application/octet-stream;base64,'
script_head='var Module=typeof Module!="undefined"?Module:{};var dataURIPrefix="'$prefix'";var wasmBinaryFile="'
script_tail='";run();'
page() {  # <program's base64>
  printf '<!doctype html>\n<p id="message"></p>\n'
  printf '<script>\n%s%s%s%s\n</script>\n</body>\n' "$script_head" "$prefix" "$1" "$script_tail"
}
page "$program" >"$work/page.html"
if ! "$pack" "$work/page.html" "$work/packed.html" >"$work/log" 2>&1; then
  fail "a page as emcc writes it was not packed: $(cat "$work/log")"
else
  part() { sed -n "s|.*<script type=\"application/octet-stream\" id=\"snowcard-$1\">\\([^<]*\\)</script>.*|\\1|p" "$work/packed.html"; }
  part program | base64 -d | gzip -dc >"$work/program.out" || fail "the program is not base64 of gzip"
  cmp -s "$work/program.wasm" "$work/program.out" || fail "the program unpacked differs from the program"
  part script | base64 -d | gzip -dc >"$work/script.out" || fail "the script is not base64 of gzip"
  printf '%s%s%s\n' "$script_head" "$prefix" "$script_tail" | cmp -s - "$work/script.out" ||
    fail "the script unpacked is not the script with an empty data URI: $(head -c 200 "$work/script.out")"
  grep -q 'DecompressionStream' "$work/packed.html" || fail "no loader in the packed page"
  head -2 "$work/packed.html" | cmp -s - <(head -2 "$work/page.html") || fail "the page before the script changed"
  tail -1 "$work/packed.html" | grep -qx '</body>' || fail "the page after the script changed"
fi

# Pages it must refuse: each named, nothing written.
cases=(
  "no program script|<!doctype html><p>nothing</p>"
  "no program in the script|$(printf '<script>\n%s%s\n</script>' "$script_head" "$script_tail")"
  "a program not in base64|$(page 'AB*D')"
  "already packed|$(cat "$work/packed.html" 2>/dev/null)"
)
for c in "${cases[@]}"; do
  what=${c%%|*}
  printf '%s\n' "${c#*|}" >"$work/bad.html"
  rm -f "$work/bad.out"
  if "$pack" "$work/bad.html" "$work/bad.out" >"$work/log" 2>&1; then
    fail "$what: packed"
  elif ! grep -q "bad.html" "$work/log"; then
    fail "$what: the message does not name the page: $(cat "$work/log")"
  elif [ -e "$work/bad.out" ]; then
    fail "$what: a page was written"
  else
    echo "ok: $what: $(cat "$work/log")"
  fi
done
echo "$failures failed"
[ "$failures" -eq 0 ]
