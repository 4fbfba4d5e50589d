#!/usr/bin/env bash
# chat_xvfb_test.sh <build folder> <corvane_meeting_server> <artifacts folder> <golden folder>
#
# Two copies of Peltrix chat through the test conference server (meeting 8830021 on a free
# loopback port, announcing the chat, questions and vote sessions), each started by scripts/start_meeting.sh with its own run folder: 甲 as the
# organiser, 乙 as an attendee, on an Xvfb screen of 1440 x 900 with openbox, each writing the chat
# rows it shows to the "chat" section of its PELTRIX_TEST_STATE_FILE (read by chat_rows.py). The
# test checks that
#   - 甲 opens its chat window from the tool bar's chat item (a 560-point window), types a message
#     with xdotool, adds an emotion from the picker and sends it with Return, and 乙's program
#     lists a public message from 甲 with the text and the picture and, its chat window closed,
#     shows it in the new-message popover at its chat item;
#   - 乙 answers from its own chat window and 甲 lists it;
#   - 甲 forbids public chat with its switch and 乙 hears the room key;
#   - 乙 clicks 甲's name in the list and whispers, and 甲 lists a private message;
#   - 甲 sends bold, italic, red text from its style bar, and 丙 hears the style;
#   - 丙, a third member on corvane_engine_client, sends pictures aimed at a web server of the
#     test's own, then 1 MiB of text, which its engine refuses and names (every receiver's XML
#     bounds would drop it), and a message after it: both copies list the pictures' text without
#     them and the last message, nothing asks the web server, 丙 leaves;
#   - 乙 and then 甲 close their meeting windows and confirm the leave panel, and both runs end 0;
# and compares both chat windows with their goldens after each step (chat_*.png, in the time-free
# form of chat_rows.py; PELTRIX_UPDATE_GOLDENS=1 makes them the references instead), and keeps the
# screen with 乙's new-message popover at its chat item (meeting_second_preview.png, when it is still up at the look after its log line). Every wait is for a
# state (a window, a log line), with a deadline (tests/support/wait_until.sh) that the ctest
# TIMEOUT stays above.
set -euo pipefail
build=$1
server=$2
artifacts=$3
golden=$4
# Emptied first: the waits below read the server's and 丙's output files, and one left by an
# earlier run would answer them before this run's programs have opened them.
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
  finish() {
    kill "${runs[@]}" "$conf" 2>/dev/null || true
    wait 2>/dev/null || true
    for name in first second; do
      cat "$top/$name"/home/.local/share/Peltrix/Diagnosis/app-*.log >"$artifacts/app_$name.log" 2>/dev/null || true
      cp "$top/$name.json" "$artifacts/$name.json" 2>/dev/null || true
    done
    rm -rf "$top"
  }
  trap finish EXIT
  fail() { echo "$*"; import -window root "$artifacts/failed.png" 2>/dev/null || true; exit 1; }

  # The chat, questions and vote sessions, announced to every member.
  printf "sessions 4 5 6 16\n" >"$top/script"
  "$server" --bind 127.0.0.1 --meeting 8830021 --script "$top/script" >"$artifacts/server.log" 2>"$artifacts/server.err" &
  conf=$!
  # The whole line, its port and line feed, not a line still being written.
  listening() { grep -q "^listening 127.0.0.1:[0-9]" "$artifacts/server.log" && [[ -z "$(tail -c 1 "$artifacts/server.log")" ]]; }
  wait_until 60 listening || fail "the conference server did not listen"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$artifacts/server.log")

  # start <run> <name> [option...]: sets run (the script) and pid (Peltrix) once the run has started it.
  start() {
    local name=$1
    PELTRIX_TEST_STATE_FILE=$top/$1.json "$source/scripts/start_meeting.sh" "$build" --run "$top/$1" --conference "localhost:$port" --name "$2" "${@:3}" \
      >"$artifacts/start_$1.log" 2>&1 &
    run=$!
    runs+=("$run")
    wait_until 60 test -s "$top/$name/peltrix.pid" || fail "the $name run started no Peltrix"
    pid=$(cat "$top/$name/peltrix.pid")
  }
  . "$source/tests/e2e/chat_windows.sh"
  logged() { grep -q "$2" "$top/$1"/home/.local/share/Peltrix/Diagnosis/app-*.log 2>/dev/null; }
  . "$source/tests/support/leave_meeting.sh"
  # rows <run>: the chat rows the run shows (chat_rows.py); lists <run> <row>: one of them is
  # that line.
  rows() { python3 "$source/tests/e2e/chat_rows.py" "$top/$1.json"; }
  lists() {
    local shown
    shown=$(rows "$1") || return 1
    grep -qxF -- "$2" <<<"$shown"
  }
  # shot <name>: the chat window $front of the run $front_run raised above the other copy, cut
  # from the screen and brought to its time-free form; for settled, which compares it with its
  # golden until it matches.
  shot() {
    local info x y w h
    active "$front" || return 1
    info=$(xwininfo -id "$front") || return 1
    x=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
    w=$(sed -n "s/^ *Width: *//p" <<<"$info")
    h=$(sed -n "s/^ *Height: *//p" <<<"$info")
    import -window root "$artifacts/screen.png" &&
      convert "$artifacts/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$artifacts/$1.window.png" &&
      python3 "$source/tests/e2e/chat_rows.py" "$top/$front_run.json" --picture "$artifacts/$1.window.png" "$artifacts/$1.png"
  }
  # compared <run> <chat window> <name>: the chat window matches its golden.
  compared() { front=$2 front_run=$1; settled 60 "$3"; }
  # typed <text>: types the text into the chat window'"'"'s input, emptied first. Keys typed while
  # another window has the focus are lost: on a loaded machine the new chat window is mapped well
  # before openbox focuses it, and the other copy'"'"'s meeting window may take the focus as its join
  # ends. So the text went in whole only if the chat window had the focus before and after.
  typed() {
    focused "$chat" || return 1
    xdotool mousemove --window "$chat" --sync 200 560 click 1
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 30 "$1"
    [[ "$(xdotool getwindowfocus 2>/dev/null || true)" == "$chat" ]]
  }
  # picker_of <pid>: sets picker (and its size) while the program shows the emotion picker, a
  # popover window of 185 x 190 points and its frame; status 1 when there is none, 2 when the
  # windows could not be read.
  picker_of() {
    local id w h ids
    ids=$(shown_windows "$1") || return 2
    for id in $ids; do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      h=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Height: *//p")
      if ((w >= 185 && w <= 220 && h >= 190 && h <= 240)); then picker=$id picker_w=$w picker_h=$h; return 0; fi
    done
    return 1
  }
  no_picker() { local rv=0; picker_of "$1" || rv=$?; ((rv == 1)); }
  # emotion_added <pid>: the emotion button of the chat window opens the picker and a click on
  # its first emotion (the grid centred in the window, 6 x 29 by 6 x 30 points) closes it; a
  # click the picker did not take is made again.
  emotion_added() {
    local rv=0
    picker_of "$1" || rv=$?
    ((rv != 2)) || return 1
    if ((rv == 1)); then
      focused "$chat" || return 1
      xdotool mousemove --window "$chat" --sync 529 524 click 1
      wait_until 10 picker_of "$1" || return 1
    fi
    xdotool mousemove --window "$picker" --sync $(((picker_w - 185) / 2 + 20)) $(((picker_h - 190) / 2 + 20)) click 1
    wait_until 10 no_picker "$1"
  }
  # chat <run> <pid> <meeting window> <text> [emotion]: opens the chat window from the chat item,
  # types the text into its input (and adds the first emotion) and sends it with Return; sets
  # chat (the chat window).
  chat() {
    wait_until 120 chat_opened "$2" "$3" || fail "no chat window in the $1 run"
    chat=$window
    wait_until 60 typed "$4" || fail "the chat window of the $1 run never kept the focus for the text"
    if [[ -n "${5:-}" ]]; then
      wait_until 60 emotion_added "$2" || fail "the emotion picker of the $1 run took no emotion"
      # The input takes the keys again once clicked (below the text: the insertion point goes to
      # its end).
      wait_until 30 focused "$chat" || fail "the chat window of the $1 run did not get the focus back"
      xdotool mousemove --window "$chat" --sync 200 560 click 1
    fi
    xdotool key --clearmodifiers Return
  }

  start first 甲 --host
  first_run=$run first_pid=$pid
  wait_until 120 found "$first_pid" 1290 || fail "no meeting window in the first run"
  meeting1=$window
  start second 乙
  second_run=$run second_pid=$pid
  wait_until 120 found "$second_pid" 1290 || fail "no meeting window in the second run"
  meeting2=$window

  chat first "$first_pid" "$meeting1" "hello from first" emotion
  chat1=$chat
  wait_until 60 logged second "chat: listed a public message" || fail "乙 listed no message from 甲"
  # The style lists of the chat'"'"'s own mark-up, of 甲'"'"'s style bar and of 丙'"'"'s outside mark-up.
  plain="normal,#333333,10pt,normal" styled="italic,#FF0000,10pt,bold" outside="#D93A3A"
  greeting="public|甲|所有人|hello from first+01.png|$plain"
  wait_until 30 lists first "mine|我|所有人|hello from first+01.png|$plain" ||
    fail "甲 does not show its message: $(rows first)"
  # 乙'"'"'s chat window is not open: the message shows in the popover at its chat item for 3 s
  # (甲'"'"'s chat window, which floats, is moved out of its way first).
  xdotool windowmove "$chat1" 860 120 2>/dev/null || true
  popover() {
    local id w ids
    ids=$(shown_windows "$second_pid") || return 2
    for id in $ids; do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if ((w >= 230 && w <= 300)); then return 0; fi
    done
    return 1
  }
  # The popover closes after its 3 s, which a loaded machine can spend before the next look: its
  # log line says it was shown; its picture is taken while it still is.
  wait_until 30 logged second "chat: a message shows in the popover at the chat item" ||
    fail "乙 showed no new-message popover"
  if wait_until 3 popover; then import -window root "$artifacts/meeting_second_preview.png"; fi
  chat second "$second_pid" "$meeting2" "hello from second"
  wait_until 60 logged first "chat: listed a public message" || fail "甲 listed no message from 乙"
  chat2=$chat
  wait_until 30 lists second "$greeting" || fail "乙 does not show 甲'"'"'s message: $(rows second)"
  compared first "$chat1" chat_first
  compared second "$chat2" chat_second

  # 甲 forbids public chat with its switch; 乙 hears the room key and its input says so.
  xdotool windowactivate --sync "$chat1" 2>/dev/null || true
  xdotool mousemove --window "$chat1" --sync 399 524 click 1
  wait_until 60 logged second "chat: room.enable.public.chat 0" || fail "乙 never heard that public chat was forbidden"
  compared second "$chat2" chat_second_forbidden

  # 乙 clicks 甲'"'"'s name in 甲'"'"'s message and whispers: only 甲 lists a private message.
  # A name reacts only in the key window: the click is made again until the target has moved.
  name_chosen() {
    xdotool windowactivate --sync "$chat2" 2>/dev/null || true
    active "$chat2" || return 1
    xdotool mousemove --window "$chat2" --sync 26 102 click 1
    wait_until 3 logged second "chat: target [1-9]"
  }
  wait_until 60 name_chosen || fail "乙'"'"'s click on 甲'"'"'s name chose nobody"
  chat=$chat2
  wait_until 60 typed "psst" || fail "乙'"'"'s chat window never kept the focus for the text"
  xdotool key --clearmodifiers Return
  wait_until 60 logged first "chat: listed a private message" || fail "甲 listed no private message from 乙"
  wait_until 30 lists first "private|乙|我|psst|$plain" || fail "甲 does not show 乙'"'"'s whisper: $(rows first)"
  wait_until 30 lists second "mine|我|甲|psst|$plain" || fail "乙 does not show its whisper: $(rows second)"
  compared first "$chat1" chat_first_private
  compared second "$chat2" chat_second_private

  # 丙, a third member on corvane_engine_client, sends pictures aimed at a web server of the
  # test'"'"'s own on a free loopback port: both copies list them and the web server is asked for
  # nothing. Then 丙 leaves.
  listed() { grep -ho "chat: listed a public message" "$top/$1"/home/.local/share/Peltrix/Diagnosis/app-*.log 2>/dev/null | wc -l; }
  listed_more() { (($(listed "$1") >= $2)); }
  web_port=$(python3 -c "import socket; s = socket.socket(); s.bind((\"127.0.0.1\", 0)); print(s.getsockname()[1])")
  mkdir -p "$top/web"
  python3 -m http.server --bind 127.0.0.1 --directory "$top/web" "$web_port" >"$artifacts/web.log" 2>&1 &
  runs+=("$!")
  web_up() { python3 -c "import socket; socket.create_connection((\"127.0.0.1\", $web_port), 1)" 2>/dev/null; }
  wait_until 30 web_up || fail "the web server did not listen"
  : >"$artifacts/web.log"  # the probe'"'"'s own connection asked for nothing, but start clean
  . "$source/tests/e2e/support/third_member.sh"
  start_third "$build" "$top" "$artifacts"
  runs+=("$third_pid")
  wait_until 60 third_says "^room join 0 5000000009" || fail "丙 did not join: $(tail -5 "$artifacts/third.out")"
  wait_until 60 third_says "^chat join 1" || fail "丙 has no chat session"
  # The server'"'"'s cache gives the late member the public messages before it, never the whisper.
  wait_until 60 third_says "hello from second" || fail "丙 got no earlier public message"
  ! third_says "psst" || fail "丙 got 乙'"'"'s whisper to 甲"

  # 甲 sends bold, italic, red text: the style button opens the style bar (a popover window of
  # 291 x 36 points and its frame), whose toggles and red colour are clicked; 丙 hears the style.
  # Public chat is allowed again first.
  xdotool windowactivate --sync "$chat1" 2>/dev/null || true
  xdotool mousemove --window "$chat1" --sync 399 524 click 1
  wait_until 60 logged second "chat: room.enable.public.chat 1" || fail "乙 never heard that public chat was allowed again"
  xdotool mousemove --window "$chat1" --sync 501 524 click 1
  bar_of() {
    local id w h ids
    ids=$(shown_windows "$first_pid") || return 2
    for id in $ids; do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      h=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Height: *//p")
      if ((w >= 291 && w <= 320 && h >= 36 && h <= 70)); then bar=$id bar_x=$(((w - 291) / 2)) bar_y=$((h / 2)); return 0; fi
    done
    return 1
  }
  wait_until 30 bar_of || fail "甲'"'"'s style button showed no style bar"
  for x in 14 36 145; do xdotool mousemove --window "$bar" --sync $((bar_x + x)) "$bar_y" click 1; done
  import -window root "$artifacts/style_bar_first.png"
  chat=$chat1
  wait_until 60 typed "styled words" || fail "甲'"'"'s chat window never kept the focus for the text"
  xdotool key --clearmodifiers Return
  styled() { grep "styled words" "$artifacts/third.out" | grep -i "bold" | grep -i "italic" | grep -qi "#FF0000"; }
  wait_until 60 styled || fail "丙 heard no bold, italic, red text from 甲: $(grep "styled" "$artifacts/third.out")"
  wait_until 30 lists second "public|甲|所有人|styled words|$styled" || fail "乙 does not show 甲'"'"'s styled words: $(rows second)"

  before1=$(listed first) before2=$(listed second)
  img="<IMG src=\"http://127.0.0.1:$web_port/a.png\"><img src=\"http://127.0.0.1:$web_port/b.gif\">"
  echo "chat public c1 pictures|<SPAN style=\"COLOR:#D93A3A;\">outside $img</SPAN>" >&7
  wait_until 60 third_says "^ok chat 1" || fail "丙'"'"'s engine did not send the pictures"
  wait_until 60 listed_more first $((before1 + 1)) || fail "甲 did not list 丙'"'"'s pictures"
  wait_until 60 listed_more second $((before2 + 1)) || fail "乙 did not list 丙'"'"'s pictures"
  # The engines of all copies bound the room XML they parse, so 丙'"'"'s engine refuses 1 MiB of text and
  # names it; the message after it goes, and both copies are still up.
  python3 -c "import sys; sys.stdout.write(\"chat public c2 \" + \"长\" * ((1 << 20) // 3) + \"\n\")" >&7
  wait_until 60 third_says "^ok chat 0" || fail "丙'"'"'s engine did not refuse 1 MiB of text"
  grep -q "msgId=c2 not sent: its document of [0-9]* bytes is too large for the room" "$artifacts/third.err" ||
    fail "丙'"'"'s engine did not say why it refused 1 MiB of text"
  echo "chat public c3 after the long text" >&7
  wait_until 60 listed_more first $((before1 + 2)) || fail "甲 did not list 丙'"'"'s message after the long text"
  wait_until 60 listed_more second $((before2 + 2)) || fail "乙 did not list 丙'"'"'s message after the long text"
  [[ ! -s "$artifacts/web.log" ]] || fail "a copy asked the web server: $(head -3 "$artifacts/web.log")"
  kill -0 "$first_pid" && kill -0 "$second_pid" || fail "a copy did not survive 丙'"'"'s messages"
  for run in first second; do
    wait_until 30 lists "$run" "public|丙|所有人|outside |$outside" || fail "the $run run does not show 丙'"'"'s text without its pictures: $(rows "$run")"
    wait_until 30 lists "$run" "public|丙|所有人|after the long text|" || fail "the $run run does not show 丙'"'"'s last message: $(rows "$run")"
  done
  compared first "$chat1" chat_first_outside
  compared second "$chat2" chat_second_outside
  echo "leave" >&7
  wait_until 60 third_says "^room leave" || fail "丙 did not leave"
  exec 7>&-

  # Both copies leave as a user does, each run ending with status 0.
  leave "$second_run" "$second_pid" "$meeting2" second
  leave "$first_run" "$first_pid" "$meeting1" first
  echo "甲 and 乙 chatted through the test conference server"
' chat_xvfb_test "$build" "$server" "$artifacts" "$here/../.." "$golden"
