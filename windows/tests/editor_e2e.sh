#!/usr/bin/env bash
# The Windows program in a console of wine's, inside tmux, driven as the
# Linux end-to-end tests drive the terminal: past the title, a race renamed,
# all three files saved, the end. The files must then be byte for byte what
# the Linux program writes for the same keys (the samples with the one name
# changed), and the exit status 0. Then Ctrl+C while a reply is typed: a key
# of the console, the break, the end with status 0 and nothing written.
#   editor_e2e.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
socket="ravinelo-wine-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$source_dir"/data/HORSES{1,2,3}.DAT "$work/"

# Starts the program on the folder $work in a new tmux server, the picture
# in half blocks: wine's console takes VT sequences but counts their bytes
# as columns, so the 24-bit picture cannot be read back from it.
start() {
  rm -f "$work/status"
  local command
  command=$(printf '%q ' "$here/wine-run.sh" "$program" --picture=16 "Z:$work")
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
    "$command; echo \$? > $(printf '%q' "$work/status"); sleep 600"
}
start

screen() { tmux -L "$socket" capture-pane -p; }
# Waits up to 60 s for `text` on the screen.
wait_for() {
  for _ in $(seq 600); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "editor_e2e: no \"$1\" on the screen:" >&2
  screen >&2
  exit 1
}
answer() {
  tmux -L "$socket" send-keys -l -- "$1"
  tmux -L "$socket" send-keys Enter
}

# The title picture (half blocks), then any key.
wait_for $'\u2580'
tmux -L "$socket" send-keys -l ' '
wait_for "Poistu"
# Race 2, horse 3 of alternative 1 gets a new name; the others keep theirs.
answer 3
wait_for "1. hevonen"
answer ""
wait_for "2. hevonen"
answer ""
wait_for "3. hevonen"
answer "Sähäkkä Sälli"
for horse in 4 5 6 7 8; do
  wait_for "$horse. hevonen"
  answer ""
done
wait_for "Poistu"
answer 8
wait_for "Tallenna k[A]ikki"
answer A
wait_for "Poistu"
answer 9
# Waits for the program's end; it must end with status 0.
expect_success() {
  for _ in $(seq 300); do
    [[ -s "$work/status" ]] && break
    sleep 0.1
  done
  local status
  status=$(cat "$work/status" 2>/dev/null || echo none)
  if [[ "$status" != 0 ]]; then
    echo "editor_e2e: exit status $status:" >&2
    screen >&2
    exit 1
  fi
  tmux -L "$socket" kill-server 2>/dev/null || true
}
expect_success

# Slot 10 of alternative 1 held "Hurja Hessu"; the new name in code page 437.
perl -0777 -pe 's/"Hurja Hessu"/"S\x84h\x84kk\x84 S\x84lli"/' \
  "$source_dir/data/HORSES1.DAT" > "$work/expected1"
failed=0
cmp "$work/expected1" "$work/HORSES1.DAT" || failed=1
cmp "$source_dir/data/HORSES2.DAT" "$work/HORSES2.DAT" || failed=1
cmp "$source_dir/data/HORSES3.DAT" "$work/HORSES3.DAT" || failed=1
leftovers=$(cd "$work" && ls | grep -v -E '^(HORSES[123]\.DAT|expected1|status)$' || true)
if [[ -n "$leftovers" ]]; then
  echo "editor_e2e: left behind: $leftovers" >&2
  failed=1
fi
[[ $failed == 0 ]] || exit 1
echo "editor_e2e: the three files as the Linux program writes them"

# Ctrl+C while a reply is typed: the break, then any key ends the program.
cp "$source_dir"/data/HORSES{1,2,3}.DAT "$work/"
start
wait_for $'\u2580'
tmux -L "$socket" send-keys -l ' '
wait_for "Poistu"
tmux -L "$socket" send-keys -l '3'
tmux -L "$socket" send-keys C-c
wait_for "*Break*"
wait_for "Hit any key to return to system"
tmux -L "$socket" send-keys -l 'x'
expect_success
for name in HORSES1.DAT HORSES2.DAT HORSES3.DAT; do
  cmp "$source_dir/data/$name" "$work/$name" || exit 1
done
echo "editor_e2e: Ctrl+C is a key: the break, the end, nothing written"
