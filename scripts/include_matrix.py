#!/usr/bin/env python3
"""Prints the folder-level include graph of engine/ and app/, and its cycles.

A folder stands for everything under it. Within each folder the nodes are its own files (shown as
the folder itself) and each of its subfolders, whatever layers they hold; one node uses another
when a file under the first includes a file under the second. A cycle is a set of nodes that all
reach each other (a strongly connected component of more than one node). So a folder whose parts
stand at two heights of scripts/layers.txt, one below a layer outside it and one above, shows up
as a cycle with that layer: every folder should have one height, so that the tree alone shows
the layers. The parts of one layer may include each other only where a `one layer:` line of
scripts/layers.txt names them (app/viewkit's subfolders are parts of one library). The back edges
of a cycle are the edges a depth-first walk from the top of the stack finds going back up to a
node still open, so one per cycle at the least. Tests (any tests/ folder) are left out: they may
include anything.

Usage: include_matrix.py [tree]   prints the matrix of the folders right under engine/ and app/
                                  (app/platform and app/viewkit split once more) in the order of
                                  the tree's scripts/layers.txt, then every cycle at any depth
                                  with its back edges.
check_includes.py uses folder_cycles() to fail on any cycle no `one layer:` line declares;
folder_cycles.py counts them.
"""
import os
import re
import sys

ROOTS = ("engine", "app")
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
OWN = "."  # the node of a folder's own files


def is_test(path):
    return path.startswith("tests/") or "/tests/" in path


def include_edges(tree):
    """(file, included file) pairs between the non-test sources under the roots."""
    files = set()
    for root in ROOTS:
        for folder, dirs, names in os.walk(os.path.join(tree, root)):
            dirs[:] = sorted(d for d in dirs if d not in ("node_modules", "tests"))
            for name in names:
                if name.endswith(SOURCE):
                    files.add(os.path.relpath(os.path.join(folder, name), tree).replace(os.sep, "/"))
    edges = []
    for path in sorted(files):
        with open(os.path.join(tree, path), encoding="utf-8", errors="replace") as source:
            for line in source:
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                near = os.path.normpath(os.path.join(os.path.dirname(path), target)).replace(os.sep, "/")
                if near in files:
                    target = near
                if target in files and not is_test(target):
                    edges.append((path, target))
    return edges


def node_in(folder, path):
    """The node of folder that path lies in (its own files, or one subfolder), or None."""
    if not path.startswith(folder + "/"):
        return None
    rest = path[len(folder) + 1:]
    return rest.split("/", 1)[0] if "/" in rest else OWN


def folder_graphs(edges):
    """{folder: {node: {node: number of includes}}} for every folder with edges between its nodes."""
    graphs = {}
    for source, target in edges:
        parts = source.split("/")
        for depth in range(1, len(parts)):
            folder = "/".join(parts[:depth])
            a, b = node_in(folder, source), node_in(folder, target)
            if a is None or b is None or a == b:
                continue
            uses = graphs.setdefault(folder, {}).setdefault(a, {})
            uses[b] = uses.get(b, 0) + 1
    return graphs


def components(graph):
    """The strongly connected components of more than one node, each sorted (Tarjan)."""
    nodes = sorted(set(graph) | {b for uses in graph.values() for b in uses})
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph.get(node, {})):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            part = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                part.append(top)
                if top == node:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for node in nodes:
        if node not in index:
            visit(node)
    return sorted(found)


def back_edges(graph, part):
    """The edges within one cycle that a depth-first walk finds going back to an open node.
    The walk starts at the node that uses the most others in the cycle, a stand-in for its top."""
    inside = set(part)
    order = sorted(part, key=lambda n: (-len(inside & set(graph.get(n, {}))), n))
    state, found = {}, []

    def visit(node):
        state[node] = "open"
        for nxt in sorted(set(graph.get(node, {})) & inside):
            if state.get(nxt) == "open":
                found.append((node, nxt))
            elif nxt not in state:
                visit(nxt)
        state[node] = "done"

    for node in order:
        if node not in state:
            visit(node)
    return found


def name_of(folder, node):
    return folder if node == OWN else f"{folder}/{node}"


# `one layer: a b c`: parts of one layer that may include each other; `two heights: a b c`: folders
# in a cycle because one of them holds parts at two heights, until it is split.
GROUPS = ("one layer", "two heights")


def read_table(path):
    """({layer: [what it may include]}, [(kind, [folders])] of its GROUPS lines) of a
    scripts/layers.txt."""
    allowed, groups = {}, []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, sep, rest = line.partition(":")
            if not sep:
                sys.exit(f"{path}:{number}: expected 'folder: folders it may include'")
            if name.strip() in GROUPS:
                groups.append((name.strip(), rest.split()))
            else:
                allowed[name.strip()] = rest.split()
    return allowed, groups


def read_layer_names(path):
    return list(read_table(path)[0])


def declared(names, groups):
    """Whether one GROUPS line names every node of a cycle (the folder itself stands for
    its own files)."""
    return any(set(names) <= set(group) for _, group in groups)


def folder_cycles(tree, groups=()):
    """[(folder, [node names], [(from, to)] back edges)] for every cycle at any depth that no
    GROUPS line of `groups` declares."""
    result = []
    for folder, graph in sorted(folder_graphs(include_edges(tree)).items()):
        for part in components(graph):
            names = [name_of(folder, n) for n in part]
            if declared(names, groups):
                continue
            result.append((folder, names,
                           [(name_of(folder, a), name_of(folder, b)) for a, b in back_edges(graph, part)]))
    return result


def top_folders(edges):
    """The folders the matrix shows: those right under each root, app/platform and app/viewkit
    split once more."""
    split = {"app/platform", "app/viewkit"}
    def folder_of(path):
        parts = path.split("/")
        depth = 3 if "/".join(parts[:2]) in split and len(parts) > 3 else 2
        return "/".join(parts[:depth]) if len(parts) > depth else "/".join(parts[:-1]) + "/(files)"
    return folder_of


def height(folder, layers):
    """Where a folder stands: the first line of scripts/layers.txt inside it (or holding it); for
    the files right in a root, the line of the root or of one of those files."""
    if folder.endswith("/(files)"):
        root = folder[:-len("/(files)")]
        for index, layer in enumerate(layers):
            rest = layer[len(root) + 1:] if layer.startswith(root + "/") else ""
            if layer == root or ("/" not in rest and "." in rest):
                return index
        return len(layers)
    for index, layer in enumerate(layers):
        if layer == folder or layer.startswith(folder + "/") or folder.startswith(layer + "/"):
            return index
    return len(layers)


def print_matrix(tree, layers, groups):
    edges = include_edges(tree)
    folder_of = top_folders(edges)
    for root in ROOTS:
        counts = {}
        for source, target in edges:
            if not source.startswith(root + "/") or not target.startswith(root + "/"):
                continue
            a, b = folder_of(source), folder_of(target)
            if a != b:
                counts[(a, b)] = counts.get((a, b), 0) + 1
        names = sorted({a for a, _ in counts} | {b for _, b in counts},
                       key=lambda name: (height(name, layers), name))
        # The parts of one layer (app/viewkit's) share its height and may use each other.
        rank = {name: height(name, layers) for name in names}
        upward = sum(n for (a, b), n in counts.items() if rank[b] > rank[a])
        print(f"== {root}: includes from the row's folder into the column's (tests left out), rows in the")
        print(f"   order of scripts/layers.txt; includes up that order (into a higher layer): {upward}")
        print("    " + " ".join(f"{i:>3}" for i in range(len(names))))
        for i, row in enumerate(names):
            cells = " ".join(f"{counts.get((row, col), 0) or '.':>3}" for col in names)
            print(f"{i:>3} {cells}  {row}")
        print()
    cycles = folder_cycles(tree, groups)
    backs = sum(len(b) for _, _, b in cycles)
    print(f"== folder-level cycles no line of scripts/layers.txt declares: {len(cycles)}, back edges: {backs}")
    print("   (scripts/folder_cycles.py lists the declared ones too)")
    for folder, part, back in cycles:
        print(f"in {folder}: {' '.join(part)}")
        for a, b in back:
            print(f"    back edge {a} -> {b}")
    return len(cycles)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    tree = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.dirname(here)
    allowed, groups = read_table(os.path.join(tree, "scripts", "layers.txt"))
    print_matrix(tree, list(allowed), groups)
