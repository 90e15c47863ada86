#!/usr/bin/env bash
# Regenerates the desktop icon: packaging/icons/bramblix.svg and its PNGs in the sizes desktops use
# (packaging/icons/NxN.png). Same inputs give byte-identical output. Needs python3 and rsvg-convert.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(cd "$here/../.." && pwd)/packaging/icons"
command -v rsvg-convert >/dev/null || { echo "icon.sh: rsvg-convert is needed (apt-get install librsvg2-bin)" >&2; exit 1; }
mkdir -p "$out"
PYTHONDONTWRITEBYTECODE=1 python3 "$here/icon.py" "$out/bramblix.svg"
for size in 32 48 64 128 256 512; do
  rsvg-convert --format=png --width="$size" --height="$size" --output="$out/${size}x${size}.png" "$out/bramblix.svg"
done
echo "icon.sh: icon written to $out"
