#!/usr/bin/env python3
"""The include check's README tables on small planted trees, and its own planted-tree proof."""
import os
import shutil
import sys
import tempfile
import unittest

SCRIPTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, SCRIPTS)
import check_includes  # noqa: E402
import include_matrix  # noqa: E402
import layer_tables  # noqa: E402
from planted_tree import plant  # noqa: E402

LAYERS = ("engine/net:\nengine/http: engine/net\n"
          "app/low: engine/net/socket.h\napp/high: app/low\none layer: app/high app/high/part\n")
README = ("# app\n\nBefore.\n\n" + layer_tables.BEGIN + "\n"
          "| layer | what it holds | includes (the layers right below) |\n|---|---|---|\n"
          "| `high` | the windows | `gone` |\n| `gone` | a layer no more | |\n"
          + layer_tables.END + "\n\nAfter.\n")


class ReadmeTables(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp()
        plant(self.tree, "layers.txt", LAYERS)
        plant(self.tree, "app/README.md", README)
        plant(self.tree, "app/high/part/a.h", '#include "app/high/b.h"\n')
        plant(self.tree, "app/high/b.h", '#include "app/high/part/a.h"\n')
        self.allowed, self.groups = include_matrix.read_table(os.path.join(self.tree, "layers.txt"))

    def tearDown(self):
        shutil.rmtree(self.tree)

    def readme(self):
        with open(os.path.join(self.tree, "app/README.md"), encoding="utf-8") as text:
            return text.read()

    def test_a_stale_table_fails_naming_the_command_and_write_mends_it(self):
        faults = layer_tables.check(self.tree, self.allowed, self.groups)
        self.assertEqual(faults, ["app/README.md: its layer table differs from scripts/layers.txt; "
                                  "run python3 scripts/check_includes.py --write"])
        self.assertEqual(layer_tables.check(self.tree, self.allowed, self.groups, write=True), [])
        text = self.readme()
        # The layers' order and what each may include; the prose kept by name, none for a new
        # layer; a layer outside the README's folder named in full; the rest of the file kept.
        self.assertIn("| `low` |  | `engine/net/socket.h` |\n| `high` | the windows | `low` |\n", text)
        self.assertNotIn("gone", text)
        self.assertIn("- one layer: `high`, `high/part`\n" + layer_tables.END, text)
        self.assertTrue(text.startswith("# app\n\nBefore.\n\n" + layer_tables.BEGIN + "\n| layer |"))
        self.assertTrue(text.endswith(layer_tables.END + "\n\nAfter.\n"))
        self.assertEqual(layer_tables.check(self.tree, self.allowed, self.groups), [])
        # Prose written into the table afterwards is the README's own and passes.
        plant(self.tree, "app/README.md", text.replace("| `low` |  |", "| `low` | the clock |"))
        self.assertEqual(layer_tables.check(self.tree, self.allowed, self.groups), [])

    def test_a_readme_without_both_marks_fails(self):
        for text in ("no table\n", layer_tables.END + "\n" + layer_tables.BEGIN + "\n"):
            plant(self.tree, "app/README.md", text)
            self.assertEqual(layer_tables.check(self.tree, self.allowed, self.groups, write=True),
                             [f"app/README.md: has no layer table between {layer_tables.BEGIN} "
                              f"and {layer_tables.END}"])

    def test_the_whole_check_reports_the_table_and_writes_it(self):
        layers = os.path.join(self.tree, "layers.txt")
        self.assertEqual(len(check_includes.problems(self.tree, layers)), 1)
        self.assertEqual(check_includes.problems(self.tree, layers, write=True), [])
        self.assertEqual(check_includes.problems(self.tree, layers), [])


class PlantedFaults(unittest.TestCase):
    def test_the_check_finds_its_planted_faults(self):
        self.assertIsNone(check_includes.self_test())


if __name__ == "__main__":
    unittest.main()
