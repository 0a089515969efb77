#!/usr/bin/env bash
# Every message catalogue (po/LANG.po) is whole: each message of the sources
# translated, none left fuzzy, and each translation keeps the values ({1},
# {2}, ...) of its message.
#   check_catalogues.sh SOURCE_DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bash "$src/scripts/update-po.sh" --pot "$tmp/ravinelo.pot"
status=0
for po in "$src"/po/*.po; do
  msgfmt --check --statistics -o /dev/null "$po" 2>"$tmp/statistics"
  cat "$tmp/statistics"
  if grep -qE 'untranslated|fuzzy' "$tmp/statistics"; then
    echo "$po: not every message is translated" >&2
    status=1
  fi
  if ! msgcmp "$po" "$tmp/ravinelo.pot"; then
    echo "$po: messages of the sources are missing (run scripts/update-po.sh)" >&2
    status=1
  fi
  # shellcheck disable=SC2016
  if ! msgexec -i "$po" sh -c '
      want=$(printf %s "$MSGEXEC_MSGID" | grep -o "{[1-9]}" | sort -u | tr -d "\n")
      have=$(grep -o "{[1-9]}" | sort -u | tr -d "\n")
      [ "$want" = "$have" ] && exit 0
      printf "%s: the values %s, translated with %s\n" "$MSGEXEC_MSGID" \
        "$want" "$have" >&2
      exit 1' >/dev/null; then
    echo "$po: a translation drops or adds a value" >&2
    status=1
  fi
done
exit "$status"
