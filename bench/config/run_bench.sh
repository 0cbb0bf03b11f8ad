#!/usr/bin/env bash
# Times Config from start to its window shown with 30 items, against a minimal Qt window, in one
# run with the two interleaved. Usage: bench/config/run_bench.sh [build folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/default}
runs=${2:-40}
cmake --build "$build" --target config_startup_bench minimal_window_bench >/dev/null

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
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

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
elapsed_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

config_times=() peer_times=() labelled_times=()
"$build/program/config_startup_bench" "$folder" 2>/dev/null
"$build/program/minimal_window_bench" 2>/dev/null
for _ in $(seq 1 "$runs"); do
  config_times+=("$(elapsed_ms "$build/program/config_startup_bench" "$folder")")
  peer_times+=("$(elapsed_ms "$build/program/minimal_window_bench")")
  labelled_times+=("$(elapsed_ms "$build/program/minimal_window_bench" --with-label)")
done
config_us=$(printf '%s\n' "${config_times[@]}" | median)
peer_us=$(printf '%s\n' "${peer_times[@]}" | median)
labelled_us=$(printf '%s\n' "${labelled_times[@]}" | median)
awk -v c="$config_us" -v p="$peer_us" -v l="$labelled_us" -v n="$runs" 'BEGIN {
  printf "runs each:            %d (interleaved, median)\n", n
  printf "Config, 30 items:     %.1f ms\n", c / 1000
  printf "minimal Qt window:    %.1f ms\n", p / 1000
  printf "same, with one label: %.1f ms\n", l / 1000
  printf "ratio:                %.2fx (target at most 1.3x)\n", c / p
  printf "ratio to the labelled window: %.2fx\n", c / l
}'
