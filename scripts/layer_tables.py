"""The layer tables of engine/README.md and app/README.md, made from scripts/layers.txt.

Each README holds its table between two marks; check_includes.py fails when a table differs from
what the layers give and rewrites it with --write. The table's rows follow the layers' order and
name what each layer may include; the middle column, what a layer holds, is the README's own
prose, kept by layer name (a new layer's is empty until someone writes it).
"""
import os
import re

BEGIN = "<!-- layers: begin -->"
END = "<!-- layers: end -->"
READMES = ("engine/README.md", "app/README.md")
HEAD = ["| layer | what it holds | includes (the layers right below) |", "|---|---|---|"]
ROW = re.compile(r"^\| `([^`]+)` \| ([^|]*) \|")
FIX = "python3 scripts/check_includes.py --write"


def shown(name, root):
    """A layer as its README names it: relative to the README's folder, the folder's own files
    as `root/`; a layer elsewhere in full."""
    if name == root:
        return root + "/"
    return name[len(root) + 1:] if name.startswith(root + "/") else name


def table(root, allowed, groups, prose):
    lines = list(HEAD)
    for name, below in allowed.items():
        if name == root or name.startswith(root + "/"):
            into = ", ".join(f"`{shown(b, root)}`" for b in below)
            lines.append(f"| `{shown(name, root)}` | {prose.get(shown(name, root), '')} | {into} |")
    lines.append("")
    lines.append("No two folders include each other, but for those named on these lines of `scripts/layers.txt`:")
    for kind, group in groups:
        if all(p == root or p.startswith(root + "/") for p in group):
            lines.append(f"- {kind}: " + ", ".join(f"`{shown(p, root)}`" for p in group))
    return lines


def split(text):
    """(before, block lines, after) of a README's text, or None without both marks in order."""
    start, end = text.find(BEGIN), text.find(END)
    if start < 0 or end < start:
        return None
    body = text[start + len(BEGIN):end].strip("\n")
    return text[:start + len(BEGIN)], body.split("\n") if body else [], text[end:]


def prose_of(lines):
    return {m.group(1): m.group(2).strip() for m in map(ROW.match, lines) if m}


def check(tree, allowed, groups, write=False):
    """The faults of the READMEs' tables; with write, the tables are rewritten first."""
    faults = []
    for readme in READMES:
        path = os.path.join(tree, readme)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as source:
            text = source.read()
        parts = split(text)
        if parts is None:
            faults.append(f"{readme}: has no layer table between {BEGIN} and {END}")
            continue
        before, block, after = parts
        wanted = table(os.path.dirname(readme), allowed, groups, prose_of(block))
        if block == wanted:
            continue
        if write:
            with open(path, "w", encoding="utf-8") as out:
                out.write(before + "\n" + "\n".join(wanted) + "\n" + after)
        else:
            faults.append(f"{readme}: its layer table differs from scripts/layers.txt; run {FIX}")
    return faults
