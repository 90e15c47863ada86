#!/usr/bin/env python3
"""Builds a level scene from a compact level description.

    levelgen.py DESCRIPTION.level.json... [--content-dir DIR]

A description names the scene it writes and holds the course as data a designer can edit by hand:

    {
      "scene": "Level3",               -> content/scenes/Level3.scene.json
      "world": 0, "level": 2,          the catalog indices the scene announces when started on its own
      "time": 60, "scores": [a, b, c], level time and medal thresholds (ascending)
      "ground": [[x, y], ...],         the terrain profile, left to right, smooth between points
      "pits": [[x0, x1, depth], ...],  gaps cut into the profile: brick walls, a death area at the bottom
      "pools": [[x0, x1, depth], ...], water instead of a death floor (splash and bubbles)
      "ramps": [[x, scale], ...],      ramps standing on the ground at x
      "props": [[kind, x, y], ...]     kind: boost crate tnt chicken bumper ring pad spike; y above the ground
      "curves": [[x0, x1, height], ...] boost pickups along an arc from x0 to x1, its top height above the ends
      "tiles": [[layout, x, y], ...],  tile structures (content/tiles/*.tiles.json) with their origin cell at (x, y)
      "finish": x,                     the finish banner
      "end": x,                        the course ends with a wall just after x
      "look": "canyon"                 optional: the world's look, tools/levelgen/looks/canyon.json
    }

A look swaps the template's pictures, prefabs and materials for a world's own: its file holds
{"replace": {"<path in the template or course>": "<the world's path>", ...}}, applied to every value of the
scene that is exactly such a path. Without a look a level wears the first world's.

Everything that is not the course (camera, level rules, car, HUD, flipped-car hint) comes from
tools/levelgen/template.scene.json. Run tools/contentfmt/contentfmt.py and bramblix-bake on the result.
"""
import copy
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PREFABS = {
    "boost": ("prefabs/props/BoostCollectable.prefab.json", 1.4, 1.1),
    "crate": ("prefabs/props/Crate.prefab.json", 1.4, 0.7),
    "tnt": ("prefabs/props/TNT.prefab.json", 1.4, 0.7),
    "chicken": ("prefabs/props/Chicken.prefab.json", 1.4, 0.5),
    "bumper": ("prefabs/props/Bumper.prefab.json", 1.4, 0.0),
    "ring": ("prefabs/props/FireRing.prefab.json", 1.3, 2.8),
    "pad": ("prefabs/props/GroundBoost.prefab.json", 1.4, 0.0),
    "spike": ("prefabs/props/Spikes.prefab.json", 1.4, 0.0),
}
GROUND = "prefabs/level/Ground.prefab.json"


class LevelError(Exception):
    pass


def r3(v):
    return round(v, 3)


def height_at(profile, x):
    """The profile's height at x, read on the straight lines between its points (the smooth curve passes
    through the same points, close enough for standing props on it)."""
    if x <= profile[0][0]:
        return profile[0][1]
    for (x0, y0), (x1, y1) in zip(profile, profile[1:]):
        if x0 <= x <= x1:
            return y0 if x1 == x0 else y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    return profile[-1][1]


def piece(name, points, smooth, grass=True):
    comp = {"type": "TerrainPiece", "smooth": smooth, "points": [[r3(x), r3(y)] for x, y in points]}
    if not grass:
        comp["grassMaterial"] = None
    return {"prefab": GROUND, "name": name, "components": [comp]}


def split_ground(desc):
    profile = [tuple(p) for p in desc["ground"]]
    if any(b[0] <= a[0] for a, b in zip(profile, profile[1:])):
        raise LevelError("ground: the points must run left to right")
    # A ramp stands on a straight stretch: the smooth curve would sag under its lip between far-apart points,
    # and a wheel would slip under the ramp and wedge there.
    for x, _ in desc.get("ramps", []):
        y = height_at(profile, x)
        flat = [(x + dx, y) for dx in (-9.0, -5.0, 5.0, 9.0)]
        profile = sorted([p for p in profile if not (x - 10.0 < p[0] < x + 10.0)] + flat)
    gaps = sorted([(p[0], p[1], p[2], False) for p in desc.get("pits", [])] +
                  [(p[0], p[1], p[2], True) for p in desc.get("pools", [])])
    pieces, extras = [], []
    cursor = profile[0][0]
    for i, (x0, x1, depth, water) in enumerate(gaps):
        if x0 <= cursor or x1 <= x0:
            raise LevelError(f"gap {i} at {x0}..{x1}: gaps must not overlap and must run left to right")
        y0, y1 = height_at(profile, x0), height_at(profile, x1)
        inside = [p for p in profile if cursor < p[0] < x0]
        pieces.append(piece(f"Ground {len(pieces) + 1}", [(cursor, height_at(profile, cursor))] + inside + [(x0, y0)], True))
        bottom = min(y0, y1) - depth
        pieces.append(piece(f"{'Pool' if water else 'Pit'} {i + 1}",
                            [(x0, y0), (x0 + 0.3, bottom), (x1 - 0.3, bottom), (x1, y1)], False, grass=False))
        mid, width = (x0 + x1) / 2, x1 - x0
        if water:
            extras.append({"prefab": "prefabs/props/WaterDeathArea.prefab.json", "name": f"Water {i + 1}",
                           "position": [r3(mid), r3(min(y0, y1) - 1.0)], "scale": [r3(width / 12.0), 1.0]})
        else:
            extras.append({"name": f"Pit {i + 1} Floor", "position": [r3(mid), r3(bottom + 1.0)],
                           "components": [{"type": "DeathArea", "sfxOnFall": "car falling"},
                                          {"type": "BoxCollider2D", "isTrigger": True,
                                           "size": [r3(width - 1.0), 1.4]}]})
        cursor = x1
    rest = [p for p in profile if p[0] > cursor]
    end = desc["end"]
    if end <= cursor:
        raise LevelError("end: the course must end after its last gap")
    tail = [(cursor, height_at(profile, cursor))] + [p for p in rest if p[0] < end]
    ye = height_at(profile, end)
    # A wall steep and high enough that no car climbs out of the course, with a shelf on top.
    tail += [(end, ye), (end + 16, ye + 1.6), (end + 30, ye + 5.5), (end + 40, ye + 11), (end + 46, ye + 20),
             (end + 50, ye + 32), (end + 60, ye + 38), (end + 90, ye + 39), (end + 130, ye + 39)]
    pieces.append(piece(f"Ground {len(pieces) + 1}", tail, True))
    return profile, pieces, extras


def arc(name, x0, y0, x1, y1, height, spacing):
    length = x1 - x0
    lift = height * 4.0 / 3.0
    return {
        "name": name,
        "position": [r3(x0), r3(y0)],
        "components": [
            {"type": "SplineShape", "spline": {"points": [
                {"position": [0, 0], "rightTangent": [r3(length / 3), r3(lift)]},
                {"position": [r3(length), r3(y1 - y0)], "leftTangent": [r3(-length / 3), r3(lift - (y1 - y0))]},
            ]}},
            {"type": "SplineRenderer", "color": "#8ff7ff", "width": 0.12},
            {"type": "CollectableGenerator", "distanceBetweenCollectables": spacing,
             "collectableTemplate": "prefabs/props/BoostCollectable.prefab.json"},
        ],
        "children": [],
    }


def build(desc, template):
    scene = copy.deepcopy(template)
    profile, pieces, extras = split_ground(desc)
    for o in scene["objects"]:
        if o["name"] == "GameManager":
            for c in o["components"]:
                if c["type"] == "TestSceneOnEditor":
                    c["world"], c["level"] = desc["world"], desc["level"]
                if c["type"] == "GameManager":
                    c["timeToEnd"] = desc["time"]
                    scores = desc["scores"]
                    if sorted(scores) != scores or len(scores) == 0:
                        raise LevelError("scores: the thresholds must rise")
                    c["scores"] = scores
    terrain = {"name": "Terrain", "children": pieces}
    for i, (x, scale) in enumerate(desc.get("ramps", [])):
        terrain["children"].append({"prefab": "prefabs/level/Ramp.prefab.json", "name": f"Ramp {i + 1}",
                                    "position": [r3(x), r3(height_at(profile, x))], "scale": [scale, scale]})
    if "finish" in desc:
        fx = desc["finish"]
        terrain["children"].append({"name": "Finish", "position": [r3(fx), r3(height_at(profile, fx))],
                                    "components": [{"type": "SpriteRenderer",
                                                    "sprite": "sprites/terrain/finish_banner.png",
                                                    "sortingLayerName": "Default", "sortingOrder": -21}]})
    props = {"name": "Props", "children": []}
    counts = {}
    for entry in desc.get("props", []):
        kind, x, y = entry[0], entry[1], entry[2]
        if kind not in PREFABS:
            raise LevelError(f"props: unknown kind '{kind}' (one of {', '.join(sorted(PREFABS))})")
        path, scale, lift = PREFABS[kind]
        counts[kind] = counts.get(kind, 0) + 1
        props["children"].append({"prefab": path, "name": f"{kind.capitalize()} {counts[kind]}",
                                  "position": [r3(x), r3(height_at(profile, x) + lift + y)],
                                  "scale": [scale, scale]})
    props["children"] += extras
    curves = {"name": "Pickup Curves", "children": []}
    for i, c in enumerate(desc.get("curves", [])):
        x0, x1, h = c[0], c[1], c[2]
        base = c[3] if len(c) > 3 else 3.5
        curves["children"].append(arc(f"Curve {i + 1}", x0, height_at(profile, x0) + base,
                                      x1, height_at(profile, x1) + base, h, 2.5))
    tiles = {"name": "Tile Structures", "children": []}
    for i, (layout, x, y) in enumerate(desc.get("tiles", [])):
        tiles["children"].append({"name": f"Structure {i + 1}", "tag": "Ground", "layer": "Default",
                                  "position": [x, y],
                                  "components": [{"type": "Tilemap", "layout": layout},
                                                 {"type": "TilemapRenderer", "sortingLayerName": "Default",
                                                  "sortingOrder": -19},
                                                 {"type": "TilemapCollider2D"}]})
    # The course goes where the template keeps its place for it, before the hint texts.
    at = next(i for i, o in enumerate(scene["objects"]) if o["name"] == "Tutorial")
    scene["objects"][at:at] = [terrain, props, curves, tiles]
    if "look" in desc:
        scene = apply_look(scene, desc["look"])
    bubbles = [o for o in scene["objects"] if o["name"] == "Bubbles"]
    pools = desc.get("pools", [])
    if bubbles and pools:
        x0, x1, depth = pools[0]
        bubbles[0]["position"] = [r3((x0 + x1) / 2), r3(min(height_at(profile, x0), height_at(profile, x1)) - depth + 0.5)]
    return scene


def apply_look(scene, name):
    path = os.path.join(HERE, "looks", name + ".json")
    try:
        with open(path, encoding="utf-8") as f:
            replace = json.load(f)["replace"]
    except (OSError, ValueError, KeyError) as e:
        raise LevelError(f"look '{name}': {path}: {e}")
    used = set()

    def swap(value):
        if isinstance(value, dict):
            return {k: swap(v) for k, v in value.items()}
        if isinstance(value, list):
            return [swap(v) for v in value]
        if isinstance(value, str) and value in replace:
            used.add(value)
            return replace[value]
        return value

    scene = swap(scene)
    # A path that matches nothing is a typo or a template that moved on: say so rather than ship the old look.
    unused = sorted(set(replace) - used)
    if unused:
        raise LevelError(f"look '{name}': nothing in the scene is {', '.join(unused)}")
    return scene


def main(argv):
    content = os.path.join(HERE, "..", "..", "content")
    files = []
    i = 1
    while i < len(argv):
        if argv[i] == "--content-dir" and i + 1 < len(argv):
            content = argv[i + 1]
            i += 2
            continue
        files.append(argv[i])
        i += 1
    if not files:
        sys.stderr.write(__doc__)
        return 2
    with open(os.path.join(HERE, "template.scene.json"), encoding="utf-8") as f:
        template = json.load(f)
    status = 0
    for path in files:
        try:
            with open(path, encoding="utf-8") as f:
                desc = json.load(f)
            scene = build(desc, template)
        except (OSError, ValueError, KeyError, IndexError, LevelError) as e:
            sys.stderr.write(f"{path}: {e}\n")
            status = 1
            continue
        out = os.path.join(content, "scenes", desc["scene"] + ".scene.json")
        with open(out, "w", encoding="utf-8") as f:
            json.dump(scene, f, ensure_ascii=False, indent=2)
            f.write("\n")
        print(out)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
