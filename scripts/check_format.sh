#!/usr/bin/env bash
# Fails, naming each file and line, when a C++ source file is not laid out as the repo's
# .clang-format says. `clang-format -i FILE` lays a file out so.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${files[@]}"
