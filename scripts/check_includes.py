#!/usr/bin/env python3
"""Fails when a quoted include goes against the layers of scripts/layers.txt, or when folders
under engine/ or app/ include each other in a cycle (scripts/include_matrix.py), which the layers
alone allow where a folder holds a file listed on a line of its own.

Usage: check_includes.py [tree]   (the tree defaults to the one holding this script)
It first proves itself on a small planted tree, then checks the tree.
"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_matrix  # noqa: E402
from planted_tree import plant  # noqa: E402

FREE = ("tools/", "bench/", "fuzz/", "tests/")  # may include anything
CHECKED = ("engine/", "app/", "updater/")       # every file below these belongs to a layer
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_layers(path):
    allowed = {}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, sep, rest = line.partition(":")
            if not sep:
                sys.exit(f"{path}:{number}: expected 'folder: folders it may include'")
            allowed[name.strip()] = rest.split()
    return allowed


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


def problems(tree, layers_path):
    allowed = read_layers(layers_path)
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
    for folder, part, back in include_matrix.folder_cycles(tree, list(allowed)):
        edges = ", ".join(f"{a} -> {b}" for a, b in back)
        faults.append(f"{folder}: the folders {' '.join(part)} include each other (back: {edges})")
    return faults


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
        # The parts of one layer may use each other: they are one node.
        plant(tree, "app/low/part/face.h", '#include "app/low/clock.h"\n')
        plant(tree, "app/low/dial.h", '#include "app/low/part/face.h"\n')
        plant(tree, "app/low/clock.h", '#include "app/low/dial.h"\n')
        if problems(tree, layers):
            return f"the allowed includes were reported: {problems(tree, layers)}"
        plant(tree, "app/low/clock.cpp", '#include "app/high/window.cpp"\n')
        plant(tree, "engine/net/top.h", '#include "engine/http/client.h"\n')
        wanted = {
            "app/low/clock.cpp:1: app/low may not include app/high/window.cpp",
            "app: the folders app/high app/low include each other (back: app/low -> app/high)",
            "engine: the folders engine/http engine/net include each other (back: engine/net -> engine/http)",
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
    tree = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.dirname(here)
    faults = problems(tree, os.path.join(here, "layers.txt"))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layers of scripts/layers.txt or in a folder cycle")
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
