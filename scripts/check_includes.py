#!/usr/bin/env python3
"""Fails when a quoted include goes against the layers of scripts/layers.txt, when folders under
engine/ or app/ include each other in a cycle that no `one layer:` (or, until it is split, a
`two heights:`) line declares
(scripts/folder_cycles.py counts them), when such a line joins folders of different layers, or
when the layer table of engine/README.md or app/README.md differs from the layers
(scripts/layer_tables.py).

Usage: check_includes.py [--write] [tree]   (the tree defaults to the one holding this script)
--write rewrites the READMEs' layer tables from the layers before checking.
It first proves itself on a small planted tree, then checks the tree.
"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_matrix  # noqa: E402
import layer_tables  # noqa: E402
from planted_tree import plant  # noqa: E402

FREE = ("tools/", "bench/", "fuzz/", "tests/")  # may include anything
CHECKED = ("engine/", "app/", "updater/")       # every file below these belongs to a layer
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def closure(allowed):
    """Every layer a layer may include, itself and the layers below its listed ones."""
    reach = {}

    def visit(layer, seen):
        if layer in reach:
            return reach[layer]
        if layer in seen:
            sys.exit(f"layers.txt: {layer} is below itself")
        found = {layer}
        for lower in allowed.get(layer, []):
            found |= visit(lower, seen | {layer}) if lower in allowed else {lower}
        reach[layer] = found
        return found

    for layer in allowed:
        visit(layer, set())
    return reach


def layer_of(path, layers):
    best = None
    for layer in layers:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def is_free(path):
    return path.startswith(FREE) or "/tests/" in path


def problems(tree, layers_path, write=False):
    allowed, groups = include_matrix.read_table(layers_path)
    reach = closure(allowed)
    faults = []
    for top in CHECKED:
        for folder, dirs, files in os.walk(os.path.join(tree, top)):
            dirs[:] = [d for d in dirs if d != "node_modules"]
            for name in files:
                if not name.endswith(SOURCE):
                    continue
                path = os.path.relpath(os.path.join(folder, name), tree)
                if is_free(path):
                    continue
                layer = layer_of(path, allowed)
                if layer is None:
                    faults.append(f"{path}: its folder is not in scripts/layers.txt")
                    continue
                faults += check_file(tree, path, layer, allowed, reach[layer])
    for kind, group in groups:
        if kind != "one layer":
            continue
        heights = sorted({str(layer_of(part, allowed)) for part in group})
        if len(heights) > 1:
            faults.append(f"one layer: {' '.join(group)}: these are the layers {' '.join(heights)}")
    every = include_matrix.folder_cycles(tree)
    for kind, group in groups:
        if not any(set(part) <= set(group) for _, part, _ in every):
            faults.append(f"{kind}: {' '.join(group)}: these include each other no more; drop the line")
    for folder, part, back in include_matrix.folder_cycles(tree, groups):
        edges = ", ".join(f"{a} -> {b}" for a, b in back)
        faults.append(f"{folder}: the folders {' '.join(part)} include each other (back: {edges})")
    return faults + layer_tables.check(tree, allowed, groups, write)


def self_test():
    with tempfile.TemporaryDirectory() as tree:
        layers = os.path.join(tree, "layers.txt")
        plant(tree, "layers.txt", "engine/net:\nengine/http: engine/net\nengine/net/top.h: engine/http\n"
                                  "app/low:\napp/high: app/low\n")
        plant(tree, "engine/net/socket.h", "")
        plant(tree, "engine/http/client.h", '#include "engine/net/socket.h"\n')
        plant(tree, "app/low/clock.h", "")
        plant(tree, "app/high/window.cpp", '#include "app/low/clock.h"\n')
        plant(tree, "app/high/tests/x.h", '#include "app/high/window.cpp"\n')
        # The parts of one layer may use each other where a line declares them.
        plant(tree, "app/low/part/face.h", '#include "app/low/clock.h"\n')
        plant(tree, "app/low/dial.h", '#include "app/low/part/face.h"\n')
        plant(tree, "app/low/clock.h", '#include "app/low/dial.h"\n')
        with open(layers, "a", encoding="utf-8") as table:
            table.write("one layer: app/low app/low/part\n")
        if problems(tree, layers):
            return f"the allowed includes were reported: {problems(tree, layers)}"
        plant(tree, "app/low/clock.cpp", '#include "app/high/window.cpp"\n')
        plant(tree, "engine/net/top.h", '#include "engine/http/client.h"\n')
        plant(tree, "app/high/a/x.h", '#include "app/high/b/y.h"\n')
        plant(tree, "app/high/b/y.h", '#include "app/high/a/x.h"\n')
        with open(layers, "a", encoding="utf-8") as table:
            table.write("one layer: app/low/part app/high/a\n")
        wanted = {
            "app/low/clock.cpp:1: app/low may not include app/high/window.cpp",
            "app: the folders app/high app/low include each other (back: app/low -> app/high)",
            "app/high: the folders app/high/a app/high/b include each other (back: app/high/b -> app/high/a)",
            "engine: the folders engine/http engine/net include each other (back: engine/net -> engine/http)",
            "one layer: app/low/part app/high/a: these are the layers app/high app/low",
            "one layer: app/low/part app/high/a: these include each other no more; drop the line",
        }
        if set(problems(tree, layers)) != wanted:
            return f"the planted faults gave {problems(tree, layers)}"
    return None


def main():
    failure = self_test()
    if failure:
        print(f"check_includes.py: self-test failed: {failure}")
        return 1
    here = os.path.dirname(os.path.abspath(__file__))
    args = sys.argv[1:]
    write = "--write" in args
    args = [a for a in args if a != "--write"]
    tree = os.path.abspath(args[0]) if args else os.path.dirname(here)
    faults = problems(tree, os.path.join(here, "layers.txt"), write)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the layers of scripts/layers.txt")
        return 1
    return 0


def check_file(tree, path, layer, allowed, reach):
    faults = []
    with open(os.path.join(tree, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if not target.startswith(CHECKED + FREE):
                # Beside the file, or not of this tree (a generated or outside header).
                near = os.path.normpath(os.path.join(os.path.dirname(path), target))
                if not os.path.exists(os.path.join(tree, near)):
                    continue
                target = near
            if is_free(target):
                faults.append(f"{path}:{number}: includes {target}, which is test or tool code")
                continue
            if target in reach:
                continue
            target_layer = layer_of(target, allowed)
            if target_layer not in reach:
                faults.append(f"{path}:{number}: {layer} may not include {target}")
    return faults


if __name__ == "__main__":
    sys.exit(main())
