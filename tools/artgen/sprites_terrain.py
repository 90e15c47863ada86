"""Ground: the seamless dirt fill, the seamless grass edge strip and the finish banner."""
import math
import random

from registry import Sprite, sprite, pivot_px
from svgkit import OUTLINE, Svg, blob_path, f, path, rrect, shade, smooth_open

DIRT = "#b86f3c"
DIRT_D = "#8f4f2a"
DIRT_L = "#d08a50"
STONE = "#b9aca0"
GRASS = "#6cc43f"
GRASS_L = "#a4e85a"
GRASS_D = "#3f8f2e"


def wrapped(size_x, size_y, x, y, r):
    """Copies of an element at (x, y) so that it wraps around the tile edges."""
    out = []
    for ox in (-size_x, 0, size_x):
        for oy in ((-size_y, 0, size_y) if size_y else (0,)):
            if -r <= x + ox <= size_x + r and (not size_y or -r <= y + oy <= size_y + r):
                out.append((x + ox, y + oy))
    return out


@sprite("terrain", "ground_fill")
def _ground():
    S = 256
    s = Svg(S, S)
    rng = random.Random(11)
    s.add(f'<rect width="{S}" height="{S}" fill="{DIRT}"/>')
    # Soft darker and lighter patches give the earth some depth.
    for _ in range(14):
        x, y, r = rng.uniform(0, S), rng.uniform(0, S), rng.uniform(18, 40)
        col = DIRT_D if rng.random() < 0.6 else DIRT_L
        g = s.rad([(0, (col, 0.55)), (1, (col, 0))])
        for px, py in wrapped(S, S, x, y, r):
            s.add(f'<circle cx="{f(px)}" cy="{f(py)}" r="{f(r)}" fill="{g}"/>')
    # Specks and tiny pebbles.
    for _ in range(70):
        x, y = rng.uniform(0, S), rng.uniform(0, S)
        r = rng.uniform(1.2, 2.8)
        col = shade(DIRT, rng.choice([-0.35, -0.25, 0.2]))
        for px, py in wrapped(S, S, x, y, r):
            s.add(f'<ellipse cx="{f(px)}" cy="{f(py)}" rx="{f(r * 1.3)}" ry="{f(r)}" fill="{col}"/>')
    # Stones, each with the house cel shading and outline; spaced so they do not overlap.
    placed = []
    tries = 0
    while len(placed) < 11 and tries < 500:
        tries += 1
        x, y, r = rng.uniform(0, S), rng.uniform(0, S), rng.uniform(7, 17)
        ok = True
        for (qx, qy, qr) in placed:
            dx = min(abs(x - qx), S - abs(x - qx))
            dy = min(abs(y - qy), S - abs(y - qy))
            if math.hypot(dx, dy) < r + qr + 14:
                ok = False
                break
        if not ok:
            continue
        placed.append((x, y, r))
        col = rng.choice([STONE, "#a89a8e", "#c7bdb2", "#9aa3a8"])
        seed = rng.random()
        for px, py in wrapped(S, S, x, y, r + 4):
            d = blob_path(px, py, r, random.Random(seed), n=8, wobble=0.16)
            # Dark socket under the stone.
            s.add(f'<path d="{d}" transform="translate(0,3)" fill="{DIRT_D}" fill-opacity="0.8"/>')
            s.cel(path(d), col, shade(col, 0.4), shade(col, -0.3), sw=2.6, top=2, bottom=3,
                  outline=shade(DIRT_D, -0.45), gloss=(px - r * 0.3, py - r * 0.35, r * 0.3, r * 0.18, -20))
    return Sprite(s, (0.5, 0.5), note="seamless both ways")


@sprite("terrain", "grass_edge")
def _grass():
    W, H = 256, 64
    s = Svg(W, H)
    rng = random.Random(21)
    surface = 22  # the line the car drives on
    # Shadow the grass casts on the dirt under it.
    sh = s.lin([(0, (OUTLINE, 0.35)), (1, (OUTLINE, 0))])
    s.add(f'<rect x="0" y="50" width="{W}" height="14" fill="{sh}"/>')

    # Scalloped lower edge: the same shape repeats with the tile period (8 lobes over 256 px).
    def lower(y0, amp):
        p = []
        for i in range(-2, 67):  # past both edges so strokes wrap cleanly
            x = i * W / 64
            p.append((x, y0 + amp * abs(math.sin(math.pi * x * 8 / W))))
        return p
    edge = lower(47, 8)
    d = f"M-4 {surface} L{W + 4} {surface} L{W + 4} {f(edge[-1][1])} " + " ".join(
        f"L{f(x)} {f(y)}" for x, y in reversed(edge)) + f" L-4 {f(edge[0][1])} Z"
    band = s.lin([(0, GRASS_L), (0.3, GRASS), (1, GRASS_D)], 0, surface, 0, 56, user=True)
    s.add(f'<path d="{d}" fill="{band}"/>')
    # Darker inner stripe following the scallops, then the outline of the lower edge.
    d2 = " ".join(("M" if i == 0 else "L") + f"{f(x)} {f(y - 5)}" for i, (x, y) in enumerate(edge))
    s.add(f'<path d="{d2}" fill="none" stroke="{shade(GRASS_D, -0.15)}" stroke-width="4" '
          f'stroke-opacity="0.6"/>')
    d3 = " ".join(("M" if i == 0 else "L") + f"{f(x)} {f(y)}" for i, (x, y) in enumerate(edge))
    s.add(f'<path d="{d3}" fill="none" stroke="{OUTLINE}" stroke-width="3.5" stroke-linejoin="round"/>')

    # Tufts: groups of curved blades standing on the surface, wrapped across the tile seam.
    blades = []
    x = 2.0
    while x < W:
        n = rng.choice([3, 3, 4, 5])
        for k in range(n):
            bx = x + k * 3.2
            h = rng.uniform(9, 17) * (1.2 if k == n // 2 else 1)
            lean = rng.uniform(-4, 4)
            blades.append((bx, h, lean, rng.uniform(2.2, 3.4)))
        x += n * 3.2 + rng.uniform(6, 16)

    def blade(bx, h, lean, w, fill, stroke):
        tip = (bx + lean, surface - h)
        return (f'<path d="M{f(bx - w)} {surface + 3} Q{f(bx - w * 0.4 + lean * 0.3)} '
                f'{f(surface - h * 0.5)} {f(tip[0])} {f(tip[1])} Q{f(bx + w * 0.5 + lean * 0.3)} '
                f'{f(surface - h * 0.45)} {f(bx + w)} {surface + 3} Z" fill="{fill}" {stroke}/>')
    for ox in (-W, 0, W):
        for (bx, h, lean, w) in blades:
            if -20 < bx + ox < W + 20:
                s.add(blade(bx + ox, h, lean, w, "none",
                            f'stroke="{OUTLINE}" stroke-width="3.2" stroke-linejoin="round"'))
    for ox in (-W, 0, W):
        for (bx, h, lean, w) in blades:
            if -20 < bx + ox < W + 20:
                s.add(blade(bx + ox, h, lean, w, GRASS_L, ""))
    # Top highlight line of the band; drawn over the blade roots to merge them with the band.
    s.add(f'<rect x="-4" y="{surface}" width="{W + 8}" height="6" fill="{GRASS_L}"/>')
    s.add(f'<rect x="-4" y="{surface + 3}" width="{W + 8}" height="2" fill="#ffffff" fill-opacity="0.35"/>')
    # Little flowers and clover dots.
    for fx in (38, 121, 203):
        fy = surface + 10 + rng.uniform(-2, 4)
        for a in range(5):
            ang = math.radians(a * 72)
            s.add(f'<circle cx="{f(fx + 3 * math.cos(ang))}" cy="{f(fy + 3 * math.sin(ang))}" r="2.3" '
                  f'fill="#ffffff" stroke="{OUTLINE}" stroke-width="0.8"/>')
        s.add(f'<circle cx="{fx}" cy="{f(fy)}" r="1.8" fill="#ffd23f"/>')
    for _ in range(12):
        cx, cy = rng.uniform(6, W - 6), rng.uniform(surface + 9, 42)
        s.add(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(rng.uniform(1.5, 2.6))}" fill="{GRASS_L}" '
              f'fill-opacity="0.8"/>')
    return Sprite(s, pivot_px(s, W / 2, surface),
                  note="seamless horizontally; pivot on the drive surface, tufts stand above it")


@sprite("terrain", "finish_banner")
def _finish():
    W, H = 440, 420
    s = Svg(W, H)
    # Two striped poles with a checkered banner between them and a flag on top.
    for px in (30, 410):
        s.cel(rrect(px - 11, 40, 22, 372, 8), "#f4f6fb", "#ffffff", "#b9c1d3", sw=4.5,
              extra="".join(f'<path d="M{px - 14} {y} L{px + 14} {y - 16} L{px + 14} {y} '
                            f'L{px - 14} {y + 16} Z" fill="#ee3d3a"/>' for y in range(60, 420, 48)),
              gloss=(px - 4, 200, 2.5, 150))
        s.cel(rrect(px - 20, 398, 40, 18, 6), "#6b7a8a", "#a8b6c4", "#49525e", sw=4)
        s.cel(path(f"M{px - 9} 40 A9 9 0 1 1 {px + 9} 40 Z"), "#ffd23f", sw=4)
    # Banner: a slightly sagging cloth with a 2-row checker pattern.
    top = "M40 62 Q220 82 400 62"
    bot = "M400 150 Q220 170 40 150"
    cloth = path(f"{top} L400 150 Q220 170 40 150 Z")
    cells = []
    n = 12
    for i in range(n):
        for j in range(3):
            if (i + j) % 2:
                continue
            x0 = 40 + i * 360 / n
            x1 = x0 + 360 / n

            def sag(x):
                t = (x - 40) / 360
                return 20 * 4 * t * (1 - t) * 0.5 * 2

            y0 = 62 + sag(x0) + j * 29.3
            y1 = 62 + sag(x1) + j * 29.3
            cells.append(f'<path d="M{f(x0)} {f(y0)} L{f(x1)} {f(y1)} L{f(x1)} {f(y1 + 29.3)} '
                         f'L{f(x0)} {f(y0 + 29.3)} Z" fill="#2b2340"/>')
    s.cel(cloth, "#ffffff", "#ffffff", "#c9cfdc", sw=5, top=3, bottom=5, extra="".join(cells))
    s.add(f'<path d="{top}" fill="none" stroke="#ee3d3a" stroke-width="7"/>'
          f'<path d="{bot}" fill="none" stroke="#ee3d3a" stroke-width="7"/>'
          f'<path d="{top}" fill="none" stroke="{OUTLINE}" stroke-width="2" transform="translate(0,-4)"/>')
    # Flag on the right pole.
    s.add(f'<path d="M410 8 L410 40" stroke="{OUTLINE}" stroke-width="4"/>')
    s.cel(path("M412 8 Q440 2 436 16 Q432 30 412 26 Z"), "#ffd23f", sw=3.5, top=2, bottom=3)
    return Sprite(s, pivot_px(s, W / 2, 416), note="stands on the ground; pivot bottom centre")
