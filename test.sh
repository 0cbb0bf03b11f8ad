#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test through ctest, then does the
# same under AddressSanitizer and UndefinedBehaviorSanitizer.
# Exits non-zero on any failure, and when no test ran.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_dependencies.sh
for preset in ci asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
