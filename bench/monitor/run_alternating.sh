#!/usr/bin/env bash
# The tick and the credit of 30 due items, with two builds of monitor_tick_bench run in turn:
# an empty ledger and the largest a task can hold (30 items x 2 destinations x 30 kept = 1,800
# records), jobs faked, ROUNDS rounds (4 unless set) so that both see the same disk and load. The
# order turns each round (before first, then after first): a run pays for the writes the one
# before it left to the disk.
# Usage: run_alternating.sh BEFORE_BENCH AFTER_BENCH [TICKS]
set -euo pipefail

before=$1
after=$2
ticks=${3:-100}
for round in $(seq 1 "${ROUNDS:-4}"); do
  for records in 0 1800; do
    order=(before after)
    ((round % 2 == 0)) && order=(after before)
    for build in "${order[@]}"; do
      bench=$before
      [[ $build == after ]] && bench=$after
      echo "round $round, $build:"
      "$bench" "$ticks" "$records"
    done
  done
done
