#!/usr/bin/env bash
# The window program (ravinelow.exe) under wine on a private X server, and
# the Linux program's window (ravinelo --window) on another of the same
# size, given the same keys: the title, the menu and a race screen with a
# name being typed must be the same pixel for pixel. Then the window's
# close (Alt+F4) is SIGHUP's end: exit status 129, nothing saved.
#   window_e2e.sh PROGRAM LINUX_PROGRAM SOURCE_DIR
set -euo pipefail
program=$(realpath "$1")
linux_program=$(realpath "$2")
source_dir=$(realpath "$3")
here=$(cd "$(dirname "$0")/.." && pwd)
if [[ ! -x "$linux_program" ]]; then
  echo "window_e2e: the Linux program $linux_program is not built" \
       "(make build-all, or RAVINELO_LINUX_PROGRAM)" >&2
  exit 1
fi
# The program runs in a wine prefix of its own beside the build folder's,
# whose server is ended before and after: wine's desktop process, which the
# server keeps, stays on the display it was started with (none for the
# console programs' prefix).
build_dir=$(dirname "$program")
while [[ "$build_dir" != / && ! -f "$build_dir/CMakeCache.txt" ]]; do
  build_dir=$(dirname "$build_dir")
done
export RAVINELO_WINE_PREFIX=$build_dir/wine-prefix-window
stop_wine() {
  if [[ -d "$RAVINELO_WINE_PREFIX" ]]; then
    WINEPREFIX=$RAVINELO_WINE_PREFIX wineserver -k 2>/dev/null || true
  fi
}
stop_wine
work=$(mktemp -d)
servers=()
programs=()
cleanup() {
  stop_wine
  for pid in "${programs[@]}" "${servers[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server with a Finnish keyboard; its display into the
# variable named by $1.
start_server() {
  local fifo=$work/display-$1
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$fifo" </dev/null >/dev/null 2>&1 &
  servers+=($!)
  local number
  read -r -t 20 number <"$fifo"
  printf -v "$1" ':%s' "$number"
  setxkbmap -display ":$number" fi
}
start_server windows_display
start_server linux_display

for side in windows linux; do
  mkdir -p "$work/$side/state"
  cp "$source_dir"/data/{HORSES1.DAT,HORSES2.DAT,HORSES3.DAT,ravinelo.pal,ravinelo.kuv} \
     "$work/$side/"
done
(cd "$work/windows"
 status=0
 RAVINELO_WINE_DISPLAY=$windows_display "$here/wine-run.sh" "$program" \
   >"$work/windows.out" 2>"$work/windows.err" || status=$?
 echo "$status" >"$work/windows.status") &
programs+=($!)
(cd "$work/linux" && DISPLAY=$linux_display SDL_AUDIODRIVER=dummy \
   XDG_STATE_HOME=$work/linux/state WAYLAND_DISPLAY= \
   exec "$linux_program" --window >"$work/linux.out" 2>"$work/linux.err") &
programs+=($!)

# The program's window on display $1 (found by its title), waited for up
# to 60 s.
find_window() {
  for _ in $(seq 600); do
    local id
    id=$(DISPLAY=$1 xdotool search --onlyvisible --name '^Ravinelo$' \
           2>/dev/null | head -n 1) || true
    if [[ -n "$id" ]]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "window_e2e: no window on $1" >&2
  cat "$work/windows.err" "$work/linux.err" >&2
  return 1
}
windows_window=$(find_window "$windows_display")
linux_window=$(find_window "$linux_display")

# The window's pixels as raw RGB, with its size first.
shot() {
  DISPLAY=$1 xdotool getwindowgeometry "$2" | sed -n 's/.*Geometry: //p'
  DISPLAY=$1 import -window "$2" rgb:- | sha256sum
}

# Waits up to 30 s for both windows to show the same pixels, the cursor
# blinking in each as it will. The name of the screen is $1.
same_pixels() {
  local windows linux
  for _ in $(seq 300); do
    windows=$(shot "$windows_display" "$windows_window")
    linux=$(shot "$linux_display" "$linux_window")
    if [[ "$windows" == "$linux" ]]; then
      echo "window_e2e: $1 pixel for pixel the Linux window's"
      return 0
    fi
    sleep 0.1
  done
  DISPLAY=$windows_display import -window "$windows_window" "$work/windows.png"
  DISPLAY=$linux_display import -window "$linux_window" "$work/linux.png"
  echo "window_e2e: $1 differs from the Linux window's:" >&2
  echo "  windows: $(echo $windows)" >&2
  echo "  linux:   $(echo $linux)" >&2
  compare -metric AE "$work/windows.png" "$work/linux.png" null: 2>&1 >&2 || true
  echo >&2
  cp "$work/windows.png" "$work/linux.png" "${RAVINELO_FAILED_SHOTS:-/dev/null}" 2>/dev/null || true
  exit 1
}
# The same keys to both windows.
keys() {
  DISPLAY=$windows_display xdotool key --delay 30 "$@"
  DISPLAY=$linux_display xdotool key --delay 30 "$@"
}
for pair in "$windows_display $windows_window" "$linux_display $linux_window"; do
  set -- $pair
  DISPLAY=$1 xdotool windowfocus --sync "$2"
done

same_pixels "the title"
keys space
same_pixels "the menu"
keys 3 Return
same_pixels "the race screen"
keys S adiaeresis h
same_pixels "a name being typed"

# The close asks for the end a hang-up asks for: nothing is saved.
DISPLAY=$windows_display xdotool key alt+F4
for _ in $(seq 300); do
  [[ -s "$work/windows.status" ]] && break
  sleep 0.1
done
status=$(cat "$work/windows.status" 2>/dev/null || echo none)
if [[ "$status" != 129 ]]; then
  echo "window_e2e: closed, exit status $status, not 129" >&2
  cat "$work/windows.err" >&2
  exit 1
fi
for n in 1 2 3; do
  cmp "$source_dir/data/HORSES$n.DAT" "$work/windows/HORSES$n.DAT"
done
echo "window_e2e: the close ends the program with status 129, nothing saved"
