#!/usr/bin/env bash
# Installs what the build needs, builds everything, runs the fuzz targets for
# a bounded time and then the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -f fuzz/CMakeLists.txt ]; then
  bash scripts/fuzz.sh
fi
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
