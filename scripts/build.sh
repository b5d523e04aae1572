#!/usr/bin/env bash
# Configures and builds Quellsim into ./build (program in build/bin, data in build/share/quellsim).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build build --parallel "$(nproc)"
