#!/usr/bin/env bash
# Each translated manual page (docs/LANG/PAGE.in) is the English page
# (docs/PAGE.in) in another language: the same sections and tagged
# paragraphs, the same options and the same configured folders, so that a
# change to the English page that the translation lacks is caught.
#   check_pages.sh SOURCE_DIR
set -euo pipefail
src=$1
status=0
# What must be the same in both: the number of sections and of tagged
# paragraphs, every long option and every @VARIABLE@.
outline() {
  echo "sections $(grep -c '^\.SH' "$1")"
  echo "paragraphs $(grep -c '^\.TP' "$1")"
  grep -oE '\\-\\-[a-z][a-z\\-]*[a-z]|@[A-Z_]+@' "$1" | LC_ALL=C sort -u
}
for page in "$src"/docs/*/*.1.in; do
  english=$src/docs/$(basename "$page")
  if [[ ! -f "$english" ]]; then
    echo "$page: no English page $english" >&2
    status=1
    continue
  fi
  if ! diff -u --label "$english" --label "$page" <(outline "$english") \
      <(outline "$page"); then
    echo "$page: not the same outline as the English page" >&2
    status=1
  fi
done
exit "$status"
