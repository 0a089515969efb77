#!/usr/bin/env bash
# Installs the Debian packages Ravinelo needs, only those still missing.
#   install-deps.sh         what building and running the editor needs
#   install-deps.sh --test  that and the tools of the tests, the fuzz build,
#                           the package build and its checkers, formatting;
#                           then whatever else debian/control's
#                           Build-Depends names (apt-get build-dep)
#   install-deps.sh --windows  what cross-building the Windows program, its
#                           zip and its installer needs
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config
  libncurses-dev ncurses-term  # ncurses-term: entries of kitty, foot and others
  libchafa-dev libglib2.0-dev zlib1g-dev
  libpng-dev libimagequant-dev  # the picture converter
  libsdl2-dev libx11-dev seabios  # the window; its font is the VGA BIOS's
  libwayland-dev libxkbcommon-dev  # the window's keyboard layout on Wayland
  gettext  # the message catalogues (msgfmt; xgettext for the tests)
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(
    git
    libgtest-dev libgmock-dev googletest
    libbenchmark-dev
    tmux
    xvfb xterm x11-apps imagemagick  # the picture in a real terminal: Xvfb, xterm, xwd, convert
    kitty mlterm stterm xfce4-terminal alacritty rxvt-unicode konsole foot  # the other terminals tried
    libgl1-mesa-dri  # OpenGL in software for kitty and alacritty under Xvfb
    locales x11-utils  # the Latin-1 tests: localedef, and luit to show Latin-1 in tmux
    xdotool x11-xkb-utils  # the window's tests: keys and the keyboard layout
    weston  # the window on Wayland: a compositor nested in Xvfb
    libdecor-0-plugin-1-cairo  # and its frame there, as the package recommends
    clang-16 libclang-rt-16-dev  # std::source_location needs clang 15 or later
    clang-format
    dpkg-dev debhelper file  # the Debian package: dpkg-buildpackage, dh
    lintian desktop-file-utils appstream mandoc  # the package's checkers
    man-db         # man --warnings on the manual pages
    nano chafa     # the start-up benchmark's peers
    attr acl passwd util-linux  # saves that keep attributes; two users in a shared folder
    # tables through real spreadsheets: Calc headless and its scripting
    # interface, Gnumeric's ssconvert, the locales' sources for localedef
    libreoffice-calc-nogui python3-uno gnumeric locales
    g++-mingw-w64-x86-64-posix nsis  # the Windows build: the program and its installer
    wine wine64  # the Windows build's tests
  )
elif [[ "${1:-}" == "--windows" ]]; then
  packages=(cmake ninja-build make g++-mingw-w64-x86-64-posix nsis gettext)
elif [[ $# -gt 0 ]]; then
  echo "usage: install-deps.sh [--test | --windows]" >&2
  exit 2
fi

top=$(cd "$(dirname "$0")/.." && pwd)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
build_deps_met=true
if [[ "${1:-}" == "--test" ]]; then
  (cd "$top" && dpkg-checkbuilddeps >/dev/null 2>&1) || build_deps_met=false
fi
[[ ${#missing[@]} -eq 0 && $build_deps_met == true ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing missing packages: ${missing[*]}"
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [[ "${1:-}" == "--test" ]] && ! (cd "$top" && dpkg-checkbuilddeps >/dev/null 2>&1); then
  echo "Installing the package's build dependencies (debian/control)"
  (cd "$top" && "${sudo[@]}" apt-get build-dep -y -qq --no-install-recommends ./)
fi
