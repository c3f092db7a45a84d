; The installer of the Windows program (cmake/windowspackage.cmake, target windows_package). makensis gets
; VERSION, LISTS (the program folder's files, made by cmake/windowsfolder.cmake), ICON and OUTFILE.
;   setup.exe                      asks: for every user (administrator) or only for the current user
;   setup.exe /S [/CurrentUser | /AllUsers] [/D=folder]    installs silently
;   uninstall.exe /S               removes silently what was installed
; A 64-bit installer: it runs where the program does, and writes the 64-bit registry and program folders.
Target amd64-unicode
SetCompressor /SOLID lzma
Name "Rendavoxil ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"

!define PRODUCT Rendavoxil
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
; The uninstaller, and a new install over an old one, find the mode and the folder of the last install here.
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include "${LISTS}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Rendavoxil.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Rendavoxil"
  !insertmacro RENDAVOXIL_INSTALL_FILES
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Rendavoxil.exe" "" "$INSTDIR\Rendavoxil.exe" 0
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Rendavoxil 澜岫桌面编程"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "the Rendavoxil developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Rendavoxil.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S /$MultiUser.InstallMode'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; (MultiUser.nsh sets the shell folders and SHCTX, the registry root, for the mode: all users or the current one.)

; The program's own options write the current user's logon entry and ".rvx" file type: they go when they
; name this installation's program, which is no more.
Function un.RemoveOwnOptions
  ReadRegStr $0 HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "Rendavoxil"
  ${UnStrStr} $1 $0 "$INSTDIR\Rendavoxil.exe"
  ${If} $1 != ""
    DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "Rendavoxil"
  ${EndIf}
  ReadRegStr $0 HKCU "Software\Classes\rvxfile\shell\open\command" ""
  ${UnStrStr} $1 $0 "$INSTDIR\Rendavoxil.exe"
  ${If} $1 != ""
    DeleteRegKey HKCU "Software\Classes\rvxfile"
    ReadRegStr $0 HKCU "Software\Classes\.rvx" ""
    ${If} $0 == "rvxfile"
      DeleteRegKey HKCU "Software\Classes\.rvx"
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.RemoveOwnOptions
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  !insertmacro RENDAVOXIL_UNINSTALL_FILES
  Delete "$INSTDIR\uninstall.exe"
  ; Not /r: files the user put into the folder stay, and so does the folder then.
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
