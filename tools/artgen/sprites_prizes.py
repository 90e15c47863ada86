"""Tutorial hint and prize art: the hint banner, the prize chest (closed and open), coin
icons, the prize bar's milestone gift, the offer spinner and the overlay's ray burst."""
import math

from registry import Sprite, sprite, pivot_px
from svgkit import OUTLINE, Svg, circle, ellipse, f, path, poly, rrect, shade

SW = 7


@sprite("tutorial", "hint_panel")
def _hint_panel():
    # A dark, slightly see-through speech banner: white text reads on it over sky, hills and dirt alike.
    W, H = 256, 160
    s = Svg(W, H)
    s.shadow(rrect(8, 14, 240, 132, 40), dy=0, opacity=0.25)
    s.add(f'<rect x="6" y="6" width="244" height="132" rx="40" fill="#2b2340" fill-opacity="0.86" '
          f'stroke="#ffffff" stroke-width="6"/>')
    s.add(f'<rect x="6" y="6" width="244" height="132" rx="40" fill="none" stroke="{OUTLINE}" stroke-width="2"/>')
    sh = s.lin([(0, ("#ffffff", 0.18)), (1, ("#ffffff", 0))])
    s.add(f'<rect x="22" y="14" width="212" height="30" rx="15" fill="{sh}"/>')
    return Sprite(s, (0.5, 0.5), border=(56, 56, 56, 56), note="9-slice tutorial hint banner")


@sprite("tutorial", "icon_fire_ring")
def _icon_fire_ring():
    # The whole burning hoop, small enough to read as an icon beside a hint.
    S = 128
    s = Svg(S, S)
    c, r = S / 2, 40
    for i in range(14):
        a = 2 * math.pi * i / 14
        tip = (c + (r + 20) * math.cos(a), c + (r + 20) * math.sin(a))
        l = (c + (r + 4) * math.cos(a - 0.2), c + (r + 4) * math.sin(a - 0.2))
        rr = (c + (r + 4) * math.cos(a + 0.2), c + (r + 4) * math.sin(a + 0.2))
        s.add(poly([l, tip, rr])(f'fill="#ff9f1c" stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round"'))
    s.add(circle(c, c, r)(f'fill="none" stroke="{OUTLINE}" stroke-width="22"'))
    s.add(circle(c, c, r)(f'fill="none" stroke="#f04a3c" stroke-width="12"'))
    s.add(circle(c, c, r)(f'fill="none" stroke="#ffd23f" stroke-width="4"'))
    return Sprite(s, (0.5, 0.5), note="fire ring icon for the tutorial hint")


def _chest(s, x, y, w, h, open_lid):
    wood, wood_l, wood_d = "#c77a32", "#f0a860", "#8a4a1a"
    gold, gold_l, gold_d = "#ffd23f", "#fff1a6", "#e89a1c"
    body_top = y + h * 0.38
    s.shadow(rrect(x + 4, body_top + 10, w - 8, h * 0.62, 14), dy=0, opacity=0.25)
    if open_lid:
        # The lid tipped back, the glow of the coins inside.
        glow = s.rad([(0, ("#fff7c0", 0.95)), (1, ("#ffd23f", 0))])
        s.add(f'<ellipse cx="{f(x + w / 2)}" cy="{f(body_top)}" rx="{f(w * 0.55)}" ry="{f(h * 0.42)}" fill="{glow}"/>')
        s.cel(rrect(x + 6, y - h * 0.02, w - 12, h * 0.3, 16), wood, wood_l, wood_d, sw=SW, top=4, bottom=6)
        s.add(ellipse(x + w / 2, body_top + 4, w * 0.42, h * 0.09)(f'fill="#3a2412" stroke="{OUTLINE}" stroke-width="5"'))
        for i, (cx, cy) in enumerate([(0.36, -0.02), (0.5, -0.06), (0.64, -0.01), (0.43, 0.02), (0.57, 0.03)]):
            s.cel(ellipse(x + w * cx, body_top + h * cy, 17, 11), gold, gold_l, gold_d, sw=4, top=2, bottom=3)
    s.cel(rrect(x, body_top, w, h * 0.62, 14), wood, wood_l, wood_d, sw=SW, top=5, bottom=8)
    for k in (0.2, 0.8):
        s.add(f'<rect x="{f(x + w * k - 9)}" y="{f(body_top)}" width="18" height="{f(h * 0.62)}" '
              f'fill="{gold}" stroke="{OUTLINE}" stroke-width="5"/>')
    if not open_lid:
        s.cel(rrect(x - 4, y + h * 0.1, w + 8, h * 0.32, 18), wood, wood_l, wood_d, sw=SW, top=4, bottom=6)
        for k in (0.2, 0.8):
            s.add(f'<rect x="{f(x + w * k - 9)}" y="{f(y + h * 0.1)}" width="18" height="{f(h * 0.32)}" '
                  f'fill="{gold}" stroke="{OUTLINE}" stroke-width="5"/>')
    s.cel(rrect(x + w / 2 - 18, body_top - 14, 36, 40, 8), gold, gold_l, gold_d, sw=5, top=3, bottom=4)
    s.add(circle(x + w / 2, body_top + 4, 5)(f'fill="{OUTLINE}"'))


@sprite("prizes", "chest_closed")
def _chest_closed():
    W, H = 280, 240
    s = Svg(W, H)
    _chest(s, 30, 20, 220, 200, False)
    return Sprite(s, (0.5, 0.5), note="the hidden prize: a closed chest")


@sprite("prizes", "chest_open")
def _chest_open():
    W, H = 280, 240
    s = Svg(W, H)
    _chest(s, 30, 20, 220, 200, True)
    return Sprite(s, (0.5, 0.5), note="the opened chest, same canvas as chest_closed")


def _coin(s, cx, cy, r):
    gold, gold_l, gold_d = "#ffd23f", "#fff1a6", "#e89a1c"
    s.add(circle(cx, cy + r * 0.16, r)(f'fill="{gold_d}" stroke="{OUTLINE}" stroke-width="{SW}"'))
    s.cel(circle(cx, cy, r), gold, gold_l, gold_d, sw=SW, top=4, bottom=6,
          gloss=(cx - r * 0.3, cy - r * 0.45, r * 0.4, r * 0.18, -20))
    s.add(circle(cx, cy, r * 0.66)(f'fill="none" stroke="{gold_d}" stroke-width="5"'))
    s.add(f'<text x="{f(cx)}" y="{f(cy + r * 0.34)}" text-anchor="middle" font-family="DejaVu Sans" '
          f'font-weight="bold" font-size="{f(r * 0.95)}" fill="#ffffff" stroke="{OUTLINE}" stroke-width="5" '
          f'paint-order="stroke">$</text>')


@sprite("prizes", "coins_small")
def _coins_small():
    S = 200
    s = Svg(S, S)
    _coin(s, 100, 104, 66)
    return Sprite(s, (0.5, 0.5), note="prize icon: one big coin")


@sprite("prizes", "coins_pile")
def _coins_pile():
    S = 220
    s = Svg(S, S)
    for cx, cy, r in [(70, 140, 50), (150, 140, 50), (110, 88, 56)]:
        _coin(s, cx, cy, r)
    return Sprite(s, (0.5, 0.5), note="prize icon: a pile of coins (the boosted prize)")


@sprite("prizes", "milestone_gift")
def _gift():
    S = 96
    s = Svg(S, S)
    s.cel(rrect(14, 38, 68, 50, 8), "#9b5de5", "#cfa8ff", "#6a34b0", sw=5, top=3, bottom=5)
    s.cel(rrect(8, 26, 80, 18, 6), "#9b5de5", "#cfa8ff", "#6a34b0", sw=5, top=2, bottom=3)
    s.add(f'<rect x="41" y="26" width="14" height="62" fill="#ffd23f" stroke="{OUTLINE}" stroke-width="4"/>')
    for sign in (-1, 1):
        s.add(ellipse(48 + sign * 14, 18, 14, 9)(f'fill="#ffd23f" stroke="{OUTLINE}" stroke-width="4"'))
    s.add(circle(48, 22, 6)(f'fill="#ffd23f" stroke="{OUTLINE}" stroke-width="4"'))
    return Sprite(s, (0.5, 0.0), note="prize bar milestone marker; pivot at its foot")


@sprite("prizes", "spinner")
def _spinner():
    S = 96
    s = Svg(S, S)
    c = S / 2
    for i in range(8):
        a = 2 * math.pi * i / 8
        x, y = c + 30 * math.cos(a), c + 30 * math.sin(a)
        s.add(circle(x, y, 5 + i * 0.9)(f'fill="#ffffff" fill-opacity="{f(0.3 + i * 0.09)}" '
                                         f'stroke="{OUTLINE}" stroke-width="3"'))
    return Sprite(s, (0.5, 0.5), note="offer loading spinner; turn it")


@sprite("prizes", "rays")
def _rays():
    S = 512
    s = Svg(S, S)
    c = S / 2
    glow = s.rad([(0, ("#fff7c0", 0.9)), (0.55, ("#ffd23f", 0.35)), (1, ("#ffd23f", 0))])
    for i in range(16):
        a0 = 2 * math.pi * i / 16
        a1 = a0 + math.pi / 22
        s.add(poly([(c, c), (c + 250 * math.cos(a0), c + 250 * math.sin(a0)),
                    (c + 250 * math.cos(a1), c + 250 * math.sin(a1))])(f'fill="{glow}"'))
    s.add(circle(c, c, 150)(f'fill="{glow}"'))
    return Sprite(s, (0.5, 0.5), note="ray burst behind a won prize")
