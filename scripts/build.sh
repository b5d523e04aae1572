#!/usr/bin/env bash
# Configures and builds Quellsim into ./build (program in build/bin, data in build/share/quellsim).
# TARGETS, when set, names the targets to build; everything is built otherwise.
# Any compiler warning fails the build (the program and the tests share one configuration, so
# switching between run.sh and test.sh rebuilds nothing); WARNINGS_AS_ERRORS=OFF for a compiler
# other than Debian 12's.
# The build type is Release unless BUILD_TYPE names another: the type a packager builds, and the
# one whose inlining makes the compiler see (and warn about) the most, so that the suite's own
# build, which CI makes, fails on any such warning.
# TEST_PROGRAMS_WHOLE=ON registers each test program as one CTest test, all its tests in one process
# (CI's way: quicker), OFF each test as one (the default); the build folder keeps the last choice.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} \
  -DQUELLSIM_WARNINGS_AS_ERRORS="${WARNINGS_AS_ERRORS:-ON}" \
  ${TEST_PROGRAMS_WHOLE:+"-DQUELLSIM_TEST_PROGRAMS_WHOLE=$TEST_PROGRAMS_WHOLE"} >/dev/null
if [ -n "${TARGETS:-}" ]; then
  # shellcheck disable=SC2086 # a list of target names
  cmake --build build --parallel "$(nproc)" --target ${TARGETS}
else
  cmake --build build --parallel "$(nproc)"
fi
