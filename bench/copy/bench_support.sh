# Sourced by the copy benchmarks: the build, the data set of small files, timing and medians.

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
(cd "$repo" && cmake --preset ci >/dev/null &&
  cmake --build --preset ci --target copy_job_bench job_runner >/dev/null)
bench="$repo/build/ci/program/copy_job_bench"

# 20,000 files of 1 to 4 KiB in 100 folders under $1.
make_small_files() {
  local dir file
  for dir in $(seq -w 1 100); do
    mkdir -p "$1/$dir"
    for file in $(seq -w 1 200); do
      head -c $((1024 + 10#$file * 16)) /dev/urandom >"$1/$dir/$file.dat"
    done
  done
}

unflushed_seconds_of() {
  local start end
  start=$EPOCHREALTIME
  "$@"
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

# Timed from a clean page cache state: whatever earlier steps left dirty is written first.
seconds_of() {
  sync
  unflushed_seconds_of "$@"
}

median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
