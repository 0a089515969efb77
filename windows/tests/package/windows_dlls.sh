#!/usr/bin/env bash
# Fails when a program of the package needs a DLL that Windows itself does
# not have (the compiler's C++ run-time or winpthreads left out of the
# static link, say), naming the program and the DLL; lists what each needs.
#   windows_dlls.sh OBJDUMP PROGRAM...
set -euo pipefail
objdump=$1
shift
# DLLs of System32 on every Windows since Windows 10, lower case.
own=" advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll dwmapi.dll gdi32.dll
      imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll
      shlwapi.dll user32.dll uxtheme.dll version.dll winmm.dll ws2_32.dll "
own=$(echo $own)
status=0
for program; do
  name=$(basename "$program")
  dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  if [[ -z "$dlls" ]]; then
    echo "$name: no imported DLL found: not a Windows program?"
    status=1
    continue
  fi
  echo "$name:" $dlls
  for dll in $dlls; do
    if [[ " $own " != *" ${dll,,} "* ]]; then
      echo "$name needs $dll, which is not a DLL of Windows itself"
      status=1
    fi
  done
done
exit $status
