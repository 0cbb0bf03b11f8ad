#!/usr/bin/env bash
# Checks that every source file is laid out by .clang-format, builds everything with warnings as
# errors and runs every test through ctest, then does the same under AddressSanitizer and
# UndefinedBehaviorSanitizer.
# `./test.sh windows` instead builds for Windows and runs the tests under Wine.
# Exits non-zero on any failure, and when no test ran.
set -euo pipefail
cd "$(dirname "$0")"

if [[ ${1:-} == windows ]]; then
  exec scripts/test_windows.sh
fi

scripts/install_dependencies.sh
scripts/check_format.sh
for preset in ci asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
