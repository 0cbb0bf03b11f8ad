#!/usr/bin/env bash
# Times the versions of one file across 365 linked copies of a 2,000-file tree, from the click to
# the list, against stat of that file in every copy, alternating; prints the medians.
# Usage: bench/versions/run_bench.sh [build folder] [rounds]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/default}
rounds=${2:-9}
cmake --build "$build" --target versions_bench >/dev/null
bench=$(find "$build" -name versions_bench -type f -perm -u+x | head -1)

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$bench" make "$folder"
paths=("$folder"/dest/*/folder7/file42.txt)

ours=()
peer=()
for _ in $(seq "$rounds"); do

  ours+=("$("$bench" time "$folder" | cut -d' ' -f1)")
  start=$(date +%s%N)
  stat -c '%i %s %Y' "${paths[@]}" >/dev/null
  peer+=("$(awk -v ns=$(($(date +%s%N) - start)) 'BEGIN { printf "%.2f", ns / 1e6 }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "versions (in the program, from the click): median $(median "${ours[@]}") ms of ${ours[*]}"
echo "stat of the file in every copy (a process):  median $(median "${peer[@]}") ms of ${peer[*]}"

# A name across 30 copies of 20,000 files, against find of the same name in every copy.
rm -rf "$folder"/dest
"$bench" search-make "$folder"
ours=()
peer=()
for _ in $(seq "$rounds"); do
  ours+=("$("$bench" search "$folder" | cut -d' ' -f1)")
  start=$(date +%s%N)
  find "$folder/dest" -iname '*file42.txt*' >/dev/null
  peer+=("$(awk -v ns=$(($(date +%s%N) - start)) 'BEGIN { printf "%.2f", ns / 1e6 }')")
done
echo "search (in the program, to the last match): median $(median "${ours[@]}") ms of ${ours[*]}"
echo "find -iname over the copies (a process):     median $(median "${peer[@]}") ms of ${peer[*]}"
