#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan, UBSan, library assertions) into
# build-fuzz/ (any compiler warning fails the build), replays every input that once failed
# (fuzz/regressions/<target>/), then fuzzes each target for the given number of seconds (default
# 60), starting from its seed folders; the targets are fuzzed as many at a time as there are cores.
# A new finding is copied to fuzz/regressions/<target>/ so that it is replayed from then on
# (commit it with the fix); the script then fails.
#   bash scripts/fuzz.sh [seconds] [target...]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
root=$(pwd)
build=$root/build-fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DQUELLSIM_BUILD_FUZZERS=ON -DQUELLSIM_BUILD_TESTS=OFF -DQUELLSIM_BUILD_BENCH=OFF \
  -DQUELLSIM_WARNINGS_AS_ERRORS=ON >/dev/null || exit 1
cmake --build "$build" --target fuzzers --parallel "$(nproc)" | tail -3 || exit 1

# The targets' scratch files go to a folder of this run, in memory where the system has one (saves
# wait for the disk), cleared at the end; each target has a folder of its own there.
scratch=/dev/shm
[ -d "$scratch" ] && [ -w "$scratch" ] || scratch=$build
scratch_run=$(mktemp -d "$scratch/quellsim-fuzz.XXXXXX") || exit 1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# fuzz_one <name> <seeds>: replays the target's saved findings, then fuzzes it; what it says goes
# to findings/<name>/report.txt, and findings/<name>/failed names a fault found.
fuzz_one() {
  local name=$1 seeds=$2
  local fuzzer=$build/bin/fuzz_$name
  local regressions=$root/fuzz/regressions/$name
  local corpus=$build/corpus/$name
  local findings=$build/findings/$name
  mkdir -p "$regressions" "$corpus" "$findings" "$scratch_run/$name"
  rm -f "$findings/failed"
  export TMPDIR=$scratch_run/$name
  exec >"$findings/report.txt" 2>&1

  local saved
  mapfile -t saved < <(find "$regressions" -type f ! -name '.*' | sort)
  if [ ${#saved[@]} -gt 0 ]; then
    echo "== $name: replaying ${#saved[@]} saved finding(s)"
    if ! "$fuzzer" -runs=1 "${saved[@]}" >"$findings/replay.log" 2>&1; then
      tail -30 "$findings/replay.log"
      echo "$name (a saved finding fails again)" >"$findings/failed"
      return
    fi
  fi

  echo "== $name: fuzzing for ${seconds}s"
  # shellcheck disable=SC2086  # the seed folders are one word each
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings/" "$corpus" $seeds >"$findings/fuzz.log" 2>&1; then
    tail -40 "$findings/fuzz.log"
    for f in "$findings"/crash-* "$findings"/timeout-* "$findings"/leak-* "$findings"/oom-* "$findings"/slow-unit-*; do
      [ -f "$f" ] && cp "$f" "$regressions/" && echo "kept $regressions/$(basename "$f")"
    done
    echo "$name" >"$findings/failed"
  else
    grep -E "^stat::number_of_executed_units" "$findings/fuzz.log" | sed "s/^/   /"
  fi
}

# The targets are fuzzed side by side, as many at a time as there are cores (FUZZ_JOBS to say
# otherwise): each runs single-threaded for its whole time, so the session takes the time of one
# target per core's share, not of every target in a row. Each target's report is shown when it ends.
jobs=${FUZZ_JOBS:-$(nproc)}
declare -A job_name=()
failed=()
report_one() {
  local pid name
  wait -n -p pid
  name=${job_name[$pid]}
  unset "job_name[$pid]"
  cat "$build/findings/$name/report.txt"
  [ -f "$build/findings/$name/failed" ] && failed+=("$(cat "$build/findings/$name/failed")")
}
while read -r name seeds; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  [ ${#job_name[@]} -lt "$jobs" ] || report_one
  fuzz_one "$name" "$seeds" &
  job_name[$!]=$name
done <"$build/fuzz_targets.txt"
while [ ${#job_name[@]} -gt 0 ]; do report_one; done
rm -rf "$scratch_run"

if [ ${#failed[@]} -gt 0 ]; then
  printf 'fuzzing found faults in: %s\n' "${failed[@]}"
  exit 1
fi
echo "fuzzing: no faults found"
