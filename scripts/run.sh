#!/usr/bin/env bash
# Installs what is missing, builds, and starts the booth from its program folder.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" dev
cd "$top/build/dev/program"
exec ./framebooth "$@"
