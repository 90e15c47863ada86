"""Tiny SVG writer shared by every sprite module.

Every sprite is built on an Svg canvas: gradients, clips and filters are collected as defs with
unique ids, and `cel` draws a shape in the house style (light rim on top, dark rim at the bottom,
a glossy highlight, a bold outline). Numbers are printed with fixed precision so the output is
byte-identical from run to run.
"""
import math

# House palette: one outline colour for everything, bright saturated fills.
OUTLINE = "#2b2340"
WHITE = "#ffffff"


def f(v):
    """Fixed, short number formatting (deterministic)."""
    s = f"{v:.2f}"
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join(f"{f(x)},{f(y)}" for x, y in points)


def shade(hex_colour, k):
    """k > 0 mixes towards white, k < 0 towards black (k in -1..1)."""
    h = hex_colour.lstrip("#")
    r, g, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
    if k >= 0:
        r, g, b = (c + (255 - c) * k for c in (r, g, b))
    else:
        r, g, b = (c * (1 + k) for c in (r, g, b))
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(c)))) for c in (r, g, b))


def mix(a, b, t):
    ha, hb = a.lstrip("#"), b.lstrip("#")
    ca = [int(ha[i:i + 2], 16) for i in (0, 2, 4)]
    cb = [int(hb[i:i + 2], 16) for i in (0, 2, 4)]
    return "#%02x%02x%02x" % tuple(int(round(x + (y - x) * t)) for x, y in zip(ca, cb))


class Svg:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self.n = 0

    def uid(self, prefix):
        self.n += 1
        return f"{prefix}{self.n}"

    def add(self, s):
        self.body.append(s)
        return self

    # ---- defs -------------------------------------------------------------------------------
    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, user=False):
        gid = self.uid("g")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        st = "".join(_stop(o, c) for o, c in stops)
        self.defs.append(f'<linearGradient id="{gid}" x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" '
                         f'y2="{f(y2)}"{units}>{st}</linearGradient>')
        return f"url(#{gid})"

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False):
        gid = self.uid("r")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        fx = cx if fx is None else fx
        fy = cy if fy is None else fy
        st = "".join(_stop(o, c) for o, c in stops)
        self.defs.append(f'<radialGradient id="{gid}" cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" '
                         f'fx="{f(fx)}" fy="{f(fy)}"{units}>{st}</radialGradient>')
        return f"url(#{gid})"

    def clip(self, inner):
        cid = self.uid("c")
        self.defs.append(f'<clipPath id="{cid}">{inner}</clipPath>')
        return f"url(#{cid})"

    def blur(self, std):
        fid = self.uid("b")
        self.defs.append(f'<filter id="{fid}" x="-50%" y="-50%" width="200%" height="200%">'
                         f'<feGaussianBlur stdDeviation="{f(std)}"/></filter>')
        return f"url(#{fid})"

    def pattern(self, pid_prefix, w, h, inner):
        pid = self.uid(pid_prefix)
        self.defs.append(f'<pattern id="{pid}" width="{f(w)}" height="{f(h)}" '
                         f'patternUnits="userSpaceOnUse">{inner}</pattern>')
        return f"url(#{pid})"

    def render(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}">\n<defs>{"".join(self.defs)}</defs>\n'
                + "\n".join(self.body) + "\n</svg>\n")

    # ---- house style ------------------------------------------------------------------------
    def cel(self, el, base, light=None, dark=None, top=None, bottom=None, sw=5,
            outline=OUTLINE, gloss=None, extra=None):
        """Draws shape `el` (a function attrs -> element string) in the house style.

        top/bottom: thickness of the light rim on top and the dark rim at the bottom.
        gloss: (cx, cy, rx, ry[, rot]) white highlight ellipse, clipped to the shape.
        extra: more markup drawn inside the shape's clip (stripes, details) before the gloss.
        """
        light = light or shade(base if base.startswith("#") else "#888888", 0.35)
        dark = dark or shade(base if base.startswith("#") else "#888888", -0.3)
        top = sw * 0.9 if top is None else top
        bottom = sw * 1.4 if bottom is None else bottom
        cid = self.clip(el(""))
        big = f'<rect x="-4000" y="-4000" width="8000" height="8000" fill="{{}}"/>'
        out = [f'<g clip-path="{cid}">', big.format(light),
               f'<g transform="translate(0,{f(top)})" clip-path="{cid}">', big.format(dark),
               f'<g transform="translate(0,{f(-top - bottom)})">{el(_fill(base))}</g></g>']
        if extra:
            out.append(extra)
        if gloss:
            cx, cy, rx, ry = gloss[:4]
            rot = gloss[4] if len(gloss) > 4 else 0
            out.append(f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" '
                       f'transform="rotate({f(rot)} {f(cx)} {f(cy)})" fill="#fff" '
                       f'fill-opacity="0.45"/>')
        out.append("</g>")
        if sw > 0:
            out.append(el(f'fill="none" stroke="{outline}" stroke-width="{f(sw)}" '
                          f'stroke-linejoin="round" stroke-linecap="round"'))
        self.add("".join(out))
        return cid

    def shadow(self, el, dx=0, dy=6, opacity=0.28, blur=0):
        flt = f' filter="{self.blur(blur)}"' if blur else ""
        self.add(f'<g transform="translate({f(dx)},{f(dy)})" opacity="{f(opacity)}"{flt}>'
                 f'{el(_fill(OUTLINE))}</g>')


def _fill(c):
    return f'fill="{c}"'


def _stop(o, c):
    if isinstance(c, tuple):
        return f'<stop offset="{f(o)}" stop-color="{c[0]}" stop-opacity="{f(c[1])}"/>'
    return f'<stop offset="{f(o)}" stop-color="{c}"/>'


# ---- shape element factories: each returns a function attrs -> element --------------------------
def path(d):
    return lambda a: f'<path d="{d}" {a}/>'


def circle(cx, cy, r):
    return lambda a: f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" {a}/>'


def ellipse(cx, cy, rx, ry):
    return lambda a: f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" {a}/>'


def rrect(x, y, w, h, r):
    return lambda a: (f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" '
                      f'ry="{f(r)}" {a}/>')


def poly(points):
    return lambda a: f'<polygon points="{pts(points)}" {a}/>'


def group(*els):
    return lambda a: f'<g {a}>' + "".join(e("") for e in els) + "</g>"


def star_points(cx, cy, r1, r2, n=5, rot=-90):
    out = []
    for i in range(n * 2):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + i * 180 / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def rounded_poly_path(points, r):
    """Closed path through `points` with every corner rounded by radius r (quadratic corners)."""
    n = len(points)
    d = []
    for i in range(n):
        p0, p1, p2 = points[i - 1], points[i], points[(i + 1) % n]
        v0 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l0, l2 = math.hypot(*v0), math.hypot(*v2)
        rr = min(r, l0 / 2, l2 / 2)
        a = (p1[0] + v0[0] / l0 * rr, p1[1] + v0[1] / l0 * rr)
        b = (p1[0] + v2[0] / l2 * rr, p1[1] + v2[1] / l2 * rr)
        d.append(("M" if i == 0 else "L") + f"{f(a[0])} {f(a[1])}")
        d.append(f"Q{f(p1[0])} {f(p1[1])} {f(b[0])} {f(b[1])}")
    return " ".join(d) + "Z"


def blob_path(cx, cy, r, rng, n=9, wobble=0.18):
    """A closed smooth blob (stones, bushes, puffs) through n jittered points."""
    p = []
    for i in range(n):
        a = 2 * math.pi * i / n
        rr = r * (1 + rng.uniform(-wobble, wobble))
        p.append((cx + rr * math.cos(a), cy + rr * math.sin(a) * 0.85))
    return smooth_closed(p)


def smooth_closed(p):
    """Catmull-Rom through the points as a closed cubic path."""
    n = len(p)
    d = [f"M{f(p[0][0])} {f(p[0][1])}"]
    for i in range(n):
        p0, p1, p2, p3 = p[i - 1], p[i], p[(i + 1) % n], p[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d.append(f"C{f(c1[0])} {f(c1[1])} {f(c2[0])} {f(c2[1])} {f(p2[0])} {f(p2[1])}")
    return " ".join(d) + "Z"


def smooth_open(p):
    """Catmull-Rom through the points, open (ends use themselves as neighbours)."""
    n = len(p)
    d = [f"M{f(p[0][0])} {f(p[0][1])}"]
    for i in range(n - 1):
        p0 = p[i - 1] if i > 0 else p[i]
        p1, p2 = p[i], p[i + 1]
        p3 = p[i + 2] if i + 2 < n else p[i + 1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d.append(f"C{f(c1[0])} {f(c1[1])} {f(c2[0])} {f(c2[1])} {f(p2[0])} {f(p2[1])}")
    return " ".join(d)
