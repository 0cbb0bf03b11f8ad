#!/usr/bin/env bash
# The minute in which 30 items are due, each copied (an empty folder, dated) by the real job
# runner to one destination: from the tick until all 30 copies are credited, against its peer,
# 30 `cp -a` started together, each followed by `sync -f` of its copy (what the runner's copy and
# flush amount to), waited for together. Alternating in each round: every build given, then the
# peer, TICKS minutes each (5 unless set), ROUNDS rounds (7 unless set); medians of the rounds'
# medians and their ratio to the peer's.
# Usage: run_minute_bench.sh TICK_BENCH [OTHER_TICK_BENCH ...]
set -euo pipefail

benches=("$@")
((${#benches[@]} > 0)) || { echo "usage: $0 TICK_BENCH [OTHER_TICK_BENCH ...]" >&2; exit 2; }
ticks=${TICKS:-5}
rounds=${ROUNDS:-7}

work=$(mktemp -d /tmp/telmaris-minute-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dest"
for j in $(seq 1 30); do mkdir -p "$work/source$j"; done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_ms() { echo $(($(date +%s%N) / 1000)) | awk '{ printf "%.3f", $1 / 1000 }'; }

peer_minute() { # milliseconds for one minute of the peer
  local start end day=$1
  start=$(now_ms)
  for j in $(seq 1 30); do
    (cp -a "$work/source$j" "$work/dest/source${j}_$day" && sync -f "$work/dest/source${j}_$day") &
  done
  wait
  end=$(now_ms)
  echo "$end - $start" | bc -l
}

declare -A results
for ((round = 1; round <= rounds; ++round)); do
  for k in "${!benches[@]}"; do
    # A run in which a copy failed (its reason on the error output) counts for nothing.
    m=$("${benches[$k]}" "$ticks" 0 0 runner 1 |
      awk -F'median ' '/from the tick to the last copy credited/ { split($2, a, " "); print a[1] }' ||
      true)
    [[ -n $m ]] && results[$k]+=" $m"
  done
  times=()
  rm -rf "$work/dest" && mkdir -p "$work/dest"
  for ((t = 0; t < ticks; ++t)); do times+=("$(peer_minute "$t")"); done
  results[peer]+=" $(median "${times[@]}")"
  echo "round $round:$(for k in "${!benches[@]}"; do printf ' build %d %s ms,' "$((k + 1))" \
    "${results[$k]##* }"; done) peer ${results[peer]##* } ms"
done
# shellcheck disable=SC2086
peer=$(median ${results[peer]})
for k in "${!benches[@]}"; do
  # shellcheck disable=SC2086
  m=$(median ${results[$k]})
  printf '%s: median %.1f ms, peer %.1f ms, ratio %.2f (medians of %d rounds of %d minutes)\n' \
    "${benches[$k]}" "$m" "$peer" "$(echo "$m / $peer" | bc -l)" "$rounds" "$ticks"
done
