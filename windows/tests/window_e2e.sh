#!/usr/bin/env bash
# The window program (ravinelow.exe) under wine on a private X server, and
# the Linux program's window (ravinelo --window) on another of the same
# size, given the same keys: each screen must be the same pixel for pixel.
# - the title, the menu, a race screen, a name typed with ä and AltGr's @
#   and \ of the Finnish layout; the cursor blinks; F11 full screen and back;
#   the window's close (Alt+F4) is SIGHUP's end: status 129, nothing saved;
# - a missing name file: the report in the window, the key wait, status 1,
#   and the report repeated on standard output;
# - ravinelo.exe --window opens the same window, resized drawn as the
#   Linux window of that size; Ctrl+C the break.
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
stop_programs() {
  for pid in "${programs[@]}"; do kill "$pid" 2>/dev/null || true; done
  programs=()
}
cleanup() {
  stop_wine
  stop_programs
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window_e2e: $*" >&2
  exit 1
}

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
  cat "$work/windows.err" "$work/linux.err" >&2
  fail "no window on $1"
}

# Starts both programs in folders of their own with the files named (of
# data/), the Windows one as "$@" (the program and its arguments).
start_both() {
  local files=$1
  shift
  stop_programs
  rm -rf "$work/windows" "$work/linux" "$work"/windows.* "$work"/linux.*
  for side in windows linux; do
    mkdir -p "$work/$side/state"
    for file in $files; do cp "$source_dir/data/$file" "$work/$side/"; done
  done
  (cd "$work/windows"
   status=0
   RAVINELO_WINE_DISPLAY=$windows_display "$here/wine-run.sh" "$@" \
     >"$work/windows.out" 2>"$work/windows.err" || status=$?
   echo "$status" >"$work/windows.status") &
  programs+=($!)
  (cd "$work/linux" && DISPLAY=$linux_display SDL_AUDIODRIVER=dummy \
     XDG_STATE_HOME=$work/linux/state WAYLAND_DISPLAY= \
     exec "$linux_program" --window >"$work/linux.out" 2>"$work/linux.err") &
  programs+=($!)
  windows_window=$(find_window "$windows_display")
  linux_window=$(find_window "$linux_display")
  DISPLAY=$windows_display xdotool windowfocus --sync "$windows_window"
  DISPLAY=$linux_display xdotool windowfocus --sync "$linux_window"
}
all_files="HORSES1.DAT HORSES2.DAT HORSES3.DAT ravinelo.pal ravinelo.kuv"

# The window's size and a digest of its pixels as raw RGB.
shot() {
  DISPLAY=$1 xdotool getwindowgeometry "$2" | sed -n 's/.*Geometry: //p'
  DISPLAY=$1 import -window "$2" -depth 8 rgb:- | sha256sum
}

# A few shots of window $2 on display $1, 0.1 s apart, one digest a line:
# the cursor on and off where it blinks.
shots() {
  for _ in 1 2 3 4 5; do
    shot "$1" "$2" | paste -sd ' '
    sleep 0.1
  done | sort -u
}

# Waits up to 30 s for both windows to show the same pixels: a shot of
# each that is the same, the cursor blinking in each as it will. The name
# of the screen is $1.
same_pixels() {
  local windows linux
  for _ in $(seq 60); do
    windows=$(shots "$windows_display" "$windows_window")
    linux=$(shots "$linux_display" "$linux_window")
    if [[ -n "$(comm -12 <(echo "$windows") <(echo "$linux"))" ]]; then
      echo "window_e2e: $1 pixel for pixel the Linux window's"
      return 0
    fi
  done
  DISPLAY=$windows_display import -window "$windows_window" "$work/windows.png"
  DISPLAY=$linux_display import -window "$linux_window" "$work/linux.png"
  echo "window_e2e: $1 differs from the Linux window's:" >&2
  echo "  windows: $(echo $windows)" >&2
  echo "  linux:   $(echo $linux)" >&2
  compare -metric AE "$work/windows.png" "$work/linux.png" null: 2>&1 >&2 || true
  echo >&2
  if [[ -n "${RAVINELO_FAILED_SHOTS:-}" ]]; then
    cp "$work/windows.png" "$work/linux.png" "$RAVINELO_FAILED_SHOTS/"
  fi
  exit 1
}
# The same keys to both windows.
keys() {
  DISPLAY=$windows_display xdotool key --delay 30 "$@"
  DISPLAY=$linux_display xdotool key --delay 30 "$@"
}
# The Windows program's exit status, waited for up to 30 s.
windows_status() {
  for _ in $(seq 300); do
    [[ -s "$work/windows.status" ]] && break
    sleep 0.1
  done
  cat "$work/windows.status" 2>/dev/null || echo none
}

start_both "$all_files" "$program"
same_pixels "the title"
keys space
same_pixels "the menu"
keys 3 Return
same_pixels "the race screen"
keys S adiaeresis h at backslash
same_pixels "a name typed with AltGr's characters"
# The cursor blinks: within 2 s the window shows it on and off.
seen=$(for _ in $(seq 20); do
         shot "$windows_display" "$windows_window" | tail -n 1
         sleep 0.1
       done | sort -u | wc -l)
[[ "$seen" == 2 ]] || fail "the blinking cursor gave $seen pictures, not 2"
echo "window_e2e: the cursor blinks"
# Full screen is the whole screen, drawn as the Linux window draws a
# window of that size (SDL's full screen needs a window manager, which
# Xvfb has none of).
DISPLAY=$windows_display xdotool key F11
DISPLAY=$linux_display xdotool windowmove --sync "$linux_window" 0 0 \
  windowsize --sync "$linux_window" 1280 1024
same_pixels "the screen in full screen"
[[ "$(shot "$windows_display" "$windows_window" | head -n 1)" == 1280x1024 ]] ||
  fail "full screen is not the screen's 1280 x 1024"
DISPLAY=$windows_display xdotool key alt+Return
DISPLAY=$linux_display xdotool windowsize --sync "$linux_window" 720 540
same_pixels "the screen back in its window (Alt+Enter)"
# The close asks for the end a hang-up asks for: nothing is saved.
DISPLAY=$windows_display xdotool key alt+F4
status=$(windows_status)
[[ "$status" == 129 ]] || fail "closed, exit status $status, not 129"
for n in 1 2 3; do
  cmp "$source_dir/data/HORSES$n.DAT" "$work/windows/HORSES$n.DAT"
done
echo "window_e2e: the close ends the program with status 129, nothing saved"

# A name file missing: the report and the key wait in the window, then
# the report on standard output too.
start_both "HORSES2.DAT HORSES3.DAT ravinelo.pal ravinelo.kuv" "$program"
keys space
same_pixels "the report of a missing file"
sleep 0.5
[[ ! -s "$work/windows.status" ]] || fail "the key wait did not wait"
keys x
status=$(windows_status)
[[ "$status" == 1 ]] || fail "after the report, exit status $status, not 1"
grep -qE '^File not found in module RAVINELO at address [0-9A-F]{4}:[0-9A-F]{4}\r?$' \
  "$work/windows.out" ||
  fail "the report was not repeated on standard output: $(cat "$work/windows.out")"
echo "window_e2e: the report in the window and on standard output, status 1"

# The console program's --window is the same window; resized, it is drawn
# as the Linux window at that size; Ctrl+C is the break.
start_both "$all_files" "$(dirname "$program")/ravinelo.exe" --window
same_pixels "ravinelo.exe --window's title"
keys space
for pair in "$windows_display $windows_window" "$linux_display $linux_window"; do
  set -- $pair
  DISPLAY=$1 xdotool windowmove --sync "$2" 0 0 windowsize --sync "$2" 1000 700
done
same_pixels "the menu in a window of 1000 x 700"
keys 1 2 ctrl+c
same_pixels "the break"
keys Return
status=$(windows_status)
[[ "$status" == 0 ]] || fail "after the break, exit status $status, not 0"
echo "window_e2e: ravinelo.exe --window the same window"
