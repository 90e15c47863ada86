"""Interface sprites: candy-style buttons with a pressed-depth band, icons in white with the house
outline, 9-slice panels and bars, medals, hearts, toggles, the speedometer, the logo, world covers."""
import math
import random

from registry import Sprite, sprite, pivot_px
from svgkit import (OUTLINE, Svg, circle, ellipse, f, path, poly, rrect, shade, smooth_closed,
                    star_points, blob_path)

FONT = "DejaVu Sans"
COLOURS = {
    "green": ("#5ccf3a", "#a6f26a", "#2f9a2a"),
    "blue": ("#3d9cf0", "#95d4ff", "#1f64b8"),
    "orange": ("#ff9f1c", "#ffd070", "#d2620a"),
    "red": ("#f04a3c", "#ff9a80", "#b0242e"),
    "yellow": ("#ffd23f", "#fff1a6", "#e89a1c"),
    "purple": ("#9b5de5", "#cfa8ff", "#6a34b0"),
    "grey": ("#a3abb9", "#d6dce6", "#6b7485"),
}
SW = 7          # outline width of interface art
DEPTH = 10      # height of the darker band under a button face


def candy(s, shape_at, colour, depth=DEPTH, gloss=True):
    """A button body: soft shadow, darker depth band, shaded face with a glossy top.

    shape_at(dy) returns an element factory for the face shape moved down by dy."""
    base, light, dark = COLOURS[colour]
    s.shadow(shape_at(depth + 4), dy=0, opacity=0.22)
    side = shape_at(depth)
    s.add(side(f'fill="{shade(dark, -0.15)}" stroke="{OUTLINE}" stroke-width="{SW}" stroke-linejoin="round"'))
    return s.cel(shape_at(0), base, light, dark, sw=SW, top=5, bottom=7)


def glyph(s, d, sw=7, fill="#ffffff", rule="nonzero"):
    """White icon shape with the house outline and a small drop shadow."""
    s.add(f'<path d="{d}" transform="translate(0,4)" fill="{OUTLINE}" fill-opacity="0.3" '
          f'stroke="{OUTLINE}" stroke-opacity="0.3" stroke-width="{sw * 2}" stroke-linejoin="round" '
          f'fill-rule="{rule}"/>')
    s.add(f'<path d="{d}" fill="{fill}" stroke="{OUTLINE}" stroke-width="{sw * 2}" stroke-linejoin="round" '
          f'paint-order="stroke" fill-rule="{rule}"/>')


def glyph_union(s, ds, sw=7, fill="#ffffff"):
    """Several overlapping parts drawn as one icon: all outlines first, then all fills."""
    for d in ds:
        s.add(f'<path d="{d}" transform="translate(0,4)" fill="{OUTLINE}" fill-opacity="0.3" '
              f'stroke="{OUTLINE}" stroke-opacity="0.3" stroke-width="{sw * 2}" stroke-linejoin="round"/>')
    for d in ds:
        s.add(f'<path d="{d}" fill="{OUTLINE}" stroke="{OUTLINE}" stroke-width="{sw * 2}" stroke-linejoin="round"/>')
    for d in ds:
        s.add(f'<path d="{d}" fill="{fill}"/>')


def stroke_glyph(s, d, width, sw=7):
    s.add(f'<path d="{d}" transform="translate(0,4)" fill="none" stroke="{OUTLINE}" stroke-opacity="0.3" '
          f'stroke-width="{width + sw * 2}" stroke-linecap="round" stroke-linejoin="round"/>')
    s.add(f'<path d="{d}" fill="none" stroke="{OUTLINE}" stroke-width="{width + sw * 2}" '
          f'stroke-linecap="round" stroke-linejoin="round"/>'
          f'<path d="{d}" fill="none" stroke="#ffffff" stroke-width="{width}" stroke-linecap="round" '
          f'stroke-linejoin="round"/>')


def label(s, x, y, text, size, fill="#ffffff", sw=10, anchor="middle", spacing=2):
    s.add(f'<text x="{f(x)}" y="{f(y + 5)}" text-anchor="{anchor}" font-family="{FONT}" font-weight="bold" '
          f'font-size="{size}" letter-spacing="{spacing}" fill="{OUTLINE}" fill-opacity="0.3" stroke="{OUTLINE}" '
          f'stroke-opacity="0.3" stroke-width="{sw}" stroke-linejoin="round">{text}</text>')
    s.add(f'<text x="{f(x)}" y="{f(y)}" text-anchor="{anchor}" font-family="{FONT}" font-weight="bold" '
          f'font-size="{size}" letter-spacing="{spacing}" fill="{fill}" stroke="{OUTLINE}" stroke-width="{sw}" '
          f'stroke-linejoin="round" paint-order="stroke">{text}</text>')


# ---- icon shapes centred on (c, c) with half size k ---------------------------------------------
def icon_gear(c, cy, k):
    pts = []
    teeth = 8
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4) - math.pi / 2
        r = k if (i % 4) in (0, 1) else k * 0.74
        pts.append((c + r * math.cos(a), cy + r * math.sin(a)))
    d = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in pts) + "Z"
    h = k * 0.32
    d += f" M{f(c + h)} {f(cy)} A{f(h)} {f(h)} 0 1 0 {f(c - h)} {f(cy)} A{f(h)} {f(h)} 0 1 0 {f(c + h)} {f(cy)} Z"
    return d


def icon_home(c, cy, k):
    return (f"M{f(c)} {f(cy - k)} L{f(c + k)} {f(cy - k * 0.05)} L{f(c + k * 0.7)} {f(cy - k * 0.05)} "
            f"L{f(c + k * 0.7)} {f(cy + k * 0.85)} L{f(c + k * 0.22)} {f(cy + k * 0.85)} L{f(c + k * 0.22)} "
            f"{f(cy + k * 0.3)} L{f(c - k * 0.22)} {f(cy + k * 0.3)} L{f(c - k * 0.22)} {f(cy + k * 0.85)} "
            f"L{f(c - k * 0.7)} {f(cy + k * 0.85)} L{f(c - k * 0.7)} {f(cy - k * 0.05)} L{f(c - k)} "
            f"{f(cy - k * 0.05)} Z")


def icon_play(c, cy, k):
    return smooth_tri(c + k * 0.12, cy, k)


def smooth_tri(c, cy, k):
    pts = [(c - k * 0.62, cy - k * 0.85), (c + k * 0.85, cy), (c - k * 0.62, cy + k * 0.85)]
    from svgkit import rounded_poly_path
    return rounded_poly_path(pts, k * 0.18)


def icon_next(c, cy, k):
    from svgkit import rounded_poly_path
    tri = rounded_poly_path([(c - k * 0.75, cy - k * 0.8), (c + k * 0.45, cy), (c - k * 0.75, cy + k * 0.8)], k * 0.15)
    bar = rounded_poly_path([(c + k * 0.5, cy - k * 0.8), (c + k * 0.85, cy - k * 0.8), (c + k * 0.85, cy + k * 0.8),
                             (c + k * 0.5, cy + k * 0.8)], k * 0.1)
    return tri + " " + bar


def icon_close(c, cy, k):
    w = k * 0.3
    out = []
    for a in (45, -45):
        r = math.radians(a)
        dx, dy = math.cos(r), math.sin(r)
        px, py = -dy, dx
        p = [(c - dx * k + px * w, cy - dy * k + py * w), (c + dx * k + px * w, cy + dy * k + py * w),
             (c + dx * k - px * w, cy + dy * k - py * w), (c - dx * k - px * w, cy - dy * k - py * w)]
        from svgkit import rounded_poly_path
        out.append(rounded_poly_path(p, w * 0.9))
    return out


def icon_arrow(c, cy, k, direction):
    """Chevron pointing left (-1) or right (+1)."""
    s = direction
    from svgkit import rounded_poly_path
    p = [(c - s * k * 0.35, cy - k * 0.9), (c + s * k * 0.65, cy), (c - s * k * 0.35, cy + k * 0.9),
         (c - s * k * 0.75, cy + k * 0.55), (c + s * k * 0.05, cy), (c - s * k * 0.75, cy - k * 0.55)]
    return rounded_poly_path(p, k * 0.12)


def icon_back(c, cy, k):
    from svgkit import rounded_poly_path
    p = [(c - k * 0.9, cy), (c - k * 0.05, cy - k * 0.8), (c - k * 0.05, cy - k * 0.32), (c + k * 0.85, cy - k * 0.32),
         (c + k * 0.85, cy + k * 0.32), (c - k * 0.05, cy + k * 0.32), (c - k * 0.05, cy + k * 0.8)]
    return rounded_poly_path(p, k * 0.1)


def icon_bolt(c, cy, k):
    from svgkit import rounded_poly_path
    p = [(c + k * 0.2, cy - k), (c - k * 0.6, cy + k * 0.15), (c - k * 0.05, cy + k * 0.15), (c - k * 0.3, cy + k),
         (c + k * 0.6, cy - k * 0.2), (c + k * 0.05, cy - k * 0.2), (c + k * 0.35, cy - k)]
    return rounded_poly_path(p, k * 0.06)


def icon_pause(c, cy, k):
    return [f"M{f(c - k * 0.65)} {f(cy - k * 0.8)} h{f(k * 0.45)} v{f(k * 1.6)} h{f(-k * 0.45)} Z",
            f"M{f(c + k * 0.2)} {f(cy - k * 0.8)} h{f(k * 0.45)} v{f(k * 1.6)} h{f(-k * 0.45)} Z"]


def round_button(colour, draw_icon, R=72):
    W = 2 * R + 16
    s = Svg(W, W + DEPTH + 6)
    c, cy = W / 2, R + 6
    candy(s, lambda dy: circle(c, cy + dy, R), colour)
    s.add(f'<ellipse cx="{f(c - R * 0.28)}" cy="{f(cy - R * 0.5)}" rx="{f(R * 0.42)}" ry="{f(R * 0.2)}" '
          f'transform="rotate(-20 {f(c - R * 0.28)} {f(cy - R * 0.5)})" fill="#fff" fill-opacity="0.45"/>')
    draw_icon(s, c, cy, R * 0.52)
    return Sprite(s, pivot_px(s, c, cy), note="round button; pivot at the face centre")


def _icon_drawer(kind):
    def draw(s, c, cy, k):
        if kind == "settings":
            glyph(s, icon_gear(c, cy, k), rule="evenodd")
        elif kind == "home":
            glyph(s, icon_home(c, cy, k))
        elif kind == "restart":
            # Clockwise circular arrow: an open arc with the head at its end.
            r = k * 0.7
            a0, a1 = math.radians(160), math.radians(160 + 290)
            d = (f"M{f(c + r * math.cos(a0))} {f(cy + r * math.sin(a0))} A{f(r)} {f(r)} 0 1 1 "
                 f"{f(c + r * math.cos(a1))} {f(cy + r * math.sin(a1))}")
            ex, ey = c + r * math.cos(a1), cy + r * math.sin(a1)
            tx, ty = -math.sin(a1), math.cos(a1)
            nx, ny = math.cos(a1), math.sin(a1)
            from svgkit import rounded_poly_path
            head = rounded_poly_path([(ex + tx * k * 0.55, ey + ty * k * 0.55),
                                      (ex + nx * k * 0.5 - tx * k * 0.15, ey + ny * k * 0.5 - ty * k * 0.15),
                                      (ex - nx * k * 0.5 - tx * k * 0.15, ey - ny * k * 0.5 - ty * k * 0.15)], k * 0.08)
            s.add(f'<path d="{d}" transform="translate(0,4)" fill="none" stroke="{OUTLINE}" stroke-opacity="0.3" '
                  f'stroke-width="{f(k * 0.34 + 14)}" stroke-linecap="round"/>')
            s.add(f'<path d="{head}" transform="translate(0,4)" fill="{OUTLINE}" fill-opacity="0.3" '
                  f'stroke="{OUTLINE}" stroke-opacity="0.3" stroke-width="14" stroke-linejoin="round"/>')
            s.add(f'<path d="{d}" fill="none" stroke="{OUTLINE}" stroke-width="{f(k * 0.34 + 14)}" stroke-linecap="round"/>')
            s.add(f'<path d="{head}" fill="{OUTLINE}" stroke="{OUTLINE}" stroke-width="14" stroke-linejoin="round"/>')
            s.add(f'<path d="{d}" fill="none" stroke="#ffffff" stroke-width="{f(k * 0.34)}" stroke-linecap="round"/>')
            s.add(f'<path d="{head}" fill="#ffffff"/>')
        elif kind == "next":
            glyph(s, icon_next(c, cy, k))
        elif kind == "play":
            glyph(s, icon_play(c, cy, k))
        elif kind == "close":
            glyph_union(s, icon_close(c, cy, k * 0.85))
        elif kind == "back":
            glyph(s, icon_back(c, cy, k))
        elif kind == "arrow_left":
            glyph(s, icon_arrow(c - k * 0.1, cy, k, -1))
        elif kind == "arrow_right":
            glyph(s, icon_arrow(c + k * 0.1, cy, k, 1))
        elif kind == "pause":
            glyph_union(s, icon_pause(c, cy, k))
        elif kind == "boost":
            glyph(s, icon_bolt(c, cy, k * 1.1), fill="#fff36a")
    return draw


for _name, _colour in [("settings", "blue"), ("home", "orange"), ("restart", "yellow"), ("next", "green"),
                       ("play", "green"), ("close", "red"), ("back", "blue"), ("arrow_left", "blue"),
                       ("arrow_right", "blue")]:
    sprite("ui", f"button_{_name}")(lambda n=_name, c=_colour: round_button(c, _icon_drawer(n)))

sprite("ui", "button_pause")(lambda: round_button("blue", _icon_drawer("pause"), R=56))
sprite("ui", "button_boost")(lambda: round_button("orange", _icon_drawer("boost"), R=84))


def pedal(kind):
    W, H = 230, 300
    s = Svg(W, H)
    colour = "green" if kind == "accelerate" else "red"
    base, light, dark = COLOURS[colour]
    # Metal frame with the coloured rubber pad inside; ribs for grip; an arrow shows the way.
    frame = lambda dy: rrect(12, 8 + dy, 206, 266, 40)
    s.shadow(frame(DEPTH + 4), dy=0, opacity=0.22)
    s.add(frame(DEPTH)(f'fill="#4a4f5e" stroke="{OUTLINE}" stroke-width="{SW}"'))
    s.cel(frame(0), "#c7d0dc", "#f2f6fa", "#7d8797", sw=SW, top=5, bottom=7)
    s.cel(rrect(32, 28, 166, 226, 28), base, light, dark, sw=5, top=5, bottom=7)
    for k in range(6):
        y = 52 + k * 34
        s.add(f'<rect x="50" y="{y}" width="130" height="14" rx="7" fill="{shade(dark, -0.2)}"/>'
              f'<rect x="50" y="{y + 10}" width="130" height="4" rx="2" fill="{light}" fill-opacity="0.8"/>')
    s.add(f'<ellipse cx="78" cy="44" rx="34" ry="8" fill="#fff" fill-opacity="0.45"/>')
    c, cy = W / 2, 140
    if kind == "accelerate":
        glyph(s, icon_arrow(c + 8, cy, 52, 1))
    else:
        glyph(s, icon_arrow(c - 8, cy, 52, -1))
    for x, y in [(34, 30), (196, 30), (34, 252), (196, 252)]:
        s.add(f'<circle cx="{x}" cy="{y}" r="5" fill="#8a94a4" stroke="{OUTLINE}" stroke-width="2.5"/>')
    return Sprite(s, (0.5, 0.5), note="large touch pedal")


sprite("ui", "pedal_accelerate")(lambda: pedal("accelerate"))
sprite("ui", "pedal_brake")(lambda: pedal("brake"))


@sprite("ui", "button_play_big")
def _play_big():
    W, H = 540, 210
    s = Svg(W, H)
    candy(s, lambda dy: rrect(10, 10 + dy, 520, 170, 85), "green")
    s.add('<rect x="80" y="26" width="300" height="26" rx="13" fill="#fff" fill-opacity="0.4"/>')
    glyph(s, icon_play(104, 95, 44))
    label(s, 336, 124, "JOGAR", 78, sw=12, spacing=3)
    return Sprite(s, pivot_px(s, W / 2, 95), note="big play button with its caption")


@sprite("ui", "panel")
def _panel():
    S = 256
    s = Svg(S, S)
    s.shadow(rrect(8, 14, 240, 236, 50), dy=0, opacity=0.25)
    base, light, dark = COLOURS["blue"]
    s.cel(rrect(6, 6, 244, 236, 50), base, light, dark, sw=SW + 1, top=7, bottom=12)
    # Inner cream field with its own thin outline and an inner shadow at its top edge.
    s.add(f'<rect x="34" y="34" width="188" height="176" rx="28" fill="#fff7e2" stroke="{OUTLINE}" stroke-width="5"/>')
    sh = s.lin([(0, (OUTLINE, 0.18)), (1, (OUTLINE, 0))])
    s.add(f'<rect x="36.5" y="36.5" width="183" height="18" rx="26" fill="{sh}"/>')
    # Bolts in the corners of the frame.
    for x, y in [(22, 22), (234, 22), (22, 222), (234, 222)]:
        s.add(f'<circle cx="{x}" cy="{y}" r="5.5" fill="{light}" stroke="{OUTLINE}" stroke-width="3"/>')
    return Sprite(s, (0.5, 0.5), border=(80, 80, 80, 80), note="9-slice popup frame")


def button_bg(colour):
    W, H = 128, 108
    s = Svg(W, H)
    candy(s, lambda dy: rrect(8, 6 + dy, 112, 84, 26), colour)
    s.add('<rect x="30" y="14" width="68" height="12" rx="6" fill="#fff" fill-opacity="0.4"/>')
    return Sprite(s, pivot_px(s, W / 2, 48), border=(34, 44, 34, 32), note="9-slice button background")


sprite("ui", "button_bg")(lambda: button_bg("green"))
sprite("ui", "button_bg_orange")(lambda: button_bg("orange"))
sprite("ui", "button_bg_blue")(lambda: button_bg("blue"))


@sprite("ui", "progress_bg")
def _progress_bg():
    W, H = 256, 56
    s = Svg(W, H)
    s.add(f'<rect x="4" y="4" width="248" height="48" rx="24" fill="#3a3154" stroke="{OUTLINE}" stroke-width="{SW}"/>')
    sh = s.lin([(0, ("#000000", 0.35)), (1, ("#000000", 0))])
    s.add(f'<rect x="10" y="10" width="236" height="14" rx="7" fill="{sh}"/>')
    s.add(f'<rect x="14" y="40" width="228" height="4" rx="2" fill="#ffffff" fill-opacity="0.15"/>')
    return Sprite(s, (0.5, 0.5), border=(28, 20, 28, 20), note="9-slice bar trough; the fill goes 8 px inside")


@sprite("ui", "progress_fill")
def _progress_fill():
    W, H = 240, 40
    s = Svg(W, H)
    s.cel(rrect(2, 2, 236, 36, 18), "#ffb52e", "#ffe680", "#e0700c", sw=4, top=5, bottom=6)
    s.add('<rect x="16" y="8" width="208" height="7" rx="3.5" fill="#fff" fill-opacity="0.55"/>')
    return Sprite(s, (0.5, 0.5), border=(20, 14, 20, 14), note="9-slice bar fill")


def medal(kind):
    W, H = 160, 200
    s = Svg(W, H)
    c, cy, r = 80, 126, 62
    if kind == "empty":
        s.add(f'<circle cx="{c}" cy="{cy}" r="{r}" fill="{OUTLINE}" fill-opacity="0.28" stroke="{OUTLINE}" '
              f'stroke-opacity="0.6" stroke-width="{SW}"/>')
        s.add(f'<circle cx="{c}" cy="{cy}" r="{r - 14}" fill="none" stroke="#ffffff" stroke-opacity="0.35" '
              f'stroke-width="5" stroke-dasharray="14 10"/>')
        st = star_points(c, cy + 3, 30, 13)
        s.add(f'<polygon points="{" ".join(f"{f(x)},{f(y)}" for x, y in st)}" fill="#ffffff" fill-opacity="0.25"/>')
        return Sprite(s, pivot_px(s, c, cy), note="no-medal slot; pivot at the disc centre")
    metal = {"bronze": ("#de8a4a", "#ffc08a", "#a0552a"),
             "silver": ("#c7d2dc", "#ffffff", "#7d8a99"),
             "gold": ("#ffcc33", "#fff3a0", "#e0900c")}[kind]
    # Ribbon behind the disc.
    s.cel(path("M40 6 L72 6 L96 92 L64 92 Z"), "#3d7fe0", "#8fc0ff", "#2454a8", sw=5, top=3, bottom=4)
    s.cel(path("M120 6 L88 6 L64 92 L96 92 Z"), "#ee3d3a", "#ff8466", "#b0242e", sw=5, top=3, bottom=4)
    s.cel(circle(c, cy, r), metal[0], metal[1], metal[2], sw=SW, top=6, bottom=9)
    s.add(f'<circle cx="{c}" cy="{cy}" r="{r - 14}" fill="{metal[2]}" fill-opacity="0.35"/>'
          f'<circle cx="{c}" cy="{cy + 2}" r="{r - 15}" fill="none" stroke="{metal[1]}" stroke-width="3"/>')
    st = star_points(c, cy + 3, 32, 14)
    d = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in st) + "Z"
    s.cel(path(d), metal[0], metal[1], metal[2], sw=5, top=2.5, bottom=3.5)
    s.add(f'<ellipse cx="{c - 24}" cy="{cy - 32}" rx="18" ry="9" transform="rotate(-30 {c - 24} {cy - 32})" '
          f'fill="#fff" fill-opacity="0.55"/>')
    return Sprite(s, pivot_px(s, c, cy), note="medal on its ribbon; pivot at the disc centre")


for _m in ("bronze", "silver", "gold", "empty"):
    sprite("ui", f"medal_{_m}")(lambda m=_m: medal(m))


@sprite("ui", "medal_marker")
def _marker():
    s = Svg(72, 80)
    top = [(36, 6), (64, 30), (36, 74), (8, 30)]
    s.cel(poly(top), "#4fd2ff", "#b8f0ff", "#1f8fd0", sw=5, top=3, bottom=5)
    s.add(f'<path d="M8 30 L64 30 M22 30 L36 6 L50 30 L36 74 L22 30" fill="none" stroke="{OUTLINE}" '
          f'stroke-opacity="0.45" stroke-width="2"/>'
          f'<path d="M24 18 L36 8 L30 26 Z" fill="#fff" fill-opacity="0.8"/>')
    return Sprite(s, (0.5, 0.5), note="threshold marker on the score bar")


def heart(full):
    s = Svg(112, 104)
    d = ("M56 96 C30 78 8 62 8 38 C8 20 22 8 36 8 C46 8 52 14 56 22 C60 14 66 8 76 8 C90 8 104 20 104 38 "
         "C104 62 82 78 56 96 Z")
    if full:
        s.cel(path(d), "#f0413c", "#ff9080", "#b01f2e", sw=SW, top=5, bottom=8,
              gloss=(34, 30, 12, 8, -35))
    else:
        s.add(f'<path d="{d}" fill="{OUTLINE}" fill-opacity="0.3" stroke="{OUTLINE}" stroke-opacity="0.7" '
              f'stroke-width="{SW}" stroke-linejoin="round"/>')
        s.add(f'<path d="{d}" transform="translate(56 52) scale(0.72) translate(-56 -52)" fill="none" '
              f'stroke="#ffffff" stroke-opacity="0.3" stroke-width="5" stroke-dasharray="12 9"/>')
    return Sprite(s, (0.5, 0.5))


sprite("ui", "heart_full")(lambda: heart(True))
sprite("ui", "heart_empty")(lambda: heart(False))


def draw_lock(s, cx, top, scale=1.0):
    k = scale
    shackle = f"M{f(cx - 22 * k)} {f(top + 52 * k)} L{f(cx - 22 * k)} {f(top + 30 * k)} A{f(22 * k)} {f(22 * k)} 0 0 1 " \
              f"{f(cx + 22 * k)} {f(top + 30 * k)} L{f(cx + 22 * k)} {f(top + 52 * k)}"
    s.add(f'<path d="{shackle}" fill="none" stroke="{OUTLINE}" stroke-width="{f(22 * k)}" stroke-linecap="round"/>'
          f'<path d="{shackle}" fill="none" stroke="#c7d2dc" stroke-width="{f(10 * k)}" stroke-linecap="round"/>'
          f'<path d="M{f(cx - 24 * k)} {f(top + 40 * k)} L{f(cx - 24 * k)} {f(top + 30 * k)}" stroke="#fff" '
          f'stroke-width="{f(3 * k)}" stroke-linecap="round"/>')
    s.cel(rrect(cx - 38 * k, top + 48 * k, 76 * k, 62 * k, 14 * k), "#ffc629", "#fff0a0", "#e0900c",
          sw=6 * k, top=4 * k, bottom=6 * k)
    s.add(f'<circle cx="{f(cx)}" cy="{f(top + 72 * k)}" r="{f(9 * k)}" fill="{OUTLINE}"/>'
          f'<path d="M{f(cx - 4 * k)} {f(top + 74 * k)} L{f(cx - 6 * k)} {f(top + 96 * k)} L{f(cx + 6 * k)} '
          f'{f(top + 96 * k)} L{f(cx + 4 * k)} {f(top + 74 * k)} Z" fill="{OUTLINE}"/>')


@sprite("ui", "lock")
def _lock():
    s = Svg(96, 124)
    draw_lock(s, 48, 6)
    return Sprite(s, (0.5, 0.5))


@sprite("ui", "star")
def _star():
    s = Svg(128, 128)
    st = star_points(64, 68, 58, 26)
    d = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in st) + "Z"
    s.cel(path(d), "#ffd23f", "#fff3a6", "#f09a12", sw=SW, top=5, bottom=8, gloss=(48, 46, 12, 7, -30))
    return Sprite(s, (0.5, 0.5))


def level_button(state):
    W, H = 172, 184
    s = Svg(W, H)
    colour = {"unlocked": "orange", "locked": "grey", "finished": "green"}[state]
    candy(s, lambda dy: rrect(10, 10 + dy, 152, 152, 40), colour)
    s.add('<rect x="34" y="20" width="90" height="16" rx="8" fill="#fff" fill-opacity="0.4"/>')
    if state == "locked":
        draw_lock(s, 86, 26, 0.85)
    if state == "finished":
        # A small gold star badge in the corner; the level number stays readable in the middle.
        st = star_points(142, 28, 26, 12)
        d = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in st) + "Z"
        s.cel(path(d), "#ffd23f", "#fff3a6", "#f09a12", sw=5, top=3, bottom=4)
    return Sprite(s, pivot_px(s, W / 2, 86), note="level button; the number label goes on the face centre")


for _st in ("unlocked", "locked", "finished"):
    sprite("ui", f"level_button_{_st}")(lambda st=_st: level_button(st))


def toggle(on, knob_icon=None):
    W, H = 184, 104
    s = Svg(W, H)
    base, light, dark = COLOURS["green" if on else "grey"]
    s.shadow(rrect(8, 14, 168, 80, 40), dy=0, opacity=0.22)
    s.add(f'<rect x="8" y="8" width="168" height="80" rx="40" fill="{dark}" stroke="{OUTLINE}" stroke-width="{SW}"/>')
    s.add(f'<rect x="14" y="14" width="156" height="70" rx="35" fill="{base}"/>')
    sh = s.lin([(0, ("#000000", 0.25)), (1, ("#000000", 0))])
    s.add(f'<rect x="14" y="14" width="156" height="20" rx="10" fill="{sh}"/>')
    if on:
        s.add(f'<path d="M46 48 L58 60 L80 36" fill="none" stroke="{OUTLINE}" stroke-width="18" stroke-linecap="round" '
              f'stroke-linejoin="round"/><path d="M46 48 L58 60 L80 36" fill="none" stroke="#ffffff" stroke-width="8" '
              f'stroke-linecap="round" stroke-linejoin="round"/>')
    else:
        for d in icon_close(136, 48, 14):
            s.add(f'<path d="{d}" fill="{OUTLINE}" stroke="{OUTLINE}" stroke-width="8" stroke-linejoin="round"/>')
        for d in icon_close(136, 48, 14):
            s.add(f'<path d="{d}" fill="#ffffff"/>')
    kx = 134 if on else 50
    s.cel(circle(kx, 46, 34), "#ffffff", "#ffffff", "#c2cadb", sw=SW, top=4, bottom=7,
          gloss=(kx - 10, 32, 12, 6, -20))
    if knob_icon:
        s.add(knob_icon(kx, 48, on))
        return Sprite(s, (0.5, 0.5), note="the ghost car setting's toggle; a see-through car on the knob")
    return Sprite(s, (0.5, 0.5))


def ghost_car_icon(x, y, on):
    """The ghost car on the ghosts toggle's knob: the car's outline, see-through, blue when shown."""
    body, wheel = ("#3d9cf0", "#1f64b8") if on else ("#a3abb9", "#6b7485")
    return (f'<g transform="translate({x} {y}) scale(0.4)" opacity="{0.8 if on else 0.6}">'
            f'<path d="M-70 4 L-46 2 L-40 -22 Q-30 -34 -18 -20 L26 -20 L34 -34 L40 -18 L62 -16 Q76 -10 74 10 '
            f'L-70 14 Z" fill="{body}" fill-opacity="0.55" stroke="{OUTLINE}" stroke-width="10" '
            f'stroke-linejoin="round"/>'
            f'<circle cx="-44" cy="16" r="18" fill="{wheel}" fill-opacity="0.6" stroke="{OUTLINE}" stroke-width="8"/>'
            f'<circle cx="48" cy="16" r="18" fill="{wheel}" fill-opacity="0.6" stroke="{OUTLINE}" stroke-width="8"/>'
            f'</g>')


sprite("ui", "toggle_on")(lambda: toggle(True))
sprite("ui", "toggle_off")(lambda: toggle(False))
sprite("ui", "toggle_ghost_on")(lambda: toggle(True, ghost_car_icon))
sprite("ui", "toggle_ghost_off")(lambda: toggle(False, ghost_car_icon))


@sprite("ui", "slider_track")
def _slider_track():
    W, H = 256, 44
    s = Svg(W, H)
    s.add(f'<rect x="4" y="6" width="248" height="32" rx="16" fill="#3a3154" stroke="{OUTLINE}" stroke-width="6"/>')
    sh = s.lin([(0, ("#000000", 0.35)), (1, ("#000000", 0))])
    s.add(f'<rect x="10" y="11" width="236" height="10" rx="5" fill="{sh}"/>')
    return Sprite(s, (0.5, 0.5), border=(22, 12, 22, 12), note="9-slice slider track")


@sprite("ui", "slider_handle")
def _slider_handle():
    s = Svg(88, 96)
    candy(s, lambda dy: circle(44, 40 + dy, 34), "yellow", depth=8)
    s.add('<ellipse cx="34" cy="26" rx="12" ry="6" transform="rotate(-25 34 26)" fill="#fff" fill-opacity="0.55"/>')
    return Sprite(s, pivot_px(s, 44, 40))


@sprite("ui", "speedometer_dial")
def _dial():
    S = 320
    s = Svg(S, S)
    c = S / 2
    s.shadow(circle(c, c + 6, 150), dy=0, opacity=0.25)
    s.cel(circle(c, c, 150), "#c7d0dc", "#f2f6fa", "#7d8797", sw=SW, top=5, bottom=8)
    face = s.rad([(0, "#4a3f70"), (1, "#251d3d")], cx=0.5, cy=0.4, r=0.6)
    s.add(f'<circle cx="{c}" cy="{c}" r="128" fill="{face}" stroke="{OUTLINE}" stroke-width="5"/>')
    # Coloured speed band over the top half: from the left (standing still) to the right (top speed).
    segs = [("#5ccf3a", 180, 240), ("#ffd23f", 240, 300), ("#f04a3c", 300, 360)]
    for col, a0, a1 in segs:
        r = 104
        p0 = (c + r * math.cos(math.radians(a0)), c + r * math.sin(math.radians(a0)))
        p1 = (c + r * math.cos(math.radians(a1)), c + r * math.sin(math.radians(a1)))
        s.add(f'<path d="M{f(p0[0])} {f(p0[1])} A{r} {r} 0 0 1 {f(p1[0])} {f(p1[1])}" fill="none" '
              f'stroke="{col}" stroke-width="18"/>')
    s.add(f'<path d="M{c - 113} {c} A113 113 0 0 1 {c + 113} {c}" fill="none" stroke="{OUTLINE}" stroke-width="3"/>'
          f'<path d="M{c - 95} {c} A95 95 0 0 1 {c + 95} {c}" fill="none" stroke="{OUTLINE}" stroke-width="3"/>')
    for i in range(11):
        a = math.radians(180 + i * 18)
        r1, r2 = (76, 92) if i % 2 == 0 else (82, 92)
        s.add(f'<line x1="{f(c + r1 * math.cos(a))}" y1="{f(c + r1 * math.sin(a))}" x2="{f(c + r2 * math.cos(a))}" '
              f'y2="{f(c + r2 * math.sin(a))}" stroke="#ffffff" stroke-width="{5 if i % 2 == 0 else 3}" '
              f'stroke-linecap="round"/>')
    s.add(f'<ellipse cx="{c - 50}" cy="{c - 92}" rx="46" ry="16" transform="rotate(-28 {c - 50} {c - 92})" '
          f'fill="#fff" fill-opacity="0.12"/>')
    return Sprite(s, (0.5, 0.5), note="needle hub at the centre; speed text fits below it")


@sprite("ui", "speedometer_needle")
def _needle():
    W, H = 44, 140
    s = Svg(W, H)
    c, hub = W / 2, 118
    s.cel(path(f"M{c} 6 L{c + 8} {hub} L{c - 8} {hub} Z"), "#f04a3c", "#ff9a80", "#b0242e", sw=4, top=2, bottom=3)
    s.cel(circle(c, hub, 16), "#c7d0dc", "#f2f6fa", "#7d8797", sw=5, top=3, bottom=4)
    s.add(f'<circle cx="{c}" cy="{hub}" r="5" fill="{OUTLINE}"/>')
    return Sprite(s, pivot_px(s, c, hub), note="points up at rotation 0; pivot at the hub")


@sprite("ui", "logo")
def _logo():
    W, H = 1040, 380
    s = Svg(W, H)
    rng = random.Random(5)
    # Speed swoosh behind the word.
    s.cel(path("M40 250 C220 180 700 170 1000 120 L1010 170 C700 240 260 262 60 300 Z"), "#3d9cf0",
          "#95d4ff", "#1f64b8", sw=SW + 2, top=6, bottom=9)
    for (x, y, r) in [(90, 80, 22), (960, 280, 26), (990, 60, 16), (150, 330, 14)]:
        st = star_points(x, y, r, r * 0.42)
        d = "M" + " L".join(f"{f(a)} {f(b)}" for a, b in st) + "Z"
        s.cel(path(d), "#ffd23f", "#fff3a6", "#f09a12", sw=5, top=2.5, bottom=3.5)
    text = "Bramblix"
    widths = {"B": 128, "r": 80, "a": 112, "m": 160, "b": 118, "l": 58, "i": 58, "x": 112}
    g = s.lin([(0, "#fff3a0"), (0.45, "#ffd23f"), (1, "#ff9f1c")], 0, 0, 0, 1)
    total = sum(widths[ch] for ch in text)
    x = (W - total) / 2
    for i, ch in enumerate(text):
        rot = rng.uniform(-7, 7)
        y = 250 + (10 if i % 2 else -6)
        cx = x + widths[ch] / 2
        common = (f'x="{f(cx)}" y="{f(y)}" text-anchor="middle" font-family="{FONT}" font-weight="bold" '
                  f'font-size="200" transform="rotate({f(rot)} {f(cx)} {f(y - 70)})"')
        s.add(f'<text {common} dy="14" fill="{OUTLINE}" stroke="{OUTLINE}" stroke-width="34" stroke-linejoin="round">{ch}</text>')
        s.add(f'<text {common} fill="#d2620a" stroke="{OUTLINE}" stroke-width="28" stroke-linejoin="round" '
              f'dy="10">{ch}</text>')
        s.add(f'<text {common} fill="#d2620a" dy="10">{ch}</text>')
        s.add(f'<text {common} fill="{g}" stroke="{OUTLINE}" stroke-width="10" stroke-linejoin="round" '
              f'paint-order="stroke">{ch}</text>')
        x += widths[ch]
    return Sprite(s, (0.5, 0.5), note="game title")


def _card_frame(s, W, H, inner):
    cid = s.clip(f'<rect x="12" y="12" width="{W - 24}" height="{H - 24}" rx="34"/>')
    s.shadow(rrect(12, 18, W - 24, H - 24, 34), dy=0, opacity=0.28)
    s.add(f'<g clip-path="{cid}">{inner}</g>')
    s.add(f'<rect x="12" y="12" width="{W - 24}" height="{H - 24}" rx="34" fill="none" stroke="#ffffff" '
          f'stroke-width="10"/><rect x="7" y="7" width="{W - 14}" height="{H - 14}" rx="38" fill="none" '
          f'stroke="{OUTLINE}" stroke-width="{SW}"/><rect x="17" y="17" width="{W - 34}" height="{H - 34}" rx="30" '
          f'fill="none" stroke="{OUTLINE}" stroke-width="3" stroke-opacity="0.6"/>')


def _hills_row(W, y0, amp, k, ph, fill, line, H):
    pts = [(x, y0 - amp * math.sin(2 * math.pi * k * x / W + ph) - amp * 0.4 * math.sin(2 * math.pi * 2.3 * k * x / W))
           for x in range(0, W + 9, 8)]
    d = f"M0 {H} " + " ".join(f"L{f(x)} {f(y)}" for x, y in pts) + f" L{W} {H} Z"
    return f'<path d="{d}" fill="{fill}" stroke="{line}" stroke-width="6" stroke-linejoin="round"/>'


@sprite("ui", "world_cover_hills")
def _cover_hills():
    W, H = 512, 384
    s = Svg(W, H)
    sky = s.lin([(0, "#3fa3f0"), (1, "#c8f0ff")])
    inner = [f'<rect width="{W}" height="{H}" fill="{sky}"/>']
    sun = s.rad([(0, ("#fff7c2", 0.9)), (1, ("#ffe680", 0))])
    inner.append(f'<circle cx="400" cy="90" r="90" fill="{sun}"/><circle cx="400" cy="90" r="40" fill="#ffd23f" '
                 f'stroke="#e08a12" stroke-width="6"/>')
    for (x, y, sc) in [(120, 80, 1.0), (300, 60, 0.7)]:
        inner.append(f'<g transform="translate({x} {y}) scale({sc})"><g fill="#7da7d6" stroke="#7da7d6" stroke-width="10">'
                     f'<circle cx="-30" cy="8" r="24"/><circle cx="5" cy="-6" r="32"/><circle cx="40" cy="10" r="22"/>'
                     f'<rect x="-52" y="8" width="112" height="26" rx="13"/></g><g fill="#ffffff">'
                     f'<circle cx="-30" cy="8" r="24"/><circle cx="5" cy="-6" r="32"/><circle cx="40" cy="10" r="22"/>'
                     f'<rect x="-52" y="8" width="112" height="26" rx="13"/></g></g>')
    inner.append(_hills_row(W, 230, 26, 1, 0.5, "#9fb0e0", "#5a669e", H))
    inner.append(_hills_row(W, 270, 30, 1.5, 2.0, "#8fdc5a", "#2f6d2c", H))
    inner.append(_hills_row(W, 310, 16, 2, 1.0, "#5fbf3e", "#2f6d2c", H))
    # Trees, a ramp and a little red car jumping off it.
    for x, y, r in [(70, 262, 22), (110, 270, 16), (450, 270, 20)]:
        inner.append(f'<rect x="{x - 4}" y="{y}" width="8" height="30" fill="#8a6140" stroke="{OUTLINE}" stroke-width="3"/>'
                     f'<circle cx="{x}" cy="{y}" r="{r}" fill="#3fa33a" stroke="{OUTLINE}" stroke-width="5"/>'
                     f'<circle cx="{x - r * 0.3}" cy="{y - r * 0.3}" r="{r * 0.4}" fill="#86dc57"/>')
    inner.append(f'<rect x="0" y="332" width="{W}" height="60" fill="#b86f3c"/>'
                 f'<rect x="0" y="322" width="{W}" height="16" fill="#6cc43f" stroke="{OUTLINE}" stroke-width="5"/>')
    inner.append(f'<path d="M150 324 L260 270 L260 324 Z" fill="#d08a45" stroke="{OUTLINE}" stroke-width="6" '
                 f'stroke-linejoin="round"/>')
    inner.append(_mini_car(340, 210, -14))
    s_inner = "".join(inner)
    _card_frame(s, W, H, s_inner)
    return Sprite(s, (0.5, 0.5), note="world cover: green hills")


def _mini_car(x, y, rot):
    return (f'<g transform="translate({x} {y}) rotate({rot})">'
            f'<path d="M-70 4 L-46 2 L-40 -22 Q-30 -34 -18 -20 L26 -20 L34 -34 L40 -18 L62 -16 Q76 -10 74 10 L-70 14 Z" '
            f'fill="#ee3d3a" stroke="{OUTLINE}" stroke-width="6" stroke-linejoin="round"/>'
            f'<rect x="-60" y="-10" width="126" height="7" fill="#ffd23f"/>'
            f'<circle cx="-36" cy="-44" r="15" fill="#f4f6fb" stroke="{OUTLINE}" stroke-width="5"/>'
            f'<path d="M-34 -50 L-20 -50 L-20 -40 L-34 -40 Z" fill="#4a8fd6" stroke="{OUTLINE}" stroke-width="3"/>'
            f'<circle cx="-44" cy="16" r="18" fill="#35303a" stroke="{OUTLINE}" stroke-width="5"/>'
            f'<circle cx="-44" cy="16" r="8" fill="#ffd23f" stroke="{OUTLINE}" stroke-width="3"/>'
            f'<circle cx="48" cy="16" r="18" fill="#35303a" stroke="{OUTLINE}" stroke-width="5"/>'
            f'<circle cx="48" cy="16" r="8" fill="#ffd23f" stroke="{OUTLINE}" stroke-width="3"/>'
            f'<path d="M-120 0 L-84 -6 M-124 18 L-90 12 M-110 -18 L-84 -20" stroke="#ffffff" stroke-width="6" '
            f'stroke-linecap="round"/></g>')


@sprite("ui", "world_cover_canyon")
def _cover_canyon():
    W, H = 512, 384
    s = Svg(W, H)
    sky = s.lin([(0, "#ff9a5a"), (0.6, "#ffd27a"), (1, "#fff0c0")])
    inner = [f'<rect width="{W}" height="{H}" fill="{sky}"/>']
    sun = s.rad([(0, ("#fff7c2", 0.95)), (1, ("#ffe680", 0))])
    inner.append(f'<circle cx="120" cy="110" r="100" fill="{sun}"/><circle cx="120" cy="110" r="46" fill="#fff0a0" '
                 f'stroke="#f0a020" stroke-width="6"/>')

    def mesa(x0, x1, top, base, col, line, cap):
        return (f'<path d="M{x0} {base} L{x0 + 18} {top + 30} L{x0 + 30} {top} L{x1 - 30} {top} L{x1 - 16} {top + 40} '
                f'L{x1} {base} Z" fill="{col}" stroke="{line}" stroke-width="6" stroke-linejoin="round"/>'
                f'<path d="M{x0 + 30} {top} L{x1 - 30} {top} L{x1 - 26} {top + 14} L{x0 + 26} {top + 14} Z" fill="{cap}"/>'
                f'<path d="M{x0 + 40} {top + 40} L{x0 + 40} {base} M{x1 - 60} {top + 60} L{x1 - 60} {base}" '
                f'stroke="{line}" stroke-opacity="0.4" stroke-width="5"/>')
    inner.append(mesa(250, 470, 120, 330, "#e0885a", "#9a4a2e", "#f2a878"))
    inner.append(mesa(-20, 170, 170, 330, "#d2744a", "#8a3e26", "#e89a6a"))
    inner.append(mesa(380, 560, 200, 330, "#c8643e", "#8a3e26", "#e0885a"))
    inner.append(_hills_row(W, 318, 10, 1.5, 0.3, "#f2c46a", "#b8782e", H))
    # Cacti.
    for x, y, sc in [(70, 300, 1.0), (440, 310, 0.8)]:
        inner.append(f'<g transform="translate({x} {y}) scale({sc})" stroke="{OUTLINE}" stroke-width="5" '
                     f'stroke-linejoin="round" fill="#4fa53a">'
                     f'<rect x="-10" y="-70" width="20" height="80" rx="10"/>'
                     f'<path d="M-10 -20 L-26 -20 Q-32 -20 -32 -28 L-32 -48 Q-32 -56 -25 -56 Q-18 -56 -18 -48 L-18 -34 L-10 -34 Z"/>'
                     f'<path d="M10 -30 L26 -30 Q32 -30 32 -38 L32 -54 Q32 -62 25 -62 Q18 -62 18 -54 L18 -44 L10 -44 Z"/>'
                     f'<path d="M-3 -60 L-3 0" stroke="#86dc57" stroke-width="4" fill="none"/></g>')
    inner.append(f'<rect x="0" y="334" width="{W}" height="60" fill="#d99a52"/>'
                 f'<rect x="0" y="326" width="{W}" height="12" fill="#f2c46a" stroke="{OUTLINE}" stroke-width="5"/>')
    inner.append(_mini_car(250, 240, 10))
    _card_frame(s, W, H, "".join(inner))
    return Sprite(s, (0.5, 0.5), note="world cover: desert canyon")


@sprite("ui", "glow_burst")
def _burst():
    S = 512
    s = Svg(S, S)
    c = S / 2
    fade = s.rad([(0, ("#ffffff", 1)), (0.55, ("#ffffff", 0.5)), (1, ("#ffffff", 0))])
    mid = s.uid("m")
    s.defs.append(f'<mask id="{mid}"><circle cx="{c}" cy="{c}" r="{c}" fill="{fade}"/></mask>')
    rays = []
    n = 16
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = a0 + math.pi / n * 0.9
        rays.append(f"M{c} {c} L{f(c + 400 * math.cos(a0))} {f(c + 400 * math.sin(a0))} "
                    f"L{f(c + 400 * math.cos(a1))} {f(c + 400 * math.sin(a1))} Z")
    core = s.rad([(0, ("#ffffff", 1)), (0.3, ("#fff3a0", 0.8)), (1, ("#ffd23f", 0))])
    s.add(f'<g mask="url(#{mid})"><path d="{" ".join(rays)}" fill="#fff3a0" fill-opacity="0.85"/>'
          f'<circle cx="{c}" cy="{c}" r="{c}" fill="{core}"/></g>')
    return Sprite(s, (0.5, 0.5), note="rotating reward glow")
