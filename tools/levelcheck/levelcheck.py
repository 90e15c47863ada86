#!/usr/bin/env python3
"""Checks every level of the world catalog by reading it and by playing it with the real executable.

For each level: its scene exists, its GameManager's references point at objects of the scene, its medal
thresholds rise, and headless runs end (time-up popup or lose popup) within the level time plus 30 s of
drive without the car standing still for more than 5 s while the run goes on. The runs are: the autoplay
driver, the right pedal held, and random pedals from a seed. The medals are held to their calibration too:
the right pedal alone never reaches gold, and the autoplay driver wins at least one medal.

One line per level and run; exit 1 naming every failure, 2 for bad arguments.

  levelcheck.py --exe build/release/app/bramblix [--content content] [--runs autoplay,right,random]
                [--levels Level1,Level2] [--first N] [--seed N] [--jobs N] [--dt 0.0166667]
"""

import argparse
import concurrent.futures
import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

# Allowed on top of the level time, counted from the start of the drive.
END_SLACK = 30.0
# The intro plays before the drive starts; a run that never gets there fails.
INTRO_ALLOWANCE = 15.0
# Standing still: the car stays within this many metres of one place for longer than STILL_SECONDS.
STILL_RADIUS = 1.0
STILL_SECONDS = 5.0
RUNS = ("autoplay", "right", "random")


class Level:
    def __init__(self, world, index, scene):
        self.world = world
        self.index = index
        self.scene = scene
        self.time_to_end = 100.0
        self.scores = []

    def label(self):
        return f"W{self.world}L{self.index} {self.scene}"


def load_json(path, problems, what):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        problems.append(f"{what}: {path}: {e}")
        return None


def read_catalog(content, problems):
    settings = load_json(os.path.join(content, "resources", "BramblixSettings.json"), problems, "settings")
    if settings is None:
        return []
    collection_path = settings.get("worldCollection")
    if not isinstance(collection_path, str):
        problems.append("BramblixSettings.json: worldCollection is not set")
        return []
    collection = load_json(os.path.join(content, collection_path), problems, "world catalog")
    if collection is None:
        return []
    levels = []
    worlds = collection.get("worlds") or []
    if not worlds:
        problems.append(f"{collection_path}: worlds is empty")
    for w, world_path in enumerate(worlds):
        if not isinstance(world_path, str) or not world_path:
            problems.append(f"{collection_path}: worlds[{w}] is empty")
            continue
        world = load_json(os.path.join(content, world_path), problems, f"world {w}")
        if world is None:
            continue
        for field in ("worldCover", "worldBackground"):
            picture = world.get(field)
            if not isinstance(picture, str) or not os.path.isfile(os.path.join(content, picture)):
                problems.append(f"{world_path}: {field} \"{picture}\" is not a file under the content folder")
        names = world.get("levels") or []
        if not names:
            problems.append(f"{world_path}: levels is empty (every world needs one)")
        for i, name in enumerate(names):
            levels.append(Level(w, i, name))
    return levels


def walk_objects(objects, prefix=""):
    for o in objects or []:
        if not isinstance(o, dict):
            continue
        name = o.get("name")
        if name is None and isinstance(o.get("prefab"), str):
            name = os.path.basename(o["prefab"]).split(".")[0]
        path = f"{prefix}/{name}" if prefix else str(name)
        yield path, o
        yield from walk_objects(o.get("children"), path)


def object_paths(content, objects, prefix="", depth=0):
    """Every object path of a scene, prefab instances opened (their root takes the instance's name)."""
    paths = {}
    for o in objects or []:
        if not isinstance(o, dict):
            continue
        inner = {}
        if isinstance(o.get("prefab"), str) and depth < 8:
            try:
                with open(os.path.join(content, o["prefab"]), encoding="utf-8") as f:
                    inner = json.load(f)
            except (OSError, ValueError):
                inner = {}
        name = o.get("name", inner.get("name"))
        path = f"{prefix}/{name}" if prefix else str(name)
        comps = [c.get("type") for c in (inner.get("components") or []) + (o.get("components") or [])
                 if isinstance(c, dict)]
        paths[path] = comps
        paths.update(object_paths(content, inner.get("children"), path, depth + 1))
        paths.update(object_paths(content, o.get("children"), path, depth + 1))
    return paths


def check_scene(content, level, catalog):
    """What reading the level's scene finds wrong; also takes its level time and thresholds."""
    problems = []
    scene_path = os.path.join(content, "scenes", level.scene + ".scene.json")
    scene = load_json(scene_path, problems, "scene")
    if scene is None:
        return problems
    paths = object_paths(content, scene.get("objects"))
    managers = []
    for path, o in walk_objects(scene.get("objects")):
        for c in o.get("components") or []:
            if isinstance(c, dict) and c.get("type") == "GameManager":
                managers.append((path, c))
    if len(managers) != 1:
        problems.append(f"{len(managers)} GameManager components in the scene (a level needs exactly one)")
        return problems
    where, gm = managers[0]
    level.time_to_end = float(gm.get("timeToEnd", 100.0))
    if not level.time_to_end > 0:
        problems.append(f"{where}: GameManager.timeToEnd {level.time_to_end} is not above 0")
    scores = gm.get("scores") or []
    level.scores = scores
    if not scores:
        problems.append(f"{where}: GameManager.scores is empty (no medal can be won)")
    elif any(not isinstance(s, (int, float)) for s in scores):
        problems.append(f"{where}: GameManager.scores {scores} holds something that is not a number")
    else:
        if scores[0] <= 0:
            problems.append(f"{where}: GameManager.scores {scores}: the first threshold is not above 0")
        if any(b <= a for a, b in zip(scores, scores[1:])):
            problems.append(f"{where}: GameManager.scores {scores} do not rise")
    for field, value in gm.items():
        if isinstance(value, dict) and "ref" in value:
            target = value["ref"]
            if target not in paths:
                problems.append(f"{where}: GameManager.{field} points at \"{target}\", which is not in the scene")
            elif value.get("component") and value["component"] not in paths[target]:
                # Components of a subclass (TutorialText for Behaviour) are matched by the run itself.
                if value["component"] not in ("Behaviour", "Component"):
                    problems.append(f"{where}: GameManager.{field} wants a {value['component']} on \"{target}\", "
                                    f"which has {paths[target]}")
        elif isinstance(value, str) and field.endswith("Popup") and value and value not in catalog:
            problems.append(f"{where}: GameManager.{field} \"{value}\" is not an address of catalog.json")
    return problems


def pedal_script(run, seed, dt, seconds):
    """The input script of a run, as lines; autoplay needs none."""
    if run == "right":
        return ['{"frame":0,"key":"RightArrow","down":true}']
    if run != "random":
        return []
    rng = random.Random(seed)
    lines = []
    frame = 0
    held = None
    last = int(seconds / dt)
    while frame < last:
        choice = rng.choices(["RightArrow", "LeftArrow", None], weights=[6, 2, 2])[0]
        if choice != held:
            if held:
                lines.append(json.dumps({"frame": frame, "key": held, "down": False}, separators=(",", ":")))
            if choice:
                lines.append(json.dumps({"frame": frame, "key": choice, "down": True}, separators=(",", ":")))
            held = choice
        frame += max(1, int(rng.uniform(0.3, 2.5) / dt))
    return lines


def read_trace(path):
    events = []
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if not line.endswith("\n"):
                    break  # still being written
                try:
                    events.append(json.loads(line))
                except ValueError:
                    pass
    except OSError:
        pass
    return events


def finished_at(events, level):
    """(drive start, end time, how it ended) from the level scene's part of the trace."""
    in_level = False
    drive = None
    for e in events:
        kind = e.get("event")
        if kind == "scene":
            if in_level and drive is not None:
                return drive, None, f"left for scene {e.get('name')} before the run ended"
            in_level = e.get("name") == level.scene
        if not in_level:
            continue
        if kind == "phase" and e.get("phase") == "Drive" and drive is None:
            drive = e["time"]
        elif kind == "level_end":
            return drive, e["time"], f"time up, score {e.get('score')}, {e.get('medals')} medals"
        elif kind == "popup" and e.get("state") == "open" and e.get("name") == "MessagePopup":
            return drive, e["time"], "lose popup"
    return drive, None, None


def medals_won(events, level):
    """The medal count of the level's time-up, None when the run did not end that way."""
    in_level = False
    for e in events:
        if e.get("event") == "scene":
            in_level = e.get("name") == level.scene
        elif in_level and e.get("event") == "level_end":
            return e.get("medals")
    return None


def standstill(events, level, until):
    """The first place the car stood still for too long before the end, or None."""
    anchor = None
    in_level = False
    for e in events:
        if e.get("event") == "scene":
            in_level = e.get("name") == level.scene
            anchor = None
        # A lost life sets the car back on its wheels: the game has acted on a car that could not go on.
        if e.get("event") == "life":
            anchor = None
        if not in_level or e.get("event") != "car":
            continue
        if until is not None and e["time"] > until:
            break
        if anchor is None or math.hypot(e["x"] - anchor["x"], e["y"] - anchor["y"]) > STILL_RADIUS:
            anchor = e
        elif e["time"] - anchor["time"] > STILL_SECONDS:
            return anchor
    return None


def play(exe, content, level, run, seed, dt, workdir):
    """Plays one run; returns (ok, line)."""
    limit = INTRO_ALLOWANCE + level.time_to_end + END_SLACK + 2.0
    tag = f"{level.scene}-{run}"
    trace = os.path.join(workdir, tag + ".trace.jsonl")
    data = os.path.join(workdir, tag + "-data")
    os.makedirs(data, exist_ok=True)
    args = [exe, "--headless", "--scene", level.scene, "--world", str(level.world), "--level", str(level.index),
            "--seconds", f"{limit:.3f}", "--dt", f"{dt}", "--trace", trace, "--data-dir", data,
            "--content-dir", content, "--seed", str(seed)]
    if run == "autoplay":
        args.append("--autoplay")
    script = pedal_script(run, seed + 1000 * level.world + level.index, dt, limit)
    if script:
        path = os.path.join(workdir, tag + ".input.jsonl")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(script) + "\n")
        args += ["--input", path]
    log = open(os.path.join(workdir, tag + ".log"), "w", encoding="utf-8")
    proc = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT)
    ended_by_us = False
    try:
        # The run is stopped as soon as its end shows in the trace; the rest would only wait behind a popup.
        while proc.poll() is None:
            time.sleep(0.25)
            drive, end, _ = finished_at(read_trace(trace), level)
            if end is not None:
                time.sleep(0.3)  # let the frame's remaining lines reach the file
                proc.terminate()
                ended_by_us = True
                break
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    finally:
        log.close()
    status = proc.returncode
    events = read_trace(trace)
    drive, end, how = finished_at(events, level)
    errors = [e.get("message", "") for e in events if e.get("event") == "log" and str(e.get("level", "")).lower() == "error"]
    problems = []
    if not ended_by_us and status != 0:
        problems.append(f"the game exited with {status} (see {log.name})")
    if drive is None:
        problems.append("the drive never started")
    elif end is None:
        problems.append(how or f"no time-up or lose popup within {level.time_to_end:g} + {END_SLACK:g} s of drive")
    elif end - drive > level.time_to_end + END_SLACK:
        problems.append(f"ended after {end - drive:.1f} s of drive, more than {level.time_to_end:g} + {END_SLACK:g}")
    still = standstill(events, level, end)
    if still is not None:
        problems.append(f"the car stood still for more than {STILL_SECONDS:g} s at x {still['x']:.1f}, "
                        f"y {still['y']:.1f} ({still['time'] - (drive or 0):.1f} s into the drive)")
    medals = medals_won(events, level)
    if run == "right" and medals is not None and level.scores and medals >= len(level.scores):
        problems.append("holding the right pedal alone reaches the gold threshold")
    if run == "autoplay" and end is not None and not medals:
        problems.append("the autoplay driver wins no medal")
    for message in errors[:3]:
        problems.append(f"error logged: {message}")
    took = f"{end - drive:.1f} s" if drive is not None and end is not None else "-"
    result = how if end is not None else "not ended"
    head = f"{'ok  ' if not problems else 'FAIL'} {level.label()} {run}: {result}, {took}"
    return not problems, head + "".join(f"\n       {p}" for p in problems)


def main(argv):
    parser = argparse.ArgumentParser(description="Checks every level of the world catalog.")
    parser.add_argument("--exe", required=True, help="the game executable")
    parser.add_argument("--content", default=None, help="the content folder (default: ../../content from here)")
    parser.add_argument("--runs", default=",".join(RUNS), help="runs to play: autoplay,right,random (or none)")
    parser.add_argument("--levels", default="", help="only these level scenes (comma separated)")
    parser.add_argument("--first", type=int, default=0, help="only the first N levels of the catalog")
    parser.add_argument("--seed", type=int, default=1, help="seed of the random pedals and the game")
    parser.add_argument("--jobs", type=int, default=2, help="runs played at once")
    parser.add_argument("--dt", type=float, default=1.0 / 60.0, help="frame step of the runs")
    parser.add_argument("--keep", action="store_true", help="keep the traces and logs (their folder is printed)")
    args = parser.parse_args(argv)
    content = os.path.abspath(args.content or os.path.join(os.path.dirname(__file__), "..", "..", "content"))
    runs = [r for r in args.runs.split(",") if r and r != "none"]
    for r in runs:
        if r not in RUNS:
            parser.error(f"unknown run \"{r}\" (runs: {', '.join(RUNS)})")
    if not os.access(args.exe, os.X_OK):
        parser.error(f"{args.exe} is not an executable")

    failures = []
    catalog_problems = []
    levels = read_catalog(content, catalog_problems)
    for p in catalog_problems:
        print(f"FAIL catalog: {p}")
        failures.append(f"catalog: {p}")
    catalog = {}
    try:
        with open(os.path.join(content, "catalog.json"), encoding="utf-8") as f:
            catalog = json.load(f).get("addresses", {})
    except (OSError, ValueError, AttributeError):
        pass
    if args.levels:
        wanted = set(args.levels.split(","))
        levels = [lv for lv in levels if lv.scene in wanted]
    if args.first > 0:
        levels = levels[:args.first]

    playable = []
    for level in levels:
        problems = check_scene(content, level, catalog)
        line = f"{'ok  ' if not problems else 'FAIL'} {level.label()} content: time {level.time_to_end:g} s, " \
               f"thresholds {level.scores}"
        print(line + "".join(f"\n       {p}" for p in problems), flush=True)
        if problems:
            failures.append(f"{level.label()} content")
        if os.path.isfile(os.path.join(content, "scenes", level.scene + ".scene.json")):
            playable.append(level)

    workdir = tempfile.mkdtemp(prefix="bramblix-levelcheck-")
    try:
        jobs = [(level, run) for level in playable for run in runs]
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = [pool.submit(play, os.path.abspath(args.exe), content, level, run, args.seed, args.dt, workdir)
                       for level, run in jobs]
            for (level, run), future in zip(jobs, futures):
                ok, line = future.result()
                print(line, flush=True)
                if not ok:
                    failures.append(f"{level.label()} {run}")
    finally:
        if args.keep:
            print(f"traces and logs kept in {workdir}")
        else:
            shutil.rmtree(workdir, ignore_errors=True)

    if failures:
        print(f"levelcheck: {len(failures)} failed: " + "; ".join(failures))
        return 1
    print(f"levelcheck: {len(levels)} levels, {len(levels) * len(runs)} runs, all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
