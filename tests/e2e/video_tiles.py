#!/usr/bin/env python3
"""video_tiles.py STATE_FILE [NAME]: the video tiles of a Peltrix state file. Without NAME, the
tiles with a user as "name|mark|video" ("video" or "grey"), sorted by name and joined by ";",
then the full-screen user's name ("-" for none). With NAME, that tile as "x y w h vx vy vw vh
steps buttons" (its screen rectangle, its video's, 0 0 0 0 while it shows no video, the meter's
lit steps and the hover buttons shown, joined by ","). Status 1 while the file, its tiles or the
named tile are not there."""
import json
import sys

try:
    with open(sys.argv[1], encoding="utf-8") as state:
        tiles = json.load(state)["videoTiles"]
except (OSError, ValueError, KeyError):
    sys.exit(1)
shown = [t for t in tiles["tiles"] if t["userID"] != 0]


def rect(r):
    return "%d %d %d %d" % (r["x"], r["y"], r["w"], r["h"]) if r else "0 0 0 0"


if len(sys.argv) > 2:
    named = [t for t in shown if t["name"] == sys.argv[2]]
    if not named:
        sys.exit(1)
    t = named[0]
    print("%s %s %d %s" % (rect(t["tile"]), rect(t["video"]), t["steps"], ",".join(t["buttons"]) or "-"))
else:
    full = [t["name"] for t in shown if t["userID"] == tiles["fullScreenUserID"]]
    listed = sorted("%s|%s|%s" % (t["name"], t["mark"], "video" if t["video"] else "grey") for t in shown)
    print(";".join(listed) + " " + (full[0] if full else "-"))
