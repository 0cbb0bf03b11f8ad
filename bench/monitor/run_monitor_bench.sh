#!/usr/bin/env bash
# Monitor resident in scheduled mode with 30 items, none of them due, for 10 minutes of clock
# time (libfaketime at 60 times speed, so 10 s of real time), with its window shown and with it
# hidden, side by side with a minimal Qt window that does nothing: peak RSS and CPU time of each.
# Then the engine's own time for one tick in which all 30 items are due, with the fake job
# starter, and again with the real job runner making every copy.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
speed=${SPEED:-60}
real_seconds=${REAL_SECONDS:-10}

# libfaketime is needed by this benchmark alone, so it is installed here and not for the tests.
if ! dpkg-query -W -f='${Status}' faketime libfaketime 2>/dev/null | grep -q 'install ok installed'; then
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get install -y -q --no-install-recommends faketime libfaketime
fi

(cd "$repo" && cmake --preset ci >/dev/null &&
  cmake --build --preset ci --target Monitor job_runner minimal_qt_window monitor_tick_bench >/dev/null)

work=$(mktemp -d /tmp/telmaris-monitor-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

program=$work/program
hidden=$work/hidden
mkdir -p "$program" "$hidden" "$work/source" "$work/backup"
cp "$repo/build/ci/program/Monitor" "$program/"
cp "$repo/build/ci/program/Monitor" "$hidden/"

text() { printf '"%s"\r\n' "$1"; }
number() { printf '%s\r\n' "$1"; }
separator() { text "---------$1---------"; }
{
  number 30
  for j in $(seq 1 30); do
    separator "$j"; text "$work/source"; number 2; text "$work/backup"; number 1; text ""; number 0
  done
} >"$program/task.ini"
write_settings() { # invisible
  number "$1"
  number 2
  for j in $(seq 1 30); do
    # Due only from 2099 on: every tick tests all 30 items and runs none.
    separator "$j"; number 1; text "01.01.2099"; text "10:30"
    number 0; number 0; number 3; number 3; number 0; number 0
  done
}
write_settings 0 >"$program/settings.ini"
write_settings 1 >"$hidden/settings.ini"
cp "$program/task.ini" "$hidden/"
{
  for j in $(seq 1 30); do separator "$j"; text ""; number 0; text ""; number 0; done
} >"$program/arc.ini"
cp "$program/arc.ini" "$hidden/"

export QT_QPA_PLATFORM=offscreen
# Preloaded directly rather than through the faketime wrapper, so that $! is the program itself.
run_fast() {
  LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1 FAKETIME="+0 x$speed" \
    FAKETIME_NO_CACHE=1 "$@" &
  pids+=($!)
}
run_fast "$program/Monitor"
run_fast "$hidden/Monitor"
run_fast "$repo/build/ci/bench/minimal_qt_window"
run_fast "$repo/build/ci/bench/minimal_qt_window" --controls
sleep "$real_seconds"

peak_rss_kib() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$1/stat"; }
monitor_rss=$(peak_rss_kib "${pids[0]}")
hidden_rss=$(peak_rss_kib "${pids[1]}")
window_rss=$(peak_rss_kib "${pids[2]}")
controls_rss=$(peak_rss_kib "${pids[3]}")
echo "resident for $((real_seconds * speed / 60)) minutes of clock time ($real_seconds s real):"
row() { printf '%-28s peak RSS %6d KiB   CPU %s s\n' "$1" "$2" "$(cpu_seconds "$3")"; }
row Monitor "$monitor_rss" "${pids[0]}"
row "Monitor, window hidden" "$hidden_rss" "${pids[1]}"
row "minimal Qt window" "$window_rss" "${pids[2]}"
row "same, with label and button" "$controls_rss" "${pids[3]}"
awk -v m="$monitor_rss" -v h="$hidden_rss" -v w="$window_rss" -v c="$controls_rss" 'BEGIN {
  printf "RSS ratio hidden Monitor / minimal window: %.3f (target: 1.0 at most)\n", h / w
  printf "RSS ratio Monitor / minimal window: %.3f\n", m / w
  printf "RSS ratio Monitor / window with the same controls: %.3f\n", m / c }'
if [[ -e $program/past_copys.ini || -e $hidden/past_copys.ini ]]; then
  echo "an item ran although none was due" >&2
  exit 1
fi

echo
"$repo/build/ci/bench/monitor_tick_bench" "${TICKS:-100}"
echo
"$repo/build/ci/bench/monitor_tick_bench" "${TICKS:-100}" 1800
echo
echo "the same while the job runner deletes an old copy of ${DELETED_FILES:-200000} files:"
"$repo/build/ci/bench/monitor_tick_bench" "${TICKS:-100}" 0 "${DELETED_FILES:-200000}"
echo
echo "with the real job runner making every copy:"
"$repo/build/ci/bench/monitor_tick_bench" "${TICKS:-100}" 0 0 runner
echo
"$repo/build/ci/bench/monitor_tick_bench" "${TICKS:-100}" 1800 0 runner
