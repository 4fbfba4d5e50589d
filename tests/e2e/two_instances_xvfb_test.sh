#!/usr/bin/env bash
# two_instances_xvfb_test.sh <build folder> <corvane_meeting_server> <artifacts folder> <golden folder>
#
# Two copies of Peltrix meet through the test conference server. The server holds meeting
# 8830021 on a free loopback port; each copy is started by scripts/start_meeting.sh against the
# build with "--conference localhost:PORT" and its own run folder (its own home, XDG and runtime
# folders and its own site stub, whose launch link carries the attendee's name: 甲 or 乙), and
# writes its attendee data to PELTRIX_TEST_STATE_FILE, on an Xvfb screen of 1440 x 900 with
# openbox. The test checks that
#   - each state file lists both user IDs with their names, and each meeting window matches its
#     golden (PELTRIX_UPDATE_GOLDENS=1 makes the pictures the references instead);
#   - 乙 closes its meeting window (alt+F4, Return in the leave panel) and exits 0, and 甲's file
#     drops it;
#   - 甲 then leaves the same way and exits 0.
# Every wait is for a state, with a deadline (tests/support/wait_until.sh) that the ctest
# TIMEOUT stays above.
# It prints "join to listed: N ms", from 乙's state file first holding its join to 甲's file
# listing 乙 (both files polled every 2 ms; negative when 甲 heard of 乙 first), and the time
# from the join confirmation in 乙's engine log to the same listing.
set -euo pipefail
build=$1
server=$2
artifacts=$3
golden=$4
# A run starts from an empty folder: an earlier run's output files would answer its waits.
rm -rf "$artifacts"
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1
export PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  build=$1 server=$2 artifacts=$3 source=$4 golden=$5
  . "$source/tests/support/wait_until.sh"
  . "$source/tests/e2e/support/shown_windows.sh"
  top=$(mktemp -d)
  conf="" runs=()
  # The diagnosis folders, the stub logs and the state files are kept as artifacts.
  finish() {
    kill "${runs[@]}" "$conf" 2>/dev/null || true
    wait 2>/dev/null || true
    for name in first second; do
      rm -rf "$artifacts/diagnosis_$name"
      cp -r "$top/$name/home/.local/share/Peltrix/Diagnosis" "$artifacts/diagnosis_$name" 2>/dev/null || true
      cp "$top/$name/site_stub.log" "$artifacts/site_stub_$name.log" 2>/dev/null || true
      cp "$top/$name.json" "$artifacts/$name.json" 2>/dev/null || true
    done
    rm -rf "$top"
  }
  trap finish EXIT
  fail() { echo "$*"; exit 1; }

  "$server" --bind 127.0.0.1 --meeting 8830021 >"$artifacts/server.log" 2>"$artifacts/server.err" &
  conf=$!
  listening() {
    grep -q "^listening 127.0.0.1:[0-9]" "$artifacts/server.log" && [[ -z "$(tail -c 1 "$artifacts/server.log")" ]] && return 0
    kill -0 "$conf" 2>/dev/null || fail "the conference server ended early: $(cat "$artifacts/server.err")"
    return 1
  }
  wait_until 60 listening || fail "the conference server did not listen"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$artifacts/server.log")

  # start <run> <name>: one meeting run; sets run (the pid of the start script, which ends with
  # the status of Peltrix) and pid (the pid of Peltrix).
  start() {
    PELTRIX_TEST_STATE_FILE=$top/$1.json "$source/scripts/start_meeting.sh" "$build" --run "$top/$1" \
      --conference "localhost:$port" --name "$2" >"$artifacts/start_$1.log" 2>&1 &
    run=$!
    runs+=("$run")
    wait_until 60 started "$1" || fail "the $1 run started no Peltrix: $(cat "$artifacts/start_$1.log")"
    pid=$(cat "$top/$1/peltrix.pid")
  }
  started() {
    [[ ! -s "$top/$1/peltrix.pid" ]] || return 0
    kill -0 "$run" 2>/dev/null || fail "the $1 run ended early: $(cat "$artifacts/start_$1.log")"
    return 1
  }
  # lists <run> <name...>: the state file holds exactly these participants (by name, in ID
  # order), and its own user among them.
  lists() {
    python3 - "$top/$1.json" "${@:2}" <<"PY"
import json, sys
try:
    data = json.load(open(sys.argv[1], encoding="utf-8"))
except (OSError, ValueError):
    sys.exit(1)
people = data["participants"]
ids = [p["userID"] for p in people]
ok = [p["userName"] for p in people] == sys.argv[2:] and ids == sorted(ids) and data["myUserID"] in ids
sys.exit(0 if ok else 1)
PY
  }
  # id_of <run> <name>: the user ID the state file gives the name.
  id_of() {
    python3 -c "import json, sys; print([p[\"userID\"] for p in json.load(open(sys.argv[1], encoding=\"utf-8\"))[\"participants\"] if p[\"userName\"] == sys.argv[2]][0])" "$top/$1.json" "$2"
  }
  # meeting_window <pid>: the shown window of the program that is 1290 or 1291 wide.
  meeting_window() {
    local id w ids
    ids=$(shown_windows "$1") || return 2
    for id in $ids; do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ "$w" == 1290 || "$w" == 1291 ]]; then echo "$id"; return 0; fi
    done
    return 1
  }
  # shown_meeting <pid> <run>: sets window while the meeting window shows.
  shown_meeting() {
    window=$(meeting_window "$1") && return 0
    kill -0 "$1" 2>/dev/null || fail "the $2 Peltrix ended early: $(tail -5 "$artifacts/start_$2.log")"
    return 1
  }
  # wait_window <pid> <run>: sets window once the meeting window shows.
  wait_window() { wait_until 120 shown_meeting "$@" || fail "no meeting window in the $2 run"; }
  # shot <name>: the contents of the window $front, raised above the other copy (asked again on
  # each shot until it is), cut from the screen; settled compares it with its golden.
  shot() {
    local info x y w h
    xdotool windowactivate "$front" 2>/dev/null || true
    info=$(xwininfo -id "$front") || return 1
    x=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
    w=$(sed -n "s/^ *Width: *//p" <<<"$info")
    h=$(sed -n "s/^ *Height: *//p" <<<"$info")
    import -window root "$artifacts/screen.png" &&
      convert "$artifacts/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$artifacts/$1.png"
  }
  . "$source/tests/support/leave_meeting.sh"

  start first 甲
  first=$run first_pid=$pid
  wait_window "$first_pid" first
  window1=$window
  wait_until 60 lists first 甲 || fail "甲 alone is not listed: $(cat "$top/first.json" 2>/dev/null)"

  start second 乙
  second=$run second_pid=$pid
  # Both files are watched in one process, every 2 ms, for at most 60 s. The engine of 乙 logs
  # its join confirmation with the time of day, in ms.
  timing=$(python3 - "$top/second.json" "$top/first.json" "$top/second/home/.local/share/Peltrix/Diagnosis" <<"PY"
import glob, json, os, re, sys, time
second, first, logs = sys.argv[1:]
joined = listed = None
end = time.monotonic() + 60
while time.monotonic() < end and (listed is None or joined is None):
    now = time.time()
    if joined is None and os.path.exists(second):
        joined = now
    if listed is None:
        try:
            with open(first, encoding="utf-8") as f:
                if "乙" in [p["userName"] for p in json.load(f)["participants"]]:
                    listed = now
        except (OSError, ValueError):
            pass
    time.sleep(0.002)
if listed is None or joined is None:
    sys.exit(1)
confirmed = None
for name in glob.glob(os.path.join(logs, "app-*.log")):
    for line in open(name, encoding="utf-8", errors="replace"):
        m = re.match(r"\[(\d+-\d+-\d+ \d+:\d+:\d+)\.(\d{3})\].*RoomImpl::OnJoinConfirm: nResult=0", line)
        if m:
            confirmed = time.mktime(time.strptime(m.group(1), "%Y-%m-%d %H:%M:%S")) + int(m.group(2)) / 1000
            break
engine = "" if confirmed is None else "; from the join confirmation of its engine: %d ms" % round((listed - confirmed) * 1000)
print("%d ms%s" % (round((listed - joined) * 1000), engine))
PY
  ) || fail "甲 never listed 乙: $(cat "$top/first.json")"
  echo "join to listed: $timing"
  wait_until 60 lists second 甲 乙 || true
  # Both files: the same two people under the same IDs.
  for run in first second; do
    lists "$run" 甲 乙 || fail "the $run file does not list both: $(cat "$top/$run.json")"
  done
  [[ "$(id_of first 甲)" == "$(id_of second 甲)" && "$(id_of first 乙)" == "$(id_of second 乙)" ]] ||
    fail "the files disagree on the IDs: $(cat "$top/first.json" "$top/second.json")"
  wait_window "$second_pid" second
  window2=$window

  # Shots until each matches: the join banners fade after their 3 s, later on a loaded machine.
  front=$window1
  settled 60 two_instances_first
  front=$window2
  settled 60 two_instances_second

  leave "$second" "$second_pid" "$window2" second
  wait_until 60 lists first 甲 || fail "甲 still lists 乙 60 s after it left: $(cat "$top/first.json")"
  leave "$first" "$first_pid" "$window1" first
  echo "甲 and 乙 met through the test conference server and left cleanly"
' two_instances_xvfb_test "$build" "$server" "$artifacts" "$here/../.." "$golden"
