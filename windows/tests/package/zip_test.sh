#!/usr/bin/env bash
# The zip unpacked into a game's folder: it puts the package's files there
# as the build made them (STAGE), and replaces, or stands beside in another
# letter case (one file on Windows), none of the game's own files.
#   zip_test.sh ZIP STAGE
set -euo pipefail
zip=$(realpath "$1")
stage=$(realpath "$2")
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT

# What a game's folder may hold: its name files, a title picture of its
# own, its read-me and licence.
own=(HORSES1.DAT HORSES2.DAT HORSES3.DAT RAVINELO.PAL RAVINELO.KUV README.TXT
     LICENSE.TXT)
for name in "${own[@]}"; do
  printf 'the game'"'"'s own %s\r\n' "$name" >"$game/$name"
done
cp -r "$game" "$game.before"
trap 'rm -rf "$game" "$game.before"' EXIT
(cd "$game" && cmake -E tar xf "$zip")

status=0
for name in "${own[@]}"; do
  if ! cmp -s "$game/$name" "$game.before/$name"; then
    echo "unpacking replaced the game's $name"
    status=1
  fi
done
clashes=$(cd "$game" && find . | tr '[:upper:]' '[:lower:]' | sort | uniq -d)
if [[ -n "$clashes" ]]; then
  echo "unpacked beside a name that differs only in letter case:" $clashes
  status=1
fi
for name in "${own[@]}"; do rm "$game/$name"; done
if ! diff -r "$stage" "$game"; then
  echo "the zip does not hold the package's files as they were built"
  status=1
fi
exit $status
