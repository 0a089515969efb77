#!/usr/bin/env bash
# Runs a Windows test program in a console: under wine on a pseudo-terminal
# of its own (script), so that wine gives it one. Its standard output goes
# to a file, away from the console it tests, and is shown afterwards.
#   console-run.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
command=$(printf '%q ' "$here/wine-run.sh" "$@")
status=0
TERM=xterm-256color script -qec "$command >$(printf '%q' "$log") 2>&1" /dev/null \
  </dev/null >/dev/null || status=$?
cat "$log"
exit $status
