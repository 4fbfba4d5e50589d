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
#   - 乙 closes its meeting window (alt+F4, Return in the leave panel) and exits 0 within 5 s,
#     and 甲's file drops it within 5 s;
#   - 甲 then leaves the same way and exits 0.
# It prints "join to listed: N ms", from 乙's state file first holding its join to 甲's file
# listing 乙 (both files polled every 2 ms; negative when 甲 heard of 乙 first), and the time
# from the join confirmation in 乙's engine log to the same listing.
set -euo pipefail
build=$1
server=$2
artifacts=$3
golden=$4
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1
export PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  build=$1 server=$2 artifacts=$3 source=$4 golden=$5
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
  port=""
  for _ in $(seq 300); do
    port=$(sed -n "s/^listening 127.0.0.1://p" "$artifacts/server.log")
    [[ -z "$port" ]] || break
    kill -0 "$conf" 2>/dev/null || fail "the conference server ended early: $(cat "$artifacts/server.err")"
    sleep 0.1
  done
  [[ -n "$port" ]] || fail "the conference server did not listen"

  # start <run> <name>: one meeting run; sets run (the pid of the start script, which ends with
  # the status of Peltrix) and pid (the pid of Peltrix).
  start() {
    PELTRIX_TEST_STATE_FILE=$top/$1.json "$source/scripts/start_meeting.sh" "$build" --run "$top/$1" \
      --conference "localhost:$port" --name "$2" >"$artifacts/start_$1.log" 2>&1 &
    run=$!
    runs+=("$run")
    pid=""
    for _ in $(seq 300); do
      pid=$(cat "$top/$1/peltrix.pid" 2>/dev/null || true)
      [[ -z "$pid" ]] || break
      kill -0 "$run" 2>/dev/null || fail "the $1 run ended early: $(cat "$artifacts/start_$1.log")"
      sleep 0.1
    done
    [[ -n "$pid" ]] || fail "the $1 run started no Peltrix: $(cat "$artifacts/start_$1.log")"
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
    local id w
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ "$w" == 1290 || "$w" == 1291 ]]; then echo "$id"; return 0; fi
    done
    return 1
  }
  # wait_window <pid> <run>: sets window once the meeting window shows.
  wait_window() {
    window=""
    for _ in $(seq 900); do  # a sanitizer build under load joins slowly
      window=$(meeting_window "$1") && return 0
      kill -0 "$1" 2>/dev/null || fail "the $2 Peltrix ended early: $(tail -5 "$artifacts/start_$2.log")"
      sleep 0.1
    done
    fail "no meeting window in the $2 run"
  }
  # shot <window> <name>: its contents, raised above the other copy, cut from the screen.
  shot() {
    local info x y w h
    xdotool windowactivate --sync "$1" 2>/dev/null
    sleep 1.0
    info=$(xwininfo -id "$1")
    x=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
    w=$(sed -n "s/^ *Width: *//p" <<<"$info")
    h=$(sed -n "s/^ *Height: *//p" <<<"$info")
    import -window root "$artifacts/screen.png"
    convert "$artifacts/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$artifacts/$2.png"
  }
  matches() {
    if [[ "${PELTRIX_UPDATE_GOLDENS:-}" == 1 ]]; then
      cp "$artifacts/$1.png" "$golden/$1.png"
      return 0
    fi
    [[ -f "$golden/$1.png" ]] || fail "no reference $golden/$1.png"
    local size differ w h
    size=$(identify -format "%wx%h" "$artifacts/$1.png")
    [[ "$size" == "$(identify -format "%wx%h" "$golden/$1.png")" ]] || fail "$1 is $size"
    w=${size%x*} h=${size#*x}
    differ=$(compare -metric AE -fuzz 4% "$golden/$1.png" "$artifacts/$1.png" "$artifacts/$1.diff.png" 2>&1 || true)
    echo "$1: $differ pixels differ"
    # Half a percent of the pixels, as the other goldens allow.
    ((differ < w * h / 200)) || fail "$1 does not match its reference ($differ pixels differ)"
  }
  # panel_of <pid>: the shown leave panel (460 wide) of the program.
  panel_of() {
    local id w
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ "$w" == 460 ]]; then echo "$id"; return 0; fi
    done
    return 1
  }
  # leave <run pid> <Peltrix pid> <window> <name>: openbox closes the window and Return confirms
  # the leave panel; the run must end with status 0 within 5 s of the confirmation.
  leave() {
    local rv=0 panel="" focused="" tries
    # Under load openbox can take the close before the window is active, or leave the modal
    # panel unfocused: the close is asked again while no panel shows, and the panel is given
    # the focus it must have for the Return.
    for tries in 1 2 3; do
      xdotool windowactivate "$3" 2>/dev/null || true
      sleep 0.3
      xdotool key --clearmodifiers alt+F4
      for _ in $(seq 50); do
        panel=$(panel_of "$2") && break
        sleep 0.1
      done
      [[ -z "$panel" ]] || break
    done
    if [[ -z "$panel" ]]; then
      import -window root "$artifacts/leave_panel_$4.png"
      fail "no leave panel showed in the $4 run after $tries closes (the screen: leave_panel_$4.png)"
    fi
    for _ in $(seq 50); do
      focused=$(xdotool getwindowfocus 2>/dev/null || true)
      [[ "$(xwininfo -id "$focused" 2>/dev/null | sed -n "s/^ *Width: *//p" || true)" != 460 ]] || break
      xdotool windowactivate "$panel" 2>/dev/null || true
      focused=""
      sleep 0.1
    done
    if [[ -z "$focused" ]]; then
      import -window root "$artifacts/leave_panel_$4.png"
      fail "the leave panel of the $4 run never took the focus (the screen: leave_panel_$4.png)"
    fi
    sleep 0.5  # the program hears of its focus after the window manager gave it
    import -window root "$artifacts/leave_panel_$4.png"
    xdotool key --clearmodifiers Return
    for _ in $(seq 50); do
      kill -0 "$1" 2>/dev/null || break
      sleep 0.1
    done
    ! kill -0 "$1" 2>/dev/null || fail "the $4 run still goes 5 s after its leave"
    wait "$1" || rv=$?
    ((rv == 0)) || fail "the $4 run ended with status $rv"
  }

  start first 甲
  first=$run first_pid=$pid
  wait_window "$first_pid" first
  window1=$window
  for _ in $(seq 300); do lists first 甲 && break; sleep 0.1; done
  lists first 甲 || fail "甲 alone is not listed: $(cat "$top/first.json" 2>/dev/null)"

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
  for _ in $(seq 300); do lists second 甲 乙 && break; sleep 0.1; done
  # Both files: the same two people under the same IDs.
  for run in first second; do
    lists "$run" 甲 乙 || fail "the $run file does not list both: $(cat "$top/$run.json")"
  done
  [[ "$(id_of first 甲)" == "$(id_of second 甲)" && "$(id_of first 乙)" == "$(id_of second 乙)" ]] ||
    fail "the files disagree on the IDs: $(cat "$top/first.json" "$top/second.json")"
  wait_window "$second_pid" second
  window2=$window

  sleep 3  # the join banners fade after their 3 s
  shot "$window1" two_instances_first
  matches two_instances_first
  shot "$window2" two_instances_second
  matches two_instances_second

  leave "$second" "$second_pid" "$window2" second
  for _ in $(seq 50); do lists first 甲 && break; sleep 0.1; done
  lists first 甲 || fail "甲 still lists 乙 5 s after it left: $(cat "$top/first.json")"
  leave "$first" "$first_pid" "$window1" first
  echo "甲 and 乙 met through the test conference server and left cleanly"
' two_instances_xvfb_test "$build" "$server" "$artifacts" "$here/../.." "$golden"
