#!/usr/bin/env bash
# two_instances_xvfb_test.sh <Peltrix> <corvane_meeting_server> <artifacts folder> <golden folder>
#
# Two copies of Peltrix meet through the test conference server. The server holds meeting
# 8830021 on a free loopback port; the site stub's load balancer names it ("localhost:PORT") and
# knows the two attendees, 甲 and 乙, by the user IDs of their launch links. Each copy runs with
# its own home, XDG and runtime folders (so the one-copy-per-user lock never joins them) and
# writes its attendee data to PELTRIX_TEST_STATE_FILE, on an Xvfb screen of 1440 x 900 with
# openbox. The test checks that
#   - each state file lists both user IDs with their names, and each meeting window matches its
#     golden (PELTRIX_UPDATE_GOLDENS=1 makes the pictures the references instead);
#   - 乙 closes its meeting window (alt+F4, Return in the leave panel) and exits 0, and 甲's file
#     drops it within 5 s;
#   - 甲 then leaves the same way and exits 0.
# It prints "join to listed: N ms", from 乙's state file first holding its join to 甲's file
# listing 乙 (both files polled every 5 ms).
set -euo pipefail
program=$1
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
  program=$1 server=$2 artifacts=$3 source=$4 golden=$5
  top=$(mktemp -d)
  conf="" stub="" pids=()
  trap "kill \${pids[*]} \$stub \$conf 2>/dev/null || true; rm -rf \"\$top\"" EXIT
  fail() { echo "$*"; exit 1; }
  . "$source/app/tests/beside_site_stub.sh"
  now_ms() { date +%s%3N; }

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

  # The site stub, as beside_site_stub.sh starts it, with the server and the two attendees.
  mkdir -p "$top/stub"
  python3 "$source/tools/site_stub/site_stub.py" --dir "$top/stub" --conference "localhost:$port" \
    --attendee 5000000101=甲 --attendee 5000000102=乙 >"$artifacts/site_stub.log" 2>&1 &
  stub=$!
  for _ in $(seq 300); do
    grep -q "^ca=" "$artifacts/site_stub.log" && break
    kill -0 "$stub" 2>/dev/null || fail "the site stub ended early: $(cat "$artifacts/site_stub.log")"
    sleep 0.1
  done
  http=$(head -1 "$artifacts/site_stub.log")
  tls=$(sed -n "s/^tls=//p" "$artifacts/site_stub.log")
  ca=$(sed -n "s/^ca=//p" "$artifacts/site_stub.log")
  [[ -n "$http" && -n "$tls" && -n "$ca" ]] || fail "the site stub did not start"

  hex() { od -An -tx1 -v | tr -d " \n"; }
  link() {
    printf "kavrin://%s-%s" "$(printf "api=http://127.0.0.1:%s/portal/ok\nevtID=8830021\nuserID=%s\nsiteID=42\nupdateRoot=\nproductName=meet\nproductLang=zh_CN\n" "$http" "$1" | hex)" "$(printf 8899 | hex)"
  }
  # start <name> <user ID>: Peltrix in a home of its own; sets pid.
  start() {
    (
      use_home "$top/$1"
      export PELTRIX_TEST_STATE_FILE=$top/$1.json
      exec "$program" "$(link "$2")"
    ) >"$artifacts/peltrix_$1.log" 2>&1 &
    pid=$!
    pids+=("$pid")
  }
  # lists <name> <IDs...>: the state file holds exactly these participants.
  lists() {
    local file=$top/$1.json; shift
    [[ -f "$file" ]] || return 1
    python3 - "$file" "$@" <<"PY"
import json, sys
data = json.load(open(sys.argv[1], encoding="utf-8"))
names = {5000000101: "甲", 5000000102: "乙"}
want = [int(x) for x in sys.argv[2:]]
got = [(p["userID"], p["userName"]) for p in data["participants"]]
sys.exit(0 if got == [(i, names[i]) for i in want] else 1)
PY
  }
  # meeting_window <pid>: the shown window of the program that is 1290 or 1291 wide.
  meeting_window() {
    local id w
    for id in $(xdotool search --onlyvisible --pid "$1" --name "" 2>/dev/null || true); do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ "$w" == 1290 || "$w" == 1291 ]]; then echo "$id"; return 0; fi
    done
    return 1
  }
  # shot <window> <name>: its contents, raised above the other copy, cut from the screen.
  shot() {
    xdotool windowactivate --sync "$1"
    sleep 1.0
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root "$artifacts/screen.png"
    convert "$artifacts/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$artifacts/$2.png"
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
    ((differ < w * h / 200)) || fail "$1 does not match its reference ($differ pixels differ)"
  }
  # leave <pid> <window>: openbox closes the window, Return confirms the leave panel; the
  # process must end with status 0 within 5 s of the confirmation.
  leave() {
    local rv=0
    xdotool windowactivate --sync "$2"
    xdotool key --clearmodifiers alt+F4
    sleep 1.0  # the leave panel opens modally
    xdotool key --clearmodifiers Return
    for _ in $(seq 50); do
      kill -0 "$1" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$1" 2>/dev/null && fail "pid $1 still runs 5 s after the leave"
    wait "$1" || rv=$?
    ((rv == 0)) || fail "pid $1 ended with status $rv"
  }

  start first 5000000101
  first=$pid
  window1=""
  for _ in $(seq 900); do  # a sanitizer build under load joins slowly
    window1=$(meeting_window "$first") && break
    kill -0 "$first" 2>/dev/null || fail "甲 ended early: $(tail -5 "$artifacts/peltrix_first.log")"
    sleep 0.1
  done
  [[ -n "$window1" ]] || fail "no meeting window for 甲: $(tail -5 "$artifacts/peltrix_first.log")"
  for _ in $(seq 300); do lists first 5000000101 && break; sleep 0.1; done
  lists first 5000000101 || fail "甲 alone is not listed: $(cat "$top/first.json" 2>/dev/null)"

  start second 5000000102
  second=$pid
  joined="" listed=""
  for _ in $(seq 12000); do  # 60 s
    [[ -n "$joined" || ! -s "$top/second.json" ]] || joined=$(now_ms)
    if lists first 5000000101 5000000102; then listed=$(now_ms); break; fi
    kill -0 "$second" 2>/dev/null || fail "乙 ended early: $(tail -5 "$artifacts/peltrix_second.log")"
    sleep 0.005
  done
  [[ -n "$listed" ]] || fail "甲 never listed 乙: $(cat "$top/first.json")"
  [[ -n "$joined" ]] || joined=$listed
  echo "join to listed: $((listed - joined)) ms"
  for _ in $(seq 300); do lists second 5000000101 5000000102 && break; sleep 0.1; done
  lists second 5000000101 5000000102 || fail "乙 does not list both: $(cat "$top/second.json")"
  window2=""
  for _ in $(seq 300); do
    window2=$(meeting_window "$second") && break
    sleep 0.1
  done
  [[ -n "$window2" ]] || fail "no meeting window for 乙"

  sleep 3  # the join banners fade after their 3 s
  shot "$window1" two_instances_first
  matches two_instances_first
  shot "$window2" two_instances_second
  matches two_instances_second

  leave "$second" "$window2"
  for _ in $(seq 50); do lists first 5000000101 && break; sleep 0.1; done
  lists first 5000000101 || fail "甲 still lists 乙 5 s after it left: $(cat "$top/first.json")"
  leave "$first" "$window1"
  echo "甲 and 乙 met through the test conference server and left cleanly"
' two_instances_xvfb_test "$program" "$server" "$artifacts" "$here/../.." "$golden"
