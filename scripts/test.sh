#!/usr/bin/env bash
# Installs what is missing, builds (any compiler warning fails the build) and runs every test
# through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
