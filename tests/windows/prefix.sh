# Sourced by the scripts that run the Windows build under Wine: quiet_prefix makes the Wine prefix
# $WINEPREFIX names (once, by wineboot, kept after) and sets what it needs to run the build's
# programs without a dialog and with their Chinese drawn. It prints how long the making took, when
# it made one.
#
# Wine 8 without its Gecko package asks to download it whenever a program loads mshtml: mshtml
# starts `control.exe appwiz.cpl install_gecko` and waits for it without a timeout, and appwiz.cpl
# shows its download dialog. No value under HKCU\Software\Wine\MSHTML keeps it from asking:
# GeckoCabDir only names one more folder to look in for the package, GeckoUrl only the address the
# dialog offers. So the prefix is made with mshtml (and mscoree, which asks for Mono the same way)
# disabled, and keeps mshtml disabled in its own DllOverrides, so that a program started in it by
# hand or by a benchmark asks nothing either. There the web browser control is made and fetches
# its page, and has nothing to show it with (its views stay blank). This is the test prefix's
# setting only: the program never changes a player's Wine.
#
# Chinese comes from the CJK font Debian installs (fonts-noto-cjk), which Wine lists through
# fontconfig, in two ways. The window's own face, 微软雅黑, is not part of Wine: a font replacement
# gives that name, in either spelling, the Noto face. The system's message boxes (the task dialog),
# menus and choosers draw in the system's faces, Tahoma and the dialog faces MS Shell Dlg and MS
# Shell Dlg 2 that Wine substitutes with it, and Wine's Tahoma has no Chinese: without more its
# characters show as empty boxes. A Chinese Windows links its system faces to a font that has them,
# and Wine reads the same link (FontLink\SystemLink, a list of "file,face" that it matches against
# the fonts it found), so Tahoma's missing characters come from the Noto face while its Latin stays.
# Wine reads both when a program starts.
cjk_face="Noto Sans CJK SC"
cjk_font_file="NotoSansCJK-Regular.ttc"

# True when the prefix's registry file $1 holds line $2 (Wine writes non-ASCII names as \x escapes).
prefix_holds() { grep -qF -- "$2" "$WINEPREFIX/$1" 2>/dev/null; }

quiet_prefix() {
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  mkdir -p "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    local started=$SECONDS
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >"$WINEPREFIX/../wineboot.log" 2>&1 ||
      { tail -n 5 "$WINEPREFIX/../wineboot.log" >&2; return 1; }
    wineserver -w
    echo "prefix made in $((SECONDS - started)) s"
  fi
  if ! grep -q '^"mshtml"=""' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\DllOverrides' /v mshtml /t REG_SZ /d '' /f >/dev/null 2>&1
    wineserver -w
    grep -q '^"mshtml"=""' "$WINEPREFIX/user.reg" || { echo "the prefix did not keep mshtml disabled" >&2; return 1; }
  fi
  local replacements='HKCU\Software\Wine\Fonts\Replacements'
  local links='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  local yahei="\"Microsoft YaHei\"=\"$cjk_face\"" yahei_chinese="\"\\x5fae\\x8f6f\\x96c5\\x9ed1\"=\"$cjk_face\""
  local tahoma="\"Tahoma\"=str(7):\"$cjk_font_file,$cjk_face\\0\""
  if ! prefix_holds user.reg "$yahei" || ! prefix_holds user.reg "$yahei_chinese" || ! prefix_holds system.reg "$tahoma"; then
    wine reg add "$replacements" /v 'Microsoft YaHei' /t REG_SZ /d "$cjk_face" /f >/dev/null 2>&1
    wine reg add "$replacements" /v '微软雅黑' /t REG_SZ /d "$cjk_face" /f >/dev/null 2>&1
    wine reg add "$links" /v Tahoma /t REG_MULTI_SZ /d "$cjk_font_file,$cjk_face" /f >/dev/null 2>&1
    wineserver -w
    prefix_holds user.reg "$yahei" && prefix_holds user.reg "$yahei_chinese" ||
      { echo "the prefix did not keep the replacement of 微软雅黑" >&2; return 1; }
    prefix_holds system.reg "$tahoma" || { echo "the prefix did not keep Tahoma's link to $cjk_face" >&2; return 1; }
  fi
}
