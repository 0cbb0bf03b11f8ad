#!/usr/bin/env bash
# The second daily copy of 20,000 small files with one file changed: a linked copy job against
# rsync -a --link-dest of the same, and the first copy (a whole one) against cp -a. The two sides
# alternate, seven rounds each; the medians of time and of the bytes each second copy added to
# its destination are printed. The data set lives under /tmp and is removed at the end.
set -euo pipefail

rounds=${ROUNDS:-7}
. "$(dirname "$0")/bench_support.sh"
command -v rsync >/dev/null || { echo "rsync is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/telmaris-linked-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
source="$work/Docs"

echo "making the data set in $work ..."
make_small_files "$source"
changed="$source/050/100.dat"
cp -p "$changed" "$work/original.dat"

kib_of() { du -sk "$1" | cut -f1; }

# The job's side: the first copy, one file changed, the second copy linked to the first.
job_round() {
  rm -rf "$work/job" "$work/program" && mkdir -p "$work/job" "$work/program"
  cp -p "$work/original.dat" "$changed"
  job_first+=("$(seconds_of "$bench" "$source" "$work/job" "$work/program" 08.04.2021)")
  head -c 100 /dev/urandom >>"$changed"
  local before
  before=$(kib_of "$work/job")
  job_second+=("$(seconds_of "$bench" "$source" "$work/job" "$work/program" 09.04.2021 \
    "$work/job/Docs_08.04.2021")")
  job_kib+=($(($(kib_of "$work/job") - before)))
  if ((${#job_kib[@]} == 1)); then
    diff -r "$source" "$work/job/Docs_09.04.2021" >/dev/null ||
      { echo "the job's second copy differs" >&2; exit 1; }
  fi
}

# rsync's side, the same steps, the first copy made by cp -a.
rsync_round() {
  rm -rf "$work/peer" && mkdir -p "$work/peer"
  cp -p "$work/original.dat" "$changed"
  cp_first+=("$(seconds_of cp -a "$source" "$work/peer/first")")
  head -c 100 /dev/urandom >>"$changed"
  local before
  before=$(kib_of "$work/peer")
  rsync_second+=("$(seconds_of rsync -a --link-dest="$work/peer/first" -- "$source/" \
    "$work/peer/second/")")
  rsync_kib+=($(($(kib_of "$work/peer") - before)))
}

job_first=() job_second=() job_kib=() cp_first=() rsync_second=() rsync_kib=()
for round in $(seq 1 "$rounds"); do
  # Alternate which one goes first, so neither always meets a warmer cache.
  if ((round % 2)); then job_round; rsync_round; else rsync_round; job_round; fi
  printf 'round %d: second copy job %.3f s %d KiB, rsync %.3f s %d KiB; first copy job %.3f s, cp -a %.3f s\n' \
    "$round" "${job_second[-1]}" "${job_kib[-1]}" "${rsync_second[-1]}" "${rsync_kib[-1]}" \
    "${job_first[-1]}" "${cp_first[-1]}"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
js=$(median "${job_second[@]}") rs=$(median "${rsync_second[@]}")
jk=$(median "${job_kib[@]}") rk=$(median "${rsync_kib[@]}")
jf=$(median "${job_first[@]}") cf=$(median "${cp_first[@]}")
printf 'medians of %d: second copy: job %.3f s, rsync %.3f s, ratio %s; added: job %d KiB, rsync %d KiB, ratio %s\n' \
  "$rounds" "$js" "$rs" "$(ratio "$js" "$rs")" "$jk" "$rk" "$(ratio "$jk" "$rk")"
printf 'first copy: job %.3f s, cp -a %.3f s, ratio %s\n' "$jf" "$cf" "$(ratio "$jf" "$cf")"
