#!/usr/bin/env bash
# check-registration.sh TESTS_DIR SOURCES_LIST CTEST
# Fails when a test source TESTS_DIR/**/tst_*.cpp is not built into a test that CTest runs. A test
# made with fb_add_test lists its sources in SOURCES_LIST ("test source" per line, written when the
# build is configured); the tests CTest runs are those `ctest -N` lists in the current build folder.
# The test files are looked for now, so a file added since the build was configured counts too.
set -euo pipefail
tests_dir=$1
sources_list=$2
ctest=$3

mapfile -t registered < <("$ctest" -N | sed -n 's/^ *Test *#[0-9]*: *//p')
if [ "${#registered[@]}" -eq 0 ]; then
    echo "ctest -N lists no tests in $(pwd)" >&2
    exit 1
fi
declare -A runs=()
for name in "${registered[@]}"; do
    runs[$name]=1
done
declare -A built=()
while read -r test source; do
    if [ -n "${runs[$test]:-}" ]; then
        built[$source]=1
    fi
done <"$sources_list"

missing=0
while IFS= read -r -d '' file; do
    if [ -z "${built[$file]:-}" ]; then
        echo "not built into a test that CTest runs: ${file#"$tests_dir"/}" >&2
        missing=$((missing + 1))
    fi
done < <(find "$tests_dir" -name 'tst_*.cpp' -type f -print0 | sort -z)

if [ "$missing" -gt 0 ]; then
    echo "Register each test source with fb_add_test in a test group file (*.cmake) of its folder." >&2
    exit 1
fi
echo "every test source is built into a test that CTest runs"
