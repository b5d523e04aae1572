#!/usr/bin/env bash
# Configures and builds Quellsim into ./build (program in build/bin, data in build/share/quellsim).
# TARGETS, when set, names the targets to build; everything is built otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
if [ -n "${TARGETS:-}" ]; then
  # shellcheck disable=SC2086 # a list of target names
  cmake --build build --parallel "$(nproc)" --target ${TARGETS}
else
  cmake --build build --parallel "$(nproc)"
fi
