#!/usr/bin/env bash
# Fuzzes the bitmap decoder with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh [seconds] [jobs]      (default: 600 seconds, 1 job)
#
# Builds build/fuzz/bitmap_fuzzer with clang, starts from the committed seeds in
# fuzz/corpus/bitmap and keeps what it learns in build/fuzz/corpus. A crashing input is written to
# build/fuzz/artifacts/; copy it into fuzz/corpus/bitmap once the decoder is fixed.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-600}
jobs=${2:-1}
"$top/scripts/setup.sh"

# clang and its fuzzer runtime are needed only here, not by the build or the tests.
missing=()
for p in clang-14 libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

out=$top/build/fuzz
mkdir -p "$out/corpus" "$out/artifacts"
# The target links the same file library as the booth, built here by clang with coverage
# instrumentation and the sanitizers.
cmake -S "$top" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DFB_LIBFUZZER=ON -DFB_BUILD_TESTS=OFF -DFB_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" --target bitmap_fuzzer

cd "$out"
parallel=()
[[ $jobs -gt 1 ]] && parallel=(-fork="$jobs")
exec nice ./bitmap_fuzzer -max_total_time="$seconds" "${parallel[@]}" -max_len=4096 \
    -rss_limit_mb=2048 -artifact_prefix="$out/artifacts/" -print_final_stats=1 \
    "$out/corpus" "$top/fuzz/corpus/bitmap"
