#!/usr/bin/env bash
# deps_apt_get (tools/deps/common.sh), the scripts' one way to call apt-get, over a stand-in apt-get
# that fails on a held lock a given number of times (with apt's own messages) or fails otherwise:
# it waits for the lock and says so once, gives up after its limit, and passes any other failure
# and apt-get's messages through at once.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/deps_scratch.sh"
deps_as_root() { "$@"; }
deps_apt_interval=1

# The stand-in: $work/plan holds one line per call (locked-frontend, locked-lists, missing or ok);
# past its end every call is ok. Each call appends its DEBIAN_FRONTEND to $work/calls.
mkdir -p "$work/bin"
cat >"$work/bin/apt-get" <<'STANDIN'
#!/usr/bin/env bash
work=$(dirname "$(dirname "$0")")
echo "${DEBIAN_FRONTEND:-unset}" >>"$work/calls"
n=$(wc -l <"$work/calls")
case "$(sed -n "${n}p" "$work/plan")" in
  locked-frontend)
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
    echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
    exit 100 ;;
  locked-lists)
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    exit 100 ;;
  missing) echo "E: Unable to locate package no-such-package" >&2; exit 100 ;;
  *) echo "installed"; exit 0 ;;
esac
STANDIN
chmod +x "$work/bin/apt-get"
export PATH=$work/bin:$PATH

# plan (comma-separated) | wait limit (s) | status | calls | says it waits | gives up | last message
cases=(
  "ok|600|0|1|no|no|"
  "locked-frontend,locked-lists,ok|600|0|3|yes|no|"
  "missing|600|100|1|no|no|Unable to locate package no-such-package"
  "locked-frontend,missing|600|100|2|yes|no|Unable to locate package no-such-package"
  "locked-frontend,locked-frontend,locked-frontend,locked-frontend|0|100|1|no|yes|Unable to acquire the dpkg frontend lock"
  "locked-lists,locked-lists,locked-lists,locked-lists|2|100|3|yes|yes|Unable to lock directory"
)
for case in "${cases[@]}"; do
  IFS='|' read -r plan limit want_status want_calls want_wait want_give_up want_message <<<"$case"
  tr ',' '\n' <<<"$plan" >"$work/plan"
  rm -f "$work/calls"
  status=0
  deps_apt_wait=$limit deps_apt_get install -y no-such-package >"$work/out" 2>"$work/err" || status=$?
  calls=$(wc -l <"$work/calls")
  [ "$status" = "$want_status" ] || fail "$plan: status $status, want $want_status"
  [ "$calls" = "$want_calls" ] || fail "$plan: $calls calls of apt-get, want $want_calls"
  waits=$(grep -c "waiting for another install" "$work/err" || true)
  case $want_wait in
    yes) [ "$waits" = 1 ] || fail "$plan: said $waits times that it waits, want once" ;;
    no) [ "$waits" = 0 ] || fail "$plan: said that it waits, with no lock held" ;;
  esac
  gave_up=no
  grep -q "still held after" "$work/err" && gave_up=yes
  [ "$gave_up" = "$want_give_up" ] || fail "$plan: gave up: $gave_up, want $want_give_up"
  if [ -n "$want_message" ] && ! grep -q "$want_message" "$work/err"; then
    fail "$plan: apt-get's message \"$want_message\" not passed on"
  fi
  if [ "$want_status" = 0 ] && ! grep -qx installed "$work/out"; then fail "$plan: apt-get's output not passed on"; fi
  if grep -qv '^noninteractive$' "$work/calls"; then fail "$plan: apt-get ran with questions (DEBIAN_FRONTEND not set)"; fi
done

[ $failures -eq 0 ] && echo "ok: apt-get waits for another install's lock and passes other failures on"
[ $failures -eq 0 ]
