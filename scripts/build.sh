#!/usr/bin/env bash
# Configures and builds with the given preset (default: dev).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-dev}
cd "$top"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
