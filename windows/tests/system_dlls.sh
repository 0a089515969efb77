#!/usr/bin/env bash
# The Windows programs and modules need no DLL beyond Windows' own: their
# imports (objdump -p) are all DLLs that every Windows has.
#   system_dlls.sh OBJDUMP FILE...
set -euo pipefail
objdump=$1
shift
system='^(ADVAPI32|KERNEL32|USER32|GDI32|SHELL32|OLE32|VERSION|WINMM|msvcrt|ntdll)\.dll$'
failed=0
for file in "$@"; do
  imports=$("$objdump" -p "$file" | sed -n 's/^\tDLL Name: //p')
  if [[ -z "$imports" ]]; then
    echo "system_dlls: $file: no imports found" >&2
    failed=1
  fi
  while read -r dll; do
    [[ -z "$dll" ]] && continue
    if ! grep -qiE "$system" <<<"$dll"; then
      echo "system_dlls: $file needs $dll" >&2
      failed=1
    fi
  done <<<"$imports"
done
exit $failed
