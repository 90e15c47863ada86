#!/usr/bin/env bash
# Runs every test of Bramblix: installs what is missing, builds a separate configuration with
# AddressSanitizer and UndefinedBehaviorSanitizer (warnings as errors), and runs the whole suite with CTest,
# then gives each fuzz target (the save-file reader, the content loaders) a short run.
# Environment: JOBS (parallel jobs, default: all cores), FUZZ_SECONDS (seconds per fuzz target, default 20;
# 0 skips the fuzzers).
set -euo pipefail
cd "$(dirname "$0")"

jobs="${JOBS:-$(nproc)}"
bash tools/install-deps.sh test
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DBRAMBLIX_SANITIZE=ON -DBRAMBLIX_WERROR=ON \
  -DBRAMBLIX_TESTS=ON -DBRAMBLIX_BENCH=ON
cmake --build build/asan -j"$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
ctest --test-dir build/asan --output-on-failure -j"$jobs" --timeout 600

fuzz_seconds="${FUZZ_SECONDS:-20}"
if [[ "$fuzz_seconds" != "0" && -x fuzz/run.sh ]]; then
  FUZZ_BUILD=smoke FUZZ_JOBS="${FUZZ_JOBS:-$jobs}" bash fuzz/run.sh "$fuzz_seconds"
fi
