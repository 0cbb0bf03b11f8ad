#!/usr/bin/env bash
# Runs a Windows program under Wine: run_under_wine.sh WINEPREFIX PROGRAM.exe [ARGUMENT...].
# The prefix is made on first use; without a program, that is all it does. Its ANSI code page follows the locale (LC_ALL, else LANG):
# ru_RU.UTF-8 gives 1251, en_US.UTF-8 gives 1252. The exit status is the program's.
set -euo pipefail

export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
# No dialogs offering to install Mono or Gecko, which nothing here uses, and no menu entries on
# this desktop for the shortcuts the tests make.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}
# A Qt program without a console logs to the debugger, and Qt Test's results would be lost.
export QT_FORCE_STDERR_LOGGING=1
# Qt's offscreen platform on Windows takes its fonts from a folder: Debian's DejaVu, as on Linux,
# unless the caller names another (the test preset names one holding each family tested).
export QT_QPA_FONTDIR=${QT_QPA_FONTDIR:-'Z:\usr\share\fonts\truetype\dejavu'}
# Wine keeps QT_ variables, meant for Linux's own Qt, from Windows programs; WINEQT_ ones pass.
for name in ${!QT_@}; do
  export "WINE$name=${!name}"
done
wine=${WINE:-/usr/lib/wine/wine64}

if [[ ! -f $WINEPREFIX/.telmaris-ready ]]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [[ ! -f $WINEPREFIX/.telmaris-ready ]]; then
      "$wine" wineboot --init >/dev/null 2>&1
      /usr/lib/wine/wineserver -w
      touch "$WINEPREFIX/.telmaris-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# The first program of a Wine session starts Wine's server and services, which keep the output
# they inherit open: a test's output pipe would never end. So a throwaway program starts them.
"$wine" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
if (($# > 0)); then
  exec "$wine" "$@"
fi
