#!/usr/bin/env bash
# Plays every level of the catalog through the per-level replay cases, which CI plays for the first level of
# each world only, and the level check's runs over every level (CI plays the first level's), with random pedals
# from several seeds. Run it by hand after changing
# levels, props, the car or the physics. Uses the sanitizer build of ./test.sh (build/asan), building it first.
# Environment: JOBS (default: all cores), SEEDS (more random-pedal seeds for the level check, default "2 3 4 5").
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-$(nproc)}"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DBRAMBLIX_SANITIZE=ON -DBRAMBLIX_WERROR=ON \
  -DBRAMBLIX_TESTS=ON -DBRAMBLIX_BENCH=ON >/dev/null
cmake --build build/asan -j"$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
# Without it the per-level replay cases of all but the first level of each world skip.
export BRAMBLIX_EVERY_LEVEL=1
ctest --test-dir build/asan --output-on-failure -j"$jobs" --timeout 900 -R 'Catalog/'

# Every level with all three runs (autoplay, the right pedal held, random pedals from seed 1), then random pedals
# from the other seeds.
python3 tools/levelcheck/levelcheck.py --exe build/asan/app/bramblix --jobs "$jobs"
for seed in ${SEEDS:-2 3 4 5}; do
  python3 tools/levelcheck/levelcheck.py --exe build/asan/app/bramblix --runs random --seed "$seed" --jobs "$jobs"
done
