#!/usr/bin/env bash
# Measures the generated clips with sox: length, peak and RMS level, energy per band, and for every loop
# how the join (end running into start) compares with the rest of the clip.
# Usage: tools/audiogen/check.sh [content/audio]    (needs sox and libsox-fmt-all)
set -euo pipefail
dir="${1:-$(dirname "$0")/../../content/audio}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# First number after the label: the whole-file figure (per-channel figures follow for stereo).
stat() { awk -v key="$1" 'index($0, key) == 1 { print $4 }' | head -n1; }
band() { sox "$1" -n remix - $2 stats 2>&1 | stat "RMS lev dB"; }

printf '%-24s %7s %7s %7s   %7s %7s %7s  (dB; bands <200 Hz, 200 Hz-4 kHz, >4 kHz)\n' clip length peak rms low mid high
for f in "$dir"/sfx/*.ogg "$dir"/music/*.ogg; do
  all=$(sox "$f" -n stats 2>&1)
  printf '%-24s %7.2f %7s %7s   %7s %7s %7s\n' "$(basename "$f")" "$(soxi -D "$f")" \
    "$(echo "$all" | stat "Pk lev dB")" "$(echo "$all" | stat "RMS lev dB")" \
    "$(band "$f" 'sinc -200')" "$(band "$f" 'sinc 200-4000')" "$(band "$f" 'sinc 4000')"
done

echo
echo "Loop joins: treble energy of the 10 ms across the join against the loudest 10 ms anywhere in the clip"
for f in "$dir"/music/*.ogg "$dir/sfx/car engine.ogg" "$dir/sfx/car nitro.ogg"; do
  sox "$f" "$f" -c 1 "$tmp/twice.wav"
  len=$(soxi -D "$f")
  join=$(sox "$tmp/twice.wav" -n trim "$(echo "$len - 0.005" | bc -l)" 0.01 highpass 2000 stats 2>&1 | stat "RMS lev dB")
  loudest=$(sox "$f" -n remix - highpass 2000 stats -w 0.01 2>&1 | stat "RMS Pk dB")
  printf '%-24s join %7s dB   loudest %7s dB\n' "$(basename "$f")" "$join" "$loudest"
done
