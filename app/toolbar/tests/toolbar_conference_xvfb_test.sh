#!/usr/bin/env bash
# toolbar_conference_xvfb_test.sh <case> <Peltrix> <meeting server> <artifacts folder> <golden folder>:
# the tool bar of the whole program in a meeting on the test conference server, on an X server
# of its own with a window manager. The site stub's load balancer names the server; a launch
# link joins the meeting as an attendee. Cases:
#   confirmed  xdotool presses the hand item; the server's echo of the raised hand checks it and
#              its wheel stops (two pictures of the item a moment apart are the same). A press of
#              the "more" item (it has no triangle of its own) opens its menu
#              (toolbar_more_menu.png) and Escape closes it. The pointer resting on the
#              network-state item shows the rate popover; moving away closes it.
#   timeout    the server's script drops hand-ups: the press leaves the wheel running until, no
#              sooner than 8 s after it, the red "您的举手广播操作超时" stands at the item
#              (toolbar_hand_timeout.png, the wheel masked).
# With PELTRIX_UPDATE_GOLDENS=1 the pictures become the references instead. Pictures, the logs of
# the stub, the server and the program go to the artifacts folder.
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
  address=""
  for _ in $(seq 300); do
    address=$(sed -n "s/^listening //p" "$home/server.out")
    [[ -z "$address" ]] || break
    kill -0 "$meeting" 2>/dev/null || fail "the conference server ended early: $(tail -5 "$artifacts/server.log")"
    sleep 0.1
  done
  [[ -n "$address" ]] || fail "the conference server did not start"

  start_site_stub "$source" "$artifacts" "$home" --conference "$address" --role 8
  use_home "$home"
  join_by_link "$program" "$artifacts/peltrix.log"
  meeting_window "$artifacts/peltrix.log"
  # Window points of the bottom stack: the hand item above "more" above the network state.
  hand_x=48 hand_y=531 more_x=48 more_y=619 net_x=48 net_y=707
  away() { xdotool mousemove --sync $((X + 600)) $((Y + 300)); }

  # shot <name>: the window'"'"'s contents (no frame), with what stands over it (menus, popovers).
  shot() {
    import -window root "$artifacts/screen.png"
    convert "$artifacts/screen.png" -crop "${W}x${H}+${X}+${Y}" +repage "$artifacts/$1.png"
  }
  # cut <name> <part> <geometry>: a part of a shot.
  cut() { convert "$artifacts/$1.png" -crop "$3" +repage "$artifacts/$2.png"; }
  # differ <a> <b>: how many pixels of two pictures differ.
  differ() { compare -metric AE -fuzz 4% "$artifacts/$1.png" "$artifacts/$2.png" null: 2>&1 || true; }
  # until_ok <times> <command...>: runs the command again a tenth of a second apart until it succeeds.
  until_ok() {
    local n=$1
    shift
    for _ in $(seq "$n"); do
      "$@" && return 0
      sleep 0.1
    done
    return 1
  }
  # matches <name> [mask geometry]: the shot matches its reference (half a percent of its pixels
  # may differ), or becomes it. The mask covers a part of both in black first.
  matches() {
    local picture=$artifacts/$1.png
    if [[ -n "${2:-}" ]]; then
      convert "$picture" -fill black -draw "rectangle $2" "$artifacts/$1.masked.png"
      picture=$artifacts/$1.masked.png
    fi
    if [[ "${PELTRIX_UPDATE_GOLDENS:-}" == 1 ]]; then
      cp "$artifacts/$1.png" "$golden/$1.png"
      return 0
    fi
    [[ -f "$golden/$1.png" ]] || fail "no reference $golden/$1.png"
    local reference=$golden/$1.png size count pixels
    if [[ -n "${2:-}" ]]; then
      convert "$reference" -fill black -draw "rectangle $2" "$artifacts/$1.reference.png"
      reference=$artifacts/$1.reference.png
    fi
    size=$(identify -format "%wx%h" "$picture")
    [[ "$size" == "$(identify -format "%wx%h" "$reference")" ]] || fail "$1 is $size"
    count=$(compare -metric AE -fuzz 4% "$reference" "$picture" "$artifacts/$1.diff.png" 2>&1 || true)
    pixels=$(identify -format "%[fx:w*h]" "$picture")
    echo "$1: $count pixels differ"
    ((count < pixels / 200)) || fail "$1 does not match its reference ($count pixels differ)"
  }
  # The hand item'"'"'s picture inside its (blinking) frame, in window points.
  hand_part="76x76+10+493"

  sleep 4  # the join banner fades after its 3 s
  away
  sleep 0.5
  shot before
  cut before hand_before "$hand_part"

  # Pixels of the red of the time-out message in a picture.
  reds() {
    convert "$artifacts/$1.png" -fuzz 10% -fill "#00ff00" -opaque "rgb(223,41,59)" -fill black +opaque "#00ff00" \
      -fill white -opaque "#00ff00" -format "%[fx:round(mean*w*h)]" info:
  }
  message_part="250x60+95+490"  # beside the hand item, where its messages stand
  more_part="300x400+0+356"     # the "more" item and where its menu opens
  net_part="400x300+0+456"      # the network-state item and above it
  # The item'"'"'s picture is replaced by the wheel while a request waits: it changes in a moment.
  hand_still() {
    shot a && cut a hand_a "$hand_part"
    sleep 0.3
    shot b && cut b hand_b "$hand_part"
    (($(differ hand_a hand_b) == 0))
  }

  t0=$(date +%s.%N)
  xdotool mousemove --sync $((X + hand_x)) $((Y + hand_y)) click 1
  away
  if [[ "$case" == confirmed ]]; then
    # The server takes the raised hand up and echoes it: the item is checked and still.
    until_ok 100 grep -q "^out link=0 type=219 " "$artifacts/server.log" || fail "the server did not take the hand up"
    until_ok 30 hand_still || fail "the hand item did not come to rest after the confirmation"
    # The raised hand is the filled form of the same symbol on the same plate: a few hundred pixels.
    (($(differ hand_before hand_b) > 200)) || fail "the confirmed hand item looks as before the press"
    cp "$artifacts/hand_b.png" "$artifacts/hand_checked.png"
    ! grep -q "dropped hand-up" "$artifacts/server.log" || fail "the server dropped the hand-up"

    # The "more" item opens its menu; Escape closes it (the window as before, the pointer away).
    sleep 3  # the join banner has gone, and the hand'"'"'s message after its 3 s
    shot settled
    cut settled more_before "$more_part"
    xdotool mousemove --sync $((X + more_x)) $((Y + more_y)) click 1
    sleep 1.0
    shot toolbar_more_menu_window
    cut toolbar_more_menu_window toolbar_more_menu "$more_part"
    (($(differ more_before toolbar_more_menu) > 1000)) || fail "no menu at the more item"
    matches toolbar_more_menu
    xdotool key Escape
    away
    closed() { shot c && cut c more_after "$more_part" && (($(differ more_before more_after) < 200)); }
    until_ok 30 closed || fail "Escape did not close the menu ($(differ more_before more_after) pixels differ)"

    # The pointer resting on the network-state item shows the rates; moving away closes them.
    shot settled
    cut settled net_before "$net_part"
    xdotool mousemove --sync $((X + net_x - 10)) $((Y + net_y - 10))
    xdotool mousemove --sync $((X + net_x)) $((Y + net_y))
    popover() { shot d && cut d net_shown "$net_part" && (($(differ net_before net_shown) > 1000)); }
    until_ok 50 popover || fail "no rate popover under the resting pointer"
    away
    gone() { shot e && cut e net_after "$net_part" && (($(differ net_before net_after) < 200)); }
    until_ok 50 gone || fail "the rate popover stayed after the pointer left ($(differ net_before net_after) pixels differ)"
    echo "hand confirmed by the server, more menu opened and closed, rate popover shown and closed"
  else
    # Nothing confirms the hand: the wheel runs until the time-out shows the red message.
    sleep 1
    shot running && cut running hand_running "$hand_part"
    (($(differ hand_before hand_running) > 1000)) || fail "no wheel while the hand-up waits"
    appeared=""
    for _ in $(seq 100); do  # 20 s and more
      shot m && cut m message "$message_part"
      if (($(reds message) > 2000)); then
        appeared=$(date +%s.%N)
        break
      fi
      sleep 0.2
    done
    [[ -n "$appeared" ]] || fail "no time-out message within 20 s of the press"
    grep -q "dropped hand-up" "$artifacts/server.log" || fail "the server did not drop the hand-up"
    elapsed=$(awk -v a="$appeared" -v b="$t0" "BEGIN { printf \"%.2f\", a - b }")
    awk -v e="$elapsed" "BEGIN { exit !(e >= 8.0) }" || fail "the time-out message came after $elapsed s, before 8 s"
    sleep 0.5  # whole, not fading in
    shot toolbar_hand_timeout_window
    cut toolbar_hand_timeout_window toolbar_hand_timeout "400x120+0+470"
    # The item itself (its picture and its blinking frame) is masked.
    matches toolbar_hand_timeout "0,12 100,112"
    echo "the hand-up timed out after $elapsed s with its red message"
  fi
' toolbar_conference_xvfb_test "$case" "$program" "$server" "$here/../../.." "$artifacts" "$golden"
