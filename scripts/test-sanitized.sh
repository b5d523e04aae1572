#!/usr/bin/env bash
# Builds Quellsim with clang under AddressSanitizer and UndefinedBehaviorSanitizer (any report ends
# the test that caused it) and the standard library's bounds checks into ./build-asan (any compiler
# warning fails the build), and runs every test there through CTest, each test program as one CTest
# test (under the sanitizers a process takes most of a second to start; TEST_PROGRAMS_WHOLE=OFF
# for each test as one). The tests' own code is compiled at -O0 there, in a third of the time
# instrumented code takes at -O1; the program's code, which they check, keeps -O1.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
flags="-O1 -gline-tables-only -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined -D_GLIBCXX_ASSERTIONS"
CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE= "${launcher[@]}" -DQUELLSIM_BUILD_BENCH=OFF \
  -DQUELLSIM_WARNINGS_AS_ERRORS=ON "-DQUELLSIM_TEST_PROGRAMS_WHOLE=${TEST_PROGRAMS_WHOLE:-ON}" \
  -DQUELLSIM_TEST_OPTIMIZATION=-O0 \
  "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build build-asan --parallel "$(nproc)"
cd build-asan
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
