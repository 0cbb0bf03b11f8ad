#!/usr/bin/env bash
# Builds Config and Monitor into one program folder and backs up a small sample task with
# Monitor in run-once mode.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_dependencies.sh
cmake --preset default
cmake --build --preset default

exec scripts/sample_backup.sh build/default/program
