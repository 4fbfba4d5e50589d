#!/usr/bin/env python3
"""Fails when an application folder other than app/bridge reaches the engine.

The bridge (app/bridge) is the only application library that includes the engine's headers and
links the engine library. Elsewhere under app/ and updater/, and in the fake engine of the tests
(tests/support/engine, which may include the public headers), nothing links Corvane; outside
app/bridge and tests/support/engine nothing includes an engine header, neither itself nor through
a bridge header: what a bridge header includes is followed to the end, so code above the bridge
sees only the application's own records (a bridge header names the engine's types by forward
declaration at most, and keeps their definitions to the bridge's own units).

Usage: check_engine_boundary.py [tree]   (the tree defaults to the one holding this script)
It first proves itself on a small planted tree, then checks the tree.
"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from planted_tree import plant  # noqa: E402

SOURCE = (".h", ".hpp", ".cpp", ".cc", ".inc")
QUOTED = re.compile(r'^\s*#\s*include\s+["<]([^">]+)[">]')
ENGINE = "engine/"
BRIDGE = "app/bridge/"
LINKS_ENGINE = re.compile(r"\bCorvane\b")
SCANNED = ("app/", "updater/", "tests/support/engine/")
MAY_INCLUDE = (BRIDGE, "tests/support/engine/")
MAY_LINK = (BRIDGE,)


def includes(tree, rel):
    """(line number, included path) of each include of `rel` that names a file of the tree:
    paths from the top of the tree first, then from the including file's folder."""
    found = []
    with open(os.path.join(tree, rel), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = QUOTED.match(line)
            if not match:
                continue
            name = match.group(1)
            beside = os.path.normpath(os.path.join(os.path.dirname(rel), name)).replace(os.sep, "/")
            for candidate in (name, beside):
                if os.path.isfile(os.path.join(tree, candidate)):
                    found.append((number, candidate))
                    break
            else:
                if name.startswith(ENGINE):
                    found.append((number, name))
    return found


class EngineReach:
    """The shortest include chain from a file to an engine header, or None (breadth first, so
    include cycles end)."""

    def __init__(self, tree):
        self.tree = tree
        self.edges = {}
        self.known = {}

    def below(self, rel):
        if rel not in self.edges:
            self.edges[rel] = [] if rel.startswith(ENGINE) else [i for _, i in includes(self.tree, rel)]
        return self.edges[rel]

    def chain(self, start):
        if start not in self.known:
            came_from = {start: None}
            queue = [start]
            self.known[start] = None
            for rel in queue:
                if rel.startswith(ENGINE):
                    path = [rel]
                    while came_from[path[0]] is not None:
                        path.insert(0, came_from[path[0]])
                    self.known[start] = path
                    break
                for included in self.below(rel):
                    if included not in came_from:
                        came_from[included] = rel
                        queue.append(included)
        return self.known[start]


def scanned_files(tree):
    for top in SCANNED:
        for folder, _, files in os.walk(os.path.join(tree, top)):
            for name in sorted(files):
                yield name, os.path.relpath(os.path.join(folder, name), tree).replace(os.sep, "/")


def include_problems(tree, rel, reach):
    found = []
    for number, included in includes(tree, rel):
        if included.startswith(ENGINE):
            found.append(f"{rel}:{number}: includes the engine header {included}")
        elif included.startswith(BRIDGE):
            chain = reach.chain(included)
            if chain:
                found.append(f"{rel}:{number}: reaches the engine header {chain[-1]} through "
                             + " -> ".join(chain[:-1]))
    return found


def problems(tree):
    found = []
    reach = EngineReach(tree)
    for name, rel in scanned_files(tree):
        if name.endswith(SOURCE) and not rel.startswith(MAY_INCLUDE):
            found += include_problems(tree, rel, reach)
        if (name == "CMakeLists.txt" or name.endswith(".cmake")) and not rel.startswith(MAY_LINK):
            with open(os.path.join(tree, rel), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    if LINKS_ENGINE.search(line.split("#", 1)[0]):
                        found.append(f"{rel}:{number}: links the engine library")
    return found


def self_test():
    with tempfile.TemporaryDirectory() as tree:
        plant(tree, "engine/include/routine.h", '#include "corvane_types.h"\n')
        plant(tree, "engine/include/corvane_types.h", "")
        plant(tree, "app/bridge/manager.cpp", '#include "engine/include/routine.h"\n')
        plant(tree, "app/bridge/manager.h", '#include "app/bridge/records.h"\nclass Routine;\n')
        plant(tree, "app/bridge/records.h", '#include "app/records/record.h"\n')
        plant(tree, "app/records/record.h", '#include "app/bridge/records.h"\n')
        plant(tree, "app/bridge/CMakeLists.txt", "peltrix_subsystem(peltrix_bridge LIBS Corvane)\n")
        plant(tree, "tests/support/engine/fake.cpp", '#include "engine/include/routine.h"\n')
        plant(tree, "app/state/center.cpp", '#include "app/bridge/manager.h"\n')
        plant(tree, "app/state/CMakeLists.txt", "# Corvane is reached through the bridge only\n")
        if problems(tree):
            return f"the allowed uses were reported: {problems(tree)}"
        plant(tree, "app/state/center.h", '#include "engine/include/user_info.h"\n')
        plant(tree, "app/viewkit/CMakeLists.txt", "target_link_libraries(peltrix_viewkit PRIVATE Corvane)\n")
        plant(tree, "tests/support/engine/CMakeLists.txt", "target_link_libraries(fake PUBLIC Corvane)\n")
        # An engine header two bridge headers and an application header down.
        plant(tree, "app/state/panel.cpp", '#include "app/bridge/view.h"\n')
        plant(tree, "app/bridge/view.h", '#include "app/bridge/records.h"\n#include "app/viewkit/shape.h"\n')
        plant(tree, "app/viewkit/shape.h", '#include "app/bridge/types.h"\n')
        plant(tree, "app/bridge/types.h", '#include "engine/include/routine.h"\n')
        wanted = {
            "app/state/center.h:1: includes the engine header engine/include/user_info.h",
            "app/viewkit/CMakeLists.txt:1: links the engine library",
            "tests/support/engine/CMakeLists.txt:1: links the engine library",
            "app/state/panel.cpp:1: reaches the engine header engine/include/routine.h through "
            "app/bridge/view.h -> app/viewkit/shape.h -> app/bridge/types.h",
            "app/viewkit/shape.h:1: reaches the engine header engine/include/routine.h through app/bridge/types.h",
        }
        if set(problems(tree)) != wanted:
            return f"the planted faults gave {problems(tree)}"
    return None


def main():
    failure = self_test()
    if failure:
        print(f"check_engine_boundary.py: self-test failed: {failure}")
        return 1
    tree = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = problems(tree)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} use(s) of the engine outside app/bridge")
        return 1
    print("engine boundary: only app/bridge includes and links the engine, and its headers pass on none")
    return 0


if __name__ == "__main__":
    sys.exit(main())
