# Shared by the cross-target dependency builds (sourced by tools/cross_deps.sh): Debian's source
# entries, the source cache and the helpers each target's build uses. Every library comes from
# Debian's source packages, never from a download of its own.
# Cache layout: $SNOWCARD_CACHE (default ~/.cache/snowcard)/src/<package> holds the unpacked
# sources, shared by the targets; $SNOWCARD_CACHE/<target>/ the built libraries of one target.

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

# Installs the Debian packages named, those that are missing only.
deps_install() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "cross_deps: installing ${missing[*]}"
  deps_as_root apt-get update -qq
  deps_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# `apt-get source` needs deb-src entries: our own sources file mirrors the system's deb entries
# (the same URIs, suites and keys), written once and only when a cross target is built.
deps_enable_sources() {
  local ours=/etc/apt/sources.list.d/snowcard-src.sources
  [ -f "$ours" ] && return 0
  local system=/etc/apt/sources.list.d/debian.sources
  local text
  if [ -f "$system" ]; then
    text=$(sed -e 's/^Types:.*/Types: deb-src/' "$system")
  else
    # One-line style (Ubuntu before 24.04, older Debian): turn each deb line into a deb-src block.
    text=$(grep -hE '^deb ' /etc/apt/sources.list 2>/dev/null | while read -r _ rest; do
      set -- $rest
      local opts=""
      if [[ $1 == \[* ]]; then opts=$1; shift; fi
      local uri=$1 suite=$2; shift 2
      echo "Types: deb-src"; echo "URIs: $uri"; echo "Suites: $suite"; echo "Components: $*"
      [[ $opts == *signed-by=* ]] && echo "Signed-By: ${opts#*signed-by=}" | tr -d ']'
      echo
    done)
  fi
  [ -n "$text" ] || { echo "cross_deps: no apt sources found to mirror as deb-src" >&2; return 1; }
  echo "$text" | deps_as_root tee "$ours" >/dev/null
  deps_as_root apt-get update -qq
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
  src=$(deps_source "$package")
  rm -rf "$dest" && mkdir -p "$(dirname "$dest")" && cp -a "$src" "$dest"
}
