; Setup program for the Vimb screen saver: puts vimb.scr into the Windows
; system folder, makes it the current user's screen saver and registers an
; uninstaller in Programs and Features. Both run silently with /S.
;
; Built by installer/CMakeLists.txt; makensis gets these defines:
;   VERSION  the program's version, four numbers (1.2.0.0)
;   SCR      the built, stripped vimb.scr
;   ICON     resources/vimb.ico
;   OUTFILE  where to write vimb-VERSION-setup.exe
; and optionally
;   FINALIZE_UNINSTALLER  a command run on the uninstaller as it is written,
;            its path appended: cmake/pe-sign-ready, so that a signed copy
;            strips back to it, or in a signed release the command that signs
;            it (scripts/lib/sign-pe uninstall.exe). The setup program packs
;            the uninstaller as the command leaves it.

!macro REQUIRE_DEFINE NAME
  !ifndef ${NAME}
    !error "makensis needs -D${NAME}=..."
  !endif
!macroend
!insertmacro REQUIRE_DEFINE VERSION
!insertmacro REQUIRE_DEFINE SCR
!insertmacro REQUIRE_DEFINE ICON
!insertmacro REQUIRE_DEFINE OUTFILE

; A 64-bit installer: it sees the real System32 and the 64-bit registry, with
; no WOW64 redirection to undo.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true
; Without the supported versions in its manifest, Windows tells the setup
; program it runs on Windows 8 at most, and the version check below fails.
ManifestSupportedOS all

!ifdef FINALIZE_UNINSTALLER
  !uninstfinalize '${FINALIZE_UNINSTALLER} "%1"'
!endif

!define PRODUCT "Vimb Screensaver"
!define COMPANY "Quendix Software"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define DESKTOP_KEY "Control Panel\Desktop"
; Windows lists screen savers from its system folder only.
!define SAVER "$SYSDIR\vimb.scr"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${COMPANY}"
ShowInstDetails nevershow
ShowUninstDetails nevershow
; The uninstaller lives in a folder of its own under Program Files rather than
; in System32: only the saver itself has to be in the system folder, and this
; leaves Windows' own folder with the one file Windows needs there.
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"

!include MUI2.nsh
!include LogicLib.nsh
!include WinVer.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "This will install ${PRODUCT} ${VERSION} into the Windows system folder and make it your screen saver.$\r$\n$\r$\nClick Install to start."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
; No option to open the screen saver settings from here: this program runs
; elevated, and so would the settings and everything started from them
; (Preview, the saver's dialog, its link's browser), for the administrator
; whose password was typed rather than for the signed-in user. Windows
; offers no documented way for an elevated program to start one as the
; desktop's user, so the page says where to find them.
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed and is now the screen saver of the account that ran this setup.$\r$\n$\r$\nTo see it or choose it for your own account, open Settings > Personalization > Lock screen > Screen saver.$\r$\n$\r$\nClick Finish to close Setup."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; The setup program's own version record (Explorer's Properties > Details).
VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) ${COMPANY}"

; Both write to the system folder and HKLM: refuse early, with a message,
; when not run as an administrator (UAC turned off, or a plain account).
!macro REQUIRE_ADMIN
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "${PRODUCT} Setup needs administrator rights." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!macroend

; vimb.scr calls functions that came with Windows 10 version 1607 (build
; 14393), AdjustWindowRectExForDpi among them: on anything older it would not
; even start. Refuse before changing anything.
!macro REQUIRE_WINDOWS_10_1607
  ${WinVerGetBuild} $1
  ${IfNot} ${AtLeastWin10}
  ${OrIf} $1 < 14393
    MessageBox MB_ICONSTOP "${PRODUCT} needs Windows 10 version 1607 or later. This Windows is older, so nothing was installed." /SD IDOK
    SetErrorLevel 1150 ; ERROR_OLD_WIN_VERSION
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro REQUIRE_WINDOWS_10_1607
  !insertmacro REQUIRE_ADMIN
FunctionEnd

Function un.onInit
  !insertmacro REQUIRE_ADMIN
FunctionEnd

; Pushes the size of the file at the top of the stack, in bytes (0 if missing).
Function FileSize
  Exch $0
  Push $1
  FileOpen $1 $0 r
  ${If} $1 == ""
    StrCpy $0 0
  ${Else}
    FileSeek $1 0 END $0
    FileClose $1
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd

Section "Install"
  ; Overwrites an earlier version in place: the same file, the same
  ; uninstaller and the same uninstall entry.
  SetOutPath "$SYSDIR"
  ; The file's build time stays out of the setup program (reproducible
  ; releases); the installed saver gets the time it is installed.
  SetDateSave off
  File "/oname=vimb.scr" "${SCR}"

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The current user's screen saver.
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "${SAVER}"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"

  Push "${SAVER}"
  Call FileSize
  Pop $0
  Push "$INSTDIR\uninstall.exe"
  Call FileSize
  Pop $1
  IntOp $0 $0 + $1
  IntOp $0 $0 + 1023
  IntOp $0 $0 / 1024

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "${SAVER}"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; A running saver holds its file: then it goes at the next restart.
  Delete /REBOOTOK "${SAVER}"

  ; Stop naming this saver as the user's, unless another one has been chosen
  ; since (Windows may have written the path in its short form).
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  GetFullPathName /SHORT $1 "$SYSDIR"
  ${If} $0 == "${SAVER}"
  ${OrIf} $0 == "$1\vimb.scr"
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${EndIf}
  ; The user's own settings (HKCU\Software\Quendix Software\Vimb Screensaver)
  ; stay, for a later install.

  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; Last, so that the folders being gone means the uninstaller has finished;
  ; the company folder only when no other program of ours is left in it.
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  GetFullPathName $0 "$INSTDIR\.."
  RMDir "$0"
SectionEnd
