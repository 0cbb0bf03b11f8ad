#!/usr/bin/env bash
# Times Config from its start to its window exposed with 30 items, against a minimal Qt window,
# interleaved, on an X server (a private Xvfb, no window manager) and offscreen.
# Usage: bench/config/run_bench.sh [build folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/default}
runs=${2:-40}
cmake --build "$build" --target config_startup_bench minimal_window_bench >/dev/null

folder=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT
{
  printf '30\r\n'
  for k in $(seq 1 30); do
    printf '"---------%d---------"\r\n"C:\\data\\item%d"\r\n2\r\n"D:\\Backup\\"\r\n1\r\n""\r\n0\r\n' "$k" "$k"
  done
} >"$folder/task.ini"
{
  printf '0\r\n2\r\n'
  for k in $(seq 1 30); do
    printf '"---------%d---------"\r\n1\r\n"09.04.2021"\r\n"10:30"\r\n0\r\n0\r\n5\r\n1\r\n0\r\n0\r\n' "$k"
  done
} >"$folder/settings.ini"
for k in $(seq 1 30); do
  printf '"---------%d---------"\r\n""\r\n0\r\n""\r\n0\r\n' "$k"
done >"$folder/arc.ini"

# -noreset: a desktop's X server is never left without clients; without it the server starts
# afresh whenever the last client leaves, and the program started next waits for that.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do
  [[ -e /tmp/.X11-unix/X${display#:} ]] && break
  sleep 0.1
done

# Microseconds from just before the start to the moment the program reports its window shown,
# and to the end of its process.
shown_us() {
  local platform=$1 start shown end
  shift
  start=${EPOCHREALTIME/./}
  shown=$(DISPLAY=$display QT_QPA_PLATFORM=$platform "$@" 2>/dev/null)
  end=${EPOCHREALTIME/./}
  echo "$((shown - start)) $((end - start))"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

config="$build/program/config_startup_bench"
peer="$build/program/minimal_window_bench"
declare -A times
for platform in xcb offscreen; do
  shown_us "$platform" "$config" "$folder" >/dev/null
  shown_us "$platform" "$peer" >/dev/null
done
# Each start finds the machine and the X server at rest, as a user's start would: what the
# previous program left for them to do (its exit, its windows) is done by then.
record() {
  local key=$1 shown end
  shift
  sleep 0.05
  read -r shown end < <(shown_us "$@")
  times[${key}_shown]+="$shown "
  times[${key}_exit]+="$end "
}
for _ in $(seq 1 "$runs"); do
  for platform in xcb offscreen; do
    record "config_$platform" "$platform" "$config" "$folder"
    record "peer_$platform" "$platform" "$peer"
    record "labelled_$platform" "$platform" "$peer" --with-label
  done
done

printf 'runs each: %d (interleaved, median)\n' "$runs"
for platform in xcb offscreen; do
  for until in shown exit; do
    c=$(tr ' ' '\n' <<<"${times[config_${platform}_$until]}" | grep . | median)
    p=$(tr ' ' '\n' <<<"${times[peer_${platform}_$until]}" | grep . | median)
    l=$(tr ' ' '\n' <<<"${times[labelled_${platform}_$until]}" | grep . | median)
    awk -v name="$platform, start to $until:" -v c="$c" -v p="$p" -v l="$l" 'BEGIN {
      printf "%-26s Config %5.1f ms, empty window %5.1f ms, one label %5.1f ms; %.2fx (%.2fx to the label)\n",
        name, c / 1000, p / 1000, l / 1000, c / p, c / l
    }'
  done
done
