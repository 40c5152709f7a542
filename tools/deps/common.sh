# Shared by the cross-target dependency builds (sourced by tools/cross_deps.sh): Debian's source
# entries, the source cache and the helpers each target's build uses. Every library comes from
# Debian's source packages, never from a download of its own.
# Cache layout: $SNOWCARD_CACHE (default ~/.cache/snowcard)/src/<package> holds the unpacked
# sources, shared by the targets; $SNOWCARD_CACHE/<target>/ the built libraries of one target, with
# a stamp .stamp-<package> for each (deps_library).

SNOWCARD_CACHE=${SNOWCARD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/snowcard}
deps_src=$SNOWCARD_CACHE/src

deps_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "cross_deps: need root or sudo for: $*" >&2
    return 1
  fi
}

# apt-get with the arguments given, as root and without questions. Another install holding the package manager's lock
# (a desktop's own unattended upgrades in its first minutes, another script's install) is waited
# for, up to deps_apt_wait seconds (default 600, asking again every deps_apt_interval seconds), with
# one line saying so; any other failure is apt-get's own.
deps_apt_wait=${deps_apt_wait:-600}
deps_apt_interval=${deps_apt_interval:-5}
deps_apt_get() {
  local errors status waited=0 said=
  errors=$(mktemp) || return
  while :; do
    status=0
    deps_as_root env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors" || status=$?
    if [ $status -eq 0 ] || ! grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' "$errors"; then
      break
    fi
    if [ "$waited" -ge "$deps_apt_wait" ]; then
      echo "apt-get: the package manager's lock is still held after ${waited} s; giving up" >&2
      break
    fi
    if [ -z "$said" ]; then
      echo "apt-get: waiting for another install to release the package manager's lock (up to ${deps_apt_wait} s)" >&2
      said=1
    fi
    sleep "$deps_apt_interval"
    waited=$((waited + deps_apt_interval))
  done
  cat "$errors" >&2
  rm -f "$errors"
  return $status
}

# Installs the Debian packages named, those that are missing only.
deps_install() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "cross_deps: installing ${missing[*]}"
  deps_apt_get update -qq
  deps_apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# `apt-get source` needs deb-src entries: our own sources file mirrors the system's deb entries
# (the same URIs, suites, components and options), written only when a cross target is built. A
# sources file that `apt-get update` chokes on breaks every later install on the machine: ours is
# kept only once an update with it has passed, and one without the first line written here (from an
# older version of this script) is replaced.
deps_sources_mark="# deb-src entries mirroring the system's deb entries, for apt-get source (tools/deps/common.sh)"

# Writes standard input to a file that may belong to root.
deps_write_file() {
  if [ -w "$(dirname "$1")" ]; then cat >"$1"; else deps_as_root tee "$1" >/dev/null; fi
}

# deps_deb_src_write <apt folder>: under <apt folder> (/etc/apt), writes deb-src entries mirroring
# the system's deb entries and echoes each file written: the one-line entries of sources.list go to
# sources.list.d/snowcard-src.list as deb-src lines with their [options]; the deb822 stanzas of
# sources.list.d/debian.sources or ubuntu.sources to snowcard-src.sources with Types: deb-src.
# Echoes nothing when a current file of ours or the system's own deb-src entries are there; fails
# when there is no deb entry to mirror.
deps_deb_src_write() {
  local apt=$1 parts=$1/sources.list.d f written=()
  for f in "$parts/snowcard-src.list" "$parts/snowcard-src.sources"; do
    if [ -f "$f" ]; then
      if [ "$(head -n 1 "$f")" = "$deps_sources_mark" ]; then return 0; fi
      deps_as_root rm -f "$f"
    fi
  done
  # The system's own deb-src entries: one-line ones, and enabled deb822 stanzas whose Types has it.
  local system_sources=()
  for f in "$parts"/*.sources; do [ -f "$f" ] && system_sources+=("$f"); done
  if grep -qsE '^[[:space:]]*deb-src[[:space:]]' "$apt/sources.list" "$parts"/*.list ||
    awk '/^[[:space:]]*$/ { if (src && enabled) found = 1; src = 0; enabled = 1; next }
      FNR == 1 { if (src && enabled) found = 1; src = 0; enabled = 1 }
      tolower($1) == "enabled:" && tolower($2) == "no" { enabled = 0 }
      tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb-src") src = 1 }
      END { if (src && enabled) found = 1; exit !found }' "${system_sources[@]}" /dev/null; then
    return 0
  fi

  if grep -qsE '^[[:space:]]*deb[[:space:]]' "$apt/sources.list"; then
    { echo "$deps_sources_mark"
      sed -nE 's/^([[:space:]]*)deb([[:space:]])/\1deb-src\2/p' "$apt/sources.list"
    } | deps_write_file "$parts/snowcard-src.list"
    written+=("$parts/snowcard-src.list")
  fi
  local deb822=()
  for f in "$parts/debian.sources" "$parts/ubuntu.sources"; do [ -f "$f" ] && deb822+=("$f"); done
  if [ ${#deb822[@]} -gt 0 ]; then
    local stanzas
    # Each stanza whose Types has deb, whole (continuation lines, comments, every option, an
    # Enabled: no among them), as Types: deb-src; a blank line between stanzas.
    stanzas=$(awk '
      function flush() {
        if (n && deb) { if (out++) print ""; for (i = 1; i <= n; i++) print line[i] }
        n = 0; deb = 0
      }
      FNR == 1 { flush() }
      /^[[:space:]]*$/ { flush(); next }
      tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1; line[++n] = "Types: deb-src"; next }
      { line[++n] = $0 }
      END { flush() }' "${deb822[@]}")
    if [ -n "$stanzas" ]; then
      printf '%s\n%s\n' "$deps_sources_mark" "$stanzas" | deps_write_file "$parts/snowcard-src.sources"
      written+=("$parts/snowcard-src.sources")
    fi
  fi
  if [ ${#written[@]} -eq 0 ]; then
    echo "cross_deps: no deb entry in $apt/sources.list or $parts/{debian,ubuntu}.sources to mirror as deb-src" >&2
    return 1
  fi
  printf '%s\n' "${written[@]}"
}

deps_apt_update() {
  deps_apt_get update -qq
}

# Makes sure that `apt-get source` finds Debian's sources: writes our deb-src entries under
# <apt folder> (default /etc/apt) and runs `apt-get update` once; if that fails, the entries go again.
deps_enable_sources() {
  local apt=${1:-/etc/apt} written
  written=$(deps_deb_src_write "$apt") || return 1
  [ -n "$written" ] || return 0
  if ! deps_apt_update; then
    echo "cross_deps: apt-get update failed with the deb-src entries in ${written//$'\n'/ }; they are removed" >&2
    local f
    while read -r f; do deps_as_root rm -f "$f"; done <<<"$written"
    return 1
  fi
}

# Unpacks Debian's source of `package` once into $deps_src/<package> (patches applied) and echoes
# that folder.
deps_source() {
  local package=$1 dir=$deps_src/$1
  if [ ! -f "$dir/.unpacked" ]; then
    deps_enable_sources >&2
    deps_install dpkg-dev >&2
    rm -rf "$dir" && mkdir -p "$dir.tmp"
    # The newest version first; some mirrors (a security archive among them) serve no sources, so
    # the release's own version is the fallback.
    local release
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    (cd "$dir.tmp" && { apt-get source -qq "$package" >&2 2>/dev/null ||
      { rm -rf ./*; [ -n "$release" ] && apt-get source -qq "$package/$release" >&2; }; })
    local tree
    tree=$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    [ -n "$tree" ] || { echo "cross_deps: apt-get source $package gave no folder" >&2; return 1; }
    mv "$tree" "$dir" && rm -rf "$dir.tmp"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# The Debian source packages every cross target builds.
deps_packages=(libsdl2 zlib libpng1.6 freetype openjpeg2 libmodplug)

# The unpacked sources are shared by the targets and stay clean: a library whose build writes into
# its source tree (zlib's and libmodplug's configure) is built in a fresh copy made here.
deps_copy_source() {
  local package=$1 dest=$2 src
  src=$(deps_source "$package") || return
  rm -rf "$dest" && mkdir -p "$(dirname "$dest")" && cp -a "$src" "$dest"
}

# The Debian version of an unpacked source (its changelog's first entry), as 2.26.5+dfsg-1.
deps_source_version() {
  local src
  src=$(deps_source "$1")
  sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$src/debian/changelog"
}

# What a library of the cache was built by: a hash of its build function with the target's shared
# build steps and flags (deps_target_recipe), the target's compiler version (deps_target_compiler),
# the source's version, and the stamps of the libraries built before it that it builds against.
deps_stamp_text() {  # <prefix> <package> <build function> [dependency packages...]
  local prefix=$1 package=$2 build=$3 dep
  shift 3
  echo "recipe $({ declare -f "$build"; deps_target_recipe; } | sha256sum | cut -d' ' -f1)"
  echo "compiler $(deps_target_compiler)"
  echo "source $package $(deps_source_version "$package")"
  for dep in "$@"; do
    [ -f "$prefix/.stamp-$dep" ] || { echo "cross_deps: $package needs $dep built first" >&2; return 1; }
    echo "with $dep $(sha256sum <"$prefix/.stamp-$dep" | cut -d' ' -f1)"
  done
}

# deps_library <prefix> <package> <build function> [dependency packages...]: builds and installs
# the library with `<build function> <prefix>` unless its stamp says that the same recipe,
# compiler, source and dependencies built what the prefix holds. The stamp goes before the build
# starts and is written only once the install has passed, so that an interrupted build is built
# again rather than taken for done.
deps_library() {
  local prefix=$1 package=$2 build=$3 stamp=$1/.stamp-$2 want
  want=$(deps_stamp_text "$@")
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    return 0
  fi
  echo "cross_deps: $(basename "$prefix"): building $package" >&2
  rm -f "$stamp"
  # Under `set -e` (tools/cross_deps.sh) a failing step ends the run here; where the caller has
  # none, the build functions stop at their first failing step and say so.
  "$build" "$prefix"
  local status=$?
  if [ $status -ne 0 ]; then
    echo "cross_deps: $(basename "$prefix"): $package failed" >&2
    return $status
  fi
  printf '%s\n' "$want" >"$stamp.part" && mv "$stamp.part" "$stamp"
}
