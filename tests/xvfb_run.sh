#!/usr/bin/env bash
# Runs a command on a private Xvfb server and returns the command's exit status.
# Usage: xvfb_run.sh "<Xvfb arguments>" command [arguments...]
# The server takes a free display number itself (-displayfd): `xvfb-run -a` looks for a free
# number first and starts the server after, so two tests started together (ctest -j) can pick the
# same number and one of them then fails before it has run.
set -u
server_args=$1
shift

number_file=$(mktemp)
# shellcheck disable=SC2086  # the server arguments are words on purpose
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$number_file" 2>/dev/null &
server=$!
for _ in $(seq 100); do
  [ -s "$number_file" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
display=$(tr -dc '0-9' <"$number_file")
rm -f "$number_file"
if [ -z "$display" ]; then
  echo "xvfb_run: Xvfb did not start ($server_args)" >&2
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  exit 1
fi

DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
