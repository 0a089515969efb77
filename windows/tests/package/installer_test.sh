#!/usr/bin/env bash
# The installer under wine, in a wine prefix of its own (PREFIX, made at
# first use and kept): a silent install puts the package's files as the
# build made them (STAGE), the Start-menu entries, the user folder and the
# uninstaller's entry in place, and the installed program runs; a silent
# uninstall then takes every one of them away but the user folder, which a
# second install leaves as it is.
#   installer_test.sh SETUP STAGE SHOW_LINKS PREFIX
set -uo pipefail
windows=$(cd "$(dirname "$0")/../.." && pwd)
setup=$(realpath "$1")
stage=$(realpath "$2")
show_links=$(realpath "$3")
export RAVINELO_WINE_PREFIX=$4
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ravinelo'
run() { bash "$windows/wine-run.sh" "$@"; }
kept=$(mktemp -d)
trap 'rm -rf "$kept"; WINEPREFIX=$RAVINELO_WINE_PREFIX wineserver -k 2>/dev/null' EXIT
failed=0
fail() {
  echo "$*"
  failed=1
}

# What an earlier run may have left is taken away first (the first run
# makes the prefix here).
run reg delete "$key" /f >/dev/null 2>&1
user=$(find "$RAVINELO_WINE_PREFIX/drive_c/users" -mindepth 1 -maxdepth 1 \
  -type d ! -name Public | head -n 1)
[[ -n "$user" ]] || { echo "no user in the wine prefix"; exit 1; }
installed="$user/AppData/Local/Programs/Ravinelo"
user_folder="$user/AppData/Roaming/Ravinelo"
menu="$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Ravinelo"
rm -rf "$installed" "$user_folder" "$menu"

run "$setup" /S || fail "the installer ended with status $?"
[[ -f "$installed/uninstall.exe" ]] || fail "no uninstall.exe was installed"
diff -r -x uninstall.exe "$stage" "$installed" ||
  fail "the installed files are not the package's"
diff -r "$stage/Ravinelo/samples" "$user_folder" ||
  fail "the user folder was not made with the samples"

# In the byte order of their names, as show_links sorts them.
expected=
if [[ -f "$stage/ravinelow.exe" ]]; then
  expected+=$'%PROGRAMS%\\Ravinelo\\Ravinelo (window).lnk\t%LOCALAPPDATA%\\Programs\\Ravinelo\\ravinelow.exe\t--user-folder\n'
fi
expected+=$'%PROGRAMS%\\Ravinelo\\Ravinelo user folder.lnk\t%APPDATA%\\Ravinelo\t\n'
expected+=$'%PROGRAMS%\\Ravinelo\\Ravinelo.lnk\t%LOCALAPPDATA%\\Programs\\Ravinelo\\ravinelo.exe\t--user-folder\n'
links=$(run "$show_links")$'\n'
[[ "$links" == "$expected" ]] ||
  fail $'the Start-menu entries are\n'"$links"$'instead of\n'"$expected"
run reg query "$key" /v UninstallString 2>/dev/null |
  grep -qF 'C:\users\' ||
  fail "the uninstaller has no entry in the list of programs"
# The entries' program works in the folder the installer made: a name file
# put there is the one it reads.
cp "$stage/Ravinelo/samples/HORSES2.DAT" "$user_folder/HORSES1.DAT"
cp -r "$user_folder" "$kept/"
run "$installed/ravinelo.exe" --user-folder --export |
  grep -qF '1,Junttila,1,1,"Vermon Valtias"' ||
  fail "the installed ravinelo.exe --user-folder does not read the user folder"

uninstall() {
  run "$installed/uninstall.exe" /S || fail "the uninstaller ended with status $?"
  # The uninstaller goes on in a copy of itself, to be able to remove
  # itself; it is done once the installation's folder is gone.
  for _ in $(seq 600); do
    [[ -e "$installed" ]] || return 0
    sleep 0.1
  done
  fail "the uninstaller left $(find "$installed")"
}
uninstall
links=$(run "$show_links")
[[ -z "$links" ]] || fail $'the uninstaller left the Start-menu entries\n'"$links"
[[ ! -e "$menu" ]] || fail "the uninstaller left the Start-menu folder"
if run reg query "$key" >/dev/null 2>&1; then
  fail "the uninstaller left its entry in the list of programs"
fi
diff -r "$kept/Ravinelo" "$user_folder" ||
  fail "the uninstaller did not leave the user folder as it was"

run "$setup" /S || fail "the second install ended with status $?"
diff -r "$kept/Ravinelo" "$user_folder" ||
  fail "a second install did not leave the user folder as it was"
uninstall

# For a Finnish user the entries have their Finnish names; an uninstaller
# that speaks English removes them as well. Wine takes the user's language
# from LC_ALL, and names files by its locale, made here as a user makes one.
locales=$kept/locales
mkdir -p "$locales"
localedef -i fi_FI -f UTF-8 "$locales/fi_FI.UTF-8" 2>/dev/null ||
  fail "no Finnish locale could be made (localedef)"
finnish=(env LOCPATH="$locales" LC_ALL=fi_FI.UTF-8 LANG=fi_FI.UTF-8)
"${finnish[@]}" bash "$windows/wine-run.sh" "$setup" /S ||
  fail "the Finnish install ended with status $?"
expected=
if [[ -f "$stage/ravinelow.exe" ]]; then
  expected+=$'%PROGRAMS%\\Ravinelo\\Ravinelo (ikkuna).lnk\t%LOCALAPPDATA%\\Programs\\Ravinelo\\ravinelow.exe\t--user-folder\n'
fi
expected+=$'%PROGRAMS%\\Ravinelo\\Ravinelo.lnk\t%LOCALAPPDATA%\\Programs\\Ravinelo\\ravinelo.exe\t--user-folder\n'
expected+=$'%PROGRAMS%\\Ravinelo\\Ravinelon käyttäjäkansio.lnk\t%APPDATA%\\Ravinelo\t\n'
links=$("${finnish[@]}" bash "$windows/wine-run.sh" "$show_links")$'\n'
[[ "$links" == "$expected" ]] ||
  fail $'the Finnish Start-menu entries are\n'"$links"$'instead of\n'"$expected"
uninstall
links=$("${finnish[@]}" bash "$windows/wine-run.sh" "$show_links")
[[ -z "$links" ]] || fail $'the uninstaller left the Finnish entries\n'"$links"
exit $failed
