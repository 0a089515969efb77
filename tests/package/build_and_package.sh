#!/usr/bin/env bash
# Builds the tree as a user would (Release, no options), installs it into a
# temporary prefix, makes the Debian package and unpacks it into a root of
# its own:
#   OUT/build  OUT/prefix  OUT/ravinelo_*.deb  OUT/debroot
# The build directory is kept between runs, so a second run only rebuilds.
set -euo pipefail
source_dir=$1
out=$2
jobs=${RAVINELO_JOBS:-$(nproc 2>/dev/null || echo 2)}
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

mkdir -p "$out"
rm -rf "$out/prefix" "$out/debroot" "$out"/*.deb
# No options beyond the build type: the defaults must build anywhere.
cmake -S "$source_dir" -B "$out/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
cmake --build "$out/build" -j "$jobs"
cmake --install "$out/build" --prefix "$out/prefix"
(cd "$out/build" && cpack -G DEB -B "$out/cpack")
mv "$out"/cpack/ravinelo_*.deb "$out"/
rm -rf "$out/cpack"
dpkg-deb -x "$out"/ravinelo_*.deb "$out/debroot"
