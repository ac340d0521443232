#!/usr/bin/env bash
# Checks that every C++ source in the repository is formatted as .clang-format says; lists the
# files that are not and fails. Fix them with `clang-format -i <file>`.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -d '' -t sources < <(git ls-files -z -- '*.cpp' '*.h')
[[ ${#sources[@]} -eq 0 ]] && exit 0
clang-format --dry-run -Werror "${sources[@]}"
