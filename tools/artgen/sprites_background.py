"""Backdrops: sky, three parallax layers (seamless horizontally), clouds and the sun."""
import math
import random

from registry import Sprite, sprite
from svgkit import OUTLINE, Svg, circle, f, path, shade, smooth_closed

W = 2048


@sprite("background", "sky")
def _sky():
    s = Svg(128, 1024)
    g = s.lin([(0, "#2f8fe8"), (0.45, "#5ebcf5"), (0.8, "#a6e2fb"), (1, "#e4f8ff")])
    s.add(f'<rect width="128" height="1024" fill="{g}"/>')
    return Sprite(s, (0.5, 0.5), note="vertical gradient; stretch to the view")


def periodic(x, terms):
    """A smooth function with period W built from whole-number harmonics."""
    return sum(a * math.sin(2 * math.pi * k * x / W + ph) for k, a, ph in terms)


def ridge(samples, fn):
    return [(x, fn(x)) for x in samples]


def wrap_dist(a, b):
    d = abs(a - b) % W
    return min(d, W - d)


@sprite("background", "mountains_far")
def _mountains():
    H = 560
    s = Svg(W, H)
    rng = random.Random(31)
    base, lit, shadow, snow = "#8e9fd6", "#aebbe6", "#7282bf", "#f4f7ff"
    line = "#5a669e"
    peaks = []
    x = 0.0
    while x < W - 60:
        h = rng.uniform(230, 420)
        w = rng.uniform(170, 280)
        peaks.append((x + rng.uniform(-20, 20), h, w))
        x += rng.uniform(170, 260)

    def height(px):
        best = 60.0
        for (cx, h, w) in peaks:
            d = wrap_dist(px, cx)
            if d < w:
                t = d / w
                best = max(best, h * (1 - t) ** 1.15)
        return best + 14 * math.sin(2 * math.pi * 9 * px / W)

    step = 8
    xs = [i * step for i in range(-2, W // step + 3)]  # past both edges so strokes wrap cleanly
    top = [(x, H - height(x)) for x in xs]
    sil = f"M{f(top[0][0])} {H} " + " ".join(f"L{f(x)} {f(y)}" for x, y in top) + f" L{f(top[-1][0])} {H} Z"
    # Haze gradient: the layer fades a little towards its foot.
    g = s.lin([(0, base), (1, shade(base, 0.25))], 0, 0, 0, 1)
    s.add(f'<path d="{sil}" fill="{g}"/>')
    cid = s.clip(f'<path d="{sil}"/>')
    parts = [f'<g clip-path="{cid}">']
    for (cx, h, w) in peaks:
        for ox in (-W, 0, W):
            px = cx + ox
            if px < -w or px > W + w:
                continue
            ay = H - height(cx % W)
            # Shaded right face, lit sliver on the left, snow cap.
            parts.append(f'<path d="M{f(px)} {f(ay - 4)} L{f(px + w * 0.9)} {H} L{f(px + w * 0.05)} {H} '
                         f'L{f(px + w * 0.12)} {f(ay + h * 0.5)} Z" fill="{shadow}" fill-opacity="0.7"/>')
            parts.append(f'<path d="M{f(px)} {f(ay)} L{f(px - w * 0.3)} {f(ay + h * 0.55)} '
                         f'L{f(px - w * 0.18)} {f(ay + h * 0.5)} Z" fill="{lit}" fill-opacity="0.8"/>')
            if h > 300:
                cap = h * 0.22
                zig = []
                n = 6
                for i in range(n + 1):
                    zx = px - cap * 0.9 + i * cap * 1.8 / n
                    zy = ay + cap * (0.75 if i % 2 else 1.0)
                    zig.append(f"L{f(zx)} {f(zy)}")
                parts.append(f'<path d="M{f(px - 40)} {f(ay - 20)} L{f(px + 40)} {f(ay - 20)} '
                             f'L{f(px + cap * 0.9)} {f(ay + cap)} {" ".join(reversed(zig))} Z" '
                             f'fill="{snow}"/>')
    parts.append("</g>")
    s.add("".join(parts))
    s.add(f'<path d="M{f(top[0][0])} {f(top[0][1])} ' + " ".join(f"L{f(x)} {f(y)}" for x, y in top) +
          f'" fill="none" stroke="{line}" stroke-width="5" stroke-linejoin="round"/>')
    return Sprite(s, (0.5, 0.0), note="seamless horizontally; pivot bottom centre")


def _hill_layer(H, terms, y0, colours, line, rng, deco):
    s = Svg(W, H)
    step = 8
    xs = [i * step for i in range(-2, W // step + 3)]  # past both edges so strokes wrap cleanly
    top = [(x, y0 - periodic(x, terms)) for x in xs]
    sil = f"M{f(top[0][0])} {H} " + " ".join(f"L{f(x)} {f(y)}" for x, y in top) + f" L{f(top[-1][0])} {H} Z"
    g = s.lin([(0, colours[0]), (0.35, colours[1]), (1, colours[2])], 0, min(y for _, y in top), 0, H,
              user=True)
    s.add(f'<path d="{sil}" fill="{g}"/>')
    cid = s.clip(f'<path d="{sil}"/>')
    s.add(f'<g clip-path="{cid}">{deco(s, top)}</g>')
    s.add(f'<path d="M{f(top[0][0])} {f(top[0][1])} ' + " ".join(f"L{f(x)} {f(y)}" for x, y in top) +
          f'" fill="none" stroke="{line}" stroke-width="5" stroke-linejoin="round"/>')
    return s


@sprite("background", "hills_mid")
def _hills():
    rng = random.Random(41)
    H = 480
    terms = [(3, 70, 0.4), (5, 40, 1.9), (8, 22, 0.7), (13, 8, 2.2)]

    def deco(s, top):
        out = []
        # Rim light along the crest, then a nearer, darker row of hills inside the same layer.
        crest = " ".join(f"L{f(x)} {f(y + 9)}" for x, y in top)
        out.append(f'<path d="M{f(top[0][0])} {f(top[0][1] + 9)} {crest}" fill="none" stroke="#c4f27f" '
                   f'stroke-opacity="0.7" stroke-width="7" stroke-linejoin="round"/>')
        front_terms = [(4, 36, 2.6), (7, 18, 0.2), (11, 7, 1.3)]
        front = [(x, 330 - periodic(x, front_terms)) for x, _ in top]
        fd = f"M{f(front[0][0])} {H} " + " ".join(f"L{f(x)} {f(y)}" for x, y in front) + f" L{f(front[-1][0])} {H} Z"
        fg = s.lin([(0, "#7fd04e"), (1, "#3f8a33")], 0, 280, 0, H, user=True)
        out.append(f'<path d="{fd}" fill="{fg}"/>')
        fcrest = " ".join(f"L{f(x)} {f(y + 8)}" for x, y in front)
        out.append(f'<path d="M{f(front[0][0])} {f(front[0][1] + 8)} {fcrest}" fill="none" stroke="#b0ea72" '
                   f'stroke-opacity="0.6" stroke-width="6"/>')
        out.append(f'<path d="M{f(front[0][0])} {f(front[0][1])} ' + " ".join(f"L{f(x)} {f(y)}" for x, y in front) +
                   f'" fill="none" stroke="#2f6d2c" stroke-width="5" stroke-linejoin="round"/>')
        trees = []
        x = 20.0
        while x < W:
            trees.append(x)
            x += rng.uniform(60, 190)
        for tx in trees:
            i = int(tx // 8) + 2
            ty = top[i][1] + rng.uniform(26, 70)
            r = rng.uniform(11, 17)
            for ox in (-W, 0, W):
                cx = tx + ox
                if -30 < cx < W + 30:
                    out.append(f'<rect x="{f(cx - 2.5)}" y="{f(ty)}" width="5" height="{f(r + 6)}" fill="#6d5a3e"/>')
                    out.append(f'<circle cx="{f(cx)}" cy="{f(ty)}" r="{f(r)}" fill="#4fa53a" '
                               f'stroke="#2f6d2c" stroke-width="3.5"/>'
                               f'<circle cx="{f(cx - r * 0.3)}" cy="{f(ty - r * 0.3)}" r="{f(r * 0.4)}" '
                               f'fill="#8fd45a"/>')
        return "".join(out)
    s = _hill_layer(H, terms, 200, ("#9be05c", "#74c447", "#4f9c3a"), "#2f6d2c", rng, deco)
    return Sprite(s, (0.5, 0.0), note="seamless horizontally; pivot bottom centre")


@sprite("background", "bushes_near")
def _bushes():
    rng = random.Random(51)
    H = 400
    s = Svg(W, H)
    ground_y = 330
    items = []
    x = 0.0
    while x < W:
        kind = rng.choice(["bush", "bush", "tree", "bush", "pine"])
        items.append((x, kind, rng.random()))
        x += rng.uniform(70, 170)
    g = s.lin([(0, "#3f9a34"), (1, "#2a6e27")])
    shapes = []
    for (ix, kind, seed) in items:
        r2 = random.Random(seed)
        for ox in (-W, 0, W):
            cx = ix + ox
            if cx < -220 or cx > W + 220:
                continue
            if kind == "tree":
                h = r2.uniform(150, 220)
                shapes.append(("trunk", cx, ground_y, h))
                blobs = [(cx + r2.uniform(-30, 30), ground_y - h + r2.uniform(-10, 30), r2.uniform(40, 60))
                         for _ in range(3)]
                shapes.append(("canopy", blobs))
            elif kind == "pine":
                h = r2.uniform(170, 240)
                shapes.append(("pine", cx, ground_y, h))
            else:
                blobs = [(cx + dx, ground_y - r2.uniform(10, 40), r2.uniform(30, 55))
                         for dx in (-40, 0, 40)]
                shapes.append(("bush", blobs))
            r2 = random.Random(seed)
    green, green_l, green_d = "#49b13a", "#86dc57", "#2f7d2a"
    for shp in shapes:
        if shp[0] == "trunk":
            _, cx, gy, h = shp
            s.cel(path(f"M{f(cx - 10)} {gy} L{f(cx - 7)} {f(gy - h)} L{f(cx + 7)} {f(gy - h)} "
                       f"L{f(cx + 10)} {gy} Z"), "#8a6140", "#b1845a", "#5f4029", sw=4.5)
        elif shp[0] == "pine":
            _, cx, gy, h = shp
            s.cel(path(f"M{f(cx - 8)} {gy} L{f(cx - 8)} {f(gy - 40)} L{f(cx + 8)} {f(gy - 40)} L{f(cx + 8)} {gy} Z"),
                  "#8a6140", "#b1845a", "#5f4029", sw=4.5)
            for k in range(3):
                ty = gy - 30 - k * h * 0.28
                wd = 70 - k * 16
                s.cel(path(f"M{f(cx)} {f(ty - h * 0.42)} Q{f(cx + wd * 0.4)} {f(ty - h * 0.2)} "
                           f"{f(cx + wd)} {f(ty)} Q{f(cx)} {f(ty + 14)} {f(cx - wd)} {f(ty)} "
                           f"Q{f(cx - wd * 0.4)} {f(ty - h * 0.2)} {f(cx)} {f(ty - h * 0.42)} Z"),
                      "#2f9444", "#5fc466", "#1f6a34", sw=4.5, top=5, bottom=7)
        else:
            blobs = shp[1]
            col = green if shp[0] == "bush" else "#3fa33a"
            d = "".join(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(r)}"/>' for x, y, r in blobs)
            # Outline first (fat stroke under), then fills, so the union reads as one shape.
            s.add("".join(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(r)}" fill="{OUTLINE}" '
                          f'stroke="{OUTLINE}" stroke-width="9"/>' for x, y, r in blobs))
            s.add("".join(f'<circle cx="{f(x)}" cy="{f(y + 5)}" r="{f(r)}" fill="{green_d}"/>' for x, y, r in blobs))
            s.add("".join(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(r - 4)}" fill="{col}"/>' for x, y, r in blobs))
            s.add("".join(f'<circle cx="{f(x - r * 0.32)}" cy="{f(y - r * 0.34)}" r="{f(r * 0.36)}" '
                          f'fill="{green_l}" fill-opacity="0.85"/>' for x, y, r in blobs))
            del d
    # Ground strip the bushes stand on.
    s.add(f'<rect x="0" y="{ground_y - 6}" width="{W}" height="{H - ground_y + 6}" fill="{g}"/>')
    s.add(f'<path d="M0 {ground_y - 6} L{W} {ground_y - 6}" stroke="{OUTLINE}" stroke-width="5"/>')
    s.add(f'<rect x="0" y="{ground_y - 3}" width="{W}" height="5" fill="#5fbf46"/>')
    return Sprite(s, (0.5, 0.0), note="seamless horizontally; pivot bottom centre")


def cloud(seed, w, h, nblobs):
    rng = random.Random(seed)
    s = Svg(w, h)
    blobs = []
    base_y = h * 0.68
    for i in range(nblobs):
        t = (i + 0.5) / nblobs
        cx = w * (0.12 + 0.76 * t)
        r = h * (0.2 + 0.22 * math.sin(math.pi * t)) * rng.uniform(0.85, 1.15)
        blobs.append((cx, base_y - r * 0.55 + rng.uniform(-4, 4), r))
    flat = f'<rect x="{f(w * 0.1)}" y="{f(base_y - h * 0.18)}" width="{f(w * 0.8)}" height="{f(h * 0.24)}" rx="{f(h * 0.12)}"/>'
    union = "".join(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(r)}"/>' for x, y, r in blobs) + flat
    line = "#7da7d6"
    s.add(f'<g fill="{line}" stroke="{line}" stroke-width="10" stroke-linejoin="round">{union}</g>')
    s.add(f'<g fill="#d7e9fb">{union}</g>')
    cid = s.clip(union)
    s.add(f'<g clip-path="{cid}"><g transform="translate(0,-{f(h * 0.09)})" fill="#ffffff">{union}</g></g>')
    for x, y, r in blobs:
        s.add(f'<ellipse cx="{f(x - r * 0.25)}" cy="{f(y - r * 0.35)}" rx="{f(r * 0.35)}" '
              f'ry="{f(r * 0.22)}" fill="#ffffff"/>')
    return Sprite(s, (0.5, 0.5))


sprite("background", "cloud_1")(lambda: cloud(61, 420, 190, 4))
sprite("background", "cloud_2")(lambda: cloud(62, 300, 150, 3))
sprite("background", "cloud_3")(lambda: cloud(63, 540, 210, 5))


@sprite("background", "sky_haze")
def _sky_haze():
    # One world unit of a seamless tile: soft specks of light on a diagonal lattice. A tiled background
    # samples it in world units over the sky, so it drifts by as the camera travels.
    S = 64
    s = Svg(S, S)
    for cx, cy, r, a in ((16, 16, 9, 0.2), (48, 48, 6, 0.14)):
        g = s.rad([(0, ("#ffffff", a)), (0.6, ("#ffffff", a * 0.5)), (1, ("#ffffff", 0))])
        s.add(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{g}"/>')
    return Sprite(s, (0.5, 0.5), note="seamless tile, one world unit; tiled background over the sky")


@sprite("background", "sun")
def _sun():
    S = 360
    s = Svg(S, S)
    c = S / 2
    glow = s.rad([(0, ("#fff7c2", 0.9)), (0.45, ("#ffe680", 0.45)), (1, ("#ffe680", 0))])
    s.add(f'<circle cx="{c}" cy="{c}" r="{c}" fill="{glow}"/>')
    rays = []
    for i in range(12):
        a = math.radians(i * 30)
        a1, a2 = a - 0.13, a + 0.13
        rays.append(f"M{f(c + 92 * math.cos(a1))} {f(c + 92 * math.sin(a1))} "
                    f"L{f(c + 150 * math.cos(a))} {f(c + 150 * math.sin(a))} "
                    f"L{f(c + 92 * math.cos(a2))} {f(c + 92 * math.sin(a2))} Z")
    s.add(f'<path d="{" ".join(rays)}" fill="#ffd84a" stroke="#f0a020" stroke-width="5" '
          f'stroke-linejoin="round"/>')
    s.cel(circle(c, c, 96), "#ffd23f", "#fff0a0", "#f5a623", sw=7, outline="#e08a12", top=7, bottom=10,
          gloss=(c - 36, c - 40, 26, 16, -30))
    # A friendly face.
    s.add(f'<ellipse cx="{f(c - 30)}" cy="{f(c - 8)}" rx="8" ry="12" fill="{OUTLINE}"/>'
          f'<ellipse cx="{f(c + 30)}" cy="{f(c - 8)}" rx="8" ry="12" fill="{OUTLINE}"/>'
          f'<circle cx="{f(c - 27)}" cy="{f(c - 13)}" r="3" fill="#fff"/>'
          f'<circle cx="{f(c + 33)}" cy="{f(c - 13)}" r="3" fill="#fff"/>'
          f'<path d="M{f(c - 28)} {f(c + 22)} Q{c} {f(c + 48)} {f(c + 28)} {f(c + 22)}" fill="none" '
          f'stroke="{OUTLINE}" stroke-width="7" stroke-linecap="round"/>'
          f'<ellipse cx="{f(c - 52)}" cy="{f(c + 18)}" rx="13" ry="8" fill="#ff8a5c" fill-opacity="0.6"/>'
          f'<ellipse cx="{f(c + 52)}" cy="{f(c + 18)}" rx="13" ry="8" fill="#ff8a5c" fill-opacity="0.6"/>')
    return Sprite(s, (0.5, 0.5))
