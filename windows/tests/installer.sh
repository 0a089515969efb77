#!/usr/bin/env bash
# The installer under wine: a silent install puts the program, its files,
# the Start menu's entries and the uninstaller in place, and the program
# installed runs; a silent uninstall takes all of it away again.
#   installer.sh SETUP.EXE
set -euo pipefail
setup=$1
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$(dirname "$setup")" && pwd)
prefix=$build/wine-prefix
target="ravinelo-install-test-$$"
installed=$prefix/drive_c/$target
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Ravinelo"
trap 'rm -rf "$installed" "$menu"' EXIT

"$here/wine-run.sh" "$setup" /S "/D=C:\\$target"
failed=0
for file in ravinelo.exe ravinelo-terminal.dll ravinelo.pal ravinelo.kuv \
            README.md LICENSE uninstall.exe examples/HORSES1.DAT \
            examples/HORSES2.DAT examples/HORSES3.DAT; do
  [[ -f "$installed/$file" ]] || { echo "installer: no $file" >&2; failed=1; }
done
for entry in "Ravinelo.lnk" "Ravinelo user folder.lnk" "Uninstall Ravinelo.lnk"; do
  [[ -f "$menu/$entry" ]] || { echo "installer: no Start menu entry $entry" >&2; failed=1; }
done
version=$("$here/wine-run.sh" "$installed/ravinelo.exe" --version | head -1)
[[ "$version" == "ravinelo "* ]] || { echo "installer: the installed program: $version" >&2; failed=1; }

# Run in place (_?=), so that it is done when it returns.
"$here/wine-run.sh" "$installed/uninstall.exe" /S "_?=C:\\$target"
left=$(cd "$installed" 2>/dev/null && find . -type f ! -name uninstall.exe | sort || true)
if [[ -n "$left" ]]; then
  echo "installer: left after uninstalling: $left" >&2
  failed=1
fi
if [[ -d "$menu" ]]; then
  echo "installer: the Start menu's folder is left" >&2
  failed=1
fi
[[ $failed == 0 ]] && echo "installer: installed and uninstalled silently"
exit $failed
