#!/usr/bin/env python3
"""Finds a gold input script for a level: the right pedal held and the boost pressed in a steady rhythm.

The end-to-end gold test (tests/e2e/gold/<Scene>.jsonl) plays one such script per level of the first world and
wants every medal. A change to the physics, the car or a course moves the car's path, and a script tuned on the
old path may stop short of gold; this tool plays a grid of rhythms (first press, period, release gap) with the
real executable, side by side, and lists the ones that reach gold. It prefers runs that keep all three lives and
whose neighbouring rhythms also reach gold, since those survive small changes best. With --write, the best one
replaces the level's gold script.

  goldsearch.py --exe build/release/app/bramblix --scene Level3 [--content content] [--jobs N] [--write]

Exit 0 when a gold script was found, 1 when none of the grid reached gold, 2 for bad arguments.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import levelcheck  # noqa: E402  (the catalog reader and the trace reader)

FIRST_PRESS = range(200, 420, 20)  # frames: the intro is over by about 200
PERIOD = range(150, 270, 10)
GAP = (10, 40, 80)  # frames the boost is let go before the next press
TAIL = 300  # no presses in the last frames of the run: the car is landing


def script(frames, first, period, gap):
    lines = [(1, "RightArrow", True)]
    t = first
    while t < frames - TAIL:
        lines += [(t, "Space", True), (t + period - gap, "Space", False)]
        t += period
    return "".join(json.dumps({"frame": f, "key": k, "down": d}, separators=(",", ":")) + "\n" for f, k, d in lines)


def play(exe, content, level, frames, rhythm, workdir):
    """(rhythm, script, score, medals, lives) of one run; score and medals are None when time never ran out."""
    text = script(frames, *rhythm)
    tag = "-".join(str(v) for v in rhythm)
    path = os.path.join(workdir, tag + ".jsonl")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    trace = os.path.join(workdir, tag + ".trace.jsonl")
    subprocess.run([exe, "--headless", "--scene", level.scene, "--world", str(level.world), "--level",
                    str(level.index), "--input", path, "--frames", str(frames), "--content-dir", content,
                    "--data-dir", os.path.join(workdir, tag + "-data"), "--trace", trace],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    ends = []
    lives = 3
    for e in levelcheck.read_trace(trace):
        if e.get("event") == "level_end":
            ends.append(e)
        elif e.get("event") == "life":
            lives = e.get("lifes", lives)
    if len(ends) != 1:
        return rhythm, text, None, None, lives
    return rhythm, text, ends[0].get("score"), ends[0].get("medals"), lives


def main(argv):
    parser = argparse.ArgumentParser(description="Finds a gold input script for a level.")
    parser.add_argument("--exe", required=True, help="the game executable (a release build runs the grid fastest)")
    parser.add_argument("--scene", required=True, help="a level scene of the world catalog, e.g. Level3")
    parser.add_argument("--content", default=os.path.join(HERE, "..", "..", "content"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--write", action="store_true", help="replace tests/e2e/gold/<scene>.jsonl with the best")
    args = parser.parse_args(argv)

    content = os.path.abspath(args.content)
    problems = []
    levels = [lv for lv in levelcheck.read_catalog(content, problems) if lv.scene == args.scene]
    if not levels:
        print(f"{args.scene} is not a level of the world catalog", *problems, sep="\n", file=sys.stderr)
        return 2
    level = levels[0]
    scene = levelcheck.load_json(os.path.join(content, "scenes", level.scene + ".scene.json"), problems, "scene")
    manager = next((c for o in (scene or {}).get("objects", []) if o.get("name") == "GameManager"
                    for c in o.get("components", []) if c.get("type") == "GameManager"), None)
    if manager is None:
        print(f"{level.scene}: no GameManager", *problems, sep="\n", file=sys.stderr)
        return 2
    # As the gold test plays it: the intro, the level time and some seconds to land.
    frames = int((manager.get("timeToEnd", 100.0) + 12.0) * 60.0)
    gold = len(manager.get("scores", []))

    grid = [(f, p, g) for f in FIRST_PRESS for p in PERIOD for g in GAP]
    workdir = tempfile.mkdtemp(prefix="goldsearch-")
    try:
        with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
            runs = list(pool.map(lambda r: play(args.exe, content, level, frames, r, workdir), grid))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    golden = {r[0]: r for r in runs if r[3] is not None and r[3] >= gold}
    print(f"{level.scene}: {len(golden)} of {len(grid)} rhythms reach gold")
    if not golden:
        return 1

    def neighbours(rhythm):
        f, p, g = rhythm
        near = [(f + df, p + dp, g) for df in (-20, 0, 20) for dp in (-10, 0, 10) if (df, dp) != (0, 0)]
        return sum(1 for n in near if n in golden)

    ranked = sorted(golden.values(), key=lambda r: (r[4], neighbours(r[0]), r[2]), reverse=True)
    for rhythm, _, score, _, lives in ranked[:10]:
        print(f"  first press {rhythm[0]}, period {rhythm[1]}, gap {rhythm[2]}: score {score}, "
              f"{lives} lives left, {neighbours(rhythm)} golden neighbours")
    if args.write:
        out = os.path.join(HERE, "..", "..", "tests", "e2e", "gold", level.scene + ".jsonl")
        with open(out, "w", encoding="utf-8") as f:
            f.write(ranked[0][1])
        print(f"wrote {os.path.normpath(out)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
