#!/usr/bin/env bash
# Opens the game's window on a 1600x900 virtual display and checks the stored window state: a stored size
# that does not fit gives the default, a good one is used, F11 goes fullscreen and back while the windowed
# size is kept. The frame's size is read from the --screenshot PNG.
# Usage: window_test.sh BRAMBLIX_EXE
set -euo pipefail
exe="$1"
command -v xvfb-run >/dev/null || { echo "xvfb-run missing: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# The X11 client, D-Bus and the GL driver (loaded at run time) keep allocations past exit that are not ours;
# our own leaks are checked by every headless run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Decoded pictures go to a cache folder of the run's own, not the user's.
export XDG_CACHE_HOME="$work/cache"

# run PREFS_JSON SCRIPT_LINES... ; prints "W H" of the last frame, leaves the preferences in $work/data
run() {
  rm -rf "$work/data"; mkdir -p "$work/data"
  echo "$1" >"$work/data/prefs.json"; shift
  printf '%s\n' "$@" >"$work/input.jsonl"
  env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1600x900x24" "$exe" --data-dir "$work/data" --frames 60 \
    --input "$work/input.jsonl" --screenshot "$work/shot.png" >"$work/out.log" 2>&1 || { cat "$work/out.log" >&2; fail "the game failed"; }
  grep -q "No display" "$work/out.log" && { cat "$work/out.log" >&2; fail "no window opened"; }
  # The PNG header's width and height: two big-endian 32-bit numbers from byte 16.
  local b=($(od -An -tu1 -j16 -N8 "$work/shot.png"))
  echo "$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] )) $(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] ))"
}
# The int stored under a preference key (the file holds {"Key": {"int": N}, ...}).
pref() { tr -d ' \t\n' <"$work/data/prefs.json" | grep -o "\"$1\":{\"int\":-\?[0-9]*" | grep -o -- '-\?[0-9]*$'; }
none='{"frame":1,"key":"A","down":false}'

[[ "$(run '{"WindowWidth":{"int":99999},"WindowHeight":{"int":-5}}' "$none")" == "1280 720" ]] || fail "a bad stored size was used"
[[ "$(pref WindowWidth)x$(pref WindowHeight)" == "1280x720" ]] || fail "the default size was not stored"

[[ "$(run '{"WindowWidth":{"int":1024},"WindowHeight":{"int":600}}' "$none")" == "1024 600" ]] || fail "the stored size was not used"

size="$(run '{"WindowWidth":{"int":1024},"WindowHeight":{"int":600}}' '{"frame":10,"key":"F11","down":true}' '{"frame":11,"key":"F11","down":false}')"
[[ "$size" == "1600 900" ]] || fail "F11 did not go fullscreen ($size)"
[[ "$(pref WindowFullscreen)" == "1" && "$(pref WindowWidth)" == "1024" ]] || fail "fullscreen or the windowed size was not stored"

size="$(run '{"WindowWidth":{"int":1024},"WindowHeight":{"int":600},"WindowFullscreen":{"int":1}}' \
  '{"frame":10,"key":"LeftAlt","down":true}' '{"frame":11,"key":"Return","down":true}' '{"frame":12,"key":"Return","down":false}' \
  '{"frame":13,"key":"LeftAlt","down":false}')"
[[ "$size" == "1024 600" ]] || fail "Alt+Enter did not come back from the stored fullscreen to the window ($size)"
[[ "$(pref WindowFullscreen)" == "0" ]] || fail "leaving fullscreen was not stored"
# Without vsync the frames are held to 60 a second: 120 frames cannot take much less than two seconds.
rm -rf "$work/data"; mkdir -p "$work/data"
start=$(date +%s%N)
env -u SDL_VIDEODRIVER SDL_RENDER_VSYNC=0 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1600x900x24" "$exe" \
  --data-dir "$work/data" --scene MainMenu --frames 120 >"$work/out.log" 2>&1 || { cat "$work/out.log" >&2; fail "the game failed"; }
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
grep -q "paced at 60 per second" "$work/out.log" || { cat "$work/out.log" >&2; fail "no word of the frame cap"; }
(( elapsed_ms >= 1900 )) || fail "120 frames took only ${elapsed_ms} ms: no pacing"
echo "window: ok"
