"""The stunt car: body (and its damaged stages), wheels, the ragdoll driver's parts, flames."""
import math
import random

from registry import Sprite, sprite, pivot_px
from svgkit import (OUTLINE, Svg, circle, ellipse, f, mix, path, poly, rrect, shade,
                    smooth_closed, star_points)

RED, RED_L, RED_D = "#ee3d3a", "#ff8466", "#b0242e"
YELLOW, YELLOW_D = "#ffd23f", "#e89a1c"
BLUE, BLUE_L, BLUE_D = "#3d7fe0", "#7fb5ff", "#2454a8"
SKIN = "#ffc891"
METAL, METAL_D = "#c7d2dc", "#7a8796"
CHAR = "#3a3438"

# Body canvas and where things sit on it (pixels, y down). The pivot is the body centre.
BW, BH = 260, 130
CX, CY = 130, 75
REAR_WHEEL = (57, 104)
FRONT_WHEEL = (203, 104)
ARCH_R = 39


def _body_path(dmg):
    """Outline of the car body; the hood crumples at the heavier damage stages."""
    rw, fw = REAR_WHEEL[0], FRONT_WHEEL[0]
    by = 101  # underside line between the arches
    dx = math.sqrt(ARCH_R ** 2 - (REAR_WHEEL[1] - by) ** 2)
    if dmg >= 3:
        hood = "L176 46 C190 44 198 54 210 48 C222 42 232 56 246 58 L246 64 C254 72 254 88 248 99"
    else:
        hood = "L176 46 C212 44 240 48 250 62 C255 70 255 88 248 99"
    return (f"M12 99 C4 90 4 60 10 48 L34 40 L86 42 Q92 56 104 56 L146 56 L152 48 {hood} "
            f"L{f(fw + dx)} {by} A{ARCH_R} {ARCH_R} 0 0 0 {f(fw - dx)} {by} "
            f"L{f(rw + dx)} {by} A{ARCH_R} {ARCH_R} 0 0 0 {f(rw - dx)} {by} Z")


def _dent(s, x, y, r, rot):
    """A dent: dark crescent with a light lip under it."""
    s.add(f'<path d="M{f(x - r)} {f(y)} Q{f(x)} {f(y - r * 0.8)} {f(x + r)} {f(y)}" '
          f'transform="rotate({f(rot)} {f(x)} {f(y)})" fill="none" stroke="{OUTLINE}" '
          f'stroke-opacity="0.55" stroke-width="2.5" stroke-linecap="round"/>')
    s.add(f'<path d="M{f(x - r * 0.8)} {f(y + 2.5)} Q{f(x)} {f(y - r * 0.4)} {f(x + r * 0.8)} '
          f'{f(y + 2.5)}" transform="rotate({f(rot)} {f(x)} {f(y)})" fill="none" stroke="#fff" '
          f'stroke-opacity="0.45" stroke-width="1.8" stroke-linecap="round"/>')


def _crack(s, x, y, rng, length=14, branches=3, colour=OUTLINE, width=1.6):
    for _ in range(branches):
        a = rng.uniform(0, 2 * math.pi)
        p = [(x, y)]
        for _ in range(3):
            a += rng.uniform(-0.6, 0.6)
            seg = length / 3 * rng.uniform(0.7, 1.2)
            p.append((p[-1][0] + seg * math.cos(a), p[-1][1] + seg * math.sin(a)))
        s.add(f'<polyline points="{" ".join(f"{f(px)},{f(py)}" for px, py in p)}" fill="none" '
              f'stroke="{colour}" stroke-width="{f(width)}" stroke-linejoin="round" '
              f'stroke-linecap="round"/>')


def _smoke(s, x, y, scale, dark, rng):
    col = "#4a454c" if dark else "#9c9aa3"
    hi = "#6b666e" if dark else "#c9c7cf"
    for i in range(4):
        px = x + i * 9 * scale + rng.uniform(-2, 2)
        py = y - i * 7 * scale
        r = (7 + i * 3.2) * scale
        s.add(f'<circle cx="{f(px)}" cy="{f(py)}" r="{f(r)}" fill="{col}" fill-opacity="0.8" '
              f'stroke="{OUTLINE}" stroke-opacity="0.5" stroke-width="2"/>')
        s.add(f'<circle cx="{f(px - r * 0.3)}" cy="{f(py - r * 0.3)}" r="{f(r * 0.45)}" '
              f'fill="{hi}" fill-opacity="0.8"/>')


def car_body(dmg):
    rng = random.Random(100 + dmg)
    s = Svg(BW, BH)
    burnt = dmg >= 4
    base = mix(RED, CHAR, [0, 0.06, 0.14, 0.26, 0.78][dmg])
    light = mix(RED_L, "#6a5f63", [0, 0.05, 0.12, 0.25, 0.8][dmg])
    dark = mix(RED_D, "#231e22", [0, 0.08, 0.16, 0.3, 0.8][dmg])
    stripe = mix(YELLOW, CHAR, [0, 0.05, 0.12, 0.25, 0.75][dmg])

    # Spoiler on struts at the rear (behind the body, so drawn first).
    tilt = [0, 0, 0, 8, 22][dmg]
    s.add(f'<g transform="rotate({f(tilt)} 30 42)">')
    s.add(f'<path d="M22 46 L18 26 M38 46 L36 26" stroke="{OUTLINE}" stroke-width="9" '
          f'stroke-linecap="round"/><path d="M22 46 L18 26 M38 46 L36 26" stroke="{METAL_D}" '
          f'stroke-width="4" stroke-linecap="round"/>')
    s.cel(path("M3 20 Q26 14 52 20 L50 30 Q26 26 5 30 Z"), base, light, dark, sw=4, top=2.5,
          bottom=3)
    s.add("</g>")

    # Roll bar behind the seat.
    bar = "M84 46 C84 22 94 12 106 16"
    s.add(f'<path d="{bar}" fill="none" stroke="{OUTLINE}" stroke-width="11" stroke-linecap="round"/>'
          f'<path d="{bar}" fill="none" stroke="{METAL}" stroke-width="5" stroke-linecap="round"/>'
          f'<path d="M86 38 C86 24 92 18 99 18" fill="none" stroke="#fff" stroke-opacity="0.7" '
          f'stroke-width="1.6" stroke-linecap="round"/>')

    # Exhaust pipe poking out at the rear bottom (the nitro flame comes out of it).
    s.cel(rrect(0, 84, 20, 9, 4), METAL, "#eef3f7", METAL_D, sw=3.5, top=2, bottom=2)
    s.add(f'<ellipse cx="3" cy="88.5" rx="2.4" ry="3.2" fill="{OUTLINE}"/>')

    body = path(_body_path(dmg))
    details = []
    # Racing stripe along the waist, a door star, a darker skirt along the sill.
    details.append(f'<path d="M0 58 L260 56 L260 64 L0 66 Z" fill="{stripe}"/>'
                   f'<path d="M0 58 L260 56 L260 57.8 L0 59.8 Z" fill="#fff" fill-opacity="0.4"/>'
                   f'<path d="M0 92 L260 92 L260 130 L0 130 Z" fill="{dark}"/>')
    star = " ".join(f"{f(x)},{f(y)}" for x, y in star_points(126, 78, 10, 4.4))
    details.append(f'<circle cx="126" cy="78" r="13" fill="#fff" stroke="{OUTLINE}" '
                   f'stroke-width="3"/><polygon points="{star}" fill="{stripe}" '
                   f'stroke="{OUTLINE}" stroke-width="1.8" stroke-linejoin="round"/>')
    # Door seams and a vent on the hood.
    details.append(f'<path d="M104 67 L106 92 M150 67 L148 92" stroke="{OUTLINE}" '
                   f'stroke-opacity="0.45" stroke-width="2"/><rect x="190" y="70" width="24" '
                   f'height="4" rx="2" fill="{OUTLINE}" fill-opacity="0.5"/>'
                   f'<rect x="190" y="77" width="20" height="4" rx="2" fill="{OUTLINE}" '
                   f'fill-opacity="0.5"/>')
    if dmg >= 3:
        # Scorch marks.
        for (x, y, r) in [(214, 64, 16), (60, 62, 14), (150, 84, 12)][: dmg - 2 + (1 if burnt else 0)]:
            g = s.rad([(0, ("#1d181b", 0.75)), (1, ("#1d181b", 0))])
            details.append(f'<circle cx="{x}" cy="{y}" r="{r}" fill="{g}"/>')
    s.cel(body, base, light, dark, sw=5.5, top=5, bottom=6, gloss=(200, 50, 34, 2.6, 2.5),
          extra="".join(details))

    # Inner lip of the wheel arches.
    for wx, wy in (REAR_WHEEL, FRONT_WHEEL):
        s.add(f'<path d="M{wx - 36} 101 A36 36 0 0 1 {wx + 36} 101" fill="none" '
              f'stroke="{shade(dark, -0.35)}" stroke-width="4"/>')

    # Headlight and taillight.
    if dmg >= 3:
        s.add(f'<ellipse cx="245" cy="70" rx="6" ry="7.5" fill="#5a5560" stroke="{OUTLINE}" stroke-width="3"/>')
        _crack(s, 245, 70, rng, length=8, branches=3, colour="#ddd", width=1.2)
    else:
        g = s.rad([(0, "#ffffff"), (0.5, "#fff6b0"), (1, "#ffd23f")], cx=0.4, cy=0.35)
        s.add(f'<ellipse cx="245" cy="70" rx="6" ry="7.5" fill="{g}" stroke="{OUTLINE}" stroke-width="3"/>')
    s.add(f'<rect x="6" y="56" width="7" height="11" rx="3" fill="{"#6b3035" if burnt else "#ff5a4e"}" '
          f'stroke="{OUTLINE}" stroke-width="2.5"/>')

    # Windshield.
    if not burnt:
        g = s.lin([(0, ("#e8fbff", 0.85)), (1, ("#7fd4f5", 0.7))], 0, 0, 1, 1)
        s.add(f'<path d="M150 50 L164 22 L171 24 L160 50 Z" fill="{g}" stroke="{OUTLINE}" '
              f'stroke-width="3.5" stroke-linejoin="round"/>'
              f'<path d="M155 46 L165 26" stroke="#fff" stroke-width="1.6" stroke-linecap="round"/>')
        if dmg >= 2:
            _crack(s, 161, 36, rng, length=10, branches=4, colour="#ffffff", width=1.3)
    else:
        s.add(f'<path d="M150 50 L156 38 L160 41 L158 50 Z" fill="#7fa3b3" fill-opacity="0.6" '
              f'stroke="{OUTLINE}" stroke-width="3" stroke-linejoin="round"/>')

    # Dents, tape and cracks grow with the stage.
    dents = [(58, 52, 7, -10), (204, 58, 8, 8), (120, 96, 7, 180), (230, 80, 6, 30),
             (34, 72, 7, 20), (176, 86, 6, -15), (88, 86, 6, 10)]
    for d in dents[: [0, 2, 4, 6, 7][dmg]]:
        _dent(s, *d)
    if dmg >= 1:
        _crack(s, 72, 74, rng, length=9, branches=2, colour=shade(dark, -0.4))
    if dmg >= 2:
        _crack(s, 182, 62, rng, length=12, branches=3, colour=shade(dark, -0.5))
        # Sticky-tape patch.
        s.add(f'<g transform="rotate(-18 96 78)"><rect x="84" y="74" width="24" height="8" rx="1.5" '
              f'fill="#e8dcb5" stroke="{OUTLINE}" stroke-width="2"/></g>'
              f'<g transform="rotate(24 96 78)"><rect x="84" y="74" width="24" height="8" rx="1.5" '
              f'fill="#f2e8c4" stroke="{OUTLINE}" stroke-width="2"/></g>')
    if dmg >= 3:
        _crack(s, 40, 60, rng, length=12, branches=3, colour=shade(dark, -0.5))
        _smoke(s, 212, 50, 0.9 if dmg == 3 else 1.0, burnt, rng)
    if burnt:
        _smoke(s, 124, 46, 0.8, True, rng)
        _smoke(s, 40, 34, 0.7, True, rng)
        # A few embers glowing in the cracks.
        for x, y in [(200, 72), (70, 76), (168, 88)]:
            g = s.rad([(0, "#fff3a0"), (0.4, "#ff9a2e"), (1, ("#ff5a1e", 0))])
            s.add(f'<circle cx="{x}" cy="{y}" r="7" fill="{g}"/>')
    return Sprite(s, pivot_px(s, CX, CY),
                  note="body centre; wheels (-0.73, -0.29) and (+0.73, -0.29) m; driver hips (-0.11, +0.05) m; exhaust (-1.28, -0.14) m")


@sprite("car", "car_body")
def _body():
    return car_body(0)


for _k in range(1, 5):
    sprite("car", f"car_body_damaged_{_k}")(lambda k=_k: car_body(k))


def wheel(burst):
    s = Svg(74, 74)
    c, r = 37, 33.5
    tyre = "#35303a"
    if burst:
        # Flattened, torn tyre: a squashed blob with flaps.
        rng = random.Random(7)
        p = []
        for i in range(18):
            a = 2 * math.pi * i / 18
            rr = r * (1 + rng.uniform(-0.08, 0.05)) * (0.92 if math.sin(a) > 0.4 else 1)
            p.append((c + rr * math.cos(a), c + rr * math.sin(a)))
        s.cel(path(smooth_closed(p)), tyre, "#5d5763", "#1f1b22", sw=4, top=3, bottom=4)
        # Tears in the rubber.
        for a in (30, 150, 260):
            x = c + 27 * math.cos(math.radians(a))
            y = c + 27 * math.sin(math.radians(a))
            s.add(f'<path d="M{f(x - 5)} {f(y - 3)} L{f(x)} {f(y + 2)} L{f(x + 5)} {f(y - 3)}" '
                  f'fill="#16121a" stroke="{OUTLINE}" stroke-width="1.5" stroke-linejoin="round"/>')
    else:
        s.cel(circle(c, c, r), tyre, "#5d5763", "#1f1b22", sw=4, top=3, bottom=4)
        # Tread blocks around the rim of the tyre.
        for i in range(16):
            a = math.radians(i * 360 / 16)
            x1, y1 = c + 28 * math.cos(a), c + 28 * math.sin(a)
            x2, y2 = c + 33 * math.cos(a), c + 33 * math.sin(a)
            s.add(f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" stroke="#1b1720" '
                  f'stroke-width="3.5" stroke-linecap="round"/>')
    # Rim with five spokes, hub and a bolt ring; the asymmetry shows the rotation.
    rim_r = 19
    s.cel(circle(c, c, rim_r), YELLOW, "#fff1a6", YELLOW_D, sw=3.5, top=2.5, bottom=3)
    for i in range(5):
        a = math.radians(-90 + i * 72)
        s.add(f'<path d="M{f(c + 6 * math.cos(a - 0.5))} {f(c + 6 * math.sin(a - 0.5))} '
              f'L{f(c + 16 * math.cos(a - 0.22))} {f(c + 16 * math.sin(a - 0.22))} '
              f'A16 16 0 0 1 {f(c + 16 * math.cos(a + 0.22))} {f(c + 16 * math.sin(a + 0.22))} '
              f'L{f(c + 6 * math.cos(a + 0.5))} {f(c + 6 * math.sin(a + 0.5))} Z" fill="{YELLOW_D}" '
              f'stroke="{OUTLINE}" stroke-width="1.6" stroke-linejoin="round"/>')
    s.cel(circle(c, c, 7), METAL, "#ffffff", METAL_D, sw=2.5, top=1.5, bottom=2)
    s.add(f'<circle cx="{c}" cy="{c}" r="2.2" fill="{OUTLINE}"/>')
    s.add(f'<path d="M{c - 12} {c - 9} A15 15 0 0 1 {c + 2} {c - 15}" fill="none" stroke="#fff" '
          f'stroke-opacity="0.8" stroke-width="2.5" stroke-linecap="round"/>')
    return Sprite(s, (0.5, 0.5), note="0.7 m tyre; rotates about its centre")


sprite("car", "wheel")(lambda: wheel(False))
sprite("car", "wheel_burst")(lambda: wheel(True))


# ---- driver ragdoll -----------------------------------------------------------------------------
@sprite("car", "driver_head")
def _head():
    s = Svg(52, 52)
    # Helmet seen from the side, facing right: white shell, red stripe, dark visor.
    shell = path("M6 30 C4 14 16 4 28 4 C41 4 49 14 48 27 L47 36 C46 43 40 47 33 47 L17 47 "
                 "C10 47 7 40 6 30 Z")
    stripe = (f'<path d="M10 8 C22 -2 40 2 46 16 L40 20 C34 10 22 8 14 14 Z" fill="{RED}"/>'
              f'<path d="M4 36 L50 36 L50 42 L4 42 Z" fill="{shade(RED, -0.2)}"/>')
    s.cel(shell, "#f4f6fb", "#ffffff", "#b9c1d3", sw=3.5, top=2, bottom=4, extra=stripe,
          gloss=(20, 12, 8, 4, -25))
    # Visor with the face showing through.
    s.add(f'<path d="M30 17 L47 17 C50 24 49 31 45 34 L30 34 C27 29 27 22 30 17 Z" fill="{SKIN}" '
          f'stroke="{OUTLINE}" stroke-width="3" stroke-linejoin="round"/>')
    s.add(f'<ellipse cx="40" cy="24" rx="2.2" ry="3" fill="{OUTLINE}"/>'
          f'<circle cx="40.8" cy="23" r="0.9" fill="#fff"/>'
          f'<path d="M37 30 Q41 32.5 45 29.5" fill="none" stroke="{OUTLINE}" stroke-width="1.6" '
          f'stroke-linecap="round"/>')
    g = s.lin([(0, ("#8fe1ff", 0.65)), (1, ("#2b6fb8", 0.55))], 0, 0, 0, 1)
    s.add(f'<path d="M29 15 L49 15 L49 22 C44 21 35 21 29 23 Z" fill="{g}" stroke="{OUTLINE}" '
          f'stroke-width="2.5" stroke-linejoin="round"/>'
          f'<path d="M33 17 L44 17" stroke="#fff" stroke-width="1.5" stroke-linecap="round"/>')
    return Sprite(s, pivot_px(s, 24, 47), note="pivot at the neck (bottom of the helmet)")


def limb(w, h, colour, end=None, cuff=None):
    """A capsule limb hanging down from its joint; pivot at the top (the joint end)."""
    s = Svg(w + 6, h + 6)
    x, y = 3, 3
    extra = ""
    if cuff:
        extra = f'<rect x="0" y="{f(y + h * 0.62)}" width="{w + 6}" height="{f(h * 0.12)}" fill="{cuff}"/>'
    s.cel(rrect(x, y, w, h, w / 2), colour, shade(colour, 0.35), shade(colour, -0.3), sw=3,
          top=2, bottom=3, extra=extra, gloss=(x + w * 0.32, y + h * 0.3, w * 0.14, h * 0.22))
    if end == "glove":
        s.cel(circle(x + w / 2, y + h - w * 0.55, w * 0.62), "#f7f7f7", "#ffffff", "#bcc3cf",
              sw=3, top=1.5, bottom=2.5)
    elif end == "boot":
        s.cel(path(f"M{f(x - 1)} {f(y + h - w * 1.1)} L{f(x + w + 1)} {f(y + h - w * 1.1)} "
                   f"L{f(x + w + 1)} {f(y + h - 2)} Q{f(x + w + 1)} {f(y + h + 2)} {f(x + w - 3)} "
                   f"{f(y + h + 2)} L{f(x + 1)} {f(y + h + 2)} Q{f(x - 1)} {f(y + h + 2)} {f(x - 1)} "
                   f"{f(y + h - 2)} Z"), "#3b3346", "#6a5f78", "#221c29", sw=3, top=1.5, bottom=2)
    return Sprite(s, pivot_px(s, x + w / 2, y + w / 2), note="capsule hanging down; pivot at the joint")


@sprite("car", "driver_torso")
def _torso():
    s = Svg(40, 60)
    # Racing suit: blue with a white chest panel, belt at the hips.
    suit = path("M8 6 Q20 0 32 6 L35 44 Q35 54 26 55 L14 55 Q5 54 5 44 Z")
    extra = (f'<path d="M16 4 L24 4 L26 55 L14 55 Z" fill="#ffffff" fill-opacity="0.9"/>'
             f'<path d="M18 4 L22 4 L23 55 L17 55 Z" fill="{RED}"/>'
             f'<rect x="0" y="43" width="40" height="6" fill="{OUTLINE}" fill-opacity="0.65"/>'
             f'<rect x="17" y="42" width="6" height="8" rx="1.5" fill="{METAL}"/>')
    s.cel(suit, BLUE, BLUE_L, BLUE_D, sw=3.5, top=2.5, bottom=4, extra=extra,
          gloss=(12, 16, 3, 8, 6))
    return Sprite(s, pivot_px(s, 20, 30),
                  note="centre; neck (0, +0.27), shoulders (0, +0.20), hips (0, -0.20) m")


sprite("car", "driver_upper_arm")(lambda: limb(13, 28, BLUE))
sprite("car", "driver_forearm")(lambda: limb(12, 28, BLUE, end="glove", cuff=RED))
sprite("car", "driver_thigh")(lambda: limb(15, 32, BLUE_D))
sprite("car", "driver_shin")(lambda: limb(14, 34, BLUE_D, end="boot"))


# ---- flames ------------------------------------------------------------------------------------
def flame_tongue(s, d, outer, mid, inner, blur_px=0):
    if blur_px:
        s.add(f'<path d="{d}" fill="{outer}" opacity="0.6" filter="{s.blur(blur_px)}"/>')
    s.add(f'<path d="{d}" fill="{outer}" stroke="{OUTLINE}" stroke-width="3" stroke-linejoin="round"/>')


@sprite("car", "nitro_flame")
def _nitro():
    s = Svg(110, 50)
    # Blue-white jet pointing left (-x); the nozzle end (right) is the pivot.
    glow = s.rad([(0, ("#9fe8ff", 0.8)), (1, ("#5ac8ff", 0))])
    s.add(f'<ellipse cx="70" cy="25" rx="40" ry="20" fill="{glow}"/>')
    s.add(f'<path d="M108 25 C96 8 70 10 52 16 C40 6 26 14 4 25 C26 36 40 44 52 34 C70 40 96 42 108 25 Z" '
          f'fill="#3f9cff" stroke="{OUTLINE}" stroke-width="3" stroke-linejoin="round"/>')
    s.add('<path d="M108 25 C98 14 78 15 62 19 C52 14 42 18 30 25 C42 32 52 36 62 31 C78 35 98 36 108 25 Z" '
          'fill="#8fdcff"/>')
    s.add('<path d="M108 25 C100 19 88 20 78 22 C70 21 62 23 56 25 C62 27 70 29 78 28 C88 30 100 31 108 25 Z" '
          'fill="#ffffff"/>')
    return Sprite(s, (1.0, 0.5), note="jet points to -x; pivot at the nozzle (right end)")


@sprite("car", "fire_flame")
def _fire():
    s = Svg(120, 160)
    glow = s.rad([(0, ("#ffb13b", 0.65)), (1, ("#ff6a00", 0))])
    s.add(f'<ellipse cx="60" cy="110" rx="58" ry="48" fill="{glow}"/>')
    s.add(f'<path d="M60 156 C24 156 8 130 14 104 C18 86 30 80 28 60 C40 70 44 82 42 92 '
          f'C48 70 46 44 60 6 C66 34 84 50 86 76 C90 68 94 62 92 50 C108 70 112 92 106 112 '
          f'C100 140 86 156 60 156 Z" fill="#ff5a1f" stroke="{OUTLINE}" stroke-width="4" '
          f'stroke-linejoin="round"/>')
    s.add('<path d="M60 150 C34 150 24 132 28 114 C31 100 40 96 40 84 C48 92 50 102 48 110 '
          'C56 94 56 74 62 50 C68 72 80 86 80 104 C84 98 88 94 88 86 C98 102 98 118 92 130 '
          'C86 144 76 150 60 150 Z" fill="#ffa526"/>')
    s.add('<path d="M60 146 C44 146 38 134 42 122 C45 114 52 110 54 100 C60 110 60 118 58 124 '
          'C64 116 68 106 68 96 C78 110 80 124 76 134 C72 142 68 146 60 146 Z" fill="#ffe766"/>')
    s.add('<ellipse cx="56" cy="134" rx="8" ry="7" fill="#fffbe0"/>')
    return Sprite(s, (0.5, 0.02), note="flame standing on its base; pivot bottom centre")
