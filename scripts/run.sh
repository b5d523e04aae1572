#!/usr/bin/env bash
# Installs what is missing, builds the program and its data files (not the tests: scripts/test.sh
# builds and runs those) and starts Quellsim.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
TARGETS="quellsim quellsim_data" bash scripts/build.sh
exec ./build/bin/quellsim "$@"
