#!/usr/bin/env bash
# local_server_attendee_xvfb_test.sh <build folder> <artifacts folder>
#
# The README's default form: scripts/start_meeting.sh with the site stub's launch link and the
# engine's in-process local server ("127.0.0.1"), on an Xvfb screen with openbox. With no one
# else in the meeting, the meeting window's attendee list still holds the user: the state file's
# "attendeeRows" show Kim "(我)" and the count "(1)".
set -euo pipefail
build=$1
artifacts=$2
rm -rf "$artifacts"
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1
export PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  build=$1 artifacts=$2 source=$3
  . "$source/tests/support/wait_until.sh"
  top=$(mktemp -d)
  run=""
  finish() {
    [[ -z "$run" ]] || kill "$run" 2>/dev/null || true
    wait 2>/dev/null || true
    cp "$top/solo.json" "$artifacts/solo.json" 2>/dev/null || true
    rm -rf "$top"
  }
  trap finish EXIT
  fail() { echo "$*"; exit 1; }

  PELTRIX_TEST_STATE_FILE=$top/solo.json "$source/scripts/start_meeting.sh" "$build" --run "$top/solo" \
    >"$artifacts/start_solo.log" 2>&1 &
  run=$!
  # rows: the rows of the state file as "name|role|hand" joined by ";", then the count.
  rows() {
    python3 - "$top/solo.json" <<"PY"
import json, sys
try:
    rows = json.load(open(sys.argv[1], encoding="utf-8"))["attendeeRows"]
except (OSError, ValueError, KeyError):
    sys.exit(1)
print(";".join("%s|%s|%s" % (r["name"], r["role"], r["hand"]) for r in rows["rows"]) + " " + rows["count"])
PY
  }
  shows() {
    kill -0 "$run" 2>/dev/null || fail "the run ended early: $(cat "$artifacts/start_solo.log")"
    [[ "$(rows 2>/dev/null || true)" == "$1" ]]
  }
  expected="Kim|(我)|hidden (1)"
  wait_until 120 shows "$expected" || fail "the list shows \"$(rows || true)\", not \"$expected\""
  echo "the list shows $expected"
' bash "$build" "$artifacts" "$(cd "$here/../.." && pwd)"
