#!/usr/bin/env bash
# Runs a command as on a desktop of its own: an X display (Xvfb) on the first free number and a
# private session bus from the configuration given first, with Qt on that display.
# Usage: on_private_desktop.sh <bus configuration> <command> [arguments...]
set -euo pipefail
bus_config=$1
shift
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
  [[ -s $display_file ]] && break
  sleep 0.1
done
[[ -s $display_file ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(<"$display_file")
export QT_QPA_PLATFORM=xcb
status=0
dbus-run-session --config-file="$bus_config" -- "$@" || status=$?
exit "$status"
