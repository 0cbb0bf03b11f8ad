#!/usr/bin/env bash
# Builds Config and Monitor into one program folder and backs up a small sample task with
# Monitor in run-once mode.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_dependencies.sh
cmake --preset default
cmake --build --preset default

program_folder=build/default/program
if [[ ! -x $program_folder/Monitor ]]; then
  echo "Built into $program_folder. Monitor is not part of the build yet, so there is no sample run."
  exit 0
fi
exec scripts/sample_backup.sh "$program_folder"
