#!/usr/bin/env bash
# Starts the editor in workdir/, a working copy of the shipped samples made
# once, so that the files in data/ stay as they are.
set -euo pipefail
binary=$(realpath "$1")
top=$(cd "$(dirname "$0")/.." && pwd)
work="$top/workdir"
if [[ ! -d "$work" ]]; then
  mkdir -p "$work"
  cp "$top"/data/HORSES?.DAT "$top"/data/ravinelo.pal "$top"/data/ravinelo.kuv "$work"/
fi
cd "$work"
exec "$binary"
