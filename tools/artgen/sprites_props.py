"""Level props: crates, explosives, bumper, chicken, fire ring, boosts, spikes, water, ramp,
explosion frames, and the football goal and ball."""
import math
import random

from registry import Sprite, sprite, pivot_px
from svgkit import (OUTLINE, Svg, circle, ellipse, f, path, poly, rrect, shade, smooth_closed,
                    star_points)

WOOD, WOOD_L, WOOD_D = "#d08a45", "#f0b46c", "#96592a"
RED, YELLOW = "#ee3d3a", "#ffd23f"
METAL, METAL_L, METAL_D = "#b8c4d0", "#eef3f7", "#6b7a8a"
FONT = "DejaVu Sans"


def _crate(s, x, y, size, wood, light, dark, label=None):
    """A wooden crate: frame boards around, diagonal brace, nails."""
    b = size * 0.16
    planks = "".join(f'<path d="M{f(x)} {f(y + size * k / 4)} L{f(x + size)} {f(y + size * k / 4)}" '
                     f'stroke="{shade(dark, -0.2)}" stroke-width="2.5"/>' for k in (1, 2, 3))
    grain = "".join(f'<path d="M{f(x + size * 0.25)} {f(y + size * (k + 0.5) / 4)} q{f(size * 0.1)} -3 '
                    f'{f(size * 0.2)} 0" fill="none" stroke="{dark}" stroke-width="1.6" stroke-opacity="0.6"/>'
                    for k in range(4))
    s.cel(rrect(x, y, size, size, size * 0.06), wood, light, dark, sw=4.5, top=3, bottom=4,
          extra=planks + grain)
    if label is None:
        brace = f"M{f(x + b)} {f(y + size - b * 1.4)} L{f(x + size - b * 1.4)} {f(y + b)} " \
                f"L{f(x + size - b)} {f(y + b * 1.4)} L{f(x + b * 1.4)} {f(y + size - b)} Z"
        s.cel(path(brace), light, shade(light, 0.3), wood, sw=3.5, top=2, bottom=2.5)
    # Frame boards.
    for (fx, fy, fw, fh) in [(x, y, size, b), (x, y + size - b, size, b), (x, y, b, size),
                             (x + size - b, y, b, size)]:
        s.cel(rrect(fx, fy, fw, fh, 3), light, shade(light, 0.35), wood, sw=3.5, top=2, bottom=2.5)
    for (nx, ny) in [(x + b / 2, y + b / 2), (x + size - b / 2, y + b / 2), (x + b / 2, y + size - b / 2),
                     (x + size - b / 2, y + size - b / 2)]:
        s.add(f'<circle cx="{f(nx)}" cy="{f(ny)}" r="2.6" fill="{METAL_D}" stroke="{OUTLINE}" stroke-width="1.4"/>')
    if label:
        label(s)


@sprite("props", "crate")
def _crate_sprite():
    s = Svg(104, 104)
    _crate(s, 2, 2, 100, WOOD, WOOD_L, WOOD_D)
    return Sprite(s, (0.5, 0.5), note="1 m box")


def _debris(kind):
    rng = random.Random(70 + kind)
    shapes = {
        0: (64, 26, [(3, 6), (58, 3), (61, 12), (54, 22), (5, 23)]),
        1: (46, 46, [(3, 4), (42, 3), (43, 16), (17, 17), (16, 43), (4, 42)]),
        2: (34, 54, [(4, 3), (28, 6), (31, 40), (22, 51), (6, 48)]),
    }
    w, h, p = shapes[kind]
    s = Svg(w, h)
    d = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in p) + "Z"
    grain = "".join(f'<path d="M{f(rng.uniform(4, w - 14))} {f(rng.uniform(6, h - 6))} l10 -1" '
                    f'stroke="{WOOD_D}" stroke-width="1.5"/>' for _ in range(3))
    s.cel(path(d), WOOD, WOOD_L, WOOD_D, sw=3.5, top=2, bottom=3, extra=grain)
    if kind == 1:
        s.add(f'<circle cx="10" cy="10" r="2.5" fill="{METAL_D}" stroke="{OUTLINE}" stroke-width="1.3"/>')
    return Sprite(s, (0.5, 0.5))


for _k in range(3):
    sprite("props", f"crate_debris_{_k + 1}")(lambda k=_k: _debris(k))


@sprite("props", "crate_tnt")
def _tnt():
    s = Svg(104, 104)

    def label(s):
        s.cel(rrect(16, 32, 72, 40, 6), YELLOW, "#fff1a6", "#e89a1c", sw=3.5, top=2, bottom=3)
        s.add(f'<text x="52" y="63" text-anchor="middle" font-family="{FONT}" font-weight="bold" '
              f'font-size="28" fill="{RED}" stroke="{OUTLINE}" stroke-width="3" paint-order="stroke" '
              f'stroke-linejoin="round" letter-spacing="1">TNT</text>')
    _crate(s, 2, 2, 100, "#d8403a", "#ff7a63", "#9e2229", label=label)
    return Sprite(s, (0.5, 0.5), note="1 m explosive crate")


@sprite("props", "bumper")
def _bumper():
    W, H = 170, 70
    s = Svg(W, H)
    # Spring coils under a red rubber pad, on a metal base.
    s.cel(rrect(8, 50, 154, 17, 6), METAL_D, METAL, shade(METAL_D, -0.3), sw=4, top=2.5, bottom=3)
    for sx in (45, 85, 125):
        for k in range(3):
            y = 44 - k * 8
            s.add(f'<ellipse cx="{sx}" cy="{y}" rx="13" ry="4" fill="none" stroke="{OUTLINE}" stroke-width="6"/>'
                  f'<ellipse cx="{sx}" cy="{y}" rx="13" ry="4" fill="none" stroke="{METAL}" stroke-width="2.5"/>')
    stripes = "".join(f'<path d="M{x} 30 L{x + 12} 4 L{x + 24} 4 L{x + 12} 30 Z" fill="{YELLOW}"/>'
                      for x in range(-4, 170, 28))
    s.cel(rrect(4, 4, 162, 24, 12), RED, "#ff8466", "#b0242e", sw=4.5, top=3, bottom=4,
          extra=stripes, gloss=(50, 10, 30, 3))
    return Sprite(s, pivot_px(s, W / 2, 67), note="stands on the ground; pivot bottom centre")


def _chicken(frame):
    s = Svg(80, 80)
    # Legs (two poses), drawn first.
    legs = [((36, 58, 30, 74), (46, 58, 50, 74)), ((36, 58, 40, 74), (46, 58, 42, 73))][frame]
    for (x1, y1, x2, y2) in legs:
        s.add(f'<path d="M{x1} {y1} L{x2} {y2} M{x2 - 5} {y2} L{x2 + 5} {y2}" stroke="{OUTLINE}" '
              f'stroke-width="6" stroke-linecap="round"/><path d="M{x1} {y1} L{x2} {y2} M{x2 - 5} {y2} '
              f'L{x2 + 5} {y2}" stroke="#ff9a2e" stroke-width="3" stroke-linecap="round"/>')
    bob = 0 if frame == 0 else 2
    # Tail feathers, body, wing, head, comb, beak, wattle, eye (facing left).
    s.cel(path(f"M56 {30 + bob} Q70 {16 + bob} 72 {28 + bob} Q76 {34 + bob} 66 {42 + bob} Z"), "#f4f6fb",
          "#ffffff", "#c9cfdc", sw=3.5)
    s.cel(ellipse(42, 44 + bob, 24, 18), "#ffffff", "#ffffff", "#ccd3e0", sw=4, top=2, bottom=4,
          gloss=(34, 34 + bob, 8, 4, -15))
    wing = -12 if frame == 1 else 0
    s.add(f'<g transform="rotate({wing} 50 40)">')
    s.cel(path(f"M38 {42 + bob} Q50 {30 + bob} 60 {40 + bob} Q56 {54 + bob} 42 {52 + bob} Z"), "#eef0f6",
          "#ffffff", "#c2c9d8", sw=3)
    s.add("</g>")
    s.cel(circle(24, 26 + bob, 12), "#ffffff", "#ffffff", "#ccd3e0", sw=4, top=2, bottom=3)
    s.cel(path(f"M16 {15 + bob} Q18 {5 + bob} 23 {11 + bob} Q26 {3 + bob} 29 {11 + bob} Q34 {7 + bob} "
               f"32 {17 + bob} Z"), RED, sw=3, top=1.5, bottom=2)
    s.cel(path(f"M13 {24 + bob} L3 {28 + bob} L13 {32 + bob} Z"), "#ffb52e", sw=3, top=1, bottom=1.5)
    s.cel(path(f"M14 {33 + bob} Q12 {41 + bob} 17 {40 + bob} Q20 {37 + bob} 18 {32 + bob} Z"), RED, sw=2.5,
          top=1, bottom=1.5)
    s.add(f'<circle cx="20" cy="{24 + bob}" r="3.2" fill="{OUTLINE}"/><circle cx="19" cy="{23 + bob}" r="1.1" fill="#fff"/>')
    return Sprite(s, (0.5, 0.5), note="faces -x; frames alternate for the walk")


sprite("props", "chicken_1")(lambda: _chicken(0))
sprite("props", "chicken_2")(lambda: _chicken(1))


def flame(s, x, y, ang, size, seed):
    """A flame tongue rooted at (x, y) pointing along ang (degrees, 0 = up, screen space)."""
    rng = random.Random(seed)
    lean = rng.uniform(-0.25, 0.25)
    h = size * rng.uniform(0.85, 1.15)
    w = size * 0.42
    d = (f"M{f(-w)} 0 C{f(-w)} {f(-h * 0.45)} {f(-w * 0.2 + lean * h)} {f(-h * 0.6)} {f(lean * h)} {f(-h)} "
         f"C{f(w * 0.5 + lean * h)} {f(-h * 0.55)} {f(w)} {f(-h * 0.4)} {f(w)} 0 "
         f"C{f(w)} {f(h * 0.25)} {f(-w)} {f(h * 0.25)} {f(-w)} 0 Z")
    di = (f"M{f(-w * 0.5)} {f(h * 0.05)} C{f(-w * 0.5)} {f(-h * 0.3)} {f(lean * h * 0.6)} {f(-h * 0.4)} "
          f"{f(lean * h * 0.7)} {f(-h * 0.62)} C{f(w * 0.4)} {f(-h * 0.3)} {f(w * 0.5)} {f(-h * 0.2)} "
          f"{f(w * 0.5)} {f(h * 0.05)} Z")
    s.add(f'<g transform="translate({f(x)},{f(y)}) rotate({f(ang)})">'
          f'<path d="{d}" fill="#ff5a1f" stroke="{OUTLINE}" stroke-width="3" stroke-linejoin="round"/>'
          f'<path d="{di}" fill="#ffb52e"/>'
          f'<ellipse cx="0" cy="{f(-h * 0.05)}" rx="{f(w * 0.28)}" ry="{f(h * 0.18)}" fill="#fff07a"/></g>')


def _fire_ring(half):
    W, H = 260, 432
    s = Svg(W, H)
    cx, cy, rx, ry = 130, 232, 78, 166
    glow = s.rad([(0, ("#ffb13b", 0)), (0.7, ("#ff8a1e", 0.0)), (0.86, ("#ff8a1e", 0.65)),
                  (1, ("#ff8a1e", 0))], r=0.5)
    side = -1 if half == "back" else 1
    # Clip to this half (left for the back half, right for the front half).
    clip_x = 0 if half == "back" else cx
    cid = s.clip(f'<rect x="{clip_x}" y="0" width="{cx}" height="{H}"/>')
    s.add(f'<g clip-path="{cid}">')
    s.add(f'<ellipse cx="{cx}" cy="{cy}" rx="{rx + 40}" ry="{ry + 40}" fill="{glow}"/>')
    # Hoop: a dark tube with a lighter core.
    s.add(f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="none" stroke="{OUTLINE}" stroke-width="20"/>'
          f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="none" stroke="#7a6470" stroke-width="12"/>'
          f'<ellipse cx="{cx - 2}" cy="{cy - 3}" rx="{rx}" ry="{ry}" fill="none" stroke="#a8909c" '
          f'stroke-width="3"/>')
    s.add("</g>")
    # Flames on this half, rooted just outside the hoop, leaning outwards and upwards.
    n = 9
    for i in range(n + 1):
        t = -math.pi / 2 + math.pi * i / n       # from top to bottom along the half
        if i in (0, n) and half == "front":
            continue  # the back half already draws the flames at the very top and bottom
        ex = cx + side * (rx + 6) * math.cos(t)
        ey = cy + (ry + 6) * math.sin(t)
        ang = side * 42 * math.cos(t)
        size = 54 - 14 * (i / n)
        flame(s, ex, ey, ang, size, seed=i * 7 + (1 if half == "front" else 0))
    # Small inner tongues keep the inside of the hoop alive too.
    for i in range(1, n, 2):
        t = -math.pi / 2 + math.pi * i / n
        ex = cx + side * (rx - 6) * math.cos(t)
        ey = cy + (ry - 6) * math.sin(t)
        flame(s, ex, ey, -side * 20 * math.cos(t), 24, seed=100 + i + (1 if half == "front" else 0))
    return Sprite(s, (0.5, 0.5), note=f"{half} half of the ring; draw back behind the car, front in front")


sprite("props", "fire_ring_back")(lambda: _fire_ring("back"))
sprite("props", "fire_ring_front")(lambda: _fire_ring("front"))


@sprite("props", "boost_collectable")
def _boost():
    s = Svg(110, 110)
    glow = s.rad([(0, ("#9ff2ff", 0.9)), (0.5, ("#4fd2ff", 0.45)), (1, ("#4fd2ff", 0))])
    s.add(f'<circle cx="55" cy="55" r="55" fill="{glow}"/>')
    # Nitro canister with a lightning bolt.
    s.cel(rrect(40, 14, 30, 10, 3), METAL, METAL_L, METAL_D, sw=3.5, top=2, bottom=2)
    s.cel(rrect(30, 22, 50, 74, 16), "#3d7fe0", "#8fc0ff", "#2454a8", sw=4.5, top=4, bottom=6,
          gloss=(42, 44, 5, 16), extra='<rect x="0" y="34" width="110" height="6" fill="#2a5fb8"/>'
          '<rect x="0" y="80" width="110" height="6" fill="#2a5fb8"/>')
    bolt = [(60, 40), (44, 62), (54, 62), (49, 80), (67, 56), (57, 56), (63, 40)]
    s.cel(poly(bolt), YELLOW, "#fff6b8", "#f0a020", sw=3.5, top=1.5, bottom=2)
    for (x, y, r) in [(22, 24, 5), (90, 30, 4), (86, 88, 5)]:
        st = " ".join(f"{f(a)},{f(b)}" for a, b in star_points(x, y, r, r * 0.35, 4, -90))
        s.add(f'<polygon points="{st}" fill="#ffffff"/>')
    return Sprite(s, (0.5, 0.5), note="glowing nitro canister pickup")


@sprite("props", "boost_pad")
def _boost_pad():
    W, H = 250, 46
    s = Svg(W, H)
    s.cel(rrect(4, 8, 242, 34, 10), "#4a4458", "#6e6782", "#2e2a38", sw=4.5, top=3, bottom=4)
    glow = s.lin([(0, ("#fff36a", 0.0)), (0.5, ("#fff36a", 0.55)), (1, ("#fff36a", 0.0))], 0, 0, 1, 0)
    s.add(f'<rect x="14" y="14" width="222" height="22" rx="6" fill="{glow}"/>')
    for k in range(4):
        x = 34 + k * 52
        d = f"M{x} 14 L{x + 22} 25 L{x} 36 L{x + 12} 36 L{x + 34} 25 L{x + 12} 14 Z"
        col = ["#ffb52e", "#ffc93b", "#ffdc4a", "#ffee66"][k]
        s.cel(path(d), col, "#fff7b0", "#e88a14", sw=3, top=1.5, bottom=2)
    for x in (12, 238):
        s.add(f'<circle cx="{x}" cy="25" r="3" fill="{METAL}" stroke="{OUTLINE}" stroke-width="1.5"/>')
    return Sprite(s, pivot_px(s, W / 2, 42), note="lies on the ground; arrows point +x")


@sprite("props", "spikes")
def _spikes():
    W, H = 210, 74
    s = Svg(W, H)
    for k in range(7):
        x = 18 + k * 29
        d = f"M{x - 14} 58 L{x} 6 L{x + 14} 58 Z"
        s.cel(path(d), METAL, METAL_L, METAL_D, sw=4, top=2, bottom=3,
              extra=f'<path d="M{x} 6 L{x + 14} 58 L{x} 58 Z" fill="{METAL_D}" fill-opacity="0.55"/>')
        s.add(f'<path d="M{x - 2} 14 L{x - 8} 46" stroke="#fff" stroke-width="2" stroke-linecap="round"/>')
    s.cel(rrect(4, 54, 202, 16, 5), "#5b5468", "#857d96", "#3a3545", sw=4, top=2.5, bottom=3)
    return Sprite(s, pivot_px(s, W / 2, 70), note="stands on the ground; pivot bottom centre")


@sprite("props", "water_surface")
def _water():
    W, H = 256, 128
    s = Svg(W, H)
    surf = 22
    # Waves repeat with the tile width (4 crests over 256 px).
    pts_top = []
    for i in range(-2, 67):  # past both edges so strokes wrap cleanly
        x = i * W / 64
        pts_top.append((x, surf + 5 * math.sin(2 * math.pi * 4 * x / W)))
    top_d = " ".join(f"L{f(x)} {f(y)}" for x, y in pts_top)
    g = s.lin([(0, ("#5fd0f5", 0.92)), (0.4, ("#2f9be0", 0.9)), (1, ("#1f6fc0", 0.92))], 0, surf, 0, H,
              user=True)
    s.add(f'<path d="M{f(pts_top[0][0])} {H} L{f(pts_top[0][0])} {f(pts_top[0][1])} {top_d} L{f(pts_top[-1][0])} {H} Z" fill="{g}"/>')
    # Light band under the crest, foam line and sparkles.
    s.add(f'<path d="M{f(pts_top[0][0])} {f(pts_top[0][1] + 7)} ' + " ".join(f"L{f(x)} {f(y + 7)}" for x, y in pts_top) +
          '" fill="none" stroke="#a8ecff" stroke-opacity="0.7" stroke-width="5"/>')
    s.add(f'<path d="M{f(pts_top[0][0])} {f(pts_top[0][1])} {top_d}" fill="none" stroke="{OUTLINE}" stroke-width="4"/>')
    s.add(f'<path d="M{f(pts_top[0][0])} {f(pts_top[0][1] + 2)} ' + " ".join(f"L{f(x)} {f(y + 2)}" for x, y in pts_top) +
          '" fill="none" stroke="#ffffff" stroke-width="3"/>')
    for (x, y, w) in [(30, 56, 26), (150, 48, 34), (96, 86, 20), (210, 80, 28)]:
        for ox in (-W, 0, W):
            s.add(f'<rect x="{f(x + ox)}" y="{y}" width="{w}" height="4" rx="2" fill="#ffffff" fill-opacity="0.45"/>')
    return Sprite(s, pivot_px(s, W / 2, surf), note="seamless horizontally; pivot on the water line")


@sprite("props", "ramp")
def _ramp():
    W, H = 430, 190
    s = Svg(W, H)
    base_y = 184
    # Supports under the slope: posts and cross braces, behind the deck.
    for x in (140, 250, 360):
        top = base_y - (x - 12) * 150 / 400 + 6
        s.cel(rrect(x - 8, top, 16, base_y - top, 3), WOOD_D, WOOD, shade(WOOD_D, -0.3), sw=4)
    s.add(f'<path d="M140 {base_y - 10} L360 {base_y - 122} M250 {base_y - 10} L140 {base_y - 40}" '
          f'stroke="{OUTLINE}" stroke-width="10" stroke-linecap="round"/>'
          f'<path d="M140 {base_y - 10} L360 {base_y - 122} M250 {base_y - 10} L140 {base_y - 40}" '
          f'stroke="{WOOD}" stroke-width="5" stroke-linecap="round"/>')
    s.cel(rrect(396, 28, 20, base_y - 28, 4), WOOD_D, WOOD, shade(WOOD_D, -0.3), sw=4.5)
    # Deck: a thick slanted board of planks.
    x0, y0, x1, y1 = 8, base_y, 420, base_y - 156
    t = 26
    deck = f"M{x0} {y0} L{x1} {y1} L{x1} {y1 + t} L{x0 + 40} {y0} Z"
    ang = math.atan2(y1 - y0, x1 - x0)
    seams = "".join(f'<path d="M{f(x0 + k * 52 * math.cos(ang))} {f(y0 + k * 52 * math.sin(ang))} '
                    f'l{f(t * math.sin(-ang) * 1.4)} {f(t * math.cos(ang) * 1.4)}" stroke="{WOOD_D}" stroke-width="2.5"/>'
                    for k in range(1, 9))
    s.cel(path(deck), WOOD, WOOD_L, WOOD_D, sw=5, top=4, bottom=5, extra=seams)
    for k in range(1, 9):
        nx = x0 + (k * 52 - 8) * math.cos(ang)
        ny = y0 + (k * 52 - 8) * math.sin(ang) + 6
        s.add(f'<circle cx="{f(nx)}" cy="{f(ny)}" r="2.3" fill="{METAL_D}" stroke="{OUTLINE}" stroke-width="1.2"/>')
    # Yellow-black lip at the top edge.
    s.cel(path(f"M{x1 - 30} {f(y1 + 30 * 156 / 412)} L{x1 + 4} {y1 - 2} L{x1 + 4} {y1 + t} L{x1 - 26} {f(y1 + t + 30 * 156 / 412)} Z"),
          YELLOW, sw=4)
    return Sprite(s, pivot_px(s, W / 2, base_y),
                  note="wedge rising to +x: surface from (-2.11, 0) to (+2.05, 1.56) m from the pivot")


def _explosion(frame):
    S = 256
    s = Svg(S, S)
    c = S / 2
    rng = random.Random(90 + frame)

    def puff_ring(n, r, rad, cols, jitter=0.25, outline=True, cy=c):
        blobs = []
        for i in range(n):
            a = 2 * math.pi * i / n + rng.uniform(-0.2, 0.2)
            rr = rad * rng.uniform(1 - jitter, 1 + jitter)
            blobs.append((c + r * math.cos(a), cy + r * math.sin(a) * 0.9, rr))
        blobs.append((c, cy, r * 0.9 + rad * 0.4))
        if outline:
            s.add("".join(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(q)}" fill="{OUTLINE}" stroke="{OUTLINE}" '
                          f'stroke-width="10"/>' for x, y, q in blobs))
        s.add("".join(f'<circle cx="{f(x)}" cy="{f(y + q * 0.12)}" r="{f(q)}" fill="{cols[0]}"/>' for x, y, q in blobs))
        s.add("".join(f'<circle cx="{f(x - q * 0.08)}" cy="{f(y - q * 0.1)}" r="{f(q * 0.82)}" fill="{cols[1]}"/>'
                      for x, y, q in blobs))
        if len(cols) > 2:
            s.add("".join(f'<circle cx="{f(x - q * 0.25)}" cy="{f(y - q * 0.3)}" r="{f(q * 0.38)}" '
                          f'fill="{cols[2]}"/>' for x, y, q in blobs))

    glow = s.rad([(0, ("#fff7c2", 0.9)), (0.5, ("#ffb13b", 0.45)), (1, ("#ff6a00", 0))])
    if frame == 0:
        s.add(f'<circle cx="{c}" cy="{c}" r="90" fill="{glow}"/>')
        burst = star_points(c, c, 92, 40, 10, -90)
        s.cel(poly(burst), "#ffd23f", "#fff6b0", "#ff8a1e", sw=6)
        inner = star_points(c, c, 58, 26, 10, -72)
        s.add(f'<polygon points="{" ".join(f"{f(x)},{f(y)}" for x, y in inner)}" fill="#ffffff"/>')
    elif frame == 1:
        s.add(f'<circle cx="{c}" cy="{c}" r="126" fill="{glow}"/>')
        puff_ring(8, 58, 40, ("#ff5a1f", "#ffa526", "#ffe766"))
        s.add(f'<circle cx="{c}" cy="{c}" r="34" fill="#fff3a0"/>')
    elif frame == 2:
        puff_ring(9, 70, 38, ("#3d3842", "#5f5a66", "#7d7886"), cy=c - 6)
        puff_ring(6, 36, 30, ("#ff5a1f", "#ffa526", "#ffe766"), outline=False, cy=c + 4)
    else:
        puff_ring(10, 82, 30, ("#6f6a76", "#9a96a2", "#c2bfc8"), jitter=0.35, cy=c - 14)
        s.add(f'<circle cx="{c}" cy="{c - 14}" r="62" fill="#9a96a2"/>')
        s.add(f'<circle cx="{c - 18}" cy="{c - 34}" r="26" fill="#c2bfc8"/>')
    # Flying debris and sparks.
    for i in range(6 if frame < 3 else 4):
        a = 2 * math.pi * i / 6 + frame * 0.4
        r = 70 + frame * 14
        x, y = c + r * math.cos(a), c + r * math.sin(a)
        if frame == 0:
            continue
        if i % 2:
            s.add(f'<rect x="{f(x - 6)}" y="{f(y - 4)}" width="12" height="8" rx="2" fill="{WOOD}" '
                  f'stroke="{OUTLINE}" stroke-width="2.5" transform="rotate({i * 40} {f(x)} {f(y)})"/>')
        else:
            st = star_points(x, y, 9, 3.5, 4, frame * 20)
            s.add(f'<polygon points="{" ".join(f"{f(p)},{f(q)}" for p, q in st)}" fill="#ffe766" '
                  f'stroke="{OUTLINE}" stroke-width="2"/>')
    return Sprite(s, (0.5, 0.5), note=f"frame {frame + 1} of 4")


for _k in range(4):
    sprite("props", f"explosion_{_k + 1}")(lambda k=_k: _explosion(k))


@sprite("props", "goal")
def _goal():
    W, H = 200, 270
    s = Svg(W, H)
    # Side view, mouth facing -x: front post on the left, crossbar back to the rear frame, net.
    net_shape = "M26 30 L176 60 L186 262 L26 262 Z"
    cid = s.clip(f'<path d="{net_shape}"/>')
    lines = []
    for k in range(-10, 30):
        lines.append(f'<path d="M{k * 14} 0 L{k * 14 + 180} 280" />')
        lines.append(f'<path d="M{k * 14 + 180} 0 L{k * 14} 280" />')
    s.add(f'<path d="{net_shape}" fill="#ffffff" fill-opacity="0.18"/>')
    s.add(f'<g clip-path="{cid}" stroke="#ffffff" stroke-width="3" stroke-opacity="0.9">{"".join(lines)}</g>')
    s.add(f'<path d="{net_shape}" fill="none" stroke="{OUTLINE}" stroke-opacity="0.35" stroke-width="2"/>')
    # Rear frame and the bars.
    for d, wdt in [("M176 60 L186 262", 9), ("M26 30 L176 60", 10), ("M26 262 L186 262", 8)]:
        s.add(f'<path d="{d}" stroke="{OUTLINE}" stroke-width="{wdt + 7}" stroke-linecap="round"/>'
              f'<path d="{d}" stroke="#dfe5ef" stroke-width="{wdt}" stroke-linecap="round"/>')
    s.cel(rrect(16, 20, 20, 246, 8), "#ffffff", "#ffffff", "#c2cadb", sw=5, gloss=(22, 140, 2.5, 100),
          extra="".join(f'<rect x="10" y="{y}" width="30" height="14" fill="{RED}"/>' for y in range(40, 260, 40)))
    return Sprite(s, pivot_px(s, 26, 262), note="mouth faces -x; pivot at the foot of the front post")


@sprite("props", "ball")
def _ball():
    s = Svg(104, 104)
    c, r = 52, 49
    cid = s.clip(f'<circle cx="{c}" cy="{c}" r="{r}"/>')
    pent = lambda x, y, rr, rot: " ".join(f"{f(px)},{f(py)}" for px, py in
                                          [(x + rr * math.cos(math.radians(rot + 72 * i)),
                                            y + rr * math.sin(math.radians(rot + 72 * i))) for i in range(5)])
    extra = [f'<polygon points="{pent(c, c, 15, -90)}" fill="{OUTLINE}"/>']
    for i in range(5):
        a = math.radians(-90 + 36 + 72 * i)
        x, y = c + 40 * math.cos(a), c + 40 * math.sin(a)
        extra.append(f'<polygon points="{pent(x, y, 14, math.degrees(a) + 180)}" fill="{OUTLINE}"/>')
        a0 = math.radians(-90 + 72 * i)
        extra.append(f'<path d="M{f(c + 15 * math.cos(a0))} {f(c + 15 * math.sin(a0))} '
                     f'L{f(c + 30 * math.cos(a0))} {f(c + 30 * math.sin(a0))}" stroke="{OUTLINE}" '
                     f'stroke-width="2.5"/>')
    s.cel(circle(c, c, r), "#ffffff", "#ffffff", "#c2cadb", sw=5, top=4, bottom=7, extra="".join(extra),
          gloss=(36, 30, 14, 8, -30))
    del cid
    return Sprite(s, (0.5, 0.5), note="1 m football")
