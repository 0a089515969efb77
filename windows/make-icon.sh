#!/usr/bin/env bash
# Makes a Windows icon (.ico) of PNG pictures, one image of each, as
# Windows Vista and later read them: the icon directory, one entry a
# picture (its size from the PNG header; 256 is written as 0), then the
# PNG files as they are.
#   make-icon.sh OUT.ico PICTURE.png...
set -euo pipefail
out=$1
shift
# A little-endian number of `bytes` bytes, as printf escapes.
le() {
  local value=$1 bytes=$2 text=""
  for ((k = 0; k < bytes; k++)); do
    text+=$(printf '\\x%02x' $(((value >> (8 * k)) & 255)))
  done
  printf '%s' "$text"
}
# The big-endian 32-bit number at `offset` of the file.
be32() { od -An -tu1 -j "$2" -N4 "$1" | awk '{ print ($1 * 16777216) + ($2 * 65536) + ($3 * 256) + $4 }'; }

count=$#
offset=$((6 + 16 * count))
{
  printf "$(le 0 2)$(le 1 2)$(le "$count" 2)"
  for png in "$@"; do
    if [[ "$(od -An -c -j1 -N3 "$png" | tr -d ' ')" != "PNG" ]]; then
      echo "make-icon: $png is not a PNG file" >&2
      exit 1
    fi
    width=$(be32 "$png" 16)
    height=$(be32 "$png" 20)
    size=$(stat -c %s "$png")
    printf "$(le $((width % 256)) 1)$(le $((height % 256)) 1)$(le 0 1)$(le 0 1)"
    printf "$(le 1 2)$(le 32 2)$(le "$size" 4)$(le "$offset" 4)"
    offset=$((offset + size))
  done
  cat "$@"
} >"$out.part"
mv "$out.part" "$out"
