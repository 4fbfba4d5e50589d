#!/usr/bin/env bash
# sharing_xvfb_test.sh <build folder> <corvane_meeting_server> <artifacts folder>
#
# Desktop and window sharing between two copies of Peltrix on one Xvfb with two X screens (:N.0
# the sharer 甲, a presenter; :N.1 the viewer 乙), an openbox on each, through the test conference
# server (the sharing session announced, sharing enabled in the meeting's configuration). The
# test checks that
#   1. the share item opens the chooser; "共享桌面" iconifies 甲's meeting window and shows the
#      floating preview, and 乙's area shows 甲's screen (PSNR against import -window root; the
#      preview, which the share leaves out, counts in neither);
#   2. "停止共享" ends the share on both sides and 甲's meeting window is back and key;
#   3. 丙 (a third member, on corvane_engine_client) writes 甲 a private message, which 甲's chat
#      window shows; 甲 shares the desktop with it open, and 乙 sees the plain plate where it is,
#      nothing of its text, where it is moved to during the share, and where the meeting window
#      is when 甲 brings it back meanwhile;
#   4. "共享程序" lists the pattern window by its title, never the chooser itself nor 甲's own
#      meeting window, and 乙 then sees that window alone, also while 甲's chat window lies over
#      it; minimised, the window is shown to 乙 as a notice that says so (never a blank), and its
#      picture comes back with it;
#   5. killing the shared window's program ends the share and closes the preview;
#   6. a server step that hands the presenter role to 乙 ends 甲's desktop share;
#   7. once a second step gives the role back, 甲 shares again and leaves the meeting: the share
#      ends with it and 乙's area is empty again, 乙 still in the meeting.
# 乙's picture of the desktop is compared (PSNR) with 甲's screen as sent (a frame's height is a
# multiple of 16: the top rows beyond it are not sent), both at the area's size. Beside it
# stands the same frame's round trip through x264 at -qp 31 in our encoder's baseline profile,
# its zero bytes raised to 1 as the sharer sends them, drawn at the area's size by a bilinear
# scaler; the goal is within 1 dB of it, and the test fails 2 dB below. The pointer is
# parked in the top rows, which are not sent: the reference (import) has no cursor.
# It keeps chooser.png, preview.png, received_desktop.png, sharer_private.png (甲's screen with the
# chat window) beside received_private.png (乙's meeting window then), program_chooser.png,
# program_chosen.png, received_window.png, received_minimised.png and after_leave.png. Every wait is for a state (a window, a log line, a picture), with a
# deadline (tests/support/wait_until.sh) that the ctest TIMEOUT stays above.
set -euo pipefail
build=$1
server=$2
artifacts=$3
# A run starts from an empty folder: an earlier run's output files would answer its waits.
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

  # The global user IDs start_meeting.sh gives the names (the site stub counts from a base it
  # takes from the name).
  user_of() { local sum; sum=$(printf %s "$1" | cksum); echo $((5000000000 + ${sum%% *} % 1000000 * 100 + 1)); }
  # The role steps run when the test brings them forward (SIGUSR1), never by their time.
  start_server "$server" "$(printf "sessions 4 5 6 7 16\nat 86400000 role %s 2\nat 86400001 role %s 2\n" "$(user_of 乙)" "$(user_of 甲)")"

  logged() { grep -q "$2" "$top/$1"/home/.local/share/Peltrix/Diagnosis/app-*.log 2>/dev/null; }
  active() { [[ "$(on 0 xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }
  # shot <screen> <name> [window]: the screen, or the window cut from it.
  shot() {
    local info x y w h
    on "$1" import -window root "$artifacts/$2.png"
    [[ -n "${3:-}" ]] || return 0
    info=$(on "$1" xwininfo -id "$3") || return 1
    x=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
    w=$(sed -n "s/^ *Width: *//p" <<<"$info")
    h=$(sed -n "s/^ *Height: *//p" <<<"$info")
    convert "$artifacts/$2.png" -crop "${w}x${h}+${x}+${y}" +repage "$artifacts/$2.png"
  }
  # The received picture in 乙'"'"'s multimedia area (its place in the 1290-point meeting window,
  # under the area'"'"'s 44-point head strip).
  area() {
    local info x y
    info=$(on 1 xwininfo -id "$meeting2")
    x=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
    on 1 import -window root "$top/second.png"
    convert "$top/second.png" -crop "774x482+$((x + 120))+$((y + 159))" +repage "$top/area.png"
  }
  # preview_place: sets preview_mask, the place of the preview in the pictures of the area. The
  # preview is left out of what is sent (a plate where it stands, its frame included): its place, with a
  # margin for the blur of the scalers, counts in none of the pictures compared.
  preview_place() {
    frame_of 0 "$preview"
    # In the area: 774 of 1440 columns, 482 of the 896 rows sent (the top 4 are not).
    preview_mask="$((fx * 774 / 1440 - 4)),$(((fy - 4) * 482 / 896 - 4))"
    preview_mask+=" $(((fx + fw) * 774 / 1440 + 4)),$(((fy + fh - 4) * 482 / 896 + 4))"
  }
  # psnr_of_area: 乙'"'"'s area against 甲'"'"'s screen as sent (1440 x 896 of 1440 x 900), at the
  # area'"'"'s size, in dB.
  psnr_of_area() {
    area
    on 0 import -window root "$top/first.png"
    convert "$top/area.png" -fill black -draw "rectangle $preview_mask" "$top/area.png"
    convert "$top/first.png" -gravity south -crop 1440x896+0+0 +repage "$top/sent.png"
    convert "$top/sent.png" -resize "774x482!" -fill black -draw "rectangle $preview_mask" "$top/first_small.png"
    compare -metric PSNR "$top/area.png" "$top/first_small.png" null: 2>&1 | sed "s/ .*//"
  }
  # x264_psnr: the sent screen of psnr_of_area through x264 at -qp 31 and back, drawn at the
  # area'"'"'s size by a bilinear (tent) scaler, against the same reference, in dB. Like ours: the
  # baseline profile, and the frame as the sharer encodes it (no byte 0).
  x264_psnr() {
    # The floor is 1 of 255 as a fraction: a plain "-evaluate max 1" counts in ImageMagick'"'"'s
    # 16-bit quantum and rounds back to 0 in the 8-bit picture.
    convert "$top/sent.png" -channel RGB -fx "max(u, 1 / 255)" +channel "$top/sent_frame.png"
    ffmpeg -loglevel error -y -i "$top/sent_frame.png" -c:v libx264 -profile:v baseline -qp 31 -pix_fmt yuv420p \
      "$top/x264.mkv"
    ffmpeg -loglevel error -y -i "$top/x264.mkv" -frames:v 1 "$top/x264.png"
    convert "$top/x264.png" -filter Triangle -resize "774x482!" -fill black -draw "rectangle $preview_mask" \
      "$top/x264_small.png"
    compare -metric PSNR "$top/x264_small.png" "$top/first_small.png" null: 2>&1 | sed "s/ .*//"
  }
  # x264_averaged_psnr: the same round trip averaged down to the area as our view does (area
  # averaging), for the figures only.
  x264_averaged_psnr() {
    convert "$top/x264.png" -scale "774x482!" -fill black -draw "rectangle $preview_mask" "$top/x264_averaged.png"
    # compare answers 1 for pictures that differ: here no failure.
    compare -metric PSNR "$top/x264_averaged.png" "$top/first_small.png" null: 2>&1 | sed "s/ .*//" || true
  }
  # next_step <n>: the server runs its next script step now; waits until it says it ran.
  next_step() {
    kill -USR1 "$conf"
    wait_until 60 grep -qx "step $1" "$artifacts/server.log" || fail "the server ran no step $1"
  }
  # The area shows something other than the empty page (white).
  showing() { area; [[ "$(convert "$top/area.png" -format "%[fx:mean]" info:)" < "0.9" ]]; }
  empty() { area; [[ "$(convert "$top/area.png" -format "%[fx:mean]" info:)" > "0.95" ]]; }
  red_corner() {
    area
    # Red, as the 4:2:2 round trip leaves it.
    [[ "$(convert "$top/area.png" -format "%[fx:p{10,10}.r > 0.9 && p{10,10}.g < 0.1 && p{10,10}.b < 0.1]" info:)" == 1 ]]
  }

  start_both
  # 丙 joins meanwhile, for the private message of step 3.
  . "$source/tests/e2e/support/third_member.sh"
  start_third "$build" "$top" "$artifacts"
  others+=("$third_pid")
  convert -size 640x400 pattern:checkerboard -fill red -draw "rectangle 0,0 120,80" "$top/pattern.png"
  DISPLAY=$base.0 display -title pattern -geometry +200+200 "$top/pattern.png" &
  pattern=$!
  others+=("$pattern")
  pattern_shown() { [[ -n "$(on 0 shown_search --name "^pattern$")" ]]; }
  wait_until 60 pattern_shown || fail "no pattern window"

  # 1. The chooser, then the desktop.
  choose() {
    pressed=0
    wait_until 60 press_share || fail "no share chooser"
    chooser=$window
  }
  choose
  shot 0 chooser "$chooser"
  click "$chooser" 360 190
  on 0 xdotool mousemove 1439 0
  wait_until 60 found 0 "$first_pid" 211 || fail "no preview after 共享桌面"
  preview=$window
  wait_until 60 gone 0 "$first_pid" 1290 || fail "the meeting window stayed on screen"
  shot 0 preview "$preview"
  wait_until 60 showing || fail "乙 shows no share"
  close_enough() {
    preview_place
    psnr=$(psnr_of_area)
    baseline=$(x264_psnr)
    awk -v p="$psnr" -v b="$baseline" "BEGIN { exit !(p + 2 >= b) }"
  }
  wait_until 60 close_enough || fail "乙'"'"'s picture is not 甲'"'"'s screen (PSNR $psnr dB, x264 -qp 31 $baseline dB)"
  goal=$(awk -v p="$psnr" -v b="$baseline" "BEGIN { print (p + 1 >= b) ? \"within\" : \"below\" }")
  echo "乙 shows 甲'"'"'s screen at $psnr dB; x264 at -qp 31: $baseline dB ($goal the 1 dB goal); averaged down as ours: $(x264_averaged_psnr) dB"
  shot 1 received_desktop "$meeting2"

  # 2. 停止共享: over on both sides, the meeting window back and key.
  click "$preview" 105 156
  wait_until 60 gone 0 "$first_pid" 211 || fail "the preview stayed after 停止共享"
  wait_until 60 found 0 "$first_pid" 1290 || fail "the meeting window did not come back"
  meeting1=$window
  wait_until 60 active "$meeting1" || fail "the meeting window is not key"
  wait_until 60 empty || fail "乙 still shows the share"

  # 3. 丙 writes 甲 a private message, which 甲'"'"'s chat window lists; 甲 shares the desktop with it
  # open (away from the share item, which it would cover) and 乙 sees none of it: the plate where
  # it is, its frame included; moved during the share, where it is then; and where the meeting
  # window is, brought back meanwhile.
  wait_until 60 third_says "^chat join 1" || fail "丙 has no chat session: $(tail -5 "$artifacts/third.out")"
  pressed=0
  wait_until 60 chat_opened || fail "甲'"'"'s chat item opened no chat window"
  chat1=$window
  echo "chat private $(user_of 甲) 1 PRIVATE secret 1234" >&7
  wait_until 60 logged first "chat: listed a private message" || fail "甲 listed no private message from 丙"
  on 0 xdotool windowmove --sync "$chat1" 800 300
  start_desktop_share "with the chat open"
  wait_until 60 showing || fail "乙 shows no share with the chat open"
  wait_until 60 covered "$chat1" || fail "乙 shows 甲'"'"'s chat window (levels ${levels[*]} at ${fw}x$fh+$fx+$fy)"
  frame_of 0 "$chat1"
  on 0 import -window root "$artifacts/sharer_private.png"
  shot 1 received_private "$meeting2"
  # What 乙 shows there beside the chat window'"'"'s own pixels, for the figures.
  convert "$artifacts/sharer_private.png" -gravity south -crop 1440x896+0+0 +repage -resize "774x482!" \
    -crop "$((fw * 774 / 1440))x$((fh * 482 / 896))+$((fx * 774 / 1440))+$(((fy - 4) * 482 / 896))" +repage \
    "$top/chat_small.png"
  area
  convert "$top/area.png" -crop "$((fw * 774 / 1440))x$((fh * 482 / 896))+$((fx * 774 / 1440))+$(((fy - 4) * 482 / 896))" \
    +repage "$top/chat_received.png"
  # compare answers 1 for pictures that differ: here no failure.
  apart=$(compare -metric PSNR "$top/chat_received.png" "$top/chat_small.png" null: 2>&1 | sed "s/ .*//" || true)
  echo "乙 shows the plate where 甲'"'"'s chat window is (levels ${levels[*]}), $apart dB from the window'"'"'s pixels"
  on 0 xdotool windowmove --sync "$chat1" 100 250
  wait_until 60 covered "$chat1" || fail "乙 shows 甲'"'"'s chat window where it was moved (levels ${levels[*]} at ${fw}x$fh+$fx+$fy)"
  on 0 xdotool windowactivate "$meeting1" 2>/dev/null || true
  wait_until 60 found 0 "$first_pid" 1290 || fail "the meeting window did not come back during the share"
  wait_until 60 covered "$meeting1" || fail "乙 shows 甲'"'"'s meeting window (levels ${levels[*]} at ${fw}x$fh+$fx+$fy)"
  click "$preview" 105 156
  wait_until 60 gone 0 "$first_pid" 211 || fail "the preview stayed after 停止共享"
  wait_until 60 empty || fail "乙 still shows the share"
  on 0 xdotool windowmove --sync "$chat1" 800 300

  # 4. One program: listed by title, never the chooser; 乙 sees that window alone.
  choose
  click "$chooser" 580 190
  # The program chooser is as wide as the share chooser it replaces: that one first goes.
  closed() { ! on 0 xwininfo -id "$1" >/dev/null 2>&1; }
  wait_until 60 closed "$chooser" || fail "the share chooser stayed"
  wait_until 60 found 0 "$first_pid" 720 || fail "no program chooser"
  programs=$window
  wait_until 60 logged first "share chooser: listed" || fail "the program chooser listed nothing"
  listed=$(grep "share chooser: listed" "$top/first"/home/.local/share/Peltrix/Diagnosis/app-*.log | tail -1)
  listed=${listed#*listed }
  grep -qw pattern <<<"$listed" || fail "the pattern window is not listed: $listed"
  ! grep -q "共享程序" <<<"$listed" || fail "the chooser lists itself: $listed"
  ! grep -q "会议名称" <<<"$listed" || fail "the chooser offers 甲'"'"'s own meeting window: $listed"
  shot 0 program_chooser "$programs"
  index=0
  IFS="|" read -r -a titles <<<"$listed"
  for i in "${!titles[@]}"; do [[ "$(xargs <<<"${titles[$i]}")" == pattern ]] && index=$i; done
  click "$programs" $((30 + (index % 3) * 220 + 110)) $((56 + 30 + (index / 3) * 214 + 102))
  shot 0 program_chosen "$programs"
  click "$programs" 639 568
  wait_until 60 found 0 "$first_pid" 211 || fail "no preview after 开始"
  wait_until 60 red_corner || fail "乙 does not show the pattern window alone"
  shot 1 received_window "$meeting2"
  # 甲'"'"'s chat window over the pattern'"'"'s red corner: 乙 still sees the window alone.
  on 0 xdotool windowmove --sync "$chat1" 150 150
  on 0 xdotool windowactivate --sync "$chat1" 2>/dev/null || true
  pattern_window=$(on 0 shown_search --name "^pattern$" | head -1)
  [[ -n "$pattern_window" ]] || fail "the pattern window is not on screen"
  chat_over() {
    local px py
    px=$(on 0 xwininfo -id "$pattern_window" | sed -n "s/^ *Absolute upper-left X: *//p")
    py=$(on 0 xwininfo -id "$pattern_window" | sed -n "s/^ *Absolute upper-left Y: *//p")
    on 0 import -window root "$top/first.png"
    [[ "$(convert "$top/first.png" -format "%[fx:p{$((px + 10)),$((py + 10))}.r > 0.9 && p{$((px + 10)),$((py + 10))}.g < 0.1]" info:)" == 0 ]]
  }
  wait_until 60 chat_over || fail "甲'"'"'s chat window does not lie over the pattern'"'"'s corner"
  wait_until 60 red_corner || fail "乙 shows 甲'"'"'s chat window over the shared window"
  on 0 xdotool windowmove --sync "$chat1" 800 300
  # Minimised, the window has no picture: 乙 is shown the dark notice, not a blank; brought back,
  # the window again.
  on 0 xdotool windowminimize "$pattern_window"
  notice() { area; [[ "$(convert "$top/area.png" -format "%[fx:mean < 0.5 && p{10,10}.r < 0.5]" info:)" == 1 ]]; }
  wait_until 60 notice || fail "乙 shows no notice of the minimised window"
  shot 1 received_minimised "$meeting2"
  on 0 xdotool windowactivate "$pattern_window"
  wait_until 60 red_corner || fail "乙 does not show the pattern window again once it is back"

  # 5. The shared window'"'"'s program ends: so does the share.
  kill -9 "$pattern"
  wait_until 60 gone 0 "$first_pid" 211 || fail "the preview stayed after the shared window closed"
  wait_until 60 found 0 "$first_pid" 1290 || fail "the meeting window did not come back"
  wait_until 60 empty || fail "乙 still shows the closed window"

  # 6. The presenter role passes to 乙 while 甲 shares the desktop: the share ends.
  share_desktop() {
    choose
    click "$chooser" 360 190
    wait_until 60 found 0 "$first_pid" 211 || fail "no preview after 共享桌面"
    wait_until 60 showing || fail "乙 shows no share"
  }
  share_desktop
  next_step 1
  wait_until 60 gone 0 "$first_pid" 211 || fail "the preview stayed after the presenter role passed on"
  wait_until 60 found 0 "$first_pid" 1290 || fail "the meeting window did not come back after the role passed on"
  meeting1=$window
  wait_until 60 empty || fail "乙 still shows the share after 甲 lost the presenter role"

  # 7. The role comes back; 甲 shares and leaves (its meeting window closed, the leave panel
  # confirmed): the share ends with it, and 乙 stays in the meeting with an empty area.
  next_step 2
  share_desktop
  raised() {
    [[ "$(on 0 xdotool getactivewindow 2>/dev/null)" == "$meeting1" ]] && return 0
    on 0 xdotool windowactivate "$meeting1" 2>/dev/null || true
    return 1
  }
  # A key that comes while openbox holds a grab of its own is lost: while no leave panel shows,
  # the close is asked again every 10 s, on the meeting window made active again.
  closed=0
  close_asked() {
    found 0 "$first_pid" 460 && return 0
    if ((SECONDS >= closed)); then
      wait_until 60 raised || fail "openbox did not bring back the meeting window"
      on 0 xdotool key --clearmodifiers alt+F4
      closed=$((SECONDS + 10))
    fi
    return 1
  }
  wait_until 60 close_asked || fail "no leave panel"
  panel=$window
  focused_panel() {
    [[ "$(on 0 xdotool getwindowfocus 2>/dev/null)" == "$panel" ]] && return 0
    on 0 xdotool windowactivate "$panel" 2>/dev/null || true
    return 1
  }
  wait_until 30 focused_panel || fail "the leave panel never took the focus"
  on 0 xdotool key --clearmodifiers Return
  ended() { ! kill -0 "$first_pid" 2>/dev/null; }
  wait_until 90 ended || fail "甲 still runs 90 s after its leave"
  wait_until 60 empty || fail "乙 still shows the share of 甲, who left"
  found 1 "$second_pid" 1290 || fail "乙'"'"'s meeting window went with 甲"
  shot 1 after_leave "$meeting2"
  echo "甲 shared the desktop and one window with 乙; the share ended on losing the role and on leaving"
' sharing_xvfb_test "$build" "$server" "$artifacts" "$here/../.."
