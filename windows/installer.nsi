; The installer of the Windows package, for NSIS:
;   makensis -DVERSION=1.02 -DFILES=FILES.nsh -DICON=ravinelo.ico
;            -DOUTFILE=SETUP.exe [-DWINDOW] installer.nsi
; FILES defines the macros InstallFiles and RemoveFiles for the package's
; files (package.cmake makes it); ICON is the programs' icon, which the
; installer and the uninstaller show too; WINDOW says that ravinelow.exe is
; among the files.
;
; It installs for the user who runs it, without administrator rights, in
; %LOCALAPPDATA%\Programs\Ravinelo (or the folder chosen): the files of the
; zip, the Start-menu entries and the entry of the uninstaller in the
; system's list of programs. The uninstaller removes exactly those, file by
; file, so that a folder chosen with other files in it (the game's) keeps
; them; the user folder with its names stays. It speaks Finnish where
; Windows does for the user, English elsewhere, and names the Start-menu
; entries in the same language.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include "${FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ravinelo"
!define MENU "$SMPROGRAMS\Ravinelo"
!define USER_FOLDER "$APPDATA\Ravinelo"

Name "Ravinelo ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Ravinelo"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "Ravinelo"
VIAddVersionKey /LANG=1033 "FileDescription" "Ravinelo ${VERSION} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "The Ravinelo developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GNU GPL, version 3 or later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Finnish"

; The Start-menu entries' names, as the desktop entries of Linux name them.
LangString WINDOW_ENTRY ${LANG_ENGLISH} "Ravinelo (window)"
LangString WINDOW_ENTRY ${LANG_FINNISH} "Ravinelo (ikkuna)"
LangString FOLDER_ENTRY ${LANG_ENGLISH} "Ravinelo user folder"
LangString FOLDER_ENTRY ${LANG_FINNISH} "Ravinelon käyttäjäkansio"

Section
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The user folder the entries open, made as the program makes it the
  ; first time: the samples filled in under another name, which becomes its
  ; own once they are all there. A folder there already is left as it is.
  ${IfNot} ${FileExists} "${USER_FOLDER}\*.*"
  ${AndIfNot} ${FileExists} "${USER_FOLDER}"
    CreateDirectory "$APPDATA"
    GetTempFileName $0 "$APPDATA"
    Delete $0
    CreateDirectory $0
    ClearErrors
    CopyFiles /SILENT "$INSTDIR\${SAMPLES}\HORSES?.DAT" $0
    ${IfNot} ${Errors}
      Rename $0 "${USER_FOLDER}"
    ${EndIf}
    ${If} ${Errors}
      RMDir /r $0
    ${EndIf}
  ${EndIf}

  ; The entries start in the installation's folder; both programs work in
  ; the user folder.
  SetOutPath "$INSTDIR"
  CreateDirectory "${MENU}"
  CreateShortcut "${MENU}\Ravinelo.lnk" "$INSTDIR\ravinelo.exe" "--user-folder"
!ifdef WINDOW
  CreateShortcut "${MENU}\$(WINDOW_ENTRY).lnk" "$INSTDIR\ravinelow.exe" "--user-folder"
!endif
  CreateShortcut "${MENU}\$(FOLDER_ENTRY).lnk" "${USER_FOLDER}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Ravinelo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Ravinelo developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ravinelo.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; The entries by the names of either language: the uninstaller's may not
  ; be the one the installer spoke.
  Delete "${MENU}\Ravinelo.lnk"
!ifdef WINDOW
  Delete "${MENU}\Ravinelo (window).lnk"
  Delete "${MENU}\Ravinelo (ikkuna).lnk"
!endif
  Delete "${MENU}\Ravinelo user folder.lnk"
  Delete "${MENU}\Ravinelon käyttäjäkansio.lnk"
  RMDir "${MENU}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  !insertmacro RemoveFiles
  ; Last, so that the folder is gone once the uninstaller is done.
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
