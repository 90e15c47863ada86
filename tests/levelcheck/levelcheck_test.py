#!/usr/bin/env python3
"""Tests of tools/levelcheck: the content faults it names and how it reads a run's trace."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "levelcheck"))
import levelcheck  # noqa: E402


def car(t, x, y=0.0):
    return {"event": "car", "time": t, "x": x, "y": y}


class TraceReading(unittest.TestCase):
    level = levelcheck.Level(0, 0, "L")

    def test_the_end_is_the_time_up_or_the_lose_popup_of_the_level_scene(self):
        start = [{"event": "scene", "name": "Load", "time": 0}, {"event": "scene", "name": "L", "time": 0.1},
                 {"event": "phase", "phase": "Drive", "time": 2.0}]
        cases = [
            ([{"event": "level_end", "time": 50.0, "score": 10, "medals": 1}], 50.0, "time up"),
            ([{"event": "popup", "name": "MessagePopup", "state": "open", "time": 30.0}], 30.0, "lose popup"),
            ([{"event": "popup", "name": "PausePopup", "state": "open", "time": 30.0}], None, None),
            ([{"event": "scene", "name": "MainMenu", "time": 9.0}], None, "left for scene MainMenu"),
        ]
        for tail, end, how in cases:
            with self.subTest(how=how):
                drive, got, text = levelcheck.finished_at(start + tail, self.level)
                self.assertEqual(drive, 2.0)
                self.assertEqual(got, end)
                if how:
                    self.assertIn(how, text)
                else:
                    self.assertIsNone(text)

    def test_the_medals_are_those_of_the_level_scenes_time_up(self):
        events = [{"event": "scene", "name": "Other"}, {"event": "level_end", "medals": 3},
                  {"event": "scene", "name": "L"}, {"event": "level_end", "medals": 1}]
        self.assertEqual(levelcheck.medals_won(events, self.level), 1)
        self.assertIsNone(levelcheck.medals_won(events[:3], self.level))

    def test_standing_still_more_than_five_seconds_is_found_and_rocking_in_place_too(self):
        scene = [{"event": "scene", "name": "L", "time": 0}]
        moving = scene + [car(t, 10.0 * t) for t in range(20)]
        self.assertIsNone(levelcheck.standstill(moving, self.level, None))
        stuck = scene + [car(t, 10.0 * min(t, 5)) for t in range(20)]
        found = levelcheck.standstill(stuck, self.level, None)
        self.assertIsNotNone(found)
        self.assertEqual(found["x"], 50.0)
        rocking = scene + [car(t, 50.0 + (0.4 if t % 2 else -0.4)) for t in range(20)]
        self.assertIsNotNone(levelcheck.standstill(rocking, self.level, None))
        # Still after the end counts for nothing: the popup stands over a car at rest.
        self.assertIsNone(levelcheck.standstill(stuck, self.level, 8.0))
        # A life lost every four seconds rights the car each time: the game acts, the car is not left there.
        righted = scene + [e for t in range(20) for e in
                           ([{"event": "life", "time": t}] if t % 4 == 0 else []) + [car(t, 50.0)]]
        self.assertIsNone(levelcheck.standstill(righted, self.level, None))
        self.assertIsNotNone(levelcheck.standstill([e for e in righted if e["event"] != "life"], self.level, None))

    def test_random_pedals_are_the_same_for_a_seed_and_release_what_they_press(self):
        a = levelcheck.pedal_script("random", 7, 1 / 60, 60)
        self.assertEqual(a, levelcheck.pedal_script("random", 7, 1 / 60, 60))
        self.assertNotEqual(a, levelcheck.pedal_script("random", 8, 1 / 60, 60))
        held = set()
        for line in a:
            e = json.loads(line)
            if e["down"]:
                held.add(e["key"])
            else:
                self.assertIn(e["key"], held)
                held.discard(e["key"])
        self.assertLessEqual(len(held), 1, "never both pedals at once")


class ContentFaults(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="levelcheck-test-")
        self.content = os.path.join(self.dir, "content")
        shutil.copytree(os.path.join(ROOT, "content"), self.content)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def edit_manager(self, scene, change):
        path = os.path.join(self.content, "scenes", scene + ".scene.json")
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        for o in data["objects"]:
            for c in o.get("components", []):
                if c.get("type") == "GameManager":
                    change(c)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(data, f)

    def run_check(self):
        r = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "levelcheck", "levelcheck.py"),
                            "--exe", sys.executable, "--content", self.content, "--runs", "none"],
                           capture_output=True, text=True)
        return r.returncode, r.stdout + r.stderr

    def test_each_fault_is_named_and_fails_the_check(self):
        world = os.path.join(self.content, "resources", "worlds", "World 1.json")
        with open(world, encoding="utf-8") as f:
            first = json.load(f)["levels"][0]
        cases = [
            ("thresholds that do not rise", lambda c: c.update(scores=[300, 200, 400]), "do not rise"),
            ("no thresholds", lambda c: c.update(scores=[]), "scores is empty"),
            ("a reference to nothing", lambda c: c.update(car={"ref": "Nope", "component": "Car"}),
             "GameManager.car points at \"Nope\""),
            ("a popup outside the catalog", lambda c: c.update(endgamePopup="Popups/Nope"),
             "GameManager.endgamePopup \"Popups/Nope\""),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                backup = os.path.join(self.dir, "backup.json")
                scene = os.path.join(self.content, "scenes", first + ".scene.json")
                shutil.copy(scene, backup)
                self.edit_manager(first, change)
                status, out = self.run_check()
                shutil.copy(backup, scene)
                self.assertEqual(status, 1, out)
                self.assertIn(expected, out)
                self.assertIn(f"FAIL W0L0 {first} content", out)

    def test_a_catalog_level_without_its_scene_fails(self):
        world = os.path.join(self.content, "resources", "worlds", "World 1.json")
        with open(world, encoding="utf-8") as f:
            data = json.load(f)
        data["levels"].append("NoSuchLevel")
        with open(world, "w", encoding="utf-8") as f:
            json.dump(data, f)
        status, out = self.run_check()
        self.assertEqual(status, 1, out)
        self.assertIn("NoSuchLevel", out)


if __name__ == "__main__":
    unittest.main()
