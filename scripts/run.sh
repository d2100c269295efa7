#!/usr/bin/env bash
# Installs what the build needs, builds Quenlivar and starts it. Arguments
# are passed to the program (a chart file or a picture to open).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec build/app/quenlivar "$@"
