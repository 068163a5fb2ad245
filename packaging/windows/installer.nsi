; Tarrabel's Windows installer, built on Linux with makensis by packaging/make-dist:
;   makensis -DVERSION=1.0.0 -DSTAGE=<staged files> -DOUTFILE=<setup.exe> -DSIZE_KB=<n> installer.nsi
; STAGE holds files.nsh, generated from the staged tree: the InstallFiles and UninstallFiles
; macros name every file and folder, so the uninstaller removes exactly what was installed.
; The plug-in goes into the standard VST 3 folder, the factory presets into the shared VST 3
; preset folder, the uninstaller into Program Files\Hollowfen\Tarrabel. /S runs silently.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!include LogicLib.nsh
!include x64.nsh
!include MUI2.nsh

!define PRODUCT "Tarrabel"
!define COMPANY "Hollowfen"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define PLUGIN_FOLDER "$COMMONFILES64\VST3"
!define BUNDLE "${PLUGIN_FOLDER}\${PRODUCT}.vst3"
!define CLAP_FOLDER "$COMMONFILES64\CLAP"
; With SetShellVarContext all, $APPDATA is %PROGRAMDATA%.
!define PRESET_FOLDER "$APPDATA\VST3 Presets\${COMPANY}\${PRODUCT}"
; Exit code of a run without administrator rights (ERROR_ELEVATION_REQUIRED).
!define NEEDS_ADMIN 740

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
BrandingText "${COMPANY} ${PRODUCT} ${VERSION}"
Icon "${STAGE}\Plugin.ico"
UninstallIcon "${STAGE}\Plugin.ico"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) ${COMPANY}"

!define MUI_ICON "${STAGE}\Plugin.ico"
!define MUI_UNICON "${STAGE}\Plugin.ico"
!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT} ${VERSION} VST 3 instrument into$\r$\n${BUNDLE}$\r$\n$\r$\nthe CLAP instrument into$\r$\n${CLAP_FOLDER}\${PRODUCT}.clap$\r$\n$\r$\nand its factory presets into$\r$\n${PRESET_FOLDER}.$\r$\n$\r$\nPresets you saved yourself are never touched."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!include "${STAGE}\files.nsh"

!macro RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP "${PRODUCT} is installed for every user of this computer: please run this program as an administrator." /SD IDOK
        SetErrorLevel ${NEEDS_ADMIN}
        Quit
    ${EndIf}
!macroend

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    !insertmacro RequireAdministrator
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Section "${PRODUCT}"
    ; An earlier installation goes first, through its own uninstaller, so that no file of
    ; it outlives the upgrade.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\Uninstall.exe"
        ExecWait '"$0\Uninstall.exe" /S _?=$0'
        Delete "$0\Uninstall.exe"
    ${EndIf}

    !insertmacro InstallFiles
    ; The bundle folder's icon, as Explorer reads it from desktop.ini.
    SetFileAttributes "${BUNDLE}\desktop.ini" HIDDEN|SYSTEM|READONLY
    SetFileAttributes "${BUNDLE}\Plugin.ico" HIDDEN|SYSTEM|READONLY
    SetFileAttributes "${BUNDLE}" SYSTEM|READONLY

    SetOutPath "$INSTDIR"
    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} Manual.lnk" "$INSTDIR\Manual.html"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Function un.onInit
    !insertmacro RequireAdministrator
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Section "Uninstall"
    SetFileAttributes "${BUNDLE}" NORMAL
    ; Each installed file by name, then each installed folder only if it is empty: a
    ; preset the user saved beside the factory presets keeps its folder.
    !insertmacro UninstallFiles
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} Manual.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"
    RMDir "$APPDATA\VST3 Presets\${COMPANY}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${COMPANY}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
