#!/usr/bin/env bash
# Makes a fresh Wine prefix in <folder>: a copy of a template made once under the cache folder
# (wineboot with Mono and Gecko left out, crash dialogs switched off so that a crash ends the
# program instead of waiting in the debugger).
# Usage: wine_prefix.sh <folder>
set -euo pipefail
dest=$1
cache=${SNOWCARD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/snowcard}
template=$cache/wine-prefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$template/.made" ]; then
  rm -rf "$template" "$template.tmp"
  mkdir -p "$template.tmp"
  # No display: wineboot needs none, and makes no window.
  WINEPREFIX="$template.tmp" env -u DISPLAY wine wineboot --init >/dev/null 2>&1
  WINEPREFIX="$template.tmp" wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Debugger /t REG_SZ /d "" /f >/dev/null 2>&1
  WINEPREFIX="$template.tmp" wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1
  WINEPREFIX="$template.tmp" wineserver -w
  touch "$template.tmp/.made"
  mv "$template.tmp" "$template"
fi
rm -rf "$dest"
# Wine never writes into its installed files, only into the registry files and the user's folders:
# those are copied, the rest linked (a whole copy is 700 MB).
cp -al "$template" "$dest"
find "$dest" -maxdepth 1 -name '*.reg' -exec sh -c 'cp --remove-destination "$0" "$0.copy" && mv "$0.copy" "$0"' {} \;
rm -rf "$dest/drive_c/users"
cp -a "$template/drive_c/users" "$dest/drive_c/users"
