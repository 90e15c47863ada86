#!/usr/bin/env bash
# Plays Bramblix: installs what is missing, builds a Release configuration, and starts the game.
# With a display: a window. Without one: a headless demo run in which the autoplay driver plays the first
# level for a while, writing a trace and screenshots to demo-output/.
# Extra arguments go to the game (./play.sh --dev, ./play.sh --scene Sandbox, …).
set -euo pipefail
cd "$(dirname "$0")"

bash tools/install-deps.sh build
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBRAMBLIX_TESTS=OFF > build-release.log 2>&1 ||
  { cat build-release.log; exit 1; }
cmake --build build/release -j"$(nproc)" --target bramblix >> build-release.log 2>&1 ||
  { tail -50 build-release.log; exit 1; }
rm -f build-release.log

game=build/release/app/bramblix
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$game" "$@"
fi

out="$PWD/demo-output"
rm -rf "$out"
mkdir -p "$out/frames"
echo "No display found: playing a headless demo run."
"$game" --headless --scene Level1 --autoplay --seconds 40 --data-dir "$out/data" --trace "$out/trace.jsonl" \
  --screenshot-every 300 --screenshot-dir "$out/frames" --screenshot "$out/last-frame.png" "$@"
echo "Demo finished. Trace: $out/trace.jsonl"
echo "Screenshots: $out/frames/ and $out/last-frame.png"
