#!/usr/bin/env bash
# What the flush before the rename costs: a copy job of 20,000 small files as the runner makes it
# (cp, then syncfs of the staged copy, then the rename) against the same cp alone, alternating,
# with the flush of cp's copy (sync -f, the same syncfs) timed by itself after it. Medians are
# printed. The data set lives under /tmp and is removed at the end.
set -euo pipefail

rounds=${ROUNDS:-9}
. "$(dirname "$0")/bench_support.sh"

work=$(mktemp -d /tmp/telmaris-flush-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
source="$work/Docs"

echo "making the data set in $work ..."
make_small_files "$source"

job_times=()
cp_times=()
flush_times=()
for round in $(seq 1 "$rounds"); do
  rm -rf "$work/job" "$work/cp" "$work/program"
  mkdir -p "$work/job" "$work/cp/Docs" "$work/program"
  if ((round % 2)); then
    job_times+=("$(seconds_of "$bench" "$source" "$work/job" "$work/program")")
    cp_times+=("$(seconds_of cp -pRf -- "$source/." "$work/cp/Docs/")")
    flush_times+=("$(unflushed_seconds_of sync -f "$work/cp/Docs")")
  else
    cp_times+=("$(seconds_of cp -pRf -- "$source/." "$work/cp/Docs/")")
    flush_times+=("$(unflushed_seconds_of sync -f "$work/cp/Docs")")
    job_times+=("$(seconds_of "$bench" "$source" "$work/job" "$work/program")")
  fi
  if ((round == 1)); then
    diff -r "$source" "$work/job/Docs" >/dev/null || { echo "the job's copy differs" >&2; exit 1; }
  fi
  printf 'round %d: job with its flush %.3f s, cp alone %.3f s, then its flush %.3f s\n' \
    "$round" "${job_times[-1]}" "${cp_times[-1]}" "${flush_times[-1]}"
done

job_median=$(median "${job_times[@]}")
cp_median=$(median "${cp_times[@]}")
flush_median=$(median "${flush_times[@]}")
printf 'median of %d: job %.3f s, cp alone %.3f s, flush %.3f s\n' "$rounds" "$job_median" \
  "$cp_median" "$flush_median"
awk -v j="$job_median" -v c="$cp_median" -v f="$flush_median" \
  'BEGIN { printf "job / cp alone: %.3f; flush / cp alone: %.3f\n", j / c, f / c }'
