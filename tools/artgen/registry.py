"""Sprite registry: each sprite module registers its builders here with @sprite."""
from dataclasses import dataclass
from typing import Optional, Tuple

SPRITES = {}


@dataclass
class Sprite:
    svg: object
    pivot: Tuple[float, float]          # 0..1 from bottom-left
    border: Optional[Tuple[int, int, int, int]] = None   # left, bottom, right, top (9-slice)
    note: str = ""


def sprite(folder, name):
    def wrap(fn):
        SPRITES[(folder, name)] = fn
        return fn
    return wrap


def pivot_px(svg, x, y_from_top):
    """Pivot from a pixel position in SVG coordinates (y down) to 0..1 from bottom-left."""
    return (x / svg.w, 1 - y_from_top / svg.h)
