#!/usr/bin/env bash
# attendee_list_xvfb_test.sh <build folder> <corvane_meeting_server> <corvane_room_client>
#                           <artifacts folder>
#
# The attendee list between real processes: the test conference server holds meeting 8830021;
# 甲 (scripts/start_meeting.sh --host) and 乙 are Peltrix copies on an Xvfb screen of
# 1440 x 900 with openbox, 丙 a room client with a microphone and a camera (its media stand-in
# opens and closes them in its status word). Each Peltrix writes its state file, whose
# "attendeeRows" are the rows as shown. The test checks, waiting each time for the state files:
#   - the order at both: 甲 "(主持人,我)", 丙, 乙 at 甲 (pinyin: bing before yi); 甲, 乙 "(我)",
#     丙 at 乙, and "(3)" at both;
#   - 丙 raises a hand: 甲's row for 丙 shows it;
#   - "yi" typed into 甲's search field leaves 乙 alone, and clearing it brings all back;
#   - 甲 opens 丙's camera and microphone from the hover bar; while 丙 holds its answers the row
#     shows the spinner, and once it lets them go 丙's status shows them open at both;
#     "全体静音" at the panel's foot closes 丙's microphone;
#   - from the per-attendee menu (the hover bar's "更多" on the row 甲 points at): 甲 lowers the
#     hand of 丙, pins 乙 (it moves up, "(置顶)"), makes 丙 presenter and takes it back, ejects 丙
#     (both lists drop it, and the client reports its leave) and hands the host role to 乙 (the
#     rows swap their marks); each time the hover bar stands on the pointed row alone, never
#     left behind on the row whose menu closed before.
# Screenshots of 甲's window are kept at each step.
set -euo pipefail
build=$1
server=$2
room_client=$3
artifacts=$4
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
  build=$1 server=$2 room_client=$3 artifacts=$4 source=$5
  . "$source/tests/support/wait_until.sh"
  . "$source/tests/e2e/support/shown_windows.sh"
  top=$(mktemp -d)
  conf="" runs=()
  finish() {
    kill "${runs[@]}" "$conf" 2>/dev/null || true
    wait 2>/dev/null || true
    for name in first second; do cp "$top/$name.json" "$artifacts/$name.json" 2>/dev/null || true; done
    rm -rf "$top"
  }
  trap finish EXIT
  fail() { echo "$*"; exit 1; }

  "$server" --bind 127.0.0.1 --meeting 8830021 >"$artifacts/server.log" 2>"$artifacts/server.err" &
  conf=$!
  listening() { grep -q "^listening 127.0.0.1:[0-9]" "$artifacts/server.log" && [[ -z "$(tail -c 1 "$artifacts/server.log")" ]]; }
  wait_until 60 listening || fail "the conference server did not listen"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$artifacts/server.log")

  start() {
    PELTRIX_TEST_STATE_FILE=$top/$1.json "$source/scripts/start_meeting.sh" "$build" --run "$top/$1" \
      --conference "localhost:$port" --name "$2" "${@:3}" >"$artifacts/start_$1.log" 2>&1 &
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
  meeting_window() {
    local id w ids
    ids=$(shown_windows "$1") || return 2
    for id in $ids; do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ "$w" == 1290 || "$w" == 1291 ]]; then echo "$id"; return 0; fi
    done
    return 1
  }
  shown_meeting() { window=$(meeting_window "$1"); }
  # rows <run>: the rows of its state file as "name|role|hand" joined by ";", then the count.
  rows() {
    python3 "$source/tests/e2e/attendee_rows.py" "$top/$1.json"
  }
  shows() { [[ "$(rows "$1")" == "$2" ]]; }
  # buttons <run> <name>: the hand, camera and microphone buttons of that row, "hidden", "shown",
  # "selected" or "pending".
  buttons() { python3 "$source/tests/e2e/attendee_rows.py" "$top/$1.json" "$2"; }
  buttons_are() { [[ "$(buttons "$1" "$2")" == "$3" ]]; }
  expect_buttons() {
    wait_until 60 buttons_are "$1" "$2" "$3" || fail "$4: the $1 row of $2 has \"$(buttons "$1" "$2" || true)\", not \"$3\""
  }
  # hover_shows <name> <button>: the hover bar of that row at 甲 shows the button, faded in.
  hover_shows() {
    python3 - "$top/first.json" "$1" "$2" <<"PY"
import json, sys
state = json.load(open(sys.argv[1], encoding="utf-8"))
ids = [r["userID"] for r in state["attendeeRows"]["rows"] if r["name"] == sys.argv[2]]
bars = [r.get("hover", {}) for r in state["controls"]["attendeeRows"] if ids and r["userID"] == ids[0]]
sys.exit(0 if bars and sys.argv[3] in bars[0] else 1)
PY
  }
  # hovered: the names of the rows at 甲 whose hover bar has faded in, joined by ",".
  hovered() {
    python3 - "$top/first.json" <<"PY"
import json, sys
state = json.load(open(sys.argv[1], encoding="utf-8"))
names = {r["userID"]: r["name"] for r in state["attendeeRows"]["rows"]}
print(",".join(names.get(r["userID"], "?") for r in state["controls"]["attendeeRows"] if "hover" in r))
PY
  }
  hovered_alone() { [[ "$(hovered)" == "$1" ]]; }
  # Under the hover bar a row shows no buttons of its own: the pointer leaves the list (for the
  # video area) before they are read.
  away() { at 400 200; }
  gone_menu() { local rv=0; menu_open || rv=$?; ((rv == 1)); }
  expect_rows() {
    wait_until 60 shows "$1" "$2" || fail "$3: the $1 list shows \"$(rows "$1" || true)\", not \"$2\""
  }
  shot() {
    local info x y w h
    info=$(xwininfo -id "$window1") || return 1
    x=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
    w=$(sed -n "s/^ *Width: *//p" <<<"$info")
    h=$(sed -n "s/^ *Height: *//p" <<<"$info")
    import -window root "$artifacts/screen.png" &&
      convert "$artifacts/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$artifacts/$1.png"
  }
  # at <x> <y>: the pointer to that point of the window of 甲.
  at() {
    local info x y
    info=$(xwininfo -id "$window1")
    x=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
    xdotool mousemove $((x + $1)) $((y + $2))
  }

  start first 甲 --host
  first_pid=$pid
  wait_until 120 shown_meeting "$first_pid" || fail "no meeting window for 甲"
  window1=$window
  start second 乙
  second_pid=$pid
  wait_until 120 shown_meeting "$second_pid" || fail "no meeting window for 乙"

  # 丙: the room client, its commands through a pipe held open on descriptor 3. The server is
  # "localhost": the engine takes "127.0.0.1" for its in-process local server.
  mkfifo "$top/third.in"
  "$room_client" <"$top/third.in" >"$artifacts/third.out" 2>"$artifacts/third.err" &
  runs+=($!)
  exec 3>"$top/third.in"
  said() { grep -q "^$1" "$artifacts/third.out"; }
  # grep -c fails when it counts none; inside the substitution that would run the ERR trap, whose
  # text the count would then hold.
  said_times() {
    local n
    n=$(grep -c "^$1" "$artifacts/third.out" || true)
    ((${n:-0} >= $2))
  }
  echo "join localhost:$port 8830021 7000003 丙 8" >&3
  wait_until 60 said "ev join 0 7000003 0" || fail "丙 did not join: $(tail -5 "$artifacts/third.out")"
  echo "setstatus 3" >&3

  expect_rows first "甲|(主持人,我)|hidden;丙||hidden;乙||hidden (3)" "the order"
  expect_rows second "甲|(主持人)|hidden;乙|(我)|hidden;丙||hidden (3)" "the order"
  xdotool windowactivate "$window1" 2>/dev/null || true
  shot attendees_host

  echo "handup" >&3
  expect_rows first "甲|(主持人,我)|hidden;丙||selected;乙||hidden (3)" "丙 raised a hand"
  shot attendees_hand_up

  # The search field of the right-hand column (the panel begins at x 894 of the window).
  at 1090 61
  xdotool click 1
  xdotool type --delay 50 "yi"
  expect_rows first "乙||hidden (3)" "the search yi"
  shot attendees_search_yi
  xdotool key --clearmodifiers ctrl+a BackSpace
  expect_rows first "甲|(主持人,我)|hidden;丙||selected;乙||hidden (3)" "the search cleared"

  # menu_open: a shown window of 甲 narrower than 400 (the menu); status 1 when there is none, 2
  # when the windows could not be read.
  menu_open() {
    local id w ids
    ids=$(shown_windows "$first_pid") || return 2
    for id in $ids; do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      [[ -z "$w" || "$w" -ge 400 ]] || return 0
    done
    return 1
  }
  # row_y <name>: the middle of the row of that name in the window of 甲 (rows of 38 below the
  # 84-high title strip of the right-hand column), by its state file.
  row_y() {
    python3 - "$top/first.json" "$1" <<"PY"
import json, sys
rows = json.load(open(sys.argv[1], encoding="utf-8"))["attendeeRows"]["rows"]
print(84 + 38 * [r["name"] for r in rows].index(sys.argv[2]) + 19)
PY
  }
  # more <name> <shot>: the per-attendee menu of that row, from the "更多" of its hover bar (it
  # ends 20 before the right edge of the row); then <keys> choose an item.
  more() {
    local y
    y=$(row_y "$1")
    # The window of 甲 in front (the ejected 丙 puts up its own).
    xdotool windowactivate --sync "$window1" 2>/dev/null || true
    at 1000 "$y"
    at 1010 "$y"
    # The hover bar stands on this row alone, also after a menu of another row closed under the
    # pointer.
    wait_until 30 hovered_alone "$1" || fail "the hover bar stands on \"$(hovered)\", not on $1 alone"
    wait_until 10 shot "$2" || true
    at 1245 "$y"
    xdotool click 1
    wait_until 20 menu_open || fail "the per-attendee menu of $1 did not open"
    shot "${2}_menu"
    xdotool key --clearmodifiers "${@:3}"
    wait_until 30 gone_menu || true
  }
  # The camera and microphone of 丙 from the hover bar of its row at 甲: "打开视频" and "取消静音"
  # left of "更多"; the media stand-in of 丙 opens them and its status comes back to both lists.
  expect_buttons first 丙 "selected|shown|shown" "丙 has a camera and a microphone"
  y=$(row_y 丙)
  xdotool windowactivate --sync "$window1" 2>/dev/null || true
  at 1000 "$y"
  at 1097 "$y"
  wait_until 10 shot attendees_media_hover_bar || true
  # 丙 holds its answers: the row of 甲 shows the spinner until 丙 lets them go. Nothing has
  # answered a hold yet, so the count of none is read on every run.
  ! said_times "ok hold 1" 1 || fail "丙 answered a hold before it was asked"
  echo "hold" >&3
  wait_until 30 said_times "ok hold 1" 1 || fail "丙 did not hold its answers"
  wait_until 30 hover_shows 丙 camera || fail "no hover bar on the row of 丙 at 甲"
  xdotool click 1
  wait_until 30 said "ev camera open" || fail "丙 was not asked to open its camera"
  away
  expect_buttons first 丙 "selected|pending|shown" "甲 waits for the camera of 丙"
  shot attendees_camera_pending
  echo "release" >&3
  expect_buttons first 丙 "selected|selected|shown" "甲 opened the camera of 丙"
  echo "hold" >&3
  wait_until 30 said_times "ok hold 1" 2 || fail "丙 did not hold its answers"
  at 1000 "$y"
  at 1177 "$y"
  wait_until 30 hover_shows 丙 microphone || fail "no hover bar on the row of 丙 at 甲"
  xdotool click 1
  wait_until 30 said "ev mic open" || fail "丙 was not asked to open its microphone"
  away
  expect_buttons first 丙 "selected|selected|pending" "甲 waits for the microphone of 丙"
  echo "release" >&3
  expect_buttons first 丙 "selected|selected|selected" "甲 opened the microphone of 丙"
  expect_buttons second 丙 "selected|selected|selected" "甲 opened the microphone of 丙"
  shot attendees_media_open
  # "全体静音" at the foot of the panel of the host.
  at 990 726
  xdotool click 1
  expect_buttons first 丙 "selected|selected|shown" "all muted"
  expect_buttons second 丙 "selected|selected|shown" "all muted"
  shot attendees_all_muted

  # The menu from its end: 请出, then 转移主持人身份, 设为主讲人 and 置顶 (and 取消举手 before
  # 请出 while the hand is up).
  more 丙 attendees_hover_bar Up Up Return
  expect_rows first "甲|(主持人,我)|hidden;丙||hidden;乙||hidden (3)" "甲 lowered the hand of 丙"
  more 乙 attendees_pin Up Up Up Up Return
  expect_rows first "甲|(主持人,我)|hidden;乙|(置顶)|hidden;丙||hidden (3)" "乙 pinned"
  expect_rows second "甲|(主持人)|hidden;乙|(置顶,我)|hidden;丙||hidden (3)" "乙 pinned"
  more 丙 attendees_presenter Up Up Up Return
  expect_rows first "甲|(主持人,我)|hidden;丙|(主讲人)|hidden;乙|(置顶)|hidden (3)" "丙 made presenter"
  more 丙 attendees_presenter_back Up Up Up Return
  expect_rows first "甲|(主持人,我)|hidden;乙|(置顶)|hidden;丙||hidden (3)" "丙 presenter no more"
  more 丙 attendees_eject Up Return
  wait_until 30 said "ev leave " || fail "丙 did not report its eject: $(tail -5 "$artifacts/third.out")"
  expect_rows first "甲|(主持人,我)|hidden;乙|(置顶)|hidden (2)" "丙 ejected"
  expect_rows second "甲|(主持人)|hidden;乙|(置顶,我)|hidden (2)" "丙 ejected"
  shot attendees_after_eject
  more 乙 attendees_handover Up Up Return
  # 甲 keeps the presenter role the withdrawal from 丙 gave back to the host.
  expect_rows first "乙|(主持人)|hidden;甲|(主讲人,我)|hidden (2)" "the host role handed to 乙"
  expect_rows second "乙|(主持人,我)|hidden;甲|(主讲人)|hidden (2)" "the host role handed to 乙"
  shot attendees_host_handed
  echo "the attendee lists of 甲 and 乙 followed the meeting"
' attendee_list_xvfb_test "$build" "$server" "$room_client" "$artifacts" "$here/../.."
