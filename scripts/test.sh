#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a fresh Xvfb.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-dev}
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$preset"
cd "$top"
ctest --preset "$preset"
