#!/usr/bin/env bash
# The Windows program in the user's language: its help and a usage error in
# Finnish where the locale (or LANGUAGE) asks for it, from the catalogue in
# the package's files beside it, and in English in the C locale.
#   language_e2e.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")/.." && pwd)
status=0
# expect WHAT TEXT ENVIRONMENT... -- ARGUMENTS...: TEXT is in the output.
expect() {
  local what=$1 text=$2
  shift 2
  local environment=()
  while [[ "$1" != -- ]]; do environment+=("$1"); shift; done
  shift
  local output
  output=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES "${environment[@]}" \
    "$here/wine-run.sh" "$program" "$@" 2>&1 || true)
  if ! grep -qF -- "$text" <<<"$output"; then
    echo "language_e2e: $what: no \"$text\" in:" >&2
    echo "$output" >&2
    status=1
  fi
}
expect "Finnish help" "Käyttö: ravinelo" LANG=fi_FI.UTF-8 -- --help
expect "Finnish by LANGUAGE" "Käyttö: ravinelo" LANG=en_US.UTF-8 LANGUAGE=fi -- --help
expect "Finnish usage error" "tunnistamaton valitsin" LANG=fi_FI.UTF-8 -- --no-such-option
expect "English in the C locale" "Usage: ravinelo" LANG=C LANGUAGE=fi -- --help
exit $status
