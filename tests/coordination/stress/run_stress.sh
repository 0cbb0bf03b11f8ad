#!/usr/bin/env bash
# Runs Config's save 200 times at random beside the real Monitor, whose clock runs a day in two
# seconds, and fails on any sign that one program undid the other's work.
# Usage: run_stress.sh [--no-build] [build folder] [seed]
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build_first=1
if [[ "${1:-}" == "--no-build" ]]; then
  build_first=0
  shift
fi
build="${1:-$repo/build/ci}"
seed="${2:-$RANDOM}"
saves="${STRESS_SAVES:-200}"
clock="${STRESS_CLOCK:-@2021-04-08 10:00:00 x43200}"

if ((build_first)); then
  (cd "$repo" && cmake --preset ci >/dev/null && cmake --build --preset ci --target stress_driver)
fi
clock_library="$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketimeMT\.so\.1$' | head -n 1 || true)"
if [[ -z "$clock_library" ]]; then
  echo "libfaketime is missing: run scripts/install_dependencies.sh" >&2
  exit 2
fi

# libfaketime is preloaded ahead of the sanitizer runtime in a sanitizer build.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Monitor's program folder is the folder of its executable: a fresh one of its own.
mkdir -p "$work/program"
cp "$build/program/Monitor" "$work/program/"

QT_QPA_PLATFORM=offscreen "$build/program/stress_driver" \
  "$work/program" "$work" "$clock_library" "$clock" "$saves" "$seed"
