#!/usr/bin/env bash
# Gathers the program's own messages from the sources into po/ravinelo.pot
# and brings each language's catalogue (po/LANG.po) up to date with it: new
# messages come in untranslated, changed ones marked fuzzy, for a
# translator to finish.
#   update-po.sh          update po/ravinelo.pot and every po/LANG.po
#   update-po.sh --pot F  only write the template to F (for the tests)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
pot=po/ravinelo.pot
[[ "${1:-}" == "--pot" ]] && pot=$2
git ls-files -- 'app/*.cc' 'app/*.h' 'runtime/*.cc' 'names/*.cc' 'title/*.cc' \
  'sys/*.cc' 'hosts/*.cc' 'hosts/*.h' 'tools/*.cc' | LC_ALL=C sort |
  xgettext --files-from=- --output="$pot" --from-code=UTF-8 --language=C++ \
    --keyword= --keyword=Message:1 --keyword=MessageText:1 \
    --keyword=PluralMessage:1,2 --add-comments=TRANSLATORS: \
    --package-name=ravinelo --package-version=1.02 \
    --msgid-bugs-address=https://github.com/ravinelo/ravinelo/issues \
    --copyright-holder="The Ravinelo developers" --sort-by-file --no-wrap
[[ "${1:-}" == "--pot" ]] && exit 0
grep -v '^#' po/LINGUAS | while read -r language; do
  [[ -n "$language" ]] || continue
  msgmerge --quiet --update --backup=none --no-wrap "po/$language.po" "$pot"
done
