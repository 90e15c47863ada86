#!/usr/bin/env bash
# Regenerates every sprite: SVG sources (tools/artgen/svg/) and sprite.json files from artgen.py,
# then the PNGs under content/sprites/ with rsvg-convert. Same inputs give byte-identical output.
# Needs python3 (standard library only) and rsvg-convert (Debian package librsvg2-bin).
# Usage: tools/artgen/build.sh [--svg-only]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
svg_dir="$here/svg"
out_dir="$root/content/sprites"

command -v python3 >/dev/null || { echo "build.sh: python3 is needed" >&2; exit 1; }
command -v rsvg-convert >/dev/null || { echo "build.sh: rsvg-convert is needed (apt-get install librsvg2-bin)" >&2; exit 1; }

# Start clean so a renamed or removed sprite leaves nothing stale behind.
rm -rf "$svg_dir"
find "$out_dir" \( -name '*.png' -o -name '*.sprite.json' \) -delete 2>/dev/null || true
mkdir -p "$svg_dir" "$out_dir"

PYTHONDONTWRITEBYTECODE=1 python3 "$here/artgen.py" "$svg_dir" "$out_dir"
# The sprite files in the content's own layout, which CI checks.
PYTHONDONTWRITEBYTECODE=1 python3 "$root/tools/contentfmt/contentfmt.py" "$out_dir" >/dev/null
[[ "${1:-}" == "--svg-only" ]] && exit 0

count=0
while IFS= read -r svg; do
  rel="${svg#"$svg_dir"/}"
  png="$out_dir/${rel%.svg}.png"
  mkdir -p "$(dirname "$png")"
  rsvg-convert --format=png --output="$png" "$svg"
  count=$((count + 1))
done < <(find "$svg_dir" -name '*.svg' | LC_ALL=C sort)
echo "build.sh: $count sprites written to $out_dir"
