#!/usr/bin/env bash
# A run-once Monitor copying a 5,000-file tree to an SFTP remote on the loopback (rclone serve
# sftp) against `rclone copy` of the same tree by hand, alternating, medians of $ROUNDS (5). Both
# replace their previous copy each round: Monitor with the date off and keep 1 (staging, check,
# move, old copy purged), the hand copy after `rclone purge` of its previous one.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${ROUNDS:-5}
port=${PORT:-22479}

(cd "$repo" && cmake --preset ci >/dev/null &&
  cmake --build --preset ci --target Monitor job_runner >/dev/null)

work=$(mktemp -d /tmp/telmaris-remote-bench.XXXXXX)
program=$work/program
served=$work/served
mkdir -p "$program" "$served" "$work/src"
cp "$repo/build/ci/program/Monitor" "$repo/build/ci/program/job_runner" "$program/"

export RCLONE_CONFIG=$work/rclone.conf
printf '[nas]\ntype = sftp\nhost = 127.0.0.1\nport = %s\nuser = bench\npass = %s\n' \
  "$port" "$(rclone obscure bench-word)" >"$RCLONE_CONFIG"
rclone serve sftp --addr "127.0.0.1:$port" --user bench --pass bench-word "$served" \
  >/dev/null 2>&1 &
server=$!
trap 'kill "$server"; rm -rf "$work"' EXIT
sleep 1

for ((d = 0; d < 50; ++d)); do
  mkdir -p "$work/src/d$d"
  for ((f = 0; f < 100; ++f)); do
    printf 'file %d of %d\n' "$f" "$d" >"$work/src/d$d/f$f.txt"
  done
done

text() { printf '"%s"\r\n' "$1"; }
number() { printf '%s\r\n' "$1"; }
separator() { text "---------$1---------"; }
{ number 1; separator 1; text "$work/src"; number 2; text "rclone:nas:monitor"; number 0
  text ""; number 0; } >"$program/task.ini"
{ number 0; number 1; separator 1; number 1; text "01.01.2020"; text "10:30"
  number 0; number 0; number 1; number 1; number 0; number 0; } >"$program/settings.ini"
{ separator 1; text ""; number 0; text ""; number 0; } >"$program/arc.ini"

seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
by_hand() { rclone purge nas:hand 2>/dev/null || true; rclone copy "$work/src" nas:hand; }

export QT_QPA_PLATFORM=offscreen
monitor_times=()
hand_times=()
for ((round = 0; round < rounds; ++round)); do
  if ((round % 2)); then
    hand_times+=("$(seconds_of by_hand)")
    monitor_times+=("$(seconds_of "$program/Monitor")")
  else
    monitor_times+=("$(seconds_of "$program/Monitor")")
    hand_times+=("$(seconds_of by_hand)")
  fi
  printf 'round %d: Monitor %.3f s, by hand %.3f s\n' "$round" "${monitor_times[-1]}" \
    "${hand_times[-1]}"
done
test "$(find "$served/monitor/src" -type f | wc -l)" = 5000 || { echo "no whole copy" >&2; exit 1; }
m=$(median "${monitor_times[@]}")
h=$(median "${hand_times[@]}")
printf '5000 files: Monitor %.3f s, rclone copy by hand %.3f s, ratio %.2f (medians of %d)\n' \
  "$m" "$h" "$(echo "$m / $h" | bc -l)" "$rounds"
