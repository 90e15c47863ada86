#!/usr/bin/env bash
# Builds the fuzz targets with clang into their own build directory and runs each for SECONDS seconds
# (default 60) on a copy of its seed corpus. Exits non-zero when a target crashes or leaks.
# Usage: fuzz/run.sh [SECONDS] [BUILD_DIR] [TARGET...]   (no targets: every fuzz/*.cpp)
# FUZZ_BUILD=smoke (what ./test.sh asks for) builds without optimisation into build-fuzz-smoke: it compiles in a
# little over half the time, and a short run needs the coverage, not the speed. Long runs keep the optimised
# build (build-fuzz), which runs several times as many inputs a second.
set -euo pipefail
seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
if [[ "${FUZZ_BUILD:-full}" == smoke ]]; then
  build="${2:-$root/build-fuzz-smoke}"
  flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=-O0 -gline-tables-only"
    "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -gline-tables-only")
else
  build="${2:-$root/build-fuzz}"
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${flags[@]}" -DBRAMBLIX_FUZZ=ON -DBRAMBLIX_TESTS=OFF >/dev/null
targets=("${@:3}")
if [[ ${#targets[@]} -eq 0 ]]; then
  for src in "$here"/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build "$build" -j"${FUZZ_JOBS:-6}" --target "${targets[@]}"

status=0
for t in "${targets[@]}"; do
  seeds="$here/corpus/${t%%_*}"   # nrbf_reader_fuzz -> corpus/nrbf
  work="$build/fuzz-work/$t"
  mkdir -p "$work/corpus" "$work/artifacts"
  [[ -d "$seeds" ]] && cp -n "$seeds"/* "$work/corpus/" 2>/dev/null || true
  if [[ "$t" == content_loader_fuzz ]]; then
    # Seeds from the shipped content: one byte for the kind of file (the target's order), then the file.
    kind=0
    for pattern in '*.scene.json' '*.prefab.json' '*.mat.json' '*.sheet.json' '*.anim.json' \
        '*.controller.json' 'resources/*.json' 'catalog.json'; do
      while IFS= read -r -d '' f; do
        seed="$work/corpus/seed-$kind-$(basename "$f")"
        [[ -e "$seed" ]] || { printf "\\x$(printf %02x $kind)"; cat "$f"; } >"$seed"
      done < <(find "$root/content" -path "$root/content/$pattern" -print0)
      kind=$((kind + 1))
    done
  fi
  echo "== $t for ${seconds}s"
  if ! "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" 2>"$work/log.txt"; then
    tail -40 "$work/log.txt"
    echo "!! $t failed; the input is in $work/artifacts/"
    status=1
  else
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^Done" "$work/log.txt" || true
  fi
done
exit $status
