# Sourced by the scripts that run the Windows build under Wine: quiet_prefix makes the Wine prefix
# $WINEPREFIX names (once, by wineboot, kept after) and sets what it needs to run the build's
# programs without a dialog. It prints how long the making took, when it made one.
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
}
