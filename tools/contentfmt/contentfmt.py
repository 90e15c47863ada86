#!/usr/bin/env python3
"""Writes the game's content JSON in one layout a designer can read and edit by hand.

  contentfmt.py [--check] [--width N] PATH...

PATH is a JSON file or a folder (every *.json below it). The layout:
  - two spaces of indentation, one key or list element a line;
  - a list of numbers only stays on one line when it fits in the width (100 columns), else it is filled
    line by line;
  - a fractional number is written with the fewest digits that read back as the same single-precision
    value (the loader keeps every number as a float), and stays a fraction ("17.0", never "17"), since
    some fields tell whole numbers from fractions; whole numbers are left as they are;
  - in scene and prefab files an object's "layer" number is written as the layer's name from the
    ProjectSettings.json of the content folder (looked up from the file upwards), when the layer has one.
Nothing else changes: keys keep their order, strings their text. --check writes nothing and exits 1
naming every file that is not formatted. Exit 2: a file could not be read or is not valid JSON (a
duplicate key counts as invalid: the loader would silently keep only one of them).
Only the standard library is used, so that it runs wherever python3 does.
"""

import argparse
import decimal
import json
import os
import struct
import sys

WIDTH = 100
INDENT = "  "


class FormatError(Exception):
    pass


def f32_bits(x):
    return struct.pack("<f", x)


def float_text(x):
    """The shortest text that the loader (text -> double -> float) reads as the float x reads as."""
    try:
        target = f32_bits(x)
    except OverflowError:
        return repr(x)  # beyond single precision: the loader refuses it either way; leave it be
    if x == 0.0:
        return "-0.0" if str(x).startswith("-") else "0.0"
    for digits in range(1, 10):
        mantissa, exponent = ("%.*e" % (digits - 1, x)).split("e")
        whole = int(mantissa.replace(".", "").replace("-", ""))
        sign = "-" if x < 0 else ""
        # The nearest decimal of this length first; a neighbour may fit when the float sits at a power
        # of two, where its rounding interval is lopsided.
        for candidate in (whole, whole - 1, whole + 1):
            if candidate <= 0:
                continue
            text = "%s%de%d" % (sign, candidate, int(exponent) - (digits - 1))
            try:
                fits = f32_bits(float(text)) == target
            except OverflowError:
                fits = False
            if fits:
                return positional(text)
    return repr(x)


def positional(text):
    d = decimal.Decimal(text).normalize()
    exponent = d.adjusted()
    if -6 <= exponent < 16:
        out = format(d, "f")
    else:
        digits = d.as_tuple().digits
        mantissa = str(digits[0]) + ("." + "".join(map(str, digits[1:])) if len(digits) > 1 else "")
        out = ("-" if d.is_signed() else "") + mantissa + "e" + str(exponent)
    if "." not in out and "e" not in out:
        out += ".0"
    return out


def scalar(value):
    if value is None:
        return "null"
    if value is True:
        return "true"
    if value is False:
        return "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return float_text(value)
    return json.dumps(value, ensure_ascii=False)


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def write(value, depth, width, out):
    pad = INDENT * depth
    if isinstance(value, dict):
        if not value:
            out.append("{}")
            return
        out.append("{\n")
        items = list(value.items())
        for i, (key, item) in enumerate(items):
            out.append(pad + INDENT + json.dumps(key, ensure_ascii=False) + ": ")
            write(item, depth + 1, width, out)
            out.append(",\n" if i + 1 < len(items) else "\n")
        out.append(pad + "}")
    elif isinstance(value, list):
        if not value:
            out.append("[]")
            return
        if all(is_number(v) for v in value):
            texts = [scalar(v) for v in value]
            one_line = "[" + ", ".join(texts) + "]"
            # The key before the list shares its line; leave it room.
            if len(pad) + len(one_line) + 24 <= width:
                out.append(one_line)
                return
            out.append("[\n")
            line = pad + INDENT
            for i, t in enumerate(texts):
                piece = t + ("," if i + 1 < len(texts) else "")
                if line.strip() and len(line) + 1 + len(piece) > width:
                    out.append(line.rstrip() + "\n")
                    line = pad + INDENT
                line += piece + " "
            out.append(line.rstrip() + "\n" + pad + "]")
            return
        out.append("[\n")
        for i, item in enumerate(value):
            out.append(pad + INDENT)
            write(item, depth + 1, width, out)
            out.append(",\n" if i + 1 < len(value) else "\n")
        out.append(pad + "]")
    else:
        out.append(scalar(value))


def name_layers(entry, layers):
    """Object entries of a scene or prefab: the entry itself and its children (components have a type)."""
    if not isinstance(entry, dict) or "type" in entry:
        return
    layer = entry.get("layer")
    if isinstance(layer, int) and not isinstance(layer, bool) and 0 <= layer < len(layers):
        name = layers[layer]
        # Only a name the loader maps back to this very layer (the first layer of that name).
        if name and layers.index(name) == layer:
            entry["layer"] = name
    for child in entry.get("children", []) if isinstance(entry.get("children"), list) else []:
        name_layers(child, layers)


def no_duplicates(pairs):
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise FormatError('the key "%s" appears twice in one object' % key)
        seen[key] = value
    return seen


def not_a_number(name):
    raise FormatError("holds %s, which is not a JSON number" % name)


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except (OSError, UnicodeDecodeError) as e:
        raise FormatError("cannot be read (%s)" % e)
    try:
        return text, json.loads(text, object_pairs_hook=no_duplicates, parse_constant=not_a_number)
    except json.JSONDecodeError as e:
        raise FormatError("is not valid JSON (%s)" % e)


_layer_cache = {}


def layers_for(path):
    """The layer names of the content folder the file is in: the nearest ProjectSettings.json above it."""
    folder = os.path.dirname(os.path.abspath(path))
    while True:
        settings = os.path.join(folder, "ProjectSettings.json")
        if os.path.isfile(settings):
            if settings not in _layer_cache:
                _, data = load(settings)
                layers = data.get("layers", []) if isinstance(data, dict) else []
                _layer_cache[settings] = [l if isinstance(l, str) else "" for l in layers][:32]
            return _layer_cache[settings]
        parent = os.path.dirname(folder)
        if parent == folder:
            return []
        folder = parent


def format_text(path, data, width):
    name = os.path.basename(path)
    if name.endswith(".scene.json") and isinstance(data, dict):
        layers = layers_for(path)
        for entry in data.get("objects", []) if isinstance(data.get("objects"), list) else []:
            name_layers(entry, layers)
    elif name.endswith(".prefab.json"):
        name_layers(data, layers_for(path))
    out = []
    write(data, 0, width, out)
    return "".join(out) + "\n"


def files(paths):
    for p in paths:
        if os.path.isdir(p):
            for root, dirs, names in os.walk(p):
                dirs.sort()
                for n in sorted(names):
                    if n.endswith(".json"):
                        yield os.path.join(root, n)
        else:
            yield p


def main(argv):
    parser = argparse.ArgumentParser(description="Formats the game's content JSON.")
    parser.add_argument("--check", action="store_true", help="write nothing; exit 1 naming unformatted files")
    parser.add_argument("--width", type=int, default=WIDTH, help="line width for number lists (default 100)")
    parser.add_argument("paths", nargs="+", help="JSON files or folders")
    args = parser.parse_args(argv)
    unformatted, broken = [], False
    for path in files(args.paths):
        try:
            text, data = load(path)
            formatted = format_text(path, data, args.width)
        except FormatError as e:
            print("%s: %s" % (path, e), file=sys.stderr)
            broken = True
            continue
        if formatted == text:
            continue
        if args.check:
            unformatted.append(path)
        else:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(formatted)
    for path in unformatted:
        print("%s: not formatted (run tools/contentfmt/contentfmt.py on it)" % path)
    if broken:
        return 2
    return 1 if unformatted else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
