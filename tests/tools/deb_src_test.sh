#!/usr/bin/env bash
# The deb-src entries that tools/deps/common.sh adds for `apt-get source`, derived from the apt
# folders in apt_sources/ (one-line entries, entries with [options], deb822 stanzas, a file an older
# version wrote) copied into a scratch folder, never the machine's /etc/apt. apt itself reads the
# result there: it must parse, and serve sources for exactly the archives, suites and components
# that it serves packages for (apt refuses a deb-src entry whose signed-by differs from its deb's).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/deps/common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

apt_in() {  # <apt folder> <apt-get arguments...>
  local apt=$1
  shift
  mkdir -p "$work/state/lists/partial" "$work/cache"
  apt-get -o Dir::Etc="$apt" -o Dir::State="$work/state" -o Dir::Cache="$work/cache" -o Debug::NoLocking=1 "$@"
}

# "<repository> <suite> <component>" of each index that apt would fetch of the kind (deb, deb-src).
targets() {  # <apt folder> <deb|deb-src>
  apt_in "$1" indextargets --no-release-info --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)' |
    awk -v kind="$2" '$1 == kind { print $2, $3, $4 }' | sort -u
}

fresh() {  # <fixture name>: a scratch copy of the fixture's apt folder, echoed
  local apt=$work/$1
  rm -rf "$apt" && mkdir -p "$apt/sources.list.d" && cp -a "$here/apt_sources/$1/." "$apt/"
  echo "$apt"
}

# fixture | the file written (- for none) | "<repository> <suite> <component>" that must serve sources
cases=(
  "one_line|snowcard-src.list|http://deb.debian.org/debian/ bookworm main;http://deb.debian.org/debian/ bookworm-updates contrib;http://deb.debian.org/debian/ bookworm-updates main;http://security.debian.org/debian-security/ bookworm-security main"
  "options|snowcard-src.list|http://deb.debian.org/debian-security/ bookworm-security main;http://deb.debian.org/debian/ bookworm main;http://deb.debian.org/debian/ bookworm non-free-firmware"
  "options_old_file|snowcard-src.list|http://deb.debian.org/debian-security/ bookworm-security main;http://deb.debian.org/debian/ bookworm main;http://deb.debian.org/debian/ bookworm non-free-firmware"
  "deb822|snowcard-src.sources|http://deb.debian.org/debian-security/ bookworm-security contrib;http://deb.debian.org/debian-security/ bookworm-security main;http://deb.debian.org/debian/ bookworm main;http://deb.debian.org/debian/ bookworm-updates main"
  "has_deb_src|-|http://deb.debian.org/debian/ bookworm main"
  "deb822_has_deb_src|-|http://deb.debian.org/debian/ bookworm main"
  "deb822_deb_src_disabled|snowcard-src.sources|http://deb.debian.org/debian/ bookworm main"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r fixture file expected <<<"$entry"
  apt=$(fresh "$fixture")
  if ! written=$(deps_deb_src_write "$apt"); then
    fail "$fixture: the deb-src entries were not written"
    continue
  fi
  want=-
  [ "$file" = - ] || want=$apt/sources.list.d/$file
  [ "${written:--}" = "$want" ] || fail "$fixture: wrote '${written:--}', expected '$want'"
  if ! errors=$(apt_in "$apt" indextargets --no-release-info 2>&1 >/dev/null) || [ -n "$errors" ]; then
    fail "$fixture: apt does not read the result: $errors"
    continue
  fi
  sources=$(targets "$apt" deb-src)
  packages=$(targets "$apt" deb)
  [ "$sources" = "$(tr ';' '\n' <<<"$expected" | sort -u)" ] ||
    fail "$fixture: sources served for"$'\n'"$sources"$'\n'"expected"$'\n'"$(tr ';' '\n' <<<"$expected")"
  [ "$sources" = "$packages" ] || fail "$fixture: sources for"$'\n'"$sources"$'\n'"but packages for"$'\n'"$packages"
  # A second derivation finds the file in place and writes nothing.
  again=$(deps_deb_src_write "$apt")
  [ -z "$again" ] || fail "$fixture: a second run wrote $again again"
done

if deps_deb_src_write "$(fresh none)" >/dev/null 2>&1; then
  fail "none: no deb entry, yet the derivation succeeded"
fi

# The update that runs with the new entries decides whether they stay.
for outcome in passes fails; do
  apt=$(fresh options)
  deps_apt_update() { [ "$outcome" = passes ]; }
  status=0
  deps_enable_sources "$apt" 2>/dev/null || status=$?
  if [ "$outcome" = passes ]; then
    [ $status -eq 0 ] && [ -f "$apt/sources.list.d/snowcard-src.list" ] ||
      fail "update passes: status $status, files: $(ls "$apt/sources.list.d")"
  else
    [ $status -ne 0 ] && [ -z "$(ls "$apt/sources.list.d")" ] ||
      fail "update fails: status $status, files left: $(ls "$apt/sources.list.d")"
  fi
done

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "deb_src: every case passed"

