#!/usr/bin/env bash
# What the progress file costs: the same copy job of 20,000 small files with the runner's
# progress on (as shipped) and off (TELMARIS_NO_PROGRESS=1, read by the runner for this
# benchmark alone), alternating, the order swapped every round. Medians are printed. The data set
# lives under /tmp and is removed at the end.
set -euo pipefail

rounds=${ROUNDS:-7}
. "$(dirname "$0")/bench_support.sh"

work=$(mktemp -d /tmp/telmaris-progress-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
source="$work/Docs"

echo "making the data set in $work ..."
make_small_files "$source"

with_times=()
without_times=()
run_with() { seconds_of "$bench" "$source" "$work/with" "$work/program"; }
run_without() { TELMARIS_NO_PROGRESS=1 seconds_of "$bench" "$source" "$work/without" "$work/program"; }
for round in $(seq 1 "$rounds"); do
  rm -rf "$work/with" "$work/without" "$work/program"
  mkdir -p "$work/with" "$work/without" "$work/program"
  if ((round % 2)); then
    with_times+=("$(run_with)")
    without_times+=("$(run_without)")
  else
    without_times+=("$(run_without)")
    with_times+=("$(run_with)")
  fi
  if ((round == 1)); then
    diff -r "$source" "$work/with/Docs" >/dev/null || { echo "the job's copy differs" >&2; exit 1; }
  fi
  printf 'round %d: progress on %.3f s, off %.3f s\n' "$round" "${with_times[-1]}" \
    "${without_times[-1]}"
done

with_median=$(median "${with_times[@]}")
without_median=$(median "${without_times[@]}")
printf 'median of %d: progress on %.3f s, off %.3f s\n' "$rounds" "$with_median" "$without_median"
awk -v w="$with_median" -v o="$without_median" 'BEGIN { printf "on / off: %.3f\n", w / o }'
