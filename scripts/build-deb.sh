#!/usr/bin/env bash
# Builds the Debian packages with dpkg-buildpackage from a copy of the source
# tree in OUT/src (dpkg-buildpackage builds inside the tree and writes the
# packages beside it), so the working tree stays clean:
#   OUT/ravinelo_*.deb  OUT/ravinelo-dbgsym_*.deb  OUT/ravinelo_*.changes
set -euo pipefail
source_dir=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
jobs=${RAVINELO_JOBS:-$(nproc 2>/dev/null || echo 2)}

rm -rf "$out/src"
mkdir -p "$out/src"
# The files of the tree as it stands (committed or not), without build
# folders or anything git ignores.
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
     xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
     tar --null -T - -cf -) | tar -xf - -C "$out/src"
else
  tar -C "$source_dir" --exclude='./build*' --exclude=./workdir -cf - . |
    tar -xf - -C "$out/src"
fi
rm -f "$out"/ravinelo_* "$out"/ravinelo-dbgsym_*
(cd "$out/src" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -b -us -uc)
ls "$out"/ravinelo_*.deb
