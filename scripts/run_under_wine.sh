#!/usr/bin/env bash
# Runs a Windows program under Wine: run_under_wine.sh WINEPREFIX PROGRAM.exe [ARGUMENT...].
# The prefix is made on first use. Its ANSI code page follows the locale (LC_ALL, else LANG):
# ru_RU.UTF-8 gives 1251, en_US.UTF-8 gives 1252. The exit status is the program's.
set -euo pipefail

export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
# No dialogs offering to install Mono or Gecko, which nothing here uses.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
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

exec "$wine" "$@"
