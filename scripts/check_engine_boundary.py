#!/usr/bin/env python3
"""Fails when an application folder other than app/bridge reaches the engine.

The bridge (app/bridge) is the only application library that includes the engine's headers and
links the engine library. Elsewhere under app/ and updater/, and in the fake engine of the tests
(tests/support/engine, which may include the public headers), nothing links Corvane; outside
app/bridge and tests/support/engine nothing includes an engine header.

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
INCLUDE = re.compile(r'^\s*#\s*include\s+["<](engine/[^">]+)[">]')
LINKS_ENGINE = re.compile(r"\bCorvane\b")
SCANNED = ("app/", "updater/", "tests/support/engine/")
MAY_INCLUDE = ("app/bridge/", "tests/support/engine/")
MAY_LINK = ("app/bridge/",)


def problems(tree):
    found = []
    for top in SCANNED:
        root = os.path.join(tree, top)
        for folder, _, files in os.walk(root):
            for name in sorted(files):
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, tree).replace(os.sep, "/")
                if name.endswith(SOURCE) and not rel.startswith(MAY_INCLUDE):
                    with open(path, encoding="utf-8", errors="replace") as text:
                        for number, line in enumerate(text, 1):
                            match = INCLUDE.match(line)
                            if match:
                                found.append(f"{rel}:{number}: includes the engine header {match.group(1)}")
                if (name == "CMakeLists.txt" or name.endswith(".cmake")) and not rel.startswith(MAY_LINK):
                    with open(path, encoding="utf-8", errors="replace") as text:
                        for number, line in enumerate(text, 1):
                            if LINKS_ENGINE.search(line.split("#", 1)[0]):
                                found.append(f"{rel}:{number}: links the engine library")
    return found


def self_test():
    with tempfile.TemporaryDirectory() as tree:
        plant(tree, "app/bridge/manager.cpp", '#include "engine/include/routine.h"\n')
        plant(tree, "app/bridge/CMakeLists.txt", "peltrix_subsystem(peltrix_bridge LIBS Corvane)\n")
        plant(tree, "tests/support/engine/fake.cpp", '#include "engine/include/routine.h"\n')
        plant(tree, "app/state/center.cpp", '#include "app/bridge/qv_meeting_manager.h"\n')
        plant(tree, "app/state/CMakeLists.txt", "# Corvane is reached through the bridge only\n")
        if problems(tree):
            return f"the allowed uses were reported: {problems(tree)}"
        plant(tree, "app/state/center.h", '#include "engine/include/user_info.h"\n')
        plant(tree, "app/viewkit/CMakeLists.txt", "target_link_libraries(peltrix_viewkit PRIVATE Corvane)\n")
        plant(tree, "tests/support/engine/CMakeLists.txt", "target_link_libraries(fake PUBLIC Corvane)\n")
        wanted = {
            "app/state/center.h:1: includes the engine header engine/include/user_info.h",
            "app/viewkit/CMakeLists.txt:1: links the engine library",
            "tests/support/engine/CMakeLists.txt:1: links the engine library",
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
    print("engine boundary: only app/bridge includes and links the engine")
    return 0


if __name__ == "__main__":
    sys.exit(main())
