#!/usr/bin/env bash
# Cross-builds everything for Windows with warnings as errors and runs every test under Wine:
# all of them at code page 1251, then the code page tests again at 1252. Installs what is
# missing and builds Qt for Windows first when its cache has none.
# Exits non-zero on any failure, and when no test ran.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_windows_dependencies.sh
scripts/build_qt_windows.sh
cmake --preset windows
cmake --build --preset windows

export WINEPREFIX=$PWD/build/windows/wine
wineserver=/usr/lib/wine/wineserver
xvfb_pid=
stop_services() {
  "$wineserver" -k 2>/dev/null || true
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
  fi
}
trap stop_services EXIT

# One display for every window the tests open, on the first free number.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" </dev/null \
  >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $display_file ]] && break
  sleep 0.1
done
export DISPLAY=:$(<"$display_file")
rm -f "$display_file"

# A Wine server that stays between tests starts each program in a few hundredths of a second.
"$wineserver" -p </dev/null >/dev/null 2>&1

jobs=$(nproc)
LC_ALL=ru_RU.UTF-8 ctest --preset windows --parallel "$jobs"
LC_ALL=en_US.UTF-8 ctest --preset windows --parallel "$jobs" --label-regex code_page
