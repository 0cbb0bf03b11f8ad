#!/usr/bin/env bash
# Times one copy job against cp -a on the same tree: 20,000 small files and three 200 MB files.
# The two alternate, five rounds each; the medians are printed. The data set lives under /tmp
# and is removed at the end.
set -euo pipefail

rounds=${ROUNDS:-5}
. "$(dirname "$0")/bench_support.sh"

work=$(mktemp -d /tmp/telmaris-copy-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
source="$work/Docs"

echo "making the data set in $work ..."
make_small_files "$source/small"
for big in 1 2 3; do
  head -c $((200 * 1024 * 1024)) /dev/urandom >"$source/big$big.bin"
done

job_times=()
cp_times=()
for round in $(seq 1 "$rounds"); do
  rm -rf "$work/job" "$work/cp" "$work/program"
  mkdir -p "$work/job" "$work/cp" "$work/program"
  # Alternate which one goes first, so neither always meets a warmer cache.
  if ((round % 2)); then
    job_times+=("$(seconds_of "$bench" "$source" "$work/job" "$work/program")")
    cp_times+=("$(seconds_of cp -a "$source" "$work/cp/Docs")")
  else
    cp_times+=("$(seconds_of cp -a "$source" "$work/cp/Docs")")
    job_times+=("$(seconds_of "$bench" "$source" "$work/job" "$work/program")")
  fi
  if ((round == 1)); then
    diff -r "$source" "$work/job/Docs" >/dev/null || { echo "the job's copy differs" >&2; exit 1; }
  fi
  printf 'round %d: job %.3f s, cp -a %.3f s\n' "$round" "${job_times[-1]}" "${cp_times[-1]}"
done

job_median=$(median "${job_times[@]}")
cp_median=$(median "${cp_times[@]}")
printf 'median of %d: job %.3f s, cp -a %.3f s, ratio %.3f\n' "$rounds" "$job_median" \
  "$cp_median" "$(awk -v a="$job_median" -v b="$cp_median" 'BEGIN { print a / b }')"
