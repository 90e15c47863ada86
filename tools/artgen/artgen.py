#!/usr/bin/env python3
"""Writes every sprite of the game as an SVG source plus its <name>.sprite.json.

Usage: artgen.py SVG_DIR SPRITES_DIR [--list]   (--list prints the README table rows)
The PNGs are rasterised from SVG_DIR by build.sh; this script only needs the standard library.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sprites_background  # noqa: E402,F401  (modules register their sprites on import)
import sprites_canyon  # noqa: E402,F401
import sprites_car  # noqa: E402,F401
import sprites_particles  # noqa: E402,F401
import sprites_prizes  # noqa: E402,F401
import sprites_snow  # noqa: E402,F401
import sprites_props  # noqa: E402,F401
import sprites_terrain  # noqa: E402,F401
import sprites_menu  # noqa: E402,F401
import sprites_tiles  # noqa: E402,F401
import sprites_ui  # noqa: E402,F401
from registry import SPRITES  # noqa: E402


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    svg_dir, out_dir = argv[1], argv[2]
    listing = "--list" in argv
    for key in sorted(SPRITES):
        folder, name = key
        sprite = SPRITES[key]()
        os.makedirs(os.path.join(svg_dir, folder), exist_ok=True)
        os.makedirs(os.path.join(out_dir, folder), exist_ok=True)
        with open(os.path.join(svg_dir, folder, name + ".svg"), "w", encoding="utf-8") as fh:
            fh.write(sprite.svg.render())
        meta = {"pixelsPerUnit": 100, "pivot": [round(sprite.pivot[0], 4), round(sprite.pivot[1], 4)]}
        if sprite.border:
            meta["border"] = list(sprite.border)
        with open(os.path.join(out_dir, folder, name + ".sprite.json"), "w", encoding="utf-8") as fh:
            fh.write(json.dumps(meta) + "\n")
        if listing:
            border = " ".join(str(b) for b in meta.get("border", [])) or "-"
            print(f"| {folder}/{name}.png | {sprite.svg.w}x{sprite.svg.h} | "
                  f"{meta['pivot'][0]:g}, {meta['pivot'][1]:g} | {border} | {sprite.note} |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
