"""Auto-tile shapes: 48 pictures for each terrain look (rock, brick), one per shape of the tile asset.

Every shape is drawn from the neighbour pattern that selects it: sides without a neighbour get the
outline and rim (a grassy or coped cap on top), corners between two open sides are rounded, and a
corner whose diagonal neighbour is missing while both sides are closed gets the small inner curve.
The fill repeats with the 100 px cell, so painted cells join without a visible seam.
"""
import random

from registry import Sprite, sprite
from svgkit import OUTLINE, Svg, f, shade

S = 100  # pixels per cell; the world draws 100 pixels per metre, so a cell is 1 m

NAMES = [
    "Standard", "TopLeft", "TopCenter", "TopRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "BottomLeft",
    "BottomCenter", "BottomRight", "InnerTopLeft", "InnerTopRight", "InnerBottomLeft", "InnerBottomRight",
    "DiagonalLeft", "DiagonalRight", "SingleLeft", "SingleCenter", "SingleRight", "SingleTop", "SingleMiddle",
    "SingleBottom", "Single", "SHTopLeft", "SHTopRight", "SHMiddleLeft", "SHMiddleRight", "SHBottomLeft",
    "SHBottomRight", "SVTopLeft", "SVTopCenter", "SVTopRight", "SVBottomLeft", "SVBottomCenter", "SVBottomRight",
    "SSTopLeft", "SSTopCenter", "SSTopRight", "SSMiddleLeft", "SSMiddleCenter", "SSMiddleRight", "SSBottomLeft",
    "SSBottomCenter", "SSBottomRight", "SITopLeft", "SITopRight", "SIBottomLeft", "SIBottomRight",
]

# Neighbour mask -> shape, the same table the game uses (bits: 1 top-left, 2 top, 4 top-right, 8 left,
# 16 right, 32 bottom-left, 64 bottom, 128 bottom-right).
TABLE = [
    22, 22, 21, 21, 22, 22, 21, 21, 18, 18, 43, 9, 18, 18, 43, 9,
    16, 16, 41, 41, 16, 16, 7, 7, 17, 17, 42, 27, 17, 17, 28, 8,
    22, 22, 21, 21, 22, 22, 21, 21, 18, 18, 43, 9, 18, 18, 43, 9,
    16, 16, 41, 41, 16, 16, 7, 7, 17, 17, 42, 27, 17, 17, 28, 8,
    19, 19, 20, 20, 19, 19, 20, 20, 37, 37, 40, 31, 37, 37, 40, 31,
    35, 35, 38, 38, 35, 35, 29, 29, 36, 36, 39, 47, 36, 36, 46, 30,
    19, 19, 20, 20, 19, 19, 20, 20, 3, 3, 34, 6, 3, 3, 34, 6,
    35, 35, 38, 38, 35, 35, 29, 29, 23, 23, 45, 25, 23, 23, 15, 10,
    22, 22, 21, 21, 22, 22, 21, 21, 18, 18, 43, 9, 18, 18, 43, 9,
    16, 16, 41, 41, 16, 16, 7, 7, 17, 17, 42, 27, 17, 17, 28, 8,
    22, 22, 21, 21, 22, 22, 21, 21, 18, 18, 43, 9, 18, 18, 43, 9,
    16, 16, 41, 41, 16, 16, 7, 7, 17, 17, 42, 27, 17, 17, 28, 8,
    19, 19, 20, 20, 19, 19, 20, 20, 37, 37, 40, 31, 37, 37, 40, 31,
    1, 1, 32, 32, 1, 1, 4, 4, 24, 24, 44, 14, 24, 24, 26, 11,
    19, 19, 20, 20, 19, 19, 20, 20, 3, 3, 34, 6, 3, 3, 34, 6,
    1, 1, 32, 32, 1, 1, 4, 4, 2, 2, 33, 12, 2, 2, 13, 5,
]


def pattern_of(shape):
    """(open sides, inner corners) of a shape: sides in 'tlrb', corners in ('tl', 'tr', 'bl', 'br')."""
    if shape == 0:
        return "", ()
    mask = next(m for m in range(256) if TABLE[m] == shape)
    t, l, r, b = mask & 2, mask & 8, mask & 16, mask & 64
    open_sides = ("t" if not t else "") + ("l" if not l else "") + ("r" if not r else "") + ("b" if not b else "")
    inner = []
    for corner, bit, a, c in (("tl", 1, t, l), ("tr", 4, t, r), ("bl", 32, b, l), ("br", 128, b, r)):
        if a and c and not mask & bit:
            inner.append(corner)
    return open_sides, tuple(inner)


LOOKS = {
    "rock": {"fill": "#8c8479", "dark": "#5e574f", "light": "#b3aa9c", "cap": "#6cc43f", "cap_l": "#a4e85a",
             "cap_d": "#3f8f2e", "seed": 31},
    "brick": {"fill": "#b5533c", "dark": "#7d3325", "light": "#d9876a", "cap": "#d8cfc0", "cap_l": "#f2ebde",
              "cap_d": "#9d9384", "seed": 47},
}


def fill_texture(s, look, name):
    """The repeating inside: scattered stones for rock, offset courses for brick."""
    c = LOOKS[name]
    s.add(f'<rect x="-2" y="-2" width="{S + 4}" height="{S + 4}" fill="{c["fill"]}"/>')
    if name == "brick":
        mortar = shade(c["fill"], -0.35)
        for row in range(4):
            y = row * 25
            shift = 0 if row % 2 == 0 else 25
            for col in range(-1, 3):
                x = col * 50 + shift
                s.add(f'<rect x="{f(x + 2)}" y="{f(y + 2)}" width="46" height="21" rx="3" fill="{c["fill"]}" '
                      f'stroke="{mortar}" stroke-width="2.5"/>')
                s.add(f'<rect x="{f(x + 5)}" y="{f(y + 4)}" width="30" height="4" rx="2" fill="{c["light"]}" '
                      f'fill-opacity="0.5"/>')
    else:
        rng = random.Random(c["seed"])
        for _ in range(9):
            x, y, r = rng.uniform(0, S), rng.uniform(0, S), rng.uniform(6, 13)
            col = shade(c["fill"], rng.choice([-0.18, -0.1, 0.12, 0.2]))
            for ox in (-S, 0, S):
                for oy in (-S, 0, S):
                    px, py = x + ox, y + oy
                    if -r <= px <= S + r and -r <= py <= S + r:
                        s.add(f'<ellipse cx="{f(px)}" cy="{f(py + 2)}" rx="{f(r * 1.2)}" ry="{f(r)}" '
                              f'fill="{c["dark"]}" fill-opacity="0.5"/>')
                        s.add(f'<ellipse cx="{f(px)}" cy="{f(py)}" rx="{f(r * 1.2)}" ry="{f(r)}" fill="{col}" '
                              f'stroke="{c["dark"]}" stroke-width="1.8"/>')


def tile_svg(name, shape):
    c = LOOKS[name]
    s = Svg(S, S)
    open_sides, inner = pattern_of(shape)
    if shape == 0:
        open_sides = ""  # the plain block every fallback ends at: the fill with a faint frame
    inset = 3
    x0 = inset if "l" in open_sides else -12
    x1 = S - inset if "r" in open_sides else S + 12
    y0 = inset if "t" in open_sides else -12
    y1 = S - inset if "b" in open_sides else S + 12
    rad = 16

    def corner(a, b):
        return rad if a in open_sides and b in open_sides else 0
    rtl, rtr, rbl, rbr = corner("t", "l"), corner("t", "r"), corner("b", "l"), corner("b", "r")
    d = (f"M{f(x0 + rtl)} {f(y0)} L{f(x1 - rtr)} {f(y0)} Q{f(x1)} {f(y0)} {f(x1)} {f(y0 + rtr)} "
         f"L{f(x1)} {f(y1 - rbr)} Q{f(x1)} {f(y1)} {f(x1 - rbr)} {f(y1)} L{f(x0 + rbl)} {f(y1)} "
         f"Q{f(x0)} {f(y1)} {f(x0)} {f(y1 - rbl)} L{f(x0)} {f(y0 + rtl)} Q{f(x0)} {f(y0)} {f(x0 + rtl)} {f(y0)} Z")
    cid = s.clip(f'<path d="{d}"/>')
    s.add(f'<g clip-path="{cid}">')
    fill_texture(s, c, name)
    # Rims: light towards the open left and right, a dark underside, the cap along an open top.
    if "l" in open_sides:
        s.add(f'<rect x="{f(x0)}" y="-20" width="7" height="{S + 40}" fill="{c["light"]}" fill-opacity="0.55"/>')
    if "r" in open_sides:
        s.add(f'<rect x="{f(x1 - 7)}" y="-20" width="7" height="{S + 40}" fill="{c["dark"]}" fill-opacity="0.5"/>')
    if "b" in open_sides:
        s.add(f'<rect x="-20" y="{f(y1 - 10)}" width="{S + 40}" height="10" fill="{c["dark"]}" fill-opacity="0.7"/>')
    if "t" in open_sides:
        depth = 20 if name == "rock" else 16
        s.add(f'<rect x="-20" y="{f(y0)}" width="{S + 40}" height="{depth}" fill="{c["cap"]}"/>')
        s.add(f'<rect x="-20" y="{f(y0)}" width="{S + 40}" height="5" fill="{c["cap_l"]}"/>')
        if name == "rock":
            # Grass hangs over the stone in lobes that repeat with the cell.
            for i in range(-1, 6):
                cx = i * 20 + 10
                s.add(f'<ellipse cx="{f(cx)}" cy="{f(y0 + depth)}" rx="11" ry="6" fill="{c["cap"]}"/>')
            s.add(f'<rect x="-20" y="{f(y0 + depth + 4)}" width="{S + 40}" height="3" fill="{c["cap_d"]}" '
                  f'fill-opacity="0.5"/>')
        else:
            s.add(f'<rect x="-20" y="{f(y0 + depth - 3)}" width="{S + 40}" height="3" fill="{c["cap_d"]}"/>')
            for i in range(0, 5):
                s.add(f'<rect x="{f(i * 25)}" y="{f(y0)}" width="2" height="{depth}" fill="{c["cap_d"]}" '
                      f'fill-opacity="0.6"/>')
    s.add("</g>")
    s.add(f'<path d="{d}" fill="none" stroke="{OUTLINE}" stroke-width="5" stroke-linejoin="round"/>')
    # Inner corners: the outline of the missing diagonal neighbour curls round this cell's corner.
    for corner_name in inner:
        cx = 0 if "l" in corner_name else S
        cy = 0 if "t" in corner_name else S
        top = "t" in corner_name
        s.add(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="9" fill="{c["cap"] if top else c["dark"]}" '
              f'stroke="{OUTLINE}" stroke-width="5"/>')
    if shape == 0:
        s.add(f'<rect x="4" y="4" width="{S - 8}" height="{S - 8}" fill="none" stroke="{c["dark"]}" '
              f'stroke-width="3" stroke-dasharray="8 6"/>')
    return s


def _register(look, shape):
    name = f"{look}_{shape:02d}_{NAMES[shape]}"

    @sprite(f"tiles/{look}", name)
    def _make():
        return Sprite(tile_svg(look, shape), (0.5, 0.5), note=f"{look} auto-tile shape {shape} ({NAMES[shape]})")
    return _make


for _look in LOOKS:
    for _shape in range(48):
        _register(_look, _shape)
