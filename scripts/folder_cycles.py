#!/usr/bin/env python3
"""Counts the folder-level include cycles under engine/ and app/ (scripts/include_matrix.py says
how a folder's nodes are made): those that a `one layer:` or `two heights:` line of
scripts/layers.txt declares, and the others, which scripts/check_includes.py fails on.

Usage: folder_cycles.py [tree]   prints each cycle and the two counts; exits 1 on an undeclared one
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_matrix  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    tree = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.dirname(here)
    _, groups = include_matrix.read_table(os.path.join(tree, "scripts", "layers.txt"))
    every = include_matrix.folder_cycles(tree)
    undeclared = include_matrix.folder_cycles(tree, groups)
    for folder, part, back in every:
        kinds = [k for k, g in groups if set(part) <= set(g)]
        kind = kinds[0] if kinds else "undeclared"
        edges = ", ".join(f"{a} -> {b}" for a, b in back)
        print(f"{kind:>11}  in {folder}: {' '.join(part)} (back: {edges})")
    for root in include_matrix.ROOTS:
        mine = [c for c in every if c[0] == root or c[0].startswith(root + "/")]
        bad = [c for c in undeclared if c[0] == root or c[0].startswith(root + "/")]
        split = [c for c in mine if include_matrix.declared(c[1], [g for g in groups if g[0] == "two heights"])]
        print(f"{root}: {len(mine)} folder-level cycle(s): {len(split)} of two heights, {len(bad)} undeclared")
    return 1 if undeclared else 0


if __name__ == "__main__":
    sys.exit(main())
