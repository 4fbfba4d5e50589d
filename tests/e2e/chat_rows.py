#!/usr/bin/env python3
"""chat_rows.py STATE_FILE: the chat rows of a Peltrix state file, one a line: "time", or
"type|sender|receiver|runs joined by +|style joined by ," (the no-break spaces the chat's mark-up
makes of typed spaces as spaces).
chat_rows.py STATE_FILE --picture SHOT OUT: the chat window's picture SHOT with its list's
time-free form written to OUT: the list painted black, and below the window each message row
shown whole inside the list, cut out in order. A time row (the clock's date) and the rows' places,
which a time row shifts, leave no trace, so two runs of one conversation give one picture.
Status 1 while the file or its chat section is not there (or a message row has no frame yet)."""
import json
import subprocess
import sys

try:
    with open(sys.argv[1], encoding="utf-8") as state:
        chat = json.load(state)["chat"]
    rows = chat["rows"]
except (OSError, ValueError, KeyError):
    sys.exit(1)

if len(sys.argv) == 2:
    for r in rows:
        if r["kind"] == "time":
            print("time")
        else:
            print("|".join([r["type"], r["sender"], r["receiver"], "+".join(r["runs"]).replace("\u00a0", " "), ",".join(r["style"])]))
    sys.exit(0)

shot, out = sys.argv[3], sys.argv[4]
if "list" not in chat:
    sys.exit(1)
x, y, w, h = chat["list"]
crops = []
for r in rows:
    if r["kind"] != "message":
        continue
    if "frame" not in r:
        sys.exit(1)  # not laid out yet
    fx, fy, fw, fh = r["frame"]
    if fy >= y and fy + fh <= y + h:
        # A row may reach past the list's side by a few points; only its shown part is kept.
        crops += ["(", shot, "-crop", "%dx%d+%d+%d" % (min(fw, x + w - fx), fh, fx, fy), "+repage", ")"]
masked = ["(", shot, "-fill", "black", "-draw", "rectangle %d,%d %d,%d" % (x, y, x + w - 1, y + h - 1), ")"]
sys.exit(subprocess.call(["convert"] + masked + crops + ["-background", "black", "-append", out]))
