#!/usr/bin/env bash
# chat_xvfb_test.sh <build folder> <corvane_meeting_server> <artifacts folder>
#
# Two copies of Peltrix chat through the test conference server (meeting 8830021 on a free
# loopback port, announcing the chat, questions and vote sessions), each started by scripts/start_meeting.sh with its own run folder: 甲 as the
# organiser, 乙 as an attendee, on an Xvfb screen of 1440 x 900 with openbox. The test checks that
#   - 甲 opens its chat window from the tool bar's chat item (a 560-point window), types a message
#     with xdotool and sends it with Return, and 乙's program lists a public message from 甲 and,
#     its chat window closed, shows it in the new-message popover at its chat item;
#   - 乙 answers from its own chat window and 甲 lists it;
#   - 甲 forbids public chat with its switch and 乙 hears the room key;
#   - 乙 clicks 甲's name in the list and whispers, and 甲 lists a private message;
# and keeps pictures of both chat windows (chat_*.png) and of 乙's meeting window with the new-message
# popover at its chat item (meeting_second_preview.png). Every wait is for a
# state (a window, a log line), with a deadline (tests/support/wait_until.sh) that the ctest
# TIMEOUT stays above.
set -euo pipefail
build=$1
server=$2
artifacts=$3
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1
export PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  build=$1 server=$2 artifacts=$3 source=$4
  . "$source/tests/support/wait_until.sh"
  top=$(mktemp -d)
  conf="" runs=()
  finish() {
    kill "${runs[@]}" "$conf" 2>/dev/null || true
    wait 2>/dev/null || true
    for name in first second; do
      cat "$top/$name"/home/.local/share/Peltrix/Diagnosis/app-*.log >"$artifacts/app_$name.log" 2>/dev/null || true
    done
    rm -rf "$top"
  }
  trap finish EXIT
  fail() { echo "$*"; import -window root "$artifacts/failed.png" 2>/dev/null || true; exit 1; }

  # The chat, questions and vote sessions, announced to every member.
  printf "sessions 4 5 6 16\n" >"$top/script"
  "$server" --bind 127.0.0.1 --meeting 8830021 --script "$top/script" >"$artifacts/server.log" 2>"$artifacts/server.err" &
  conf=$!
  listening() { grep -q "^listening 127.0.0.1:" "$artifacts/server.log"; }
  wait_until 60 listening || fail "the conference server did not listen"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$artifacts/server.log")

  # start <run> <name> [option...]: sets pid (Peltrix) once the run has started it.
  start() {
    local name=$1
    "$source/scripts/start_meeting.sh" "$build" --run "$top/$1" --conference "localhost:$port" --name "$2" "${@:3}" \
      >"$artifacts/start_$1.log" 2>&1 &
    runs+=("$!")
    wait_until 60 test -s "$top/$name/peltrix.pid" || fail "the $name run started no Peltrix"
    pid=$(cat "$top/$name/peltrix.pid")
  }
  # window_of <pid> <width>: a shown window of the program that is that wide.
  window_of() {
    local id w
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ "$w" == "$2" || "$w" == "$(($2 + 1))" ]]; then echo "$id"; return 0; fi
    done
    return 1
  }
  found() { window=$(window_of "$1" "$2"); }
  logged() { grep -q "$2" "$top/$1"/home/.local/share/Peltrix/Diagnosis/app-*.log 2>/dev/null; }
  active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }
  # shot <name> <window>: the window raised above the other copy, cut from the screen.
  shot() {
    local info x y w h
    xdotool windowactivate "$2" 2>/dev/null || true
    wait_until 30 active "$2" || fail "openbox did not raise the window for $1"
    info=$(xwininfo -id "$2") || return 1
    x=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
    w=$(sed -n "s/^ *Width: *//p" <<<"$info")
    h=$(sed -n "s/^ *Height: *//p" <<<"$info")
    import -window root "$artifacts/screen.png" &&
      convert "$artifacts/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$artifacts/$1.png"
  }
  # chat <run> <pid> <meeting window> <text>: opens the chat window from the chat item, types
  # the text into its input and sends it with Return; sets chat (the chat window).
  chat() {
    xdotool windowactivate --sync "$3" 2>/dev/null || true
    xdotool mousemove --window "$3" --sync 48 398 click 1
    wait_until 60 found "$2" 560 || fail "no chat window in the $1 run"
    chat=$window
    # Keys typed before the new window has the focus go to the meeting window (a loaded machine
    # maps the window well before openbox focuses it).
    wait_until 30 focused "$chat" || fail "the chat window of the $1 run never had the focus"
    xdotool mousemove --window "$chat" --sync 200 560 click 1
    xdotool type --delay 30 "$4"
    xdotool key --clearmodifiers Return
  }

  start first 甲 --host
  first_pid=$pid
  wait_until 120 found "$first_pid" 1290 || fail "no meeting window in the first run"
  meeting1=$window
  start second 乙
  second_pid=$pid
  wait_until 120 found "$second_pid" 1290 || fail "no meeting window in the second run"
  meeting2=$window

  chat first "$first_pid" "$meeting1" "hello from first"
  chat1=$chat
  wait_until 60 logged second "chat: listed a public message" || fail "乙 listed no message from 甲"
  # 乙'"'"'s chat window is not open: the message shows in the popover at its chat item for 3 s
  # (甲'"'"'s chat window, which floats, is moved out of its way first).
  xdotool windowmove "$chat1" 860 120 2>/dev/null || true
  popover() {
    local id w
    for id in $(xdotool search --onlyvisible --pid "$second_pid" 2>/dev/null || true); do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if ((w >= 230 && w <= 300)); then return 0; fi
    done
    return 1
  }
  wait_until 30 popover || fail "乙 showed no new-message popover"
  import -window root "$artifacts/meeting_second_preview.png"
  chat second "$second_pid" "$meeting2" "hello from second"
  wait_until 60 logged first "chat: listed a public message" || fail "甲 listed no message from 乙"
  chat2=$chat
  shot chat_first "$chat1"
  shot chat_second "$chat2"

  # 甲 forbids public chat with its switch; 乙 hears the room key and its input says so.
  xdotool windowactivate --sync "$chat1" 2>/dev/null || true
  xdotool mousemove --window "$chat1" --sync 399 524 click 1
  wait_until 60 logged second "chat: room.enable.public.chat 0" || fail "乙 never heard that public chat was forbidden"
  shot chat_second_forbidden "$chat2"

  # 乙 clicks 甲'"'"'s name in 甲'"'"'s message and whispers: only 甲 lists a private message.
  # A name reacts only in the key window: the click is made again until the target has moved.
  name_chosen() {
    xdotool windowactivate --sync "$chat2" 2>/dev/null || true
    active "$chat2" || return 1
    xdotool mousemove --window "$chat2" --sync 26 102 click 1
    wait_until 3 logged second "chat: target [1-9]"
  }
  wait_until 60 name_chosen || fail "乙'"'"'s click on 甲'"'"'s name chose nobody"
  xdotool mousemove --window "$chat2" --sync 200 560 click 1
  xdotool type --delay 30 "psst"
  xdotool key --clearmodifiers Return
  wait_until 60 logged first "chat: listed a private message" || fail "甲 listed no private message from 乙"
  shot chat_first_private "$chat1"
  shot chat_second_private "$chat2"
  echo "甲 and 乙 chatted through the test conference server"
' chat_xvfb_test "$build" "$server" "$artifacts" "$here/../.."
