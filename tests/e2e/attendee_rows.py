#!/usr/bin/env python3
"""attendee_rows.py STATE_FILE [NAME]: the attendee rows of a Peltrix state file as
"name|role|hand" joined by ";", then the count ("(3)"); with NAME, that row's buttons as
"hand|camera|micphone". Status 1 while the file, its rows or the row are not there."""
import json
import sys

try:
    with open(sys.argv[1], encoding="utf-8") as state:
        rows = json.load(state)["attendeeRows"]
except (OSError, ValueError, KeyError):
    sys.exit(1)
if len(sys.argv) > 2:
    named = [r for r in rows["rows"] if r["name"] == sys.argv[2]]
    if not named:
        sys.exit(1)
    print("%s|%s|%s" % (named[0]["hand"], named[0]["camera"], named[0]["micphone"]))
else:
    print(";".join("%s|%s|%s" % (r["name"], r["role"], r["hand"]) for r in rows["rows"]) + " " + rows["count"])
