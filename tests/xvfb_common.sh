# Shared by the Xvfb test scripts (sourced): a work folder removed on exit, pass/fail reporting
# (the script ends with `exit $((failures > 0))`), the private-server runner, the helpers for the
# scripts that run inside a server (xvfb_session.sh), and how long the card may take to end.
# shellcheck shell=bash
here_common="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
xvfb_run="$here_common/xvfb_run.sh"
xvfb_session="$here_common/xvfb_session.sh"
# From Escape, a signal or a failed start to the card's exit: it takes well under a second on an
# idle machine; the deadline is for a loaded two-core machine (two builds beside the tests), and
# stays below the 30 s a card that missed the key would run on.
exit_deadline_ms=15000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
