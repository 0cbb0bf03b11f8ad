#!/usr/bin/env bash
# A run-once Monitor copying one folder against `cp -a` of the same folder, alternating, over an
# empty folder, 100 files and 5,000 files: the median of each. The copy replaces the previous
# one each round (date off, keep 1), as cp -a after rm -rf does. With BEFORE set to another build
# folder, its Monitor and job runner run in the same rounds, in turn with this build's. Offscreen
# unless QT_QPA_PLATFORM says otherwise (xcb, with DISPLAY, for a desktop's start).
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
before=${BEFORE:+$work/before}
if [[ -n $before ]]; then
  mkdir -p "$before"
  cp "$BEFORE/program/Monitor" "$BEFORE/program/job_runner" "$before/"
fi

text() { printf '"%s"\r\n' "$1"; }
number() { printf '%s\r\n' "$1"; }
separator() { text "---------$1---------"; }
write_task() { # program folder, source, destination
  { number 1; separator 1; text "$2"; number 2; text "$3"; number 0; text ""; number 0; } \
    >"$1/task.ini"
  { number 0; number 1; separator 1; number 1; text "01.01.2020"; text "10:30"
    number 0; number 0; number 1; number 1; number 0; number 0; } >"$1/settings.ini"
  { separator 1; text ""; number 0; text ""; number 0; } >"$1/arc.ini"
  rm -f "$1/past_copys.ini" "$1/runs.log"
}

seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for files in 0 100 5000; do
  source=$work/src-$files
  mkdir -p "$source" "$work/backup-$files" "$work/cp-$files"
  for ((i = 0; i < files; ++i)); do
    printf 'file %d\n' "$i" >"$source/f$i.txt"
  done
  write_task "$program" "$source" "$work/backup-$files"
  if [[ -n $before ]]; then
    mkdir -p "$work/before-$files"
    write_task "$before" "$source" "$work/before-$files"
  fi
  monitor_times=()
  before_times=()
  cp_times=()
  for ((round = 0; round < rounds; ++round)); do
    monitor_times+=("$(seconds_of "$program/Monitor")")
    [[ -z $before ]] || before_times+=("$(seconds_of "$before/Monitor")")
    cp_times+=("$(seconds_of sh -c "rm -rf '$work/cp-$files/src' && cp -a '$source' '$work/cp-$files/src'")")
  done
  test -d "$work/backup-$files/src-$files" || { echo "Monitor made no copy" >&2; exit 1; }
  m=$(median "${monitor_times[@]}")
  c=$(median "${cp_times[@]}")
  printf '%5d files: Monitor %.4f s, cp -a %.4f s, ratio %.2f (medians of %d)\n' \
    "$files" "$m" "$c" "$(echo "$m / $c" | bc -l)" "$rounds"
  if [[ -n $before ]]; then
    b=$(median "${before_times[@]}")
    printf '%5d files: before %.4f s, ratio %.2f to cp -a; after / before %.3f\n' \
      "$files" "$b" "$(echo "$b / $c" | bc -l)" "$(echo "$m / $b" | bc -l)"
  fi
done
