"""Level select screens: the default background behind the world covers and one background per world.
They are stretched over the whole screen at every aspect ratio (from 4:3 to phones wider than 2:1), so
they hold only shapes that still read when stretched sideways: gradients, rolling ridges, soft bands,
no circles."""
import math
import random

from registry import Sprite, sprite
from svgkit import OUTLINE, Svg, f

W, H = 1280, 720


def _ridge(y0, amps, fill, line=None, width=5, seed=0):
    """A closed band from a rolling top line down to the bottom edge."""
    rnd = random.Random(seed)
    phases = [rnd.uniform(0, 2 * math.pi) for _ in amps]
    pts = []
    for x in range(0, W + 17, 16):
        y = y0
        for i, (a, k) in enumerate(amps):
            y -= a * math.sin(2 * math.pi * k * x / W + phases[i])
        pts.append((x, y))
    d = f"M-10 {H + 10} L-10 {f(pts[0][1])} " + " ".join(f"L{f(x)} {f(y)}" for x, y in pts) + f" L{W + 10} {H + 10} Z"
    stroke = f' stroke="{line}" stroke-width="{width}" stroke-linejoin="round"' if line else ""
    return f'<path d="{d}" fill="{fill}"{stroke}/>'


def _rays(cx, cy, colour, opacity, n=14):
    rays = []
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = a0 + math.pi / n
        rays.append(f"M{cx} {cy} L{f(cx + 2000 * math.cos(a0))} {f(cy + 2000 * math.sin(a0))} "
                    f"L{f(cx + 2000 * math.cos(a1))} {f(cy + 2000 * math.sin(a1))} Z")
    return f'<path d="{" ".join(rays)}" fill="{colour}" fill-opacity="{opacity}"/>'


def _vignette(s):
    v = s.rad([(0, ("#000000", 0)), (0.7, ("#000000", 0)), (1, ("#000000", 0.28))], r=0.75)
    s.add(f'<rect width="{W}" height="{H}" fill="{v}"/>')


@sprite("ui", "menu_bg_default")
def _default_bg():
    s = Svg(W, H)
    sky = s.lin([(0, "#3b5bd9"), (0.55, "#5d8ff0"), (1, "#9fd4ff")])
    s.add(f'<rect width="{W}" height="{H}" fill="{sky}"/>')
    s.add(_rays(W / 2, H * 0.42, "#ffffff", 0.07))
    glow = s.rad([(0, ("#ffffff", 0.35)), (1, ("#ffffff", 0))], cy=0.42, r=0.45)
    s.add(f'<rect width="{W}" height="{H}" fill="{glow}"/>')
    s.add(_ridge(560, [(26, 1.0), (12, 2.7)], "#6b7fd6", seed=3))
    s.add(_ridge(610, [(20, 1.4), (9, 3.1)], "#4f63bd", OUTLINE, 5, seed=4))
    s.add(_ridge(660, [(14, 1.8), (6, 4.0)], "#3a4aa0", OUTLINE, 5, seed=5))
    # A chequered finish band along the bottom: the game's racing theme without a focal shape.
    cells = []
    size = 20
    for row in range(2):
        for col in range(W // size + 1):
            if (row + col) % 2 == 0:
                cells.append(f'<rect x="{col * size}" y="{H - 40 + row * size}" width="{size}" height="{size}"/>')
    s.add(f'<rect x="0" y="{H - 40}" width="{W}" height="40" fill="#ffffff"/>'
          f'<g fill="{OUTLINE}">{"".join(cells)}</g>'
          f'<rect x="-10" y="{H - 44}" width="{W + 20}" height="6" fill="{OUTLINE}"/>')
    _vignette(s)
    return Sprite(s, (0.5, 0.5), note="level select behind the world covers; stretch to the screen")


@sprite("ui", "world_bg_hills")
def _hills_bg():
    s = Svg(W, H)
    sky = s.lin([(0, "#2f8fe6"), (0.6, "#8fd3ff"), (1, "#d8f4ff")])
    s.add(f'<rect width="{W}" height="{H}" fill="{sky}"/>')
    s.add(_rays(W * 0.8, -40, "#fff6c0", 0.12, n=18))
    # Cloud bands: long soft streaks that stretch without looking wrong.
    for y, op in [(120, 0.55), (190, 0.35)]:
        s.add(_streak(s, y, op))
    s.add(_ridge(450, [(40, 1.0), (16, 2.3)], "#9fb0e0", "#5a669e", 5, seed=11))
    s.add(_ridge(520, [(34, 1.3), (12, 3.0)], "#8fdc5a", "#2f6d2c", 6, seed=12))
    s.add(_ridge(600, [(22, 1.8), (8, 4.2)], "#5fbf3e", "#2f6d2c", 6, seed=13))
    s.add(_ridge(675, [(10, 2.5), (4, 6.0)], "#3f9a30", "#245a22", 6, seed=14))
    _vignette(s)
    return Sprite(s, (0.5, 0.5), note="level select behind the green hills' levels; stretch to the screen")


def _streak(s, y, opacity):
    d = (f"M-20 {y} C {W * 0.2} {y - 24}, {W * 0.4} {y + 20}, {W * 0.6} {y - 6} "
         f"S {W * 0.9} {y - 18}, {W + 20} {y} L{W + 20} {y + 26} C {W * 0.7} {y + 40}, {W * 0.3} {y + 14}, -20 {y + 30} Z")
    return f'<path d="{d}" fill="#ffffff" fill-opacity="{f(opacity)}"/>'


@sprite("ui", "world_bg_canyon")
def _canyon_bg():
    s = Svg(W, H)
    sky = s.lin([(0, "#ff7a4a"), (0.55, "#ffc46a"), (1, "#fff0c0")])
    s.add(f'<rect width="{W}" height="{H}" fill="{sky}"/>')
    s.add(_rays(W * 0.2, H * 0.3, "#fff3c0", 0.12, n=16))
    s.add(_mesas(430, "#e0885a", "#9a4a2e", seed=21))
    s.add(_mesas(520, "#c8643e", "#8a3e26", seed=22))
    s.add(_ridge(630, [(8, 1.5), (4, 3.3)], "#f2c46a", "#b8782e", 5, seed=23))
    s.add(_ridge(680, [(5, 2.0), (3, 5.0)], "#d99a52", "#a06a2e", 5, seed=24))
    _vignette(s)
    return Sprite(s, (0.5, 0.5), note="level select behind the desert canyon's levels; stretch to the screen")


def _mesas(top, fill, line, seed):
    rnd = random.Random(seed)
    x = -40
    d = f"M-40 {H + 10}"
    while x < W + 40:
        w = rnd.uniform(140, 260)
        gap = rnd.uniform(60, 160)
        t = top + rnd.uniform(-50, 40)
        d += f" L{f(x)} {f(top + 150)} L{f(x + 24)} {f(t + 30)} L{f(x + 40)} {f(t)} L{f(x + w - 40)} {f(t)} " \
             f"L{f(x + w - 22)} {f(t + 40)} L{f(x + w)} {f(top + 150)} L{f(x + w + gap)} {f(top + 150)}"
        x += w + gap
    d += f" L{W + 40} {H + 10} Z"
    return f'<path d="{d}" fill="{fill}" stroke="{line}" stroke-width="6" stroke-linejoin="round"/>'
