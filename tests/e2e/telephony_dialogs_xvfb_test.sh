#!/usr/bin/env bash
# telephony_dialogs_xvfb_test.sh <build folder> <corvane_meeting_server> <artifacts folder>
#
# The telephony and attendee dialogs of two Peltrix copies in one meeting on the test conference
# server, which plays a telephone gateway (13900000001 and 13900000003 answer, 13900000002 is
# busy). 甲 is host, 乙 an attendee; the site stub's host code is 13579. Driven by xdotool
# through the tool bar's menus, on an Xvfb screen of 1440 x 900 with openbox:
#   1. 甲 calls 13900000001 from "呼叫我的电话": the countdown, the line in both state files, the
#      dialog closing by itself; then 甲 hangs up and the line leaves both files;
#   2. 乙 calls the busy number: the red state text shows;
#   3. 乙 calls 13900000003, which answers, then presses "挂断": the engine refuses an
#      attendee's ejection, the red text shows and the line stays;
#   4. 甲 opens the invite window from the attendee panel's "邀请" and dials 13900000004 in: the
#      line arrives with its microphone open at the gateway, and 甲 closes it (both files);
#   5. 甲 presses "复制会议地址" there, and xclip reads the invitation from 甲's clipboard;
#   6. 乙 renames itself to "乙二" (pasted through xclip): 甲's file shows the new name;
#   7. 乙 claims host: Escape typed in the password field closes the dialog; then a wrong
#      password (the red banner), then 13579 with Return typed in the field: the roles swap in
#      both files;
#   8. 丙, a room client (engine only), calls 13900000005, which answers as 13900000001 does.
# Pictures of each step go to the artifacts folder. Every wait is for a state, with a deadline
# (tests/support/wait_until.sh) that the ctest TIMEOUT stays above. It prints "call to line:
# N ms", from the press of "呼叫" to 甲's file listing the line, and "engine call to line: N ms",
# from 丙's "call" to its member list holding the line, each less the scripted answer delay.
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
  fail() { import -window root "$artifacts/failure.png" 2>/dev/null || true; echo "$*"; exit 1; }

  answer_ms=1500
  printf "log\nphone 13900000001 answer %s\nphone 13900000002 busy\nphone 13900000003 answer 200\n" "$answer_ms" \
    >"$top/script"
  printf "phone 13900000004 answer 200\nphone 13900000005 answer %s\n" "$answer_ms" >>"$top/script"
  # stamp: each line of its input after the microseconds at which it came.
  stamp() { while IFS= read -r l; do printf "%s %s\n" "${EPOCHREALTIME//.}" "$l"; done; }
  # The log also goes stamped to server.stamped, for the figures'"'"' split at the 310.
  "$server" --bind 127.0.0.1 --meeting 8830021 --script "$top/script" >"$artifacts/server.out" \
    2> >(tee "$artifacts/server.log" | stamp >"$artifacts/server.stamped") &
  conf=$!
  listening() {
    grep -q "^listening 127.0.0.1:[0-9]" "$artifacts/server.out" && [[ -z "$(tail -c 1 "$artifacts/server.out")" ]] && return 0
    kill -0 "$conf" 2>/dev/null || fail "the conference server ended early: $(tail -5 "$artifacts/server.log")"
    return 1
  }
  wait_until 60 listening || fail "the conference server did not listen"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$artifacts/server.out")

  # start <run> <name> [options]: sets pid (the Peltrix of the run).
  start() {
    PELTRIX_TEST_STATE_FILE=$top/$1.json "$source/scripts/start_meeting.sh" "$build" --run "$top/$1" \
      --conference "localhost:$port" --name "$2" --host-code 13579 "${@:3}" >"$artifacts/start_$1.log" 2>&1 &
    runs+=("$!")
    wait_until 60 test -s "$top/$1/peltrix.pid" || fail "the $1 run started no Peltrix: $(cat "$artifacts/start_$1.log")"
    pid=$(cat "$top/$1/peltrix.pid")
  }
  # has <run> <python condition on people (a list of participant records)>
  has() {
    python3 - "$top/$1.json" "$2" <<"PY"
import json, sys
try:
    people = json.load(open(sys.argv[1], encoding="utf-8"))["participants"]
except (OSError, ValueError, KeyError):
    sys.exit(1)
sys.exit(0 if eval(sys.argv[2], {"people": people, "names": [p["userName"] for p in people],
                                  "ids": [p["userID"] for p in people],
                                  "role": {p["userName"]: p["role"] for p in people},
                                  "status": {p["userID"]: p["status"] for p in people}}) else 1)
PY
  }
  # window_of <pid> <width>: a shown window of the program of that width; status 1 when there is
  # none, 2 when the windows could not be read.
  window_of() {
    local id w ids
    ids=$(shown_windows "$1") || return 2
    for id in $ids; do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ "$w" == "$2" ]]; then echo "$id"; return 0; fi
    done
    return 1
  }
  # origin <window>: sets X and Y, its contents'"'"' top left on the screen.
  origin() {
    local info
    info=$(xwininfo -id "$1")
    X=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    Y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
  }
  shown_window() { found=$(window_of "$1" "$2"); }
  # meeting <pid>: sets MX and MY of its meeting window, raised.
  meeting() {
    wait_until 120 shown_window "$1" 1290 || fail "no meeting window of $1"
    xdotool windowactivate --sync "$found" 2>/dev/null || true
    wait_until 30 active "$found" || fail "openbox did not raise the meeting window of $1"
    # A notice pointing at a tool-bar item (the connected line'"'"'s, say) stays above the window
    # for its seconds and takes the clicks it covers.
    wait_until 60 no_popup "$1" || fail "a popup of $1 stayed up"
    origin "$found"
    MX=$X MY=$Y
  }
  click() { xdotool mousemove --sync "$1" "$2" click 1; }
  # dialog <pid> [width]: opens nothing, waits for the dialog window (460 wide unless said); sets
  # DX, DY and dialog.
  dialog() {
    wait_until 60 shown_window "$1" "${2:-460}" || fail "no dialog window of $1"
    dialog=$found
    wait_until 30 active "$dialog" || fail "the dialog of $1 did not take the focus"
    origin "$dialog"
    DX=$X DY=$Y
  }
  # The audio item'"'"'s menu and its "呼叫我的电话" (or "挂断我的电话") row; the "more" menu with
  # its claim-host row and its settings row, whose submenu opens in its place with the rename row.
  call_dialog() { menu_pid=$1; meeting "$1"; click $((MX + 101)) $((MY + 133)); sleep_menu; click $((MX + 185)) $((MY + 189)); dialog "$1"; }
  rename_dialog() {
    menu_pid=$1; meeting "$1"; click $((MX + 48)) $((MY + 619)); sleep_menu; click $((MX + 175)) $((MY + 608))
    sleep_menu "$menu"
    click $((MX + 175)) $((MY + 585)); dialog "$1"
  }
  host_dialog() { menu_pid=$1; meeting "$1"; click $((MX + 48)) $((MY + 619)); sleep_menu; click $((MX + 190)) $((MY + 585)); dialog "$1"; }
  # menu_up <pid> [not]: a shown window of the program that is neither a meeting window nor a
  # dialog (a menu), other than the window not; sets menu.
  menu_up() {
    local id w ids
    ids=$(shown_windows "$1") || return 2
    for id in $ids; do
      [[ "$id" != "${2:-}" ]] || continue
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ -n "$w" && "$w" != 1290 && "$w" != 1291 && "$w" != 460 && "$w" != 922 ]]; then menu=$id; return 0; fi
    done
    return 1
  }
  no_popup() { local rv=0; menu_up "$1" >/dev/null || rv=$?; ((rv == 1)); }
  # sleep_menu [not]: waits for a menu of menu_pid (another than the window not).
  sleep_menu() { wait_until 30 menu_up "$menu_pid" "${1:-}" || fail "no menu opened"; }
  # In a dialog: the field (230, 100), the middle button (230, 156), the confirm button (380, 156).
  field() { click $((DX + 230)) $((DY + 100)); xdotool key --clearmodifiers End $(printf "BackSpace %.0s" {1..20}); }
  shot() { import -window root "$artifacts/screen.png" && convert "$artifacts/screen.png" -crop "$2" +repage "$artifacts/$1.png"; }
  dialog_shot() { shot "$1" "460x215+$DX+$DY"; }
  # reds <name> <part>: pixels of a picture part near the state text'"'"'s red or the warning banner'"'"'s.
  reds() {
    convert "$artifacts/$1.png" -crop "$2" +repage -fuzz 12% -fill "#00ff00" -opaque "rgb(237,2,2)" \
      -opaque "rgb(239,88,103)" -fill black +opaque "#00ff00" -fill white -opaque "#00ff00" \
      -format "%[fx:round(mean*w*h)]" info:
  }
  red_text() { dialog_shot "$1" && (($(reds "$1" "430x56+0+0") > 40)); }
  # listed <state file> <user ID>: waits, a few milliseconds apart and with builtins only (the
  # figure'"'"'s end), for the file to list that user; 1 after a minute.
  listed() {
    local text end=$((SECONDS + 60))
    while :; do
      text=""
      read -r -d "" text <"$1" 2>/dev/null || true
      [[ "$text" != *"\"userID\":$2,"* ]] || return 0
      ((SECONDS < end)) || return 1
      sleep 0.005
    done
  }
  gone_window() { local rv=0; window_of "$1" "$2" >/dev/null || rv=$?; ((rv == 1)); }
  gone_dialog() { gone_window "$1" 460; }

  start first 甲 --host
  first_pid=$pid
  wait_until 120 has first "names == [\"甲\"]" || fail "甲 is not in its own file"
  start second 乙
  second_pid=$pid
  wait_until 120 has first "\"乙\" in names" || fail "甲 never listed 乙"
  wait_until 120 has second "\"甲\" in names and \"乙\" in names" || fail "乙 never listed both"
  # 乙'"'"'s window, which openbox raises when it maps, is up before 甲'"'"'s is raised over it.
  wait_until 120 shown_window "$second_pid" 1290 || fail "no meeting window of 乙"
  line1=13900000001 line3=13900000003

  # 1. 甲 calls its own telephone.
  call_dialog "$first_pid"
  field; xdotool type --delay 20 "$line1"
  xdotool mousemove --sync $((DX + 230)) $((DY + 156))
  t0=${EPOCHREALTIME//.}
  xdotool click 1
  wait_until 30 grep -q "^in link=[0-9]* type=310 " "$artifacts/server.log" || fail "甲 dialled nothing"
  dialog_shot call_countdown
  listed "$top/first.json" "$line1" || fail "the line never reached 甲: $(cat "$top/first.json")"
  t1=${EPOCHREALTIME//.}
  dialog_shot call_connected
  # dialled <which: head or tail>: when the server read the first or the last 310.
  dialled() { sed -n "s/^\([0-9]*\) in link=[0-9]* type=310 .*/\1/p" "$artifacts/server.stamped" | "$1" -1; }
  echo "call to line: $(( (t1 - t0) / 1000 - answer_ms )) ms (press to the server'"'"'s 310: $(( ($(dialled head) - t0) / 1000 )) ms)"
  wait_until 60 has second "$line1 in ids" || fail "乙 never listed 甲'"'"'s line"
  wait_until 30 gone_dialog "$first_pid" || fail "the connected dialog of 甲 stayed open"
  call_dialog "$first_pid"
  dialog_shot call_active
  click $((DX + 230)) $((DY + 156))
  wait_until 60 has first "$line1 not in ids" || fail "甲 hung up, but its line stays: $(cat "$top/first.json")"
  wait_until 60 has second "$line1 not in ids" || fail "乙 still lists 甲'"'"'s line"

  # 2. 乙 calls the busy number.
  call_dialog "$second_pid"
  field; xdotool type --delay 20 13900000002
  click $((DX + 230)) $((DY + 156))
  wait_until 30 red_text call_busy || fail "no busy text in 乙'"'"'s dialog"

  # 3. 乙'"'"'s answering line, and a hang-up the engine refuses to an attendee.
  field; xdotool type --delay 20 "$line3"
  click $((DX + 230)) $((DY + 156))
  wait_until 60 has first "$line3 in ids" || fail "乙'"'"'s line never reached 甲"
  wait_until 30 gone_dialog "$second_pid" || fail "the connected dialog of 乙 stayed open"
  call_dialog "$second_pid"
  click $((DX + 230)) $((DY + 156))
  wait_until 30 red_text call_hangup_refused || fail "no refusal text in 乙'"'"'s dialog"
  has first "$line3 in ids" || fail "乙'"'"'s line left although the hang-up was refused"
  [[ "$(window_of "$second_pid" 460)" == "$dialog" ]] || fail "the dialog closed after a refused hang-up"
  xdotool key --clearmodifiers alt+F4
  wait_until 30 gone_dialog "$second_pid" || fail "乙'"'"'s call dialog did not close"

  # 4. 甲 dials a number in from the invite window, which "邀请" in the title strip of the
  # attendee panel opens (the panel begins at x 894): the host closes the microphone of the line.
  # The invite window: the number field (230, 161), "呼叫" (230, 242), "复制会议地址" (691, 242).
  line4=13900000004
  meeting "$first_pid"
  click $((MX + 1238)) $((MY + 25))
  dialog "$first_pid" 922
  invite=$dialog
  click $((DX + 230)) $((DY + 161))
  xdotool type --delay 20 "$line4"
  click $((DX + 230)) $((DY + 242))
  # The gateway lets a line in with its microphone open (0x4); only the host'"'"'s close clears it.
  wait_until 60 has first "$line4 in ids and not status[$line4] & 4" ||
    fail "甲'"'"'s dialled line did not arrive muted: $(cat "$top/first.json")"
  wait_until 60 has second "$line4 in ids and not status[$line4] & 4" || fail "乙 never saw the muted line"
  shot invite_host_dialled "922x300+$DX+$DY"

  # 5. The invitation on 甲'"'"'s clipboard, read by another program.
  click $((DX + 691)) $((DY + 242))
  copied() {
    xclip -o -selection clipboard >"$top/copied" 2>/dev/null || return 1
    python3 - "$top/copied" <<"PY"
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
sys.exit(0 if re.fullmatch(r"会议名称:Physics\n会议密码:[^\n]+\n会议地址:https://\S+\n", text) else 1)
PY
  }
  wait_until 30 copied || fail "xclip does not read the invitation: $(cat "$top/copied")"
  echo "copied: $(tr "\n" "|" <"$top/copied")"
  xdotool windowactivate --sync "$invite" 2>/dev/null || true
  wait_until 30 active "$invite" || fail "the invite window did not take the focus"
  xdotool key --clearmodifiers alt+F4
  wait_until 30 gone_window "$first_pid" 922 || fail "甲'"'"'s invite window did not close"

  # 6. 乙 renames itself.
  rename_dialog "$second_pid"
  field; dialog_shot rename_empty
  # Pasted: xdotool loses the first character it maps onto a spare key.
  printf "乙二" >"$top/name"
  xclip -selection clipboard -quiet "$top/name" 2>/dev/null &
  clip=$!
  pasted() { [[ "$(xclip -o -selection clipboard 2>/dev/null)" == "乙二" ]]; }
  wait_until 30 pasted || fail "xclip does not hold the name"
  field; xdotool key --clearmodifiers ctrl+v
  # Two glyphs in the field: far more changed pixels than the blinking cursor'"'"'s.
  typed() {
    dialog_shot rename_typed || return 1
    local n
    n=$(compare -metric AE -fuzz 10% "$artifacts/rename_typed.png" "$artifacts/rename_empty.png" null: 2>&1 || true)
    ((${n%% *} > 80))
  }
  wait_until 30 typed || fail "the name was not pasted"
  kill "$clip" 2>/dev/null || true
  click $((DX + 380)) $((DY + 156))
  wait_until 60 has first "\"乙二\" in names" || fail "甲 never saw the new name: $(cat "$top/first.json")"

  # 7. 乙 claims host: Escape typed in the field closes the dialog; then a wrong password, then
  # the right one confirmed by Return typed in the field.
  no_dialog() { local rv=0; window_of "$1" 460 >/dev/null || rv=$?; ((rv == 1)); }
  host_dialog "$second_pid"
  field; xdotool type --delay 20 1111
  xdotool key --clearmodifiers Escape
  wait_until 30 no_dialog "$second_pid" || fail "Escape in the host password field left the dialog open"
  host_dialog "$second_pid"
  field; xdotool type --delay 20 1111
  click $((DX + 380)) $((DY + 156))
  wait_until 30 red_text claim_host_wrong || fail "no warning for a wrong host password"
  field; xdotool type --delay 20 13579
  xdotool key --clearmodifiers Return
  wait_until 60 has first "role[\"乙二\"] & 1 and not role[\"甲\"] & 1" || fail "the roles did not swap for 甲: $(cat "$top/first.json")"
  wait_until 60 has second "role[\"乙二\"] & 1 and not role[\"甲\"] & 1" || fail "the roles did not swap for 乙"

  # 8. The engine alone: 丙, a room client, calls a number that answers after the same delay; its
  # lines are stamped as they come, and the line joins its member list.
  mkfifo "$top/third.in"
  "$room_client" <"$top/third.in" > >(stamp >"$artifacts/third.out") 2>"$artifacts/third.err" &
  runs+=($!)
  exec 3>"$top/third.in"
  said() { grep -q "^[0-9]* $1" "$artifacts/third.out"; }
  echo "join localhost:$port 8830021 7000003 丙 8" >&3
  wait_until 60 said "ev join 0 7000003 0" || fail "丙 did not join: $(tail -5 "$artifacts/third.out")"
  line5=13900000005
  t0=${EPOCHREALTIME//.}
  echo "call $line5" >&3
  wait_until 60 said "members .*$line5" || fail "丙'"'"'s line never joined: $(tail -5 "$artifacts/third.out")"
  t1=$(sed -n "s/^\([0-9]*\) members .*$line5.*/\1/p" "$artifacts/third.out" | head -1)
  echo "engine call to line: $(( (t1 - t0) / 1000 - answer_ms )) ms (command to the server'"'"'s 310: $(( ($(dialled tail) - t0) / 1000 )) ms)"
  echo "quit" >&3
  echo "telephony dialogs: call, hang-up, busy, refused hang-up, dial-out, copy, rename and claim host seen by both"
' telephony_dialogs_xvfb_test "$build" "$server" "$room_client" "$artifacts" "$here/../.."
