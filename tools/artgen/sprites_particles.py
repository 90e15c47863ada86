"""Particle sprites: light, mostly white-based so particle systems can tint them."""
import math
import random

from registry import Sprite, sprite
from svgkit import OUTLINE, Svg, f, path, smooth_closed, star_points


def _puff(seed, base, mid, light, outline, S=96):
    rng = random.Random(seed)
    s = Svg(S, S)
    c = S / 2
    blobs = []
    for i in range(6):
        a = 2 * math.pi * i / 6 + rng.uniform(-0.3, 0.3)
        blobs.append((c + 20 * math.cos(a), c + 17 * math.sin(a), rng.uniform(15, 20)))
    blobs.append((c, c, 24))
    s.add("".join(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(r)}" fill="{outline}" stroke="{outline}" '
                  f'stroke-width="6"/>' for x, y, r in blobs))
    s.add("".join(f'<circle cx="{f(x)}" cy="{f(y + 2)}" r="{f(r)}" fill="{base}"/>' for x, y, r in blobs))
    s.add("".join(f'<circle cx="{f(x - 1.5)}" cy="{f(y - 2)}" r="{f(r * 0.8)}" fill="{mid}"/>' for x, y, r in blobs))
    s.add("".join(f'<circle cx="{f(x - r * 0.3)}" cy="{f(y - r * 0.3)}" r="{f(r * 0.32)}" fill="{light}"/>'
                  for x, y, r in blobs[:4]))
    return Sprite(s, (0.5, 0.5))


sprite("particles", "dust_puff")(lambda: _puff(1, "#b88a5e", "#d9b48a", "#f2dcbf", "#8a6440"))
sprite("particles", "smoke_puff")(lambda: _puff(2, "#b9b6c0", "#dedce4", "#ffffff", "#8c8896"))


@sprite("particles", "spark")
def _spark():
    s = Svg(64, 24)
    glow = s.rad([(0, ("#fff3a0", 0.9)), (1, ("#ffb13b", 0))])
    s.add(f'<ellipse cx="32" cy="12" rx="32" ry="12" fill="{glow}"/>')
    s.add('<path d="M4 12 Q32 4 60 12 Q32 20 4 12 Z" fill="#ffb52e"/>'
          '<path d="M14 12 Q36 7.5 58 12 Q36 16.5 14 12 Z" fill="#fff07a"/>'
          '<path d="M30 12 Q44 10 56 12 Q44 14 30 12 Z" fill="#ffffff"/>')
    return Sprite(s, (0.5, 0.5), note="streak along x; align with the velocity")


@sprite("particles", "glow_dot")
def _glow():
    s = Svg(64, 64)
    g = s.rad([(0, ("#ffffff", 1)), (0.25, ("#ffffff", 0.8)), (0.6, ("#ffffff", 0.25)), (1, ("#ffffff", 0))])
    s.add(f'<circle cx="32" cy="32" r="32" fill="{g}"/>')
    return Sprite(s, (0.5, 0.5), note="white soft dot for additive tinting")


@sprite("particles", "star")
def _star():
    s = Svg(64, 64)
    pts = star_points(32, 34, 28, 12.5, 5)
    d = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in pts) + "Z"
    s.cel(path(d), "#ffd23f", "#fff3a6", "#f5a623", sw=4, top=3, bottom=4, gloss=(25, 24, 6, 3.5, -30))
    return Sprite(s, (0.5, 0.5))
