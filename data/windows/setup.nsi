# The Windows installer, built by scripts/package-windows with makensis:
#
#   makensis -DVERSION=7.13.1 -DFILES=<list.nsh> -DOUTFILE=<setup.exe> setup.nsi
#
# FILES is written by the packaging script from the staged program: INSTALL_FILES lays out every
# file, UNINSTALL_FILES deletes exactly those and then each of their folders that is left empty, so
# nothing the player put beside them is lost; SHIPS_WINDOW_PROGRAM is defined when bin\Talvane.exe
# is among them.
#
# It installs for the player alone, without administrator rights, into
# %LOCALAPPDATA%\Programs\Talvane: the programs in bin\, what they read in share\talvane\. There the
# programs find no settings file beside themselves and work in the player's data folder,
# %LOCALAPPDATA%\Talvane, seeded from share\talvane\ on first start. The uninstaller never touches
# that folder: the game folder choice, the applied skins and the previews in it stay.

Unicode true
# A 64-bit installer, as the programs are: the systems it is for run 64-bit programs, and some (as
# Wine without its 32-bit half) run no other.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma
# File times come from the staged files, which the packaging script dates; the installer holds no
# time of its own.
SetDateSave on

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Talvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Talvane"
!define WINDOW_PROGRAM "$INSTDIR\bin\Talvane.exe"
# The window program's name before it was spelt as its edition is: its edition line compares the
# file name with letter case, and a file written over an existing one keeps the old one's spelling
# (on Windows, and under Wine, which finds the old file without case), so the old one goes first.
!define OLD_WINDOW_PROGRAM "$INSTDIR\bin\talvane.exe"
!define UNINSTALLER "$INSTDIR\uninstall.exe"
!define START_MENU "$SMPROGRAMS\Talvane"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Talvane"
# A new version goes where the last one went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails hide
ShowUninstDetails hide

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PRODUCT}"

Var DataFolder

!include "${FILES}"

!define MUI_ABORTWARNING
# The finish page offers to start the window program when the package holds one.
!ifdef SHIPS_WINDOW_PROGRAM
  !define MUI_FINISHPAGE_RUN "${WINDOW_PROGRAM}"
!endif
# The folder page names the one folder it refuses.
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(DirectoryHint)"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
# The player is told before removing that the data stays.
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(UninstallKeepsData)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

# The first language is the one a system that asks for neither gets.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString UninstallName ${LANG_SIMPCHINESE} "卸载 Talvane"
LangString UninstallName ${LANG_ENGLISH} "Uninstall Talvane"
LangString UninstallKeepsData ${LANG_SIMPCHINESE} "将从本机卸载 Talvane。您的数据（所选的游戏文件夹、已应用的皮肤、预览图片）保留在 $DataFolder 中。点击 [卸载(U)] 开始卸载。"
LangString UninstallKeepsData ${LANG_ENGLISH} "Talvane will be uninstalled. Your data (the game folder you picked, the applied skins, the previews) stays in $DataFolder. Click Uninstall to start."
LangString DataFolderRefused ${LANG_SIMPCHINESE} "Talvane 在 $DataFolder 中保存您的数据，程序不能安装在该文件夹中。请选择其他文件夹。"
LangString DataFolderRefused ${LANG_ENGLISH} "Talvane keeps your data in $DataFolder, so the program cannot be installed there. Please choose another folder."
LangString DirectoryHint ${LANG_SIMPCHINESE} "安装程序将把 Talvane 安装到以下文件夹。要安装到其他文件夹，请点击 [浏览(B)...]。Talvane 在 $DataFolder 中保存您的数据，请不要选择该文件夹。"
LangString DirectoryHint ${LANG_ENGLISH} "Setup will install Talvane in the following folder. To install in a different folder, click Browse. Talvane keeps your data in $DataFolder: do not choose that folder."

# The folder the programs keep the player's data in: %LOCALAPPDATA%\Talvane, as they find it.
!macro FIND_DATA_FOLDER un
  Function ${un}FindDataFolder
    ReadEnvStr $DataFolder LOCALAPPDATA
    ${If} $DataFolder == ""
      StrCpy $DataFolder "$LOCALAPPDATA"
    ${EndIf}
    StrCpy $DataFolder "$DataFolder\Talvane"
  FunctionEnd
!macroend
!insertmacro FIND_DATA_FOLDER ""
!insertmacro FIND_DATA_FOLDER "un."

# Sets $0 to 1 when $INSTDIR is the data folder or lies inside it (letter case ignored, as the file
# system ignores it), else 0.
Function IsInDataFolder
  Push $1
  Push $2
  GetFullPathName $1 "$INSTDIR"
  ${If} $1 == ""
    StrCpy $1 "$INSTDIR"
  ${EndIf}
  StrCpy $0 0
  ${If} $1 == $DataFolder
  ${OrIf} $1 == "$DataFolder\"
    StrCpy $0 1
  ${Else}
    StrLen $2 "$DataFolder\"
    StrCpy $2 $1 $2
    ${If} $2 == "$DataFolder\"
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
FunctionEnd

Function .onInit
  Call FindDataFolder
  # /D= sets $INSTDIR before this runs, and a silent install shows no folder page that could
  # refuse it: the check is made here as well.
  ${If} ${Silent}
    Call IsInDataFolder
    ${If} $0 == 1
      MessageBox MB_OK|MB_ICONSTOP "$(DataFolderRefused)" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function .onVerifyInstDir
  Call IsInDataFolder
  ${If} $0 == 1
    Abort
  ${EndIf}
FunctionEnd

Section "Talvane"
  Delete "${OLD_WINDOW_PROGRAM}"
  !insertmacro INSTALL_FILES
  WriteUninstaller "${UNINSTALLER}"

  # Shortcuts start the window program in its own folder.
  SetOutPath "$INSTDIR\bin"
  CreateDirectory "${START_MENU}"
  CreateShortCut "${START_MENU}\Talvane.lnk" "${WINDOW_PROGRAM}"
  CreateShortCut "${START_MENU}\$(UninstallName).lnk" "${UNINSTALLER}"
  CreateShortCut "$DESKTOP\Talvane.lnk" "${WINDOW_PROGRAM}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  # Apps & features shows the programs' icon, the first one the window program (else talvane-cli.exe)
  # carries.
!ifdef SHIPS_WINDOW_PROGRAM
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "${WINDOW_PROGRAM},0"
!else
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\talvane-cli.exe,0"
!endif
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  Call un.FindDataFolder
FunctionEnd

Section "Uninstall"
  # Both languages' names: the uninstaller may run in another language than the installer did.
  Delete "$DESKTOP\Talvane.lnk"
  Delete "${START_MENU}\Talvane.lnk"
  Delete "${START_MENU}\卸载 Talvane.lnk"
  Delete "${START_MENU}\Uninstall Talvane.lnk"
  RMDir "${START_MENU}"

  Delete "${OLD_WINDOW_PROGRAM}"
  !insertmacro UNINSTALL_FILES
  Delete "${UNINSTALLER}"
  RMDir "$INSTDIR"

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
