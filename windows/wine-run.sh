#!/usr/bin/env bash
# Runs a Windows program under wine64 in the wine prefix of the build
# folder it was built in, or in RAVINELO_WINE_PREFIX where that is set (made
# at first use), with wine's own messages off.
# The first run leaves a persistent wineserver behind, so that later runs
# start warm (about 60 ms instead of half a second); `wine-run.sh --stop BUILD_DIR` ends it.
set -euo pipefail

wine64=/usr/lib/wine/wine64
if [[ "${1:-}" == "--stop" ]]; then
  export WINEPREFIX=$(cd "$2" && pwd)/wine-prefix
  [[ -d "$WINEPREFIX" ]] && wineserver -k 2>/dev/null || true
  exit 0
fi
program=$1
shift
if [[ -n "${RAVINELO_WINE_PREFIX:-}" ]]; then
  export WINEPREFIX=$RAVINELO_WINE_PREFIX
else
  # The build folder is the one with CMakeCache.txt above the program.
  dir=$(cd "$(dirname "$program")" && pwd)
  while [[ "$dir" != / && ! -f "$dir/CMakeCache.txt" ]]; do dir=$(dirname "$dir"); done
  if [[ ! -f "$dir/CMakeCache.txt" ]]; then
    echo "wine-run: $program is not in a build folder" >&2
    exit 1
  fi
  export WINEPREFIX=$dir/wine-prefix
fi
# Wine's own messages off, but for the one that tells a start-up of wine's
# that failed (below).
export WINEDEBUG=-all,err+virtual
# No Mono or Gecko installer dialogues when the prefix is made, and no
# menu entries of the desktop's made for the Start-menu entries of a
# program installed in the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
# No X display: console programs only; a window test gives its own.
[[ -n "${RAVINELO_WINE_DISPLAY:-}" ]] && export DISPLAY=$RAVINELO_WINE_DISPLAY || unset DISPLAY
(
  flock 9
  # A persistent server (started here, or by an earlier run) and the
  # prefix's services: all of them away from the caller's output and the
  # lock, which they would otherwise hold open for as long as they live.
  started=false
  if wineserver -p </dev/null >/dev/null 2>&1 9>&-; then started=true; fi
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    wineboot -i </dev/null >/dev/null 2>&1 9>&-
  elif [[ $started == true ]]; then
    wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX.lock"
# Now and then wine cannot start a process at all: the address it needs for
# the shared user data is taken (address-space randomisation), and the
# process ends with status 1 before any of the program runs. That start is
# made again; the program's own standard error is passed on.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for attempt in 1 2 3; do
  status=0
  "$wine64" "$program" "$@" 2>"$errors" || status=$?
  if [[ $status -ne 1 ]] || ! grep -q 'failed to map the shared user data' "$errors"; then
    break
  fi
done
grep -v '^err:virtual:' "$errors" >&2 || true
exit $status
