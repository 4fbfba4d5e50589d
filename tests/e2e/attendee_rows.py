#!/usr/bin/env python3
"""attendee_rows.py STATE_FILE: the attendee rows of a Peltrix state file as "name|role|hand"
joined by ";", then the count ("(3)"); status 1 while the file or its rows are not there yet."""
import json
import sys

try:
    with open(sys.argv[1], encoding="utf-8") as state:
        rows = json.load(state)["attendeeRows"]
except (OSError, ValueError, KeyError):
    sys.exit(1)
print(";".join("%s|%s|%s" % (r["name"], r["role"], r["hand"]) for r in rows["rows"]) + " " + rows["count"])
