"""The snowy peaks' look: a dusk sky with its moon, far white peaks, snowy mid hills, near pines and snowy
rocks, the packed snow fill with its icy surface strip, the world cover and the level select background.
Layers keep the sizes and pivots of the green hills' own, so the template places them the same way."""
import math
import random

from registry import Sprite, pivot_px, sprite
from sprites_background import W, _hill_layer, periodic, wrap_dist
from sprites_menu import _ridge, _vignette
from sprites_terrain import wrapped
from sprites_ui import _card_frame, _hills_row, _mini_car
from svgkit import OUTLINE, Svg, blob_path, circle, f, path, shade

SNOW = "#eef3fb"
SNOW_SH = "#b9c6e6"
SNOW_D = "#8e9bcb"
ICE = "#86cdef"
ICE_L = "#e6fbff"
ICE_D = "#3f86c0"
PINE, PINE_L, PINE_D = "#2f6f6a", "#4f9a8a", "#1d4a4e"
ROCK, ROCK_L, ROCK_D = "#7d7fa3", "#a3a6c6", "#575a7e"
# The colours the layers end in at their foot: the base meshes under them carry on with these.
PEAKS_FOOT = "#8b86c4"
HILLS_FOOT = "#b3bde0"
NEAR_FOOT = "#aab5dc"


@sprite("background", "sky_snow")
def _sky():
    s = Svg(128, 1024)
    g = s.lin([(0, "#1f2260"), (0.35, "#3f3c8e"), (0.65, "#7a68b8"), (0.85, "#c59ad0"), (1, "#f2c8d8")])
    s.add(f'<rect width="128" height="1024" fill="{g}"/>')
    return Sprite(s, (0.5, 0.5), note="dusk gradient; stretch to the view")


@sprite("background", "moon_snow")
def _moon():
    S = 360
    s = Svg(S, S)
    c = S / 2
    glow = s.rad([(0, ("#fdf6ff", 0.75)), (0.45, ("#d9cdf5", 0.35)), (1, ("#d9cdf5", 0))])
    s.add(f'<circle cx="{c}" cy="{c}" r="{c}" fill="{glow}"/>')
    s.cel(circle(c, c, 84), "#f4f0ff", "#ffffff", "#c9c0e6", sw=6, outline="#8a80b8", top=6, bottom=9,
          gloss=(c - 30, c - 34, 22, 13, -30))
    for dx, dy, r in ((-26, 18, 16), (30, -10, 11), (14, 38, 8), (-8, -36, 7)):
        s.add(f'<circle cx="{f(c + dx)}" cy="{f(c + dy)}" r="{r}" fill="#d6cdef" stroke="#b3a8d8" '
              f'stroke-width="2.5"/>')
    return Sprite(s, (0.5, 0.5), note="pale moon with its glow")


@sprite("background", "peaks_far_snow")
def _peaks():
    H = 560
    s = Svg(W, H)
    rng = random.Random(131)
    peaks = []
    x = 0.0
    while x < W - 60:
        peaks.append((x + rng.uniform(-20, 20), rng.uniform(260, 470), rng.uniform(150, 240)))
        x += rng.uniform(150, 230)

    def height(px):
        best = 70.0
        for (cx, h, w) in peaks:
            d = wrap_dist(px, cx)
            if d < w:
                best = max(best, h * (1 - d / w) ** 1.3)
        return best + 10 * math.sin(2 * math.pi * 11 * px / W)

    xs = [i * 8 for i in range(-2, W // 8 + 3)]  # past both edges so strokes wrap cleanly
    top = [(x, H - height(x)) for x in xs]
    sil = f"M{f(top[0][0])} {H} " + " ".join(f"L{f(x)} {f(y)}" for x, y in top) + f" L{f(top[-1][0])} {H} Z"
    g = s.lin([(0, "#e7e6fa"), (0.45, "#b7b4e2"), (1, PEAKS_FOOT)], 0, 90, 0, H, user=True)
    s.add(f'<path d="{sil}" fill="{g}"/>')
    cid = s.clip(f'<path d="{sil}"/>')
    parts = [f'<g clip-path="{cid}">']
    for (cx, h, w) in peaks:
        for ox in (-W, 0, W):
            px = cx + ox
            if px < -w or px > W + w:
                continue
            ay = H - height(cx % W)
            # The face away from the moon in violet shade, a lit ridge line down the sunny side.
            parts.append(f'<path d="M{f(px)} {f(ay - 4)} L{f(px + w * 0.85)} {H} L{f(px + w * 0.1)} {H} '
                         f'L{f(px + w * 0.18)} {f(ay + h * 0.45)} Z" fill="#7772b4" fill-opacity="0.55"/>')
            parts.append(f'<path d="M{f(px)} {f(ay)} L{f(px - w * 0.25)} {f(ay + h * 0.5)} '
                         f'L{f(px - w * 0.12)} {f(ay + h * 0.42)} Z" fill="#ffffff" fill-opacity="0.8"/>')
    parts.append("</g>")
    s.add("".join(parts))
    s.add(f'<path d="M{f(top[0][0])} {f(top[0][1])} ' + " ".join(f"L{f(x)} {f(y)}" for x, y in top) +
          f'" fill="none" stroke="#5f5a9a" stroke-width="5" stroke-linejoin="round"/>')
    return Sprite(s, (0.5, 0.0), note="seamless horizontally; pivot bottom centre")


def _draw_pine(s, cx, gy, h, snow=True, sw=4.5):
    s.cel(path(f"M{f(cx - 7)} {gy} L{f(cx - 7)} {f(gy - 34)} L{f(cx + 7)} {f(gy - 34)} L{f(cx + 7)} {gy} Z"),
          "#7a5a44", "#9c7a5c", "#543c2c", sw=sw)
    for k in range(3):
        ty = gy - 26 - k * h * 0.27
        wd = 62 - k * 15
        tier = (f"M{f(cx)} {f(ty - h * 0.4)} Q{f(cx + wd * 0.4)} {f(ty - h * 0.2)} {f(cx + wd)} {f(ty)} "
                f"Q{f(cx)} {f(ty + 12)} {f(cx - wd)} {f(ty)} Q{f(cx - wd * 0.4)} {f(ty - h * 0.2)} "
                f"{f(cx)} {f(ty - h * 0.4)} Z")
        cap = ""
        if snow:
            # Snow lies along the top of each tier and drips a little down its sides.
            tip, foot = ty - h * 0.42, ty - h * 0.26
            cap = (f'<path d="M{f(cx)} {f(tip)} L{f(cx + wd * 0.42)} {f(foot)} Q{f(cx + wd * 0.22)} '
                   f'{f(foot + 5)} {f(cx + wd * 0.1)} {f(foot - 2)} Q{f(cx - wd * 0.05)} {f(foot + 7)} '
                   f'{f(cx - wd * 0.2)} {f(foot)} Q{f(cx - wd * 0.32)} {f(foot + 5)} {f(cx - wd * 0.42)} '
                   f'{f(foot)} Z" fill="{SNOW}"/>')
        s.cel(path(tier), PINE, PINE_L, PINE_D, sw=sw, top=5, bottom=7, extra=cap)


def _draw_rock(s, cx, gy, r, seed):
    d = blob_path(cx, gy - r * 0.8, r, random.Random(seed), n=8, wobble=0.2)
    cap = (f'<ellipse cx="{f(cx - r * 0.1)}" cy="{f(gy - r * 1.2)}" rx="{f(r * 0.95)}" ry="{f(r * 0.45)}" '
           f'fill="{SNOW}"/>')
    s.cel(path(d), ROCK, ROCK_L, ROCK_D, sw=4.5, top=4, bottom=6, extra=cap)


@sprite("background", "hills_mid_snow")
def _hills():
    rng = random.Random(141)
    H = 480
    terms = [(3, 60, 1.1), (5, 36, 0.3), (9, 18, 2.4), (14, 7, 1.0)]

    def deco(s, top):
        out = []
        crest = " ".join(f"L{f(x)} {f(y + 9)}" for x, y in top)
        out.append(f'<path d="M{f(top[0][0])} {f(top[0][1] + 9)} {crest}" fill="none" stroke="#ffffff" '
                   f'stroke-opacity="0.8" stroke-width="7" stroke-linejoin="round"/>')
        front_terms = [(4, 30, 0.9), (7, 16, 2.2), (12, 6, 0.4)]
        front = [(x, 330 - periodic(x, front_terms)) for x, _ in top]
        fd = (f"M{f(front[0][0])} {H} " + " ".join(f"L{f(x)} {f(y)}" for x, y in front) +
              f" L{f(front[-1][0])} {H} Z")
        fg = s.lin([(0, "#e4e9f8"), (1, HILLS_FOOT)], 0, 280, 0, H, user=True)
        out.append(f'<path d="{fd}" fill="{fg}"/>')
        out.append(f'<path d="M{f(front[0][0])} {f(front[0][1])} ' + " ".join(f"L{f(x)} {f(y)}" for x, y in front) +
                   f'" fill="none" stroke="#7d86bd" stroke-width="5" stroke-linejoin="round"/>')
        # Small dark pines dotted along the far slope.
        x = 30.0
        while x < W:
            i = int(x // 8) + 2
            ty = top[i][1] + rng.uniform(30, 80)
            h = rng.uniform(34, 52)
            for ox in (-W, 0, W):
                cx = x + ox
                if -30 < cx < W + 30:
                    out.append(f'<path d="M{f(cx)} {f(ty - h)} L{f(cx + h * 0.32)} {f(ty)} L{f(cx - h * 0.32)} '
                               f'{f(ty)} Z" fill="#3d5f7a" stroke="#2c4160" stroke-width="3" '
                               f'stroke-linejoin="round"/>'
                               f'<path d="M{f(cx)} {f(ty - h)} L{f(cx + h * 0.12)} {f(ty - h * 0.62)} '
                               f'L{f(cx - h * 0.12)} {f(ty - h * 0.62)} Z" fill="{SNOW}"/>')
            x += rng.uniform(50, 160)
        return "".join(out)
    s = _hill_layer(H, terms, 200, ("#f4f6fd", "#d5dcf1", "#aeb8de"), "#6d76b0", rng, deco)
    return Sprite(s, (0.5, 0.0), note="seamless horizontally; pivot bottom centre")


@sprite("background", "pines_near_snow")
def _near():
    rng = random.Random(151)
    H = 400
    s = Svg(W, H)
    ground_y = 330
    items = []
    x = 0.0
    while x < W:
        items.append((x, rng.choice(["pine", "pine", "rock", "pine", "drift"]), rng.random()))
        x += rng.uniform(80, 180)
    for (ix, kind, seed) in items:
        for ox in (-W, 0, W):
            cx = ix + ox
            if cx < -220 or cx > W + 220:
                continue
            r2 = random.Random(seed)
            if kind == "pine":
                _draw_pine(s, cx, ground_y, r2.uniform(170, 250))
            elif kind == "rock":
                _draw_rock(s, cx, ground_y + 6, r2.uniform(34, 52), seed)
            else:
                d = (f"M{f(cx - 90)} {ground_y} Q{f(cx - 40)} {f(ground_y - 46)} {f(cx + 10)} {f(ground_y - 40)} "
                     f"Q{f(cx + 60)} {f(ground_y - 34)} {f(cx + 90)} {ground_y} Z")
                s.cel(path(d), SNOW, "#ffffff", SNOW_SH, sw=4.5, top=4, bottom=6)
    g = s.lin([(0, "#eef2fb"), (1, NEAR_FOOT)])
    s.add(f'<rect x="0" y="{ground_y - 6}" width="{W}" height="{H - ground_y + 6}" fill="{g}"/>')
    s.add(f'<path d="M0 {ground_y - 6} L{W} {ground_y - 6}" stroke="#6d76b0" stroke-width="5"/>')
    s.add(f'<rect x="0" y="{ground_y - 3}" width="{W}" height="5" fill="#ffffff"/>')
    return Sprite(s, (0.5, 0.0), note="seamless horizontally; pivot bottom centre")


@sprite("terrain", "snow_fill")
def _fill():
    S = 256
    s = Svg(S, S)
    rng = random.Random(161)
    s.add(f'<rect width="{S}" height="{S}" fill="#d3dcf2"/>')
    # Layers of packed snow: soft bluish and white patches.
    for _ in range(16):
        x, y, r = rng.uniform(0, S), rng.uniform(0, S), rng.uniform(20, 44)
        col = SNOW_SH if rng.random() < 0.55 else "#ffffff"
        g = s.rad([(0, (col, 0.6)), (1, (col, 0))])
        for px, py in wrapped(S, S, x, y, r):
            s.add(f'<circle cx="{f(px)}" cy="{f(py)}" r="{f(r)}" fill="{g}"/>')
    for _ in range(22):
        x, y, r = rng.uniform(0, S), rng.uniform(0, S), rng.uniform(1.2, 2.6)
        col = rng.choice(["#ffffff", SNOW_SH, "#a6b3dc"])
        for px, py in wrapped(S, S, x, y, r):
            s.add(f'<ellipse cx="{f(px)}" cy="{f(py)}" rx="{f(r * 1.3)}" ry="{f(r)}" fill="{col}"/>')
    # Chunks of blue ice and a few frozen stones caught in the snow, spaced apart.
    placed = []
    tries = 0
    while len(placed) < 9 and tries < 500:
        tries += 1
        x, y, r = rng.uniform(0, S), rng.uniform(0, S), rng.uniform(7, 16)
        if any(math.hypot(min(abs(x - qx), S - abs(x - qx)), min(abs(y - qy), S - abs(y - qy))) < r + qr + 16
               for qx, qy, qr in placed):
            continue
        placed.append((x, y, r))
        ice = rng.random() < 0.6
        col = ICE if ice else ROCK
        seed = rng.random()
        for px, py in wrapped(S, S, x, y, r + 4):
            d = blob_path(px, py, r, random.Random(seed), n=6 if ice else 8, wobble=0.22)
            s.add(f'<path d="{d}" transform="translate(0,3)" fill="{SNOW_D}" fill-opacity="0.6"/>')
            s.cel(path(d), col, shade(col, 0.45), shade(col, -0.28), sw=2.6, top=2, bottom=3,
                  outline="#56609a", gloss=(px - r * 0.3, py - r * 0.35, r * 0.3, r * 0.18, -20))
    return Sprite(s, (0.5, 0.5), note="seamless both ways")


@sprite("terrain", "ice_edge")
def _ice():
    Wd, H = 256, 64
    s = Svg(Wd, H)
    rng = random.Random(171)
    surface = 22  # the line the car drives on, as on the grass edge
    sh = s.lin([(0, ("#4a5490", 0.3)), (1, ("#4a5490", 0))])
    s.add(f'<rect x="0" y="48" width="{Wd}" height="14" fill="{sh}"/>')

    # The ice's lower edge: icicle-like points repeating with the tile (16 over 256 px).
    def lower(y0, amp):
        return [(i * Wd / 128, y0 + amp * (1 - abs(math.sin(math.pi * (i * Wd / 128) * 16 / Wd))) ** 2)
                for i in range(-4, 133)]
    edge = lower(42, 9)
    d = (f"M-4 {surface} L{Wd + 4} {surface} L{Wd + 4} {f(edge[-1][1])} " +
         " ".join(f"L{f(x)} {f(y)}" for x, y in reversed(edge)) + f" L-4 {f(edge[0][1])} Z")
    band = s.lin([(0, ICE_L), (0.35, ICE), (1, ICE_D)], 0, surface, 0, 52, user=True)
    s.add(f'<path d="{d}" fill="{band}"/>')
    d3 = " ".join(("M" if i == 0 else "L") + f"{f(x)} {f(y)}" for i, (x, y) in enumerate(edge))
    s.add(f'<path d="{d3}" fill="none" stroke="#3f5f9a" stroke-width="3.5" stroke-linejoin="round"/>')
    # Cracks and glints in the ice.
    for k in range(6):
        cx = 20 + k * 42 + rng.uniform(-6, 6)
        s.add(f'<path d="M{f(cx)} {surface + 6} L{f(cx + 5)} {surface + 12} L{f(cx + 2)} {surface + 18}" '
              f'fill="none" stroke="#ffffff" stroke-width="2" stroke-opacity="0.8" stroke-linecap="round"/>')
    # Lumps of snow lying on the ice, wrapped across the seam; they stand a little above the surface.
    lumps = []
    x = 6.0
    while x < Wd:
        lumps.append((x, rng.uniform(8, 18), rng.uniform(3, 7)))
        x += rng.uniform(22, 44)
    for ox in (-Wd, 0, Wd):
        for (lx, w, h) in lumps:
            if -30 < lx + ox < Wd + 30:
                cx = lx + ox
                s.add(f'<path d="M{f(cx - w)} {surface + 2} Q{f(cx - w * 0.5)} {f(surface - h)} {f(cx)} '
                      f'{f(surface - h)} Q{f(cx + w * 0.5)} {f(surface - h)} {f(cx + w)} {surface + 2} Z" '
                      f'fill="{SNOW}" stroke="#6d76b0" stroke-width="2.6" stroke-linejoin="round"/>')
    s.add(f'<rect x="-4" y="{surface}" width="{Wd + 8}" height="5" fill="{ICE_L}"/>')
    s.add(f'<path d="M-4 {surface + 6} L{Wd + 4} {surface + 6}" stroke="#3f5f9a" stroke-width="1.5" '
          f'stroke-opacity="0.5"/>')
    s.add(f'<rect x="-4" y="{surface + 2}" width="{Wd + 8}" height="2" fill="#ffffff" fill-opacity="0.7"/>')
    return Sprite(s, pivot_px(s, Wd / 2, surface),
                  note="seamless horizontally; pivot on the drive surface, snow lumps stand above it")


MW, MH = 1280, 720


@sprite("ui", "world_bg_snow")
def _menu_bg():
    s = Svg(MW, MH)
    sky = s.lin([(0, "#23266a"), (0.5, "#6a5cae"), (0.85, "#c99cd2"), (1, "#f4cadb")])
    s.add(f'<rect width="{MW}" height="{MH}" fill="{sky}"/>')
    glow = s.rad([(0, ("#fdf6ff", 0.35)), (1, ("#fdf6ff", 0))], cx=0.8, cy=0.2, r=0.4)
    s.add(f'<rect width="{MW}" height="{MH}" fill="{glow}"/>')
    s.add(_ridge(420, [(70, 1.7), (30, 4.1)], "#d8d6f2", "#6a64a8", 5, seed=31))
    s.add(_ridge(520, [(34, 1.3), (12, 3.0)], "#b9c2e6", "#6d76b0", 6, seed=32))
    s.add(_ridge(600, [(22, 1.8), (8, 4.2)], "#e4e9f8", "#6d76b0", 6, seed=33))
    s.add(_ridge(675, [(10, 2.5), (4, 6.0)], "#a9e4f5", "#3f5f9a", 6, seed=34))
    _vignette(s)
    return Sprite(s, (0.5, 0.5), note="level select behind the snowy peaks' levels; stretch to the screen")


@sprite("ui", "world_cover_snow")
def _cover():
    Wc, Hc = 512, 384
    s = Svg(Wc, Hc)
    sky = s.lin([(0, "#2a2c74"), (0.6, "#7a68b8"), (1, "#f0c6da")])
    inner = [f'<rect width="{Wc}" height="{Hc}" fill="{sky}"/>']
    moon = s.rad([(0, ("#fdf6ff", 0.85)), (1, ("#d9cdf5", 0))])
    inner.append(f'<circle cx="400" cy="84" r="80" fill="{moon}"/><circle cx="400" cy="84" r="34" fill="#f4f0ff" '
                 f'stroke="#8a80b8" stroke-width="6"/>')
    for (x, y, r) in [(60, 50, 2.5), (150, 90, 2), (240, 40, 3), (310, 120, 2), (470, 170, 2.5)]:
        inner.append(f'<circle cx="{x}" cy="{y}" r="{r}" fill="#ffffff"/>')
    # Peaks with their snow caps.
    for (px, top, w, col) in [(120, 110, 170, "#c9c6ec"), (300, 80, 200, "#dcdaf4"), (470, 130, 150, "#c9c6ec")]:
        inner.append(f'<path d="M{px - w} 300 L{px} {top} L{px + w} 300 Z" fill="{col}" stroke="#5f5a9a" '
                     f'stroke-width="6" stroke-linejoin="round"/>'
                     f'<path d="M{px} {top} L{px + w * 0.7} 300 L{px + w * 0.15} 300 Z" fill="#8f8ac8" '
                     f'fill-opacity="0.5"/>'
                     f'<path d="M{px} {top} L{px - w * 0.28} {top + 70} L{px - w * 0.1} {top + 56} L{px + w * 0.05} '
                     f'{top + 74} L{px + w * 0.28} {top + 70} Z" fill="#ffffff"/>')
    inner.append(_hills_row(Wc, 300, 14, 1.5, 0.8, "#e4e9f8", "#6d76b0", Hc))
    inner.append(f'<rect x="0" y="334" width="{Wc}" height="60" fill="#d9e2f5"/>'
                 f'<rect x="0" y="324" width="{Wc}" height="14" fill="#a9e4f5" stroke="#3f5f9a" stroke-width="5"/>')
    # Spikes on the road and the car jumping them.
    for k in range(5):
        x = 220 + k * 18
        inner.append(f'<path d="M{x - 9} 326 L{x} 296 L{x + 9} 326 Z" fill="#c4cbd8" stroke="{OUTLINE}" '
                     f'stroke-width="4" stroke-linejoin="round"/>')
    for x, h in [(60, 120), (470, 100)]:
        inner.append(f'<path d="M{x} {324 - h} L{x + h * 0.35} 324 L{x - h * 0.35} 324 Z" fill="{PINE}" '
                     f'stroke="{OUTLINE}" stroke-width="5" stroke-linejoin="round"/>'
                     f'<path d="M{x} {324 - h} L{x + h * 0.14} {324 - h * 0.6} L{x - h * 0.14} {324 - h * 0.6} Z" '
                     f'fill="#ffffff"/>')
    inner.append(_mini_car(270, 220, -10))
    _card_frame(s, Wc, Hc, "".join(inner))
    return Sprite(s, (0.5, 0.5), note="world cover: snowy peaks at dusk")
