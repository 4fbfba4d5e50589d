#!/usr/bin/env bash
# toolbar_conference_xvfb_test.sh <case> <Peltrix> <meeting server> <artifacts folder> <golden folder>:
# the tool bar of the whole program in a meeting on the test conference server, on an X server
# of its own with a window manager. The site stub's load balancer names the server; a launch
# link joins the meeting as an attendee. Cases:
#   confirmed  xdotool presses the hand item; the server's echo of the raised hand checks it and
#              its wheel stops (as the program's state file says, and its picture shows). A press of
#              the "more" item (it has no triangle of its own) opens its menu
#              (toolbar_more_menu.png) and Escape closes it. The pointer resting on the
#              network-state item shows the rate popover, and so does a click on it; moving away
#              closes it.
#   timeout    the server's script drops hand-ups: the press leaves the wheel running until, no
#              sooner than 8 s after it, the red "您的举手广播操作超时" stands at the item
#              (toolbar_hand_timeout.png, the item masked), its picture taken while the state
#              file names the message standing whole (it stands 3 s, and closes early when it
#              loses the keyboard: where no matching picture came in that time, the hand is
#              asked for again, five times at most).
# With PELTRIX_UPDATE_GOLDENS=1 the pictures become the references instead. Pictures, the logs of
# the stub, the server and the program go to the artifacts folder. Every wait is for a state,
# with a deadline (tests/support/wait_until.sh) that the ctest TIMEOUT stays above; the tool
# bar's items are read from the program's state file (PELTRIX_TEST_STATE_FILE, "controls").
set -euo pipefail
case=$1
program=$2
server=$3
artifacts=$4/$case
golden=$5
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1
# The meeting window is wider than the default screen.
export PELTRIX_XVFB_SCREENS="-screen 0 1600x1000x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../../../tests/support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  case=$1 program=$2 server=$3 source=$4 artifacts=$5 golden=$6
  home=$(mktemp -d)
  pid="" stub="" meeting=""
  trap "kill \$pid \$stub \$meeting 2>/dev/null || true; rm -rf \"\$home\"" EXIT
  fail() { echo "$*"; exit 1; }
  . "$source/app/tests/beside_site_stub.sh"

  # The test conference server, its messages logged; told to lose hand-ups in the time-out case.
  printf "log\n" >"$home/script"
  [[ "$case" != timeout ]] || printf "drop handups\n" >>"$home/script"
  "$server" --bind 127.0.0.2 --meeting 8830021 --script "$home/script" >"$home/server.out" 2>"$artifacts/server.log" &
  meeting=$!
  listening() {
    grep -q "^listening " "$home/server.out" && return 0
    kill -0 "$meeting" 2>/dev/null || fail "the conference server ended early: $(tail -5 "$artifacts/server.log")"
    return 1
  }
  wait_until 60 listening || fail "the conference server did not start"
  address=$(sed -n "s/^listening //p" "$home/server.out")

  start_site_stub "$source" "$artifacts" "$home" --conference "$address" --role 8
  use_home "$home"
  export PELTRIX_TEST_STATE_FILE=$artifacts/state.json
  rm -f "$PELTRIX_TEST_STATE_FILE"
  # hand <field>: the hand item'"'"'s field in the state file as JSON ("none" before there is one).
  hand() {
    python3 -c "import json, sys
try:
    items = json.load(open(sys.argv[1])).get(\"controls\", {}).get(\"toolBar\", [])
except (OSError, ValueError):
    items = []
print(next((json.dumps(i.get(sys.argv[2]), ensure_ascii=False) for i in items if i.get(\"item\") == \"handUp\"), \"none\"))" \
      "$PELTRIX_TEST_STATE_FILE" "$1"
  }
  join_by_link "$program" "$artifacts/peltrix.log"
  meeting_window "$artifacts/peltrix.log"
  # Window points of the bottom stack: the hand item above "more" above the network state.
  hand_x=48 hand_y=531 more_x=48 more_y=619 net_x=48 net_y=707
  away() { xdotool mousemove --sync $((X + 600)) $((Y + 300)); }

  # shot <name>: the window'"'"'s contents (no frame), with what stands over it (menus, popovers);
  # of a name in parts, that part of the window alone.
  declare -A parts=([toolbar_more_menu]="300x400+0+356")  # the "more" item and where its menu opens
  shot() {
    import -window root "$artifacts/screen.png" &&
      convert "$artifacts/screen.png" -crop "${W}x${H}+${X}+${Y}" +repage "$artifacts/$1.png" || return 1
    [[ -z "${parts[$1]:-}" ]] || convert "$artifacts/$1.png" -crop "${parts[$1]}" +repage "$artifacts/$1.png"
  }
  # cut <name> <part> <geometry>: a part of a shot.
  cut() { convert "$artifacts/$1.png" -crop "$3" +repage "$artifacts/$2.png"; }
  # shot_part <name> <geometry>: a shot of that part of the window alone, as <name>.png.
  shot_part() { shot "$1_window" && cut "$1_window" "$1" "$2"; }
  # differ <a> <b>: how many pixels of two pictures differ.
  differ() { compare -metric AE -fuzz 4% "$artifacts/$1.png" "$artifacts/$2.png" null: 2>&1 || true; }
  # The hand item'"'"'s picture inside its (blinking) frame, in window points.
  hand_part="76x76+10+493"
  # The item at rest: no wheel, no message, in the given state.
  hand_at_rest() { [[ "$(hand wheel) $(hand message) $(hand state)" == "false null $1" ]]; }

  # The item at rest before the press (the pointer away from it).
  away
  wait_until 60 hand_at_rest 0 || fail "the hand item does not come to rest before the press: $(hand wheel) $(hand message)"
  shot_part hand_before "$hand_part"

  menu_part="145x115+120+570"   # where the menu stands, right of the items, below the messages
  # The network-state item and its popover, short of the join banner, which may fade out meanwhile.
  net_part="350x300+0+456"

  press_hand() {
    t0=$(date +%s.%N)
    xdotool mousemove --sync $((X + hand_x)) $((Y + hand_y)) click 1
    away
  }
  if [[ "$case" == confirmed ]]; then
    press_hand
    # The server takes the raised hand up and echoes it: the item is checked and still.
    wait_until 60 grep -q "^out link=0 type=219 " "$artifacts/server.log" || fail "the server did not take the hand up"
    # The raised hand is the filled form of the same symbol on the same plate: a few hundred pixels.
    wait_until 60 hand_at_rest 1 || fail "the hand item did not come to rest checked after the confirmation"
    checked() { shot_part hand_checked "$hand_part" && (($(differ hand_before hand_checked) > 200)); }
    wait_until 30 checked || fail "the checked hand item looks as before ($(differ hand_before hand_checked) pixels differ)"
    ! grep -q "dropped hand-up" "$artifacts/server.log" || fail "the server dropped the hand-up"

    # The "more" item opens its menu, shots until it matches (the join banner and the hand'"'"'s
    # message gone); Escape closes it (where it stood as before, the pointer away).
    shot_part menu_before "$menu_part"
    xdotool mousemove --sync $((X + more_x)) $((Y + more_y)) click 1
    settled 60 toolbar_more_menu
    shot_part menu_shown "$menu_part"
    (($(differ menu_before menu_shown) > 1000)) || fail "no menu at the more item"
    xdotool key Escape
    away
    closed() { shot_part menu_after "$menu_part" && (($(differ menu_before menu_after) < 200)); }
    wait_until 30 closed || fail "Escape did not close the menu ($(differ menu_before menu_after) pixels differ)"

    # The pointer resting on the network-state item shows the rates; moving away closes them.
    shot_part net_before "$net_part"
    xdotool mousemove --sync $((X + net_x - 10)) $((Y + net_y - 10))
    xdotool mousemove --sync $((X + net_x)) $((Y + net_y))
    popover() { shot_part net_shown "$net_part" && (($(differ net_before net_shown) > 1000)); }
    wait_until 30 popover || fail "no rate popover under the resting pointer"
    away
    gone() { shot_part net_after "$net_part" && (($(differ net_before net_after) < 200)); }
    wait_until 30 gone || fail "the rate popover stayed after the pointer left ($(differ net_before net_after) pixels differ)"
    # A click on the network-state item shows the rates too: the click takes the keyboard from
    # the popover, which stays while the pointer rests on the item.
    xdotool mousemove --sync $((X + net_x - 10)) $((Y + net_y - 10))
    xdotool mousemove --sync $((X + net_x)) $((Y + net_y)) click 1
    pressed() { grep -q "network rates: shown at a press on the network-state item" "$home"/.local/share/Peltrix/Diagnosis/app-*.log 2>/dev/null; }
    wait_until 30 pressed ||
      fail "the click on the network-state item did not reach the rates"
    popover || fail "no rate popover after a click on the network-state item ($(differ net_before net_shown) pixels differ)"
    away
    wait_until 30 gone || fail "the rate popover stayed after the pointer left the clicked item"
    echo "hand confirmed by the server, more menu opened and closed, rate popover shown and closed, also at a click"
  else
    # Nothing confirms the hand: the wheel runs until the time-out shows the red message, no
    # sooner than 8 s after the press (a time seen late on a loaded machine only makes it later:
    # the upper side is a deadline, not a requirement of the test). The message stands 3 s; its
    # picture is taken while the state file names it, the item itself (its picture and its
    # blinking frame) masked. A shot that does not match while the message still stands is taken
    # again; where none matched before the message went, the hand is asked for once more.
    # standing: the state file names the message at the item (read with builtins alone, as it is
    # read right before and after a picture).
    standing() {
      local text=""
      read -r -d "" text <"$PELTRIX_TEST_STATE_FILE" 2>/dev/null || true
      [[ "$text" == *"\"message\":\"您的举手广播操作超时\""* ]]
    }
    wheel_turns() { [[ "$(hand wheel)" == true ]]; }
    # The screen is grabbed between two looks at the state, uncompressed, and judged afterwards
    # (the judging takes seconds on a loaded machine): a picture counts as taken while the
    # message stood when the state named it before and after the grab.
    shot_while_standing() {
      local held
      while standing; do
        import -window root "$artifacts/screen.miff" || return 1
        held=0
        ! standing || held=1
        convert "$artifacts/screen.miff" -crop "${W}x${H}+${X}+${Y}" +repage -crop 400x120+0+470 +repage \
          "$artifacts/toolbar_hand_timeout.png" || return 1
        matches toolbar_hand_timeout "0,12 100,112" && return 0
        ((held)) || return 1
      done
      return 1
    }
    differ="no picture:" shown=0
    wheel_stopped() { [[ "$(hand wheel)" == false ]]; }
    for attempt in 1 2 3 4 5; do
      ((attempt == 1)) || wait_until 60 hand_at_rest 0 || fail "the hand item did not come to rest after its time-out"
      press_hand
      # The wheel turns in the item'"'"'s place: the state says so and the item looks unlike before.
      wait_until 30 wheel_turns || fail "no wheel while the hand-up waits"
      wheel_drawn() { shot_part hand_running "$hand_part" && (($(differ hand_before hand_running) > 1000)); }
      wait_until 30 wheel_drawn || fail "the wheel is not drawn while the hand-up waits"
      # The time-out stops the wheel and shows the message.
      wait_until 90 wheel_stopped || fail "the wheel still turns 90 s after the press"
      stopped=$(date +%s.%N)
      elapsed=$(awk -v a="$stopped" -v b="$t0" "BEGIN { printf \"%.2f\", a - b }")
      awk -v e="$elapsed" "BEGIN { exit !(e >= 8.0) }" || fail "the hand-up timed out after $elapsed s, before 8 s"
      # The message also closes when its popover loses the keyboard, which the window manager of
      # a loaded machine may take from it at once: then it never stands, and the hand is asked for
      # again.
      if wait_until 10 standing && shot_while_standing; then
        shown=1
        break
      fi
      echo "attempt $attempt: the message went before a picture of it matched ($differ pixels differ; $(hand message); the keyboard at $(xdotool getwindowfocus getwindowname 2>/dev/null || echo none))"
    done
    grep -q "dropped hand-up" "$artifacts/server.log" || fail "the server did not drop the hand-up"
    ((shown)) || fail "toolbar_hand_timeout does not match its reference ($differ pixels differ)"
    echo "toolbar_hand_timeout: $differ pixels differ"
    echo "the hand-up timed out after $elapsed s with its red message (attempt $attempt)"
  fi
' toolbar_conference_xvfb_test "$case" "$program" "$server" "$here/../../.." "$artifacts" "$golden"
