#!/usr/bin/env bash
# A run-once Monitor copying one folder against `cp -a` of the same folder, alternating, over an
# empty folder, 100 files and 5,000 files: the median of each. The copy replaces the previous
# one each round (date off, keep 1), as cp -a after rm -rf does.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${ROUNDS:-9}

(cd "$repo" && cmake --preset ci >/dev/null &&
  cmake --build --preset ci --target Monitor job_runner >/dev/null)

work=$(mktemp -d /tmp/telmaris-run-once-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
program=$work/program
mkdir -p "$program"
cp "$repo/build/ci/program/Monitor" "$repo/build/ci/program/job_runner" "$program/"

text() { printf '"%s"\r\n' "$1"; }
number() { printf '%s\r\n' "$1"; }
separator() { text "---------$1---------"; }
write_task() { # source destination
  { number 1; separator 1; text "$1"; number 2; text "$2"; number 0; text ""; number 0; } \
    >"$program/task.ini"
  { number 0; number 1; separator 1; number 1; text "01.01.2020"; text "10:30"
    number 0; number 0; number 1; number 1; number 0; number 0; } >"$program/settings.ini"
  { separator 1; text ""; number 0; text ""; number 0; } >"$program/arc.ini"
}

seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

export QT_QPA_PLATFORM=offscreen
for files in 0 100 5000; do
  source=$work/src-$files
  mkdir -p "$source" "$work/backup-$files" "$work/cp-$files"
  for ((i = 0; i < files; ++i)); do
    printf 'file %d\n' "$i" >"$source/f$i.txt"
  done
  write_task "$source" "$work/backup-$files"
  rm -f "$program/past_copys.ini" "$program/runs.log"
  monitor_times=()
  cp_times=()
  for ((round = 0; round < rounds; ++round)); do
    monitor_times+=("$(seconds_of "$program/Monitor")")
    cp_times+=("$(seconds_of sh -c "rm -rf '$work/cp-$files/src' && cp -a '$source' '$work/cp-$files/src'")")
  done
  test -d "$work/backup-$files/src-$files" || { echo "Monitor made no copy" >&2; exit 1; }
  m=$(median "${monitor_times[@]}")
  c=$(median "${cp_times[@]}")
  printf '%5d files: Monitor %.3f s, cp -a %.3f s, ratio %.2f (medians of %d)\n' \
    "$files" "$m" "$c" "$(echo "$m / $c" | bc -l)" "$rounds"
done
