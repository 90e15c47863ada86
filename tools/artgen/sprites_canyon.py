"""The red canyon's look: a late-afternoon sky and sun, far and near mesas, cacti and rocks for the looped
scenery, wispy warm clouds, and the sandstone ground with its dry crust strip. Every layer is seamless
horizontally like the hills' ones, so the same template chunks and parallax loop them."""
import math
import random

from registry import Sprite, sprite, pivot_px
from sprites_background import W, periodic
from sprites_terrain import wrapped
from svgkit import OUTLINE, Svg, blob_path, f, path, shade

SAND = "#c8693a"
SAND_D = "#9a4a26"
SAND_L = "#e08a55"
CRUST = "#efc17f"
CRUST_L = "#fbe0a8"
CRUST_D = "#c98f4f"
# The colour each layer ends in at its foot; the base meshes under the layers continue it downwards.
FAR_FOOT = "#d88b6c"
MID_FOOT = "#a9522f"
NEAR_FOOT = "#c27a45"


@sprite("background", "sky_canyon")
def _sky():
    s = Svg(128, 1024)
    g = s.lin([(0, "#e8673f"), (0.4, "#f79a55"), (0.75, "#ffc678"), (1, "#ffe9bb")])
    s.add(f'<rect width="128" height="1024" fill="{g}"/>')
    return Sprite(s, (0.5, 0.5), note="late-afternoon gradient; stretch to the view")


@sprite("background", "sun_canyon")
def _sun():
    S = 360
    s = Svg(S, S)
    c = S / 2
    glow = s.rad([(0, ("#fff4c8", 0.95)), (0.4, ("#ffd27a", 0.5)), (1, ("#ffb060", 0))])
    s.add(f'<circle cx="{c}" cy="{c}" r="{c}" fill="{glow}"/>')
    s.cel(lambda a: f'<circle cx="{c}" cy="{c}" r="100" {a}/>', "#ffc24a", "#fff0a8", "#f08a2a", sw=7,
          outline="#d0621c", top=7, bottom=12, gloss=(c - 40, c - 44, 28, 16, -30))
    # Heat shimmer: thin bands of the sky across the lower half of the disc, as the sun sinks towards the mesas.
    cid = s.clip(f'<circle cx="{c}" cy="{c}" r="96"/>')
    bands = "".join(f'<rect x="0" y="{f(c + 28 + i * 22)}" width="{S}" height="{f(5 + i * 2)}" fill="#ff9a55" '
                    f'fill-opacity="0.55"/>' for i in range(4))
    s.add(f'<g clip-path="{cid}">{bands}</g>')
    return Sprite(s, (0.5, 0.5), note="low warm sun")


def _mesa_line(rng, H, count, top_range, width_range, foot):
    """The skyline of a row of mesas: flat tops, steep crumbling sides, low ground between them. Built on a
    closed loop of W pixels so that the layer repeats without a seam."""
    mesas = []
    x = rng.uniform(0, 60)
    while x < W - 120:
        w = rng.uniform(*width_range)
        mesas.append((x, x + w, rng.uniform(*top_range)))
        x += w + rng.uniform(90, 260)
        if len(mesas) == count:
            break

    def height(px):
        best = foot + 10 * math.sin(2 * math.pi * 5 * px / W) + 6 * math.sin(2 * math.pi * 11 * px / W + 1.0)
        for (x0, x1, h) in mesas:
            for ox in (-W, 0, W):
                a, b = x0 + ox, x1 + ox
                slope = (h - foot) * 0.28
                if a - slope <= px <= b + slope:
                    if px < a:
                        t = (a - px) / slope
                        v = h - (h - foot) * t ** 0.7
                    elif px > b:
                        t = (px - b) / slope
                        v = h - (h - foot) * t ** 0.7
                    else:
                        # A few notches in the cap so the top is not ruler-straight.
                        v = h - 6 * abs(math.sin((px - a) * 0.045)) ** 6
                    best = max(best, v)
        return best

    step = 4
    xs = [i * step for i in range(-2, W // step + 3)]
    return mesas, [(x, H - height(x % W)) for x in xs]


def _strata(s, sil, top, H, colours, opacity, rng, thickness=(10, 26)):
    """Horizontal rock layers across a silhouette: alternating bands, clipped to it."""
    cid = s.clip(f'<path d="{sil}"/>')
    out = [f'<g clip-path="{cid}">']
    y = top
    i = 0
    while y < H:
        h = rng.uniform(*thickness)
        out.append(f'<rect x="-10" y="{f(y)}" width="{W + 20}" height="{f(h)}" fill="{colours[i % len(colours)]}" '
                   f'fill-opacity="{f(opacity)}"/>')
        y += h + rng.uniform(14, 40)
        i += 1
    out.append("</g>")
    return "".join(out), cid


def _outline(top, colour, width):
    return (f'<path d="M{f(top[0][0])} {f(top[0][1])} ' + " ".join(f"L{f(x)} {f(y)}" for x, y in top[1:]) +
            f'" fill="none" stroke="{colour}" stroke-width="{width}" stroke-linejoin="round"/>')


@sprite("background", "mesas_far")
def _mesas_far():
    H = 560
    s = Svg(W, H)
    rng = random.Random(71)
    mesas, top = _mesa_line(rng, H, 7, (250, 400), (160, 330), 70)
    sil = f"M{f(top[0][0])} {H} " + " ".join(f"L{f(x)} {f(y)}" for x, y in top) + f" L{f(top[-1][0])} {H} Z"
    g = s.lin([(0, "#c8705c"), (0.6, "#d27e66"), (1, FAR_FOOT)], 0, min(y for _, y in top), 0, H, user=True)
    s.add(f'<path d="{sil}" fill="{g}"/>')
    bands, cid = _strata(s, sil, min(y for _, y in top) + 18, H, ["#e6a08a", "#b4604e"], 0.45, rng)
    s.add(bands)
    # Shaded right faces: the light comes low from the left.
    faces = []
    for (x0, x1, h) in mesas:
        for ox in (-W, 0, W):
            a, b = x0 + ox, x1 + ox
            if b < -200 or a > W + 200:
                continue
            slope = (h - 70) * 0.28
            faces.append(f'<path d="M{f(b - 40)} {f(H - h)} L{f(b)} {f(H - h)} L{f(b + slope)} {f(H - 70)} '
                         f'L{f(b + slope)} {H} L{f(b - 60)} {H} Z" fill="#8e4a48" fill-opacity="0.35"/>')
    s.add(f'<g clip-path="{cid}">{"".join(faces)}</g>')
    s.add(_outline(top, "#8a4a4a", 5))
    return Sprite(s, (0.5, 0.0), note="seamless horizontally; pivot bottom centre")


@sprite("background", "mesas_mid")
def _mesas_mid():
    H = 480
    s = Svg(W, H)
    rng = random.Random(81)
    mesas, top = _mesa_line(rng, H, 5, (230, 330), (180, 300), 120)
    sil = f"M{f(top[0][0])} {H} " + " ".join(f"L{f(x)} {f(y)}" for x, y in top) + f" L{f(top[-1][0])} {H} Z"
    g = s.lin([(0, "#d0643a"), (0.5, "#bc5a34"), (1, MID_FOOT)], 0, min(y for _, y in top), 0, H, user=True)
    s.add(f'<path d="{sil}" fill="{g}"/>')
    bands, cid = _strata(s, sil, min(y for _, y in top) + 14, H, ["#e88a58", "#9a4426", "#f0a46a"], 0.5, rng,
                         (8, 20))
    s.add(bands)
    deco = []
    for (x0, x1, h) in mesas:
        for ox in (-W, 0, W):
            a, b = x0 + ox, x1 + ox
            if b < -200 or a > W + 200:
                continue
            # Lit cap on top, a shaded right face and a couple of vertical cracks.
            deco.append(f'<rect x="{f(a)}" y="{f(H - h - 2)}" width="{f(b - a)}" height="10" fill="#f6b27a" '
                        f'fill-opacity="0.8"/>')
            slope = (h - 120) * 0.28
            deco.append(f'<path d="M{f(b - 50)} {f(H - h + 8)} L{f(b)} {f(H - h + 8)} L{f(b + slope)} {f(H - 120)} '
                        f'L{f(b + slope)} {H} L{f(b - 70)} {H} Z" fill="#6e2c1c" fill-opacity="0.3"/>')
            for k in range(2):
                cx = a + (b - a) * (0.3 + 0.4 * k) + rng.uniform(-20, 20)
                deco.append(f'<path d="M{f(cx)} {f(H - h + 12)} L{f(cx + 4)} {f(H - h + 60)} L{f(cx - 3)} '
                            f'{f(H - h + 110)}" fill="none" stroke="#7a3420" stroke-width="4" '
                            f'stroke-opacity="0.55"/>')
    # A nearer row of dunes at the foot of the mesas, inside the same layer.
    dune_terms = [(4, 18, 0.8), (9, 8, 2.1)]
    dunes = [(x, 400 - periodic(x, dune_terms)) for x, _ in top]
    dd = f"M{f(dunes[0][0])} {H} " + " ".join(f"L{f(x)} {f(y)}" for x, y in dunes) + f" L{f(dunes[-1][0])} {H} Z"
    dg = s.lin([(0, "#d9864e"), (1, MID_FOOT)], 0, 370, 0, H, user=True)
    deco.append(f'<path d="{dd}" fill="{dg}"/>')
    deco.append(_outline(dunes, "#7a3420", 4))
    s.add(f'<g clip-path="{cid}">{"".join(deco)}</g>')
    s.add(_outline(top, "#6e2c1c", 5))
    return Sprite(s, (0.5, 0.0), note="seamless horizontally; pivot bottom centre")


def _cactus(cx, gy, h, rng):
    """A saguaro: a trunk and one or two arms, cel-shaded with a rib line."""
    green, light, dark = "#5f9e4a", "#9ed071", "#3c6e34"
    w = h * 0.16
    parts = [f"M{f(cx - w / 2)} {f(gy)} L{f(cx - w / 2)} {f(gy - h + w / 2)} "
             f"A{f(w / 2)} {f(w / 2)} 0 0 1 {f(cx + w / 2)} {f(gy - h + w / 2)} L{f(cx + w / 2)} {f(gy)} Z"]
    arms = [(-1, rng.uniform(0.35, 0.5), rng.uniform(0.25, 0.35))]
    if rng.random() < 0.7:
        arms.append((1, rng.uniform(0.45, 0.6), rng.uniform(0.2, 0.3)))
    for side, at, up in arms:
        aw = w * 0.75
        y0 = gy - h * at
        out = cx + side * (w / 2 + aw * 1.3)
        top = y0 - h * up
        inner_x = out - side * aw / 2
        outer_x = out + side * aw / 2
        parts.append(f"M{f(cx)} {f(y0)} L{f(inner_x)} {f(y0)} L{f(inner_x)} {f(top + aw / 2)} "
                     f"A{f(aw / 2)} {f(aw / 2)} 0 0 {1 if side > 0 else 0} {f(outer_x)} {f(top + aw / 2)} "
                     f"L{f(outer_x)} {f(y0 + aw * 0.4)} Q{f(outer_x)} {f(y0 + aw)} {f(out - side * aw)} {f(y0 + aw)} "
                     f"L{f(cx)} {f(y0 + aw)} Z")
    out = []
    for d in parts:
        out.append((d, green, light, dark))
    rib = f'<path d="M{f(cx - w * 0.12)} {f(gy - 6)} L{f(cx - w * 0.12)} {f(gy - h + w)}" stroke="{light}" ' \
          f'stroke-width="{f(max(2.5, w * 0.14))}" stroke-linecap="round" fill="none" stroke-opacity="0.8"/>'
    return out, rib


@sprite("background", "desert_near")
def _desert_near():
    rng = random.Random(91)
    H = 400
    s = Svg(W, H)
    ground_y = 330
    items = []
    x = 30.0
    while x < W - 40:
        kind = rng.choice(["cactus", "rock", "cactus", "shrub", "rock", "cactus_small"])
        items.append((x, kind, rng.random()))
        x += rng.uniform(90, 210)
    for (ix, kind, seed) in items:
        r2 = random.Random(seed)
        for ox in (-W, 0, W):
            cx = ix + ox
            if cx < -200 or cx > W + 200:
                continue
            r2 = random.Random(seed)
            if kind in ("cactus", "cactus_small"):
                h = r2.uniform(150, 230) if kind == "cactus" else r2.uniform(70, 110)
                shapes, rib = _cactus(cx, ground_y + 4, h, r2)
                for d, base, light, dark in shapes:
                    s.cel(path(d), base, light, dark, sw=4.5, top=4, bottom=6)
                s.add(rib)
            elif kind == "rock":
                rw = r2.uniform(40, 75)
                d = blob_path(cx, ground_y - rw * 0.35, rw, r2, n=9, wobble=0.2)
                s.cel(path(d), "#b8623a", "#e08a58", "#7a3a22", sw=4.5, top=5, bottom=8,
                      gloss=(cx - rw * 0.3, ground_y - rw * 0.75, rw * 0.3, rw * 0.12, -10))
                # A second, smaller stone leaning on it.
                sr = rw * 0.45
                d2 = blob_path(cx + rw * 0.9, ground_y - sr * 0.3, sr, r2, n=8, wobble=0.2)
                s.cel(path(d2), "#a8583a", "#d27e52", "#6e3420", sw=4, top=4, bottom=6)
            else:
                # A dry shrub: a fan of thin twigs.
                twigs = []
                for k in range(9):
                    a = math.radians(-160 + k * 17.5 + r2.uniform(-5, 5))
                    ln = r2.uniform(28, 52)
                    twigs.append(f"M{f(cx)} {ground_y} Q{f(cx + math.cos(a) * ln * 0.4)} "
                                 f"{f(ground_y + math.sin(a) * ln * 0.6)} {f(cx + math.cos(a) * ln)} "
                                 f"{f(ground_y + math.sin(a) * ln)}")
                d = " ".join(twigs)
                s.add(f'<path d="{d}" fill="none" stroke="{OUTLINE}" stroke-width="6" stroke-linecap="round"/>'
                      f'<path d="{d}" fill="none" stroke="#b89a5a" stroke-width="3" stroke-linecap="round"/>')
    # The sand strip they stand on, continued downwards by the base mesh in the same colour.
    g = s.lin([(0, "#dd9a5a"), (1, NEAR_FOOT)])
    s.add(f'<rect x="0" y="{ground_y - 6}" width="{W}" height="{H - ground_y + 6}" fill="{g}"/>')
    s.add(f'<path d="M0 {ground_y - 6} L{W} {ground_y - 6}" stroke="{OUTLINE}" stroke-width="5"/>')
    s.add(f'<rect x="0" y="{ground_y - 3}" width="{W}" height="5" fill="#f2c47f"/>')
    return Sprite(s, (0.5, 0.0), note="seamless horizontally; pivot bottom centre")


def wisp(seed, w, h):
    """A long thin evening cloud lit from below."""
    rng = random.Random(seed)
    s = Svg(w, h)
    blobs = []
    n = 6
    for i in range(n):
        t = (i + 0.5) / n
        cx = w * (0.08 + 0.84 * t)
        r = h * (0.18 + 0.16 * math.sin(math.pi * t)) * rng.uniform(0.85, 1.15)
        blobs.append((cx, h * 0.55 - r * 0.3 + rng.uniform(-3, 3), r))
    flat = f'<rect x="{f(w * 0.05)}" y="{f(h * 0.5)}" width="{f(w * 0.9)}" height="{f(h * 0.18)}" rx="{f(h * 0.09)}"/>'
    union = "".join(f'<ellipse cx="{f(x)}" cy="{f(y)}" rx="{f(r * 1.6)}" ry="{f(r)}"/>' for x, y, r in blobs) + flat
    s.add(f'<g fill="#d9745a" stroke="#d9745a" stroke-width="9" stroke-linejoin="round">{union}</g>')
    s.add(f'<g fill="#ffd0a0">{union}</g>')
    cid = s.clip(union)
    s.add(f'<g clip-path="{cid}"><g transform="translate(0,-{f(h * 0.1)})" fill="#fff1dc">{union}</g></g>')
    return Sprite(s, (0.5, 0.5))


sprite("background", "cloud_canyon_1")(lambda: wisp(101, 520, 120))
sprite("background", "cloud_canyon_2")(lambda: wisp(102, 380, 100))


@sprite("terrain", "sandstone_fill")
def _sandstone():
    S = 256
    s = Svg(S, S)
    rng = random.Random(111)
    s.add(f'<rect width="{S}" height="{S}" fill="{SAND}"/>')
    # Bedding planes: wavy bands whose waves are whole periods of the tile, so the fill wraps both ways.
    y = 6.0
    while y < S - 10:
        h = rng.uniform(10, 26)
        col = rng.choice([SAND_D, SAND_L, "#b85a30", "#d67a48"])
        amp, ph = rng.uniform(2, 6), rng.uniform(0, 6.28)
        top = [(x, y + amp * math.sin(2 * math.pi * 2 * x / S + ph)) for x in range(0, S + 9, 8)]
        bot = [(x, yy + h) for x, yy in reversed(top)]
        d = "M" + " L".join(f"{f(x)} {f(yy)}" for x, yy in top + bot) + " Z"
        s.add(f'<path d="{d}" fill="{col}" fill-opacity="0.45"/>')
        y += h + rng.uniform(10, 28)
    for _ in range(60):
        x, yy = rng.uniform(0, S), rng.uniform(0, S)
        r = rng.uniform(1.2, 2.6)
        col = shade(SAND, rng.choice([-0.35, -0.2, 0.25]))
        for px, py in wrapped(S, S, x, yy, r):
            s.add(f'<ellipse cx="{f(px)}" cy="{f(py)}" rx="{f(r * 1.5)}" ry="{f(r)}" fill="{col}"/>')
    placed = []
    tries = 0
    while len(placed) < 7 and tries < 400:
        tries += 1
        x, yy, r = rng.uniform(0, S), rng.uniform(0, S), rng.uniform(6, 13)
        if any(math.hypot(min(abs(x - qx), S - abs(x - qx)), min(abs(yy - qy), S - abs(yy - qy))) < r + qr + 18
               for qx, qy, qr in placed):
            continue
        placed.append((x, yy, r))
        col = rng.choice(["#e6b07a", "#d9a06a", "#c98a5a"])
        seed = rng.random()
        for px, py in wrapped(S, S, x, yy, r + 4):
            d = blob_path(px, py, r, random.Random(seed), n=7, wobble=0.22)
            s.add(f'<path d="{d}" transform="translate(0,3)" fill="{SAND_D}" fill-opacity="0.8"/>')
            s.cel(path(d), col, shade(col, 0.35), shade(col, -0.3), sw=2.4, top=2, bottom=3,
                  outline=shade(SAND_D, -0.45))
    return Sprite(s, (0.5, 0.5), note="seamless both ways")


@sprite("terrain", "crust_edge")
def _crust():
    Wd, H = 256, 64
    s = Svg(Wd, H)
    rng = random.Random(121)
    surface = 22  # the line the car drives on, as on the grass strip
    sh = s.lin([(0, (OUTLINE, 0.35)), (1, (OUTLINE, 0))])
    s.add(f'<rect x="0" y="48" width="{Wd}" height="16" fill="{sh}"/>')

    # A ragged lower edge, flakes of crust breaking off: whole periods over the tile width.
    edge = []
    for i in range(-2, 67):
        x = i * Wd / 64
        edge.append((x, 45 + 4 * math.sin(2 * math.pi * 5 * x / Wd) + 3 * abs(math.sin(2 * math.pi * 3 * x / Wd + 0.7))))
    d = f"M-4 {surface} L{Wd + 4} {surface} L{Wd + 4} {f(edge[-1][1])} " + " ".join(
        f"L{f(x)} {f(y)}" for x, y in reversed(edge)) + f" L-4 {f(edge[0][1])} Z"
    band = s.lin([(0, CRUST_L), (0.3, CRUST), (1, CRUST_D)], 0, surface, 0, 52, user=True)
    s.add(f'<path d="{d}" fill="{band}"/>')
    # Cracks in the dried crust, each one wrapped across the seam.
    cracks = []
    x = 6.0
    while x < Wd:
        pts = [(x, surface + 4)]
        for _ in range(3):
            px, py = pts[-1]
            pts.append((px + rng.uniform(-6, 6), py + rng.uniform(5, 8)))
        cracks.append(pts)
        x += rng.uniform(20, 40)
    for pts in cracks:
        for ox in (-Wd, 0, Wd):
            dd = "M" + " L".join(f"{f(px + ox)} {f(py)}" for px, py in pts)
            s.add(f'<path d="{dd}" fill="none" stroke="{CRUST_D}" stroke-width="2.2" stroke-linecap="round"/>')
    d3 = " ".join(("M" if i == 0 else "L") + f"{f(x)} {f(y)}" for i, (x, y) in enumerate(edge))
    s.add(f'<path d="{d3}" fill="none" stroke="{OUTLINE}" stroke-width="3.5" stroke-linejoin="round"/>')
    # Pebbles and a few dry tufts standing on the surface.
    for _ in range(9):
        px, r = rng.uniform(4, Wd - 4), rng.uniform(2.5, 4.5)
        for qx, _ in wrapped(Wd, 0, px, 0, r + 2):
            s.add(f'<ellipse cx="{f(qx)}" cy="{f(surface - r * 0.4)}" rx="{f(r * 1.3)}" ry="{f(r)}" fill="#b8724a" '
                  f'stroke="{OUTLINE}" stroke-width="1.6"/>')
    for tx in (52, 140, 221):
        blades = " ".join(f"M{tx + k * 3} {surface + 2} L{f(tx + k * 3 + (k - 2) * 2.5)} {f(surface - 9 - (2 - abs(k - 2)) * 2)}"
                          for k in range(5))
        s.add(f'<path d="{blades}" fill="none" stroke="{OUTLINE}" stroke-width="3.4" stroke-linecap="round"/>'
              f'<path d="{blades}" fill="none" stroke="#d8c07a" stroke-width="1.8" stroke-linecap="round"/>')
    s.add(f'<rect x="-4" y="{surface}" width="{Wd + 8}" height="5" fill="{CRUST_L}"/>')
    s.add(f'<rect x="-4" y="{surface + 2}" width="{Wd + 8}" height="2" fill="#ffffff" fill-opacity="0.3"/>')
    return Sprite(s, pivot_px(s, Wd / 2, surface),
                  note="seamless horizontally; pivot on the drive surface, pebbles and tufts stand above it")
