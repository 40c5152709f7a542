# Shared by the Xvfb test scripts (sourced): a work folder removed on exit, pass/fail reporting
# (the script ends with `exit $((failures > 0))`), and the private-server runner.
# shellcheck shell=bash
xvfb_run="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/xvfb_run.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
