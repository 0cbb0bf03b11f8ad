#!/usr/bin/env bash
# Under Wine, the second daily copy of 20,000 small files with one file changed: a linked copy
# job, which walks the source itself, against a plain full copy job (xcopy) of the same. Prints
# what each added to its destination and the ratio; seconds are Wine's and told only. Needs the
# Windows build with the benchmarks: cmake --preset windows -DTELMARIS_BUILD_BENCH=ON and
# cmake --build build/windows --target copy_job_bench job_runner.
set -euo pipefail

rounds=${ROUNDS:-3}
repo=$(cd "$(dirname "$0")/../.." && pwd)
bench=$repo/build/windows/program/copy_job_bench.exe
[[ -x $bench ]] || { echo "build copy_job_bench.exe first (see the head of this script)" >&2; exit 1; }
prefix=$repo/build/windows/wine
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1 || true
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

work=$(mktemp -d /tmp/telmaris-linked-wine.XXXXXX)
source="$work/Docs"
for dir in $(seq -w 1 100); do
  mkdir -p "$source/$dir"
  for file in $(seq -w 1 200); do
    head -c $((1024 + 10#$file * 16)) /dev/urandom >"$source/$dir/$file.dat"
  done
done
changed="$source/050/100.dat"

windows() { printf 'Z:%s' "${1//\//\\}"; }
job() { "$repo/scripts/run_under_wine.sh" "$prefix" "$bench" "$@"; }
kib_of() { du -sk "$1" | cut -f1; }
seconds_of() {
  local start=$EPOCHREALTIME
  "$@"
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }'
}
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

linked=() full=() linked_s=() full_s=()
for round in $(seq 1 "$rounds"); do
  rm -rf "$work/dest" "$work/program" && mkdir -p "$work/dest" "$work/program"
  job "$(windows "$source")" "$(windows "$work/dest")" "$(windows "$work/program")" 08.04.2021
  head -c 100 /dev/urandom >>"$changed"
  before=$(kib_of "$work/dest")
  linked_s+=("$(seconds_of job "$(windows "$source")" "$(windows "$work/dest")" \
    "$(windows "$work/program")" 09.04.2021 "$(windows "$work/dest/Docs_08.04.2021")")")
  middle=$(kib_of "$work/dest")
  full_s+=("$(seconds_of job "$(windows "$source")" "$(windows "$work/dest")" \
    "$(windows "$work/program")" 10.04.2021)")
  linked+=($((middle - before)))
  full+=($(($(kib_of "$work/dest") - middle)))
  diff -r "$source" "$work/dest/Docs_09.04.2021" >/dev/null ||
    { echo "the linked copy differs" >&2; exit 1; }
  printf 'round %d: linked copy %d KiB in %s s, full copy %d KiB in %s s\n' "$round" \
    "${linked[-1]}" "${linked_s[-1]}" "${full[-1]}" "${full_s[-1]}"
done
l=$(median "${linked[@]}") f=$(median "${full[@]}")
printf 'medians of %d: linked copy added %d KiB, full copy %d KiB: %s %% of it\n' "$rounds" "$l" \
  "$f" "$(awk -v a="$l" -v b="$f" 'BEGIN { printf "%.2f", 100 * a / b }')"
