#!/usr/bin/env bash
# wayland_sharing_xvfb_test.sh <build folder> <corvane_meeting_server> <artifacts folder>
#
# Desktop sharing as a Wayland session does it, through the desktop portal and PipeWire: 甲 (a
# presenter, screen 0) runs with WAYLAND_DISPLAY set and a session bus of the test's own, where a
# portal (peltrix-fake-portal: ScreenCast as the real one speaks it) grants the screen as a node
# of a real PipeWire, with WirePlumber linking, fed by peltrix-pipewire-marks (the marks of
# find_marks on magenta, their counter advancing at 30 frames a second). 乙 (screen 1) watches
# through the test conference server. The test checks that
#   1. "共享桌面" asks the portal instead of sharing the X screen: 甲's preview shows, and 乙's area
#      shows the marks and sees their counter advance;
#   2. "停止共享" ends the share on both sides and closes the portal's stream;
#   3. a second share right after the stop shows 乙 fresh marks (past the first share's), and
#      once the source behind the portal's stream ends (as when the person stops it in the
#      compositor), ends on both sides by itself;
#   4. a monitor whose stream shows 甲's own windows, as a compositor's does (the marks stand in
#      for a monitor below 甲's screen; this one is 甲's X screen itself, at the layout's origin):
#      with 甲's chat window open on it, 乙 sees the plain plate where the chat window and the
#      preview are, nothing of them.
# The compositor's own screen stream (sway, xdg-desktop-portal-wlr) cannot be had on a machine
# without a GPU (wlroots' software renderer gives the portal no frame format it takes), so the
# portal and the screen are stand-ins; D-Bus, PipeWire and everything of Peltrix are real.
# It keeps preview.png (甲's sharing window), received_desktop.png (乙's meeting window),
# received_second_share.png (乙's, in the second share), and sharer_screen.png (甲's screen)
# beside received_screen.png (乙's meeting window) in the fourth.
# Every wait is for a state (a window, a log line, a picture) with a deadline.
set -euo pipefail
build=$1
server=$2
artifacts=$3
rm -rf "$artifacts"
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1
export PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24 -screen 1 1440x900x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  build=$1 server=$2 artifacts=$3 source=$4
  art=$artifacts
  meeting_conf="<conf><as enable=\"true\" maxfps=\"10\"/></conf>"
  . "$source/tests/support/two_screen_share.sh"
  tools=$build/tools/capture_probe
  marks=$source/tests/e2e/support/find_marks

  . "$source/tests/support/portal_share_session.sh"
  start_portal_session --width 1440 --height 896 --fps 30 --base 100

  start_server "$server" "sessions 4 5 6 7 16\n"
  logged() { grep -q "$2" "$top/$1"/home/.local/share/Peltrix/Diagnosis/app-*.log 2>/dev/null; }
  shot() {
    local info x y w h
    on "$1" import -window root "$artifacts/$2.png"
    info=$(on "$1" xwininfo -id "$3") || return 1
    x=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
    w=$(sed -n "s/^ *Width: *//p" <<<"$info")
    h=$(sed -n "s/^ *Height: *//p" <<<"$info")
    convert "$artifacts/$2.png" -crop "${w}x${h}+${x}+${y}" +repage "$artifacts/$2.png"
  }
  # 乙'"'"'s multimedia area, as in the X11 sharing test.
  area() {
    local info x y
    info=$(on 1 xwininfo -id "$meeting2")
    x=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
    on 1 import -window root "$top/second.png"
    convert "$top/second.png" -crop "774x482+$((x + 120))+$((y + 159))" +repage "$top/area.png"
  }
  shown_counter() { area && counter=$("$marks" "$top/area.png") && [[ "$counter" != none ]]; }
  advanced() { shown_counter && ((counter > first_counter)); }
  empty() { area; [[ "$(convert "$top/area.png" -format "%[fx:mean]" info:)" > "0.95" ]]; }

  start_wayland first 0 甲 --presenter
  first_pid=$pid
  wait_until 120 found 0 "$first_pid" 1290 || fail "no meeting window in the first run"
  meeting1=$window
  start second 1 乙
  second_pid=$pid
  wait_until 120 found 1 "$second_pid" 1290 || fail "no meeting window in the second run"
  meeting2=$window

  # 1. 共享桌面 through the portal: the preview, and the marks advancing at 乙.
  pressed=0
  wait_until 60 press_share || fail "no share chooser"
  chooser=$window
  click "$chooser" 360 190
  wait_until 60 logged first "the portal.s stream [0-9]* is open" || fail "the portal gave no stream"
  wait_until 60 found 0 "$first_pid" 211 || fail "no preview after 共享桌面"
  preview=$window
  wait_until 90 shown_counter || fail "乙 shows no marks"
  first_counter=$counter
  wait_until 60 advanced || fail "乙'"'"'s marks stay at $first_counter"
  echo "乙 sees the marks advance from $first_counter to $counter"
  shot 0 preview "$preview"
  shot 1 received_desktop "$meeting2"

  # 2. 停止共享: over on both sides, the stream closed.
  click "$preview" 105 156
  wait_until 60 gone 0 "$first_pid" 211 || fail "the preview stayed after 停止共享"
  wait_until 60 logged first "the portal.s stream is closed" || fail "the portal stream stayed open"
  wait_until 60 empty || fail "乙 still shows the share"
  echo "the Wayland share ended on both sides"

  # 3. A second share of the same source, then the stream ends under it: the share ends with it.
  first_counter=$counter
  pressed=0
  wait_until 60 press_share || fail "no share chooser the second time"
  click "$window" 360 190
  wait_until 60 found 0 "$first_pid" 211 || fail "no preview for the second share"
  wait_until 90 advanced || fail "乙 shows no marks past $first_counter the second time"
  echo "the second share shows 乙 the marks at $counter"
  shot 1 received_second_share "$meeting2"
  kill "$marks_pid"
  wait_until 60 logged first "the portal.s stream ended" || fail "the stream'"'"'s end went unnoticed"
  wait_until 60 gone 0 "$first_pid" 211 || fail "the preview stayed after the stream ended"
  wait_until 60 empty || fail "乙 still shows the ended share"
  echo "the share ended with its stream"

  # 4. The portal grants a stream of 甲'"'"'s X screen, on which 甲'"'"'s chat window is open (away
  # from the share item, which it would cover): 乙 sees the plate where it and the preview are.
  DISPLAY=$base.0 "${wayland_env[@]}" "$tools/peltrix-pipewire-marks" --screen --width 1440 --height 900 --fps 10 \
    >"$wl/screen.out" 2>"$art/screen.err" &
  others+=("$!")
  wait_until 30 grep -q "^node " "$wl/screen.out" || fail "no screen source"
  grant "$(sed -n "s/^node //p" "$wl/screen.out")" 0 0 1440 900
  wait_until 60 found 0 "$first_pid" 1290 || fail "the meeting window is not back"
  pressed=0
  wait_until 60 chat_opened || fail "甲'"'"'s chat item opened no chat window"
  chat1=$window
  on 0 xdotool windowmove --sync "$chat1" 800 300
  start_desktop_share "for the share of the screen"
  wait_until 90 covered "$chat1" || fail "乙 shows 甲'"'"'s chat window (levels ${levels[*]} at ${fw}x$fh+$fx+$fy)"
  wait_until 60 covered "$preview" || fail "乙 shows 甲'"'"'s preview (levels ${levels[*]} at ${fw}x$fh+$fx+$fy)"
  on 0 import -window root "$artifacts/sharer_screen.png"
  shot 1 received_screen "$meeting2"
  echo "乙 shows the plate where 甲'"'"'s chat window and preview lie in the portal'"'"'s stream of the screen"
  click "$preview" 105 156
  wait_until 60 gone 0 "$first_pid" 211 || fail "the preview stayed after the share of the screen"
' bash "$build" "$server" "$artifacts" "$(cd "$here/../.." && pwd)"
