#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test through ctest.
# Exits non-zero on any failure, and when no test ran.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_dependencies.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci
