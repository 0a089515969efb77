#!/usr/bin/env bash
# The checkers of the Debian package and of what it installs: lintian on
# the package, desktop-file-validate on the desktop entries, appstreamcli
# on the AppStream metadata, mandoc on the manual pages. Any error or
# warning fails; lintian's notes (I:, P:) are printed and pass.
#   lint.sh SOURCE_DIR PACKAGE_CHECK_DIR
set -uo pipefail
source_dir=$1
out=$2
failed=0

fail() {
  echo "FAILED: $1"
  failed=1
}

deb=$(ls "$out"/deb/ravinelo_*_amd64.deb)
echo "== lintian -I --pedantic $(basename "$deb")"
lintian -I --pedantic --fail-on error,warning "$deb" || fail lintian

for entry in "$source_dir"/data/*.desktop; do
  echo "== desktop-file-validate $(basename "$entry")"
  report=$(desktop-file-validate "$entry" 2>&1)
  [[ -n "$report" ]] && echo "$report"
  grep -qE 'error|warning' <<<"$report" && fail "$(basename "$entry")"
done

for metainfo in "$source_dir"/data/*.metainfo.xml; do
  echo "== appstreamcli validate --pedantic $(basename "$metainfo")"
  # No network: the screenshots' addresses are not fetched.
  appstreamcli validate --pedantic --no-net --no-color "$metainfo" ||
    fail "$(basename "$metainfo")"
done

# The pages as installed: configured for their prefix, compressed, the link;
# in English and translated.
for page in "$out"/debroot/usr/share/man/man1/* \
    "$out"/debroot/usr/share/man/*/man1/*; do
  echo "== mandoc -Tlint ${page#"$out"/debroot/usr/share/man/}"
  report=$(mandoc -Tlint -W warning "$page" 2>&1)
  [[ -n "$report" ]] && echo "$report"
  [[ -n "$report" ]] && fail "${page#"$out"/debroot/usr/share/man/}"
done
exit "$failed"
