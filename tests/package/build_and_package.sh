#!/usr/bin/env bash
# Builds the tree as a user would (Release, no options) and installs it into
# a temporary prefix; builds the Debian packages with dpkg-buildpackage and
# unpacks the program's package into a root of its own:
#   OUT/build  OUT/prefix  OUT/deb/ravinelo_*.deb  OUT/debroot
# The build directory is kept between runs, so a second run only rebuilds.
set -euo pipefail
source_dir=$1
out=$2
jobs=${RAVINELO_JOBS:-$(nproc 2>/dev/null || echo 2)}

mkdir -p "$out"
rm -rf "$out/prefix" "$out/debroot"
# No options beyond the build type: the defaults must build anywhere.
cmake -S "$source_dir" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$out/build" -j "$jobs"
cmake --install "$out/build" --prefix "$out/prefix"
bash "$source_dir/scripts/build-deb.sh" "$source_dir" "$out/deb"
dpkg-deb -x "$out"/deb/ravinelo_*_amd64.deb "$out/debroot"
