#!/usr/bin/env python3
"""The engine boundary check on small planted trees: what a bridge header passes on, and its
own planted-tree proof."""
import os
import shutil
import sys
import tempfile
import unittest

SCRIPTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, SCRIPTS)
import check_engine_boundary  # noqa: E402
from planted_tree import plant  # noqa: E402


class BridgeHeaders(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp()
        plant(self.tree, "engine/include/routine.h", '#include "user_info.h"\n')
        plant(self.tree, "engine/include/user_info.h", "struct UserInfo {};\n")
        plant(self.tree, "app/bridge/declarations.h", "struct UserInfo;\n")
        plant(self.tree, "app/bridge/manager.h", '#include "app/bridge/declarations.h"\n'
                                                 '#include "app/records/chat.h"\n')
        plant(self.tree, "app/bridge/manager.cpp", '#include "app/bridge/manager.h"\n'
                                                   '#include "engine/include/routine.h"\n')
        plant(self.tree, "app/records/chat.h", "#include <string>\n")
        plant(self.tree, "app/toolbar/bar.cpp", '#include "app/bridge/manager.h"\n')

    def tearDown(self):
        shutil.rmtree(self.tree)

    def problems(self):
        return check_engine_boundary.problems(self.tree)

    def test_declarations_and_the_bridges_own_units_pass(self):
        self.assertEqual(self.problems(), [])

    def test_an_engine_header_anywhere_below_a_bridge_header_fails_naming_the_chain(self):
        # Right below the bridge header, and below an application header and a second bridge
        # header: the shortest chain to the first engine header is named.
        cases = [
            ("app/bridge/declarations.h", '#include "engine/include/routine.h"\n',
             "app/toolbar/bar.cpp:1: reaches the engine header engine/include/routine.h through "
             "app/bridge/manager.h -> app/bridge/declarations.h"),
            ("app/records/chat.h", '#include "app/bridge/types.h"\n',
             "app/toolbar/bar.cpp:1: reaches the engine header engine/include/routine.h through "
             "app/bridge/manager.h -> app/records/chat.h -> app/bridge/types.h"),
        ]
        plant(self.tree, "app/bridge/types.h", '#include "engine/include/routine.h"\n')
        for rel, text, wanted in cases:
            with self.subTest(rel):
                with open(os.path.join(self.tree, rel), encoding="utf-8") as current:
                    kept = current.read()
                plant(self.tree, rel, text)
                try:
                    self.assertIn(wanted, self.problems())
                finally:
                    plant(self.tree, rel, kept)
        self.assertEqual(self.problems(), [])

    def test_an_include_cycle_among_the_headers_ends(self):
        plant(self.tree, "app/records/chat.h", '#include "app/bridge/manager.h"\n')
        self.assertEqual(self.problems(), [])
        plant(self.tree, "app/bridge/declarations.h",
              '#include "app/records/chat.h"\n#include <engine/include/routine.h>\n')
        self.assertEqual(sorted(self.problems()), [
            "app/records/chat.h:1: reaches the engine header engine/include/routine.h through "
            "app/bridge/manager.h -> app/bridge/declarations.h",
            "app/toolbar/bar.cpp:1: reaches the engine header engine/include/routine.h through "
            "app/bridge/manager.h -> app/bridge/declarations.h",
        ])


class PlantedFaults(unittest.TestCase):
    def test_the_check_finds_its_planted_faults(self):
        self.assertIsNone(check_engine_boundary.self_test())


if __name__ == "__main__":
    unittest.main()
