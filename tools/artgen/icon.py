#!/usr/bin/env python3
"""Writes the desktop icon's SVG source: a rounded tile with sky, a hill and the little stunt car mid-jump.

Usage: icon.py OUT.svg   (icon.sh rasterises it into the sizes a desktop asks for)
Drawn with the same kit and outline as the sprites, so the icon looks like the game.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from svgkit import OUTLINE, Svg, circle, f, path, rrect, star_points  # noqa: E402

S = 256


def icon():
    s = Svg(S, S)
    tile = rrect(8, 8, S - 16, S - 16, 52)
    sky = s.lin([(0, "#7fd3ff"), (1, "#3d9cf0")], 0, 0, 0, 1)
    cid = s.clip(tile(""))
    hill = s.lin([(0, "#8ee05a"), (1, "#3fa52f")], 0, 0, 0, 1)
    s.add(f'<g clip-path="{cid}"><rect x="0" y="0" width="{S}" height="{S}" fill="{sky}"/>'
          f'<circle cx="200" cy="62" r="28" fill="#ffe27a"/>'
          f'<path d="M-10 270 L-10 196 C60 150 120 214 170 196 C210 182 240 150 270 160 L270 270 Z" '
          f'fill="{hill}" stroke="{OUTLINE}" stroke-width="7" stroke-linejoin="round"/></g>')
    # The car, tilted back as in a backflip: body, cabin, two wheels.
    g = []
    g.append('<g transform="rotate(-16 128 124)">')
    s.add("".join(g))
    s.cel(path("M58 132 C58 112 72 104 92 102 L116 78 C122 72 128 70 140 70 L170 70 C182 70 188 76 192 88 "
               "L198 102 C212 104 220 112 220 128 L220 140 C220 146 216 150 210 150 L66 150 C60 150 58 146 58 140 Z"),
          "#f04a3c", "#ff9a80", "#b0242e", sw=7, top=5, bottom=7, gloss=(120, 96, 40, 8, -4))
    s.cel(path("M104 102 L124 82 C128 78 132 77 140 77 L166 77 C174 77 178 81 181 89 L186 102 Z"),
          "#bfe9ff", "#ffffff", "#7cc0e8", sw=5, top=2, bottom=2)
    for cx in (88, 190):
        s.cel(circle(cx, 152, 24), "#3a3350", "#5b5378", "#221d33", sw=7, top=3, bottom=4)
        s.cel(circle(cx, 152, 10), "#c7d0dc", "#f2f6fa", "#7d8797", sw=4, top=2, bottom=2)
    s.add("</g>")
    # Speed lines and a star for the stunt.
    for y, w in ((110, 34), (132, 44), (154, 30)):
        s.add(f'<path d="M{f(20)} {f(y)} L{f(20 + w)} {f(y - 6)}" stroke="#ffffff" stroke-width="8" '
              f'stroke-linecap="round" opacity="0.85"/>')
    st = star_points(62, 60, 24, 10)
    d = "M" + " L".join(f"{f(a)} {f(b)}" for a, b in st) + "Z"
    s.cel(path(d), "#ffd23f", "#fff3a6", "#f09a12", sw=5, top=2.5, bottom=3.5)
    s.add(tile(f'fill="none" stroke="{OUTLINE}" stroke-width="9"'))
    return s


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    with open(argv[1], "w", encoding="utf-8") as fh:
        fh.write(icon().render())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
