#!/usr/bin/env bash
# annotation_xvfb_test.sh <build folder> <corvane_meeting_server> <corvane_doc_client>
#                         <artifacts folder> <golden folder>
#
# Annotations on a shared whiteboard between an engine host and two Peltrix copies, through the
# test conference server (meeting 8830021 on a free loopback port, its script holding the
# document session). 丙, the host, is corvane_doc_client, driven through a pipe; 甲 (the
# presenter) and 乙 (an attendee) are Peltrix copies started by scripts/start_meeting.sh, each
# on a screen of its own (1440 x 900, openbox), so that one can be watched while the other draws.
# The test checks that
#   - 甲 shows the annotation tool bar and the pen picker of the text tool, 乙 no bar;
#   - a pen stroke 甲 draws with the mouse grows on 乙's page behind the pen tip, and after
#     pen-up both pages match one picture; so do a rectangle, the text "注释 Notes", the pointer
#     (resting where 甲's stopped) and an undo, which takes the text away on both;
#   - once 丙 gives 乙 the presenter role, 甲's bar hides and 乙's shows; 乙 draws a highlighter
#     stroke (seen growing on 甲's page), erases 甲's rectangle and clears the page, after which
#     both pages are empty and 丙's engine keeps no annotation.
# 丙 lists what its engine keeps after each step: the exact page points, colour, size and text
# of what the copies drew.
# Every wait is for a state (a log line, a picture, the attendee state file, an engine event),
# with a deadline (tests/support/wait_until.sh) that the ctest TIMEOUT stays above.
set -euo pipefail
build=$1
server=$2
doc_client=$3
artifacts=$4
golden=$5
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
  build=$1 server=$2 doc_client=$3 artifacts=$4 source=$5 golden=$6
  . "$source/tests/support/wait_until.sh"
  . "$source/tests/e2e/support/shown_windows.sh"
  top=$(mktemp -d)
  base=${DISPLAY%.*}
  conf="" runs=() clients=() others=()
  finish() {
    exec 3>&- 4>&- 2>/dev/null || true
    kill "${runs[@]}" "${clients[@]}" "${others[@]}" "$conf" 2>/dev/null || true
    wait 2>/dev/null || true
    for name in first second; do
      cat "$top/$name"/home/.local/share/Peltrix/Diagnosis/app-*.log >"$artifacts/app_$name.log" 2>/dev/null || true
    done
    rm -rf "$top"
  }
  trap finish EXIT
  on() { local screen=$1; shift; DISPLAY=$base.$screen "$@"; }
  fail() {
    echo "$*"
    on 0 import -window root "$artifacts/failed_first.png" 2>/dev/null || true
    on 1 import -window root "$artifacts/failed_second.png" 2>/dev/null || true
    exit 1
  }
  # The second screen gets a window manager of its own.
  on 1 openbox --sm-disable --startup "touch $top/wm1" >/dev/null 2>&1 &
  others+=("$!")
  wait_until 60 test -e "$top/wm1" || fail "openbox did not take the second screen"

  printf "documents\n" >"$top/script"
  "$server" --bind 127.0.0.1 --meeting 8830021 --script "$top/script" >"$artifacts/server.log" 2>"$artifacts/server.err" &
  conf=$!
  listening() { grep -q "^listening 127.0.0.1:[0-9]" "$artifacts/server.log" && [[ -z "$(tail -c 1 "$artifacts/server.log")" ]]; }
  wait_until 60 listening || fail "the conference server did not listen"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$artifacts/server.log")

  strokes=${PELTRIX_ANNO_STROKES:-0}
  ((strokes == 0)) || export PELTRIX_ANNO_TRACE=1
  export PELTRIX_TEST_STATE_DIR=$top/state
  mkdir -p "$PELTRIX_TEST_STATE_DIR"
  # start <run> <screen> <name> [option...]: sets pid once the run has started Peltrix.
  start() {
    on "$2" "$source/scripts/start_meeting.sh" "$build" --run "$top/$1" --conference "localhost:$port" \
      --name "$3" "${@:4}" >"$artifacts/start_$1.log" 2>&1 &
    runs+=("$!")
    wait_until 60 test -s "$top/$1/peltrix.pid" || fail "the $1 run started no Peltrix"
    pid=$(cat "$top/$1/peltrix.pid")
  }
  # meeting_window <screen> <pid>: the shown meeting window (1290 wide) of the program.
  meeting_window() {
    local id w ids
    ids=$(on "$1" shown_windows "$2") || return 2
    for id in $ids; do
      w=$(on "$1" xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ "$w" == 1290 || "$w" == 1291 ]]; then echo "$id"; return 0; fi
    done
    return 1
  }
  shown_meeting() { window=$(meeting_window "$@"); }
  logs() { cat "$top/$1"/home/.local/share/Peltrix/Diagnosis/app-*.log 2>/dev/null; }
  logged() { logs "$1" | grep -q -- "$2"; }
  # role_of <run> <user ID>: the role the copy'"'"'s attendee data gives that user.
  role_of() {
    python3 -c "import json, sys
d = json.load(open(sys.argv[1]))
print(next((p[\"role\"] for p in d[\"participants\"] if p[\"userID\"] == int(sys.argv[2])), \"\"))" \
      "$PELTRIX_TEST_STATE_DIR/$1.json" "$2" 2>/dev/null
  }
  my_id() { python3 -c "import json, sys; print(json.load(open(sys.argv[1]))[\"myUserID\"])" "$PELTRIX_TEST_STATE_DIR/$1.json" 2>/dev/null; }
  known() { [[ -n "$(my_id "$1")" ]]; }
  . "$source/tests/support/leave_meeting.sh"

  start first 0 甲 --role 2
  first_pid=$pid
  wait_until 120 shown_meeting 0 "$first_pid" || fail "no meeting window for 甲"
  first_window=$window
  start second 1 乙
  second_pid=$pid
  wait_until 120 shown_meeting 1 "$second_pid" || fail "no meeting window for 乙"
  second_window=$window
  wait_until 60 known first || fail "甲 wrote no attendee data"
  wait_until 60 known second || fail "乙 wrote no attendee data"
  first_id=$(my_id first) second_id=$(my_id second)

  # client <name>: a doc_client reading its commands from the pipe $top/<name>.in; each line it
  # prints goes to $artifacts/<name>.out after the time it came, in ms. The server is
  # "localhost": the engine takes "127.0.0.1" for its in-process local server.
  client() {
    mkfifo "$top/$1.in"
    "$doc_client" <"$top/$1.in" 2>"$artifacts/$1.err" |
      python3 -u -c "import sys, time
for line in sys.stdin:
    sys.stdout.write(\"%d %s\" % (time.time() * 1000, line))
    sys.stdout.flush()" >"$artifacts/$1.out" &
    clients+=($!)
  }
  # 丙, the host, its pipe held open on descriptor 3.
  client host
  exec 3>"$top/host.in"
  said() { grep -q "^[0-9]* $1" "$artifacts/host.out"; }
  lines() { grep -c "^[0-9]* $1" "$artifacts/host.out" || true; }
  # more <line> <count>: 丙 has printed more such lines than that.
  more() { (($(lines "$1") > $2)); }
  echo "join localhost:$port 8830021 7000003 丙 1" >&3
  wait_until 60 said "doc joinconfirm 1" || fail "丙 did not join the documents: $(tail -5 "$artifacts/host.out")"
  for run in first second; do
    wait_until 60 logged "$run" "OnDocJoinConfirm.*result = 1" || fail "the $run copy did not join the documents"
  done
  # 丁, for the latency floor, joins before the board is made: it hears of documents made later.
  if ((strokes > 0)); then
    client fourth
    exec 4>"$top/fourth.in"
    echo "join localhost:$port 8830021 7000004 丁 8" >&4
    wait_until 60 grep -q "doc joinconfirm 1" "$artifacts/fourth.out" || fail "丁 did not join the documents"
  fi
  echo "wb board 0" >&3
  wait_until 60 said "doc opened" || fail "丙 saw no whiteboard: $(tail -5 "$artifacts/host.out")"
  board=$(sed -n "s/^[0-9]* doc opened \([0-9]*\) .*/\1/p" "$artifacts/host.out" | head -1)
  echo "goto $board 0 1" >&3
  turned() { logged "$1" "OnDocGotoPage.*docID :$board, pageID :0\$"; }
  for run in first second; do
    wait_until 60 turned "$run" || fail "the $run copy did not turn to the whiteboard"
  done

  # Places in the 1290 x 756 meeting window. The tool bar (303 x 36) sits in the document title
  # bar from (324, 4), its buttons 32 apart from the pointer at (347, 22), undo, eraser and clear
  # after a separator; BAR is the bar with the pen picker below it, PAGE the whiteboard'"'"'s page.
  declare -A button=([pointer]=347 [pen]=379 [highlighter]=411 [text]=443 [line]=475 [rect]=507
                     [undo]=544 [eraser]=576 [clear]=608)
  PAGE="742x558+137+121" BAR="600x100+318+0"
  screen_of() { [[ $1 == first ]] && echo 0 || echo 1; }
  pid_of() { [[ $1 == first ]] && echo "$first_pid" || echo "$second_pid"; }
  # The window is found again each time: Qt makes the top-level window anew once the first
  # OpenGL view goes into it.
  window_of() { meeting_window "$(screen_of "$1")" "$(pid_of "$1")"; }
  # cut <run> <region> <name>: that region of the run'"'"'s meeting window as $artifacts/<name>.png,
  # once two pictures in a row are the same.
  cut() {
    local s w info x y
    s=$(screen_of "$1")
    w=$(window_of "$1") || return 1
    info=$(on "$s" xwininfo -id "$w") || return 1
    x=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
    local size=${2%%+*} rest=${2#*+}
    local area="$size+$((x + ${rest%%+*}))+$((y + ${rest#*+}))"
    on "$s" import -window root "$top/screen.png" && convert "$top/screen.png" -crop "$area" +repage "$artifacts/$3.png" &&
      on "$s" import -window root "$top/screen.png" && convert "$top/screen.png" -crop "$area" +repage "$top/again.png" &&
      [[ "$(compare -metric AE "$artifacts/$3.png" "$top/again.png" null: 2>&1)" == 0 ]]
  }
  # page <run> <name> and bar <run> <name>: the page or the title bar with the picker below it
  # (for the shot helpers of wait_until.sh, with $run set).
  shot() { cut "$run" "$region" "$1"; }
  # A window not yet painted shows black.
  painted() { cut "$run" "$region" painted && [[ "$(convert "$artifacts/painted.png" -format "%[fx:mean > 0.3]" info:)" == 1 ]]; }
  page_is() { run=$1 region=$PAGE; wait_until 120 painted && settled 120 "$2"; }
  bar_is() { run=$1 region=$BAR; wait_until 120 painted && settled 120 "$2"; }
  move() { local w; w=$(window_of "$1") && on "$(screen_of "$1")" xdotool mousemove --window "$w" --sync "$2" "$3"; }
  click() { move "$@" && on "$(screen_of "$1")" xdotool click 1; }
  # choose <run> <tool> <picture>: the tool pressed until the bar shows the picture; a press the
  # program took late must not be undone by the next, so presses come 10 s apart.
  choose() {
    local run=$1 tool=$2 picture=$3 next=0
    try_tool() {
      if ((SECONDS >= next)); then click "$run" "${button[$tool]}" 22 || true; next=$((SECONDS + 10)); fi
      region=$BAR shot_matches "$picture"
    }
    [[ "${PELTRIX_UPDATE_GOLDENS:-}" != 1 ]] || { click "$run" "${button[$tool]}" 22; sleep 8; next=$((SECONDS + 3600)); }
    run=$1 region=$BAR wait_until 120 try_tool || fail "the $tool tool of the $run copy did not show $picture ($differ pixels differ)"
    echo "$picture: $differ pixels differ"
  }
  # records <filter>: what 丙'"'"'s engine keeps on the board, the lines matching the filter.
  records() {
    local before
    before=$(lines "ok dump ")
    echo "dump $board 0" >&3
    wait_until 60 more "ok dump " "$before" || fail "丙 did not answer a dump"
    awk -v n="$before" "/^[0-9]+ ok dump / { if (k++ == n) exit } k == n && /^[0-9]+ page / { sub(/^[0-9]+ page [0-9]+ [0-9]+ /, \"\"); print }" \
      "$artifacts/host.out" | grep -- "${1:-.}" || true
  }
  heard() { grep -q "^[0-9]* doc $1" "$artifacts/host.out"; }
  # ink_above <name> <x0> <x1> <y>: the picture has pixels that are not white in the band from
  # 8 to 26 points above the line y between x0 and x1 (page coordinates): a pen tip.
  ink_above() {
    [[ "$(convert "$artifacts/$1.png" -crop "$(($3 - $2))x18+$2+$(($4 - 26))" +repage -format "%[fx:minima.r < 0.6 ? 1 : 0]" info:)" == 1 ]]
  }
  # dark <name> <geometry>: that part of the picture has a dark pixel.
  dark() { [[ "$(convert "$artifacts/$1.png" -crop "$2" +repage -format "%[fx:minima.r < 0.6 ? 1 : 0]" info:)" == 1 ]]; }
  ink_at() {
    [[ "$(convert "$artifacts/$1.png" -crop "$(($3 - $2))x6+$2+$(($4 - 3))" +repage -format "%[fx:minima.r < 0.6 ? 1 : 0]" info:)" == 1 ]]
  }
  # stroke <run> <watcher> <y> <name>: a straight stroke of 200 points 8 ms apart from x 250 to
  # 750 at y, held halfway until the watcher shows its first batch behind the pen tip, which
  # is kept as <name>. A loaded program merges queued moves, so while no batch came the pointer
  # goes on a point at a time: the batch needs 15 moves the program took apart.
  stroke() {
    local run=$1 watcher=$2 y=$3 name=$4 w s x=375 i args=() batches
    s=$(screen_of "$run")
    w=$(window_of "$run")
    batches=$(logs "$watcher" | grep -c "FreepenEx -------- .*\[m\]" || true)
    args=(mousemove --window "$w" 250 "$y" mousedown 1)
    for ((i = 1; i <= 100; i++)); do args+=(sleep 0.008 mousemove --window "$w" $((250 + i * 5 / 4)) "$y"); done
    on "$s" xdotool "${args[@]}"
    batched() {
      (($(logs "$watcher" | grep -c "FreepenEx -------- .*\[m\]" || true) > batches)) && return 0
      ((x < 500)) && x=$((x + 1))
      on "$s" xdotool mousemove --window "$w" "$x" "$y"
      return 1
    }
    wait_until 120 batched || fail "the $watcher copy heard no batch of the stroke"
    watched() { cut "$watcher" "$PAGE" "$name" && ink_at "$name" 120 200 $((y - 109)) && ink_above "$name" 120 500 $((y - 109)); }
    wait_until 180 watched || fail "the $watcher copy shows no stroke behind a pen tip (kept $name.png)"
    args=()
    for ((i = 1; i <= 100; i++)); do args+=(sleep 0.008 mousemove --window "$w" $((x + i * (750 - x) / 100)) "$y"); done
    on "$s" xdotool "${args[@]}" mouseup 1
  }
  # drag <run> <x0> <y0> <x1> <y1>: a press, a move in ten steps and a release.
  drag() {
    local s w i args
    s=$(screen_of "$1")
    w=$(window_of "$1")
    args=(mousemove --window "$w" "$2" "$3" mousedown 1)
    for ((i = 1; i <= 10; i++)); do args+=(sleep 0.02 mousemove --window "$w" $(($2 + i * ($4 - $2) / 10)) $(($3 + i * ($5 - $3) / 10))); done
    on "$s" xdotool "${args[@]}" mouseup 1
  }

  # 1. 甲 presents: its bar shows, 乙'"'"'s does not; the text tool opens the picker of font sizes
  # and colours.
  bar_is first annotation_bar_first
  bar_is second annotation_bar_second
  choose first text annotation_picker_text
  choose first pen annotation_picker_pen

  # 2. A pen stroke, seen growing on 乙'"'"'s page, then the same on both pages.
  stroke first second 250 annotation_pen_mid_second
  wait_until 180 heard "anno $board 0 k=16 .* step=3" || fail "丙 heard no end of the stroke"
  page_is first annotation_pen
  run=second region=$PAGE
  wait_until 120 shot_matches annotation_pen || fail "乙 does not show 甲'"'"'s stroke ($differ pixels differ)"
  # On the wire: the window point less 12 across and plus 12 down, less the page'"'"'s corner
  # (138, 122), at the page'"'"'s scale 0.926; black, size 3, the top colour byte 1 (no highlighter).
  wire() { heard "anno $board 0 k=$1 .* owner=$2 $3" || fail "丙 heard no k=$1 record \"$3\": $(grep " k=$1 " "$artifacts/host.out" | tail -1)"; }
  wire 16 "$first_id" "color=01000000 size=3 hl=0 step=1 n=1 pts=109,151;"
  wire 16 "$first_id" "color=01000000 size=3 hl=0 step=3 n=1 pts=648,151;"
  records "k=16" >"$artifacts/pen.records"

  # 3. A rectangle.
  choose first rect annotation_picker_rect
  drag first 300 400 500 550
  wait_until 180 heard "anno $board 0 k=6 " || fail "丙 heard no rectangle"
  wire 6 "$first_id" "rect=176,300,391,462 color=00000000 size=3"
  # 4. The text: the editor opens at the click (its frame from 4 left of it and 8 above), takes
  # the typing and is sent by the next click outside it.
  choose first text annotation_picker_text
  editor() { cut first "$PAGE" editor && ink_at editor 470 560 171; }
  click first 600 300
  wait_until 180 editor || fail "甲 opened no text editor"
  # xdotool maps a character missing from the keymap to a spare key for each stroke and back:
  # a loaded program reading the key after that finds nothing there. The two are mapped first.
  on 0 xmodmap -e "keycode 93 = U6CE8" -e "keycode 97 = U91CA"
  on 0 xdotool type --delay 40 "注释 Notes"
  # The last key can come after a click sent after it: the click waits for the whole text.
  run=first region=120x80+596+292
  settled 180 annotation_editor_first
  click first 250 620
  wait_until 180 heard "anno $board 0 k=4 .* text=注释 Notes\$" || fail "丙 heard no text"
  wire 4 "$first_id" "color=00000000 font=12 rect=500,183,580,212 text=注释 Notes\$"
  # 5. The pointer, moved in ten steps and resting at (700, 600).
  choose first pointer annotation_bar_pointer
  args=()
  w=$(window_of first)
  for ((i = 0; i <= 10; i++)); do args+=(mousemove --window "$w" $((400 + i * 30)) $((500 + i * 10)) sleep 0.03); done
  on 0 xdotool "${args[@]}"
  rests() { [[ "$(grep -E "^[0-9]+ doc anno $board 0 k=(1|9|17) " "$artifacts/host.out" | tail -1 | grep -o " pt=[^ ]*")" == " pt=$POINTER_AT" ]]; }
  POINTER_AT=607,516  # (700, 600) in page units
  wait_until 180 rests || fail "丙 heard no pointer at $POINTER_AT: $(grep -E "doc anno $board 0 k=(1|9|17) " "$artifacts/host.out" | tail -1)"
  wire 9 "$first_id" "pt=$POINTER_AT shape=0"
  page_is second annotation_pointer_second
  # 6. Undo takes the text away on both pages.
  removals=$(lines "doc removeanno ")
  click first "${button[undo]}" 22
  wait_until 180 more "doc removeanno " "$removals" || fail "丙 heard no undo"
  page_is first annotation_undo_first
  page_is second annotation_undo_second
  [[ -z "$(records "k=4 ")" ]] || fail "丙 still keeps the text after the undo"
  records . >"$artifacts/undo.records"

  # 7. 丙 gives 乙 the presenter role: 甲'"'"'s bar goes, its tool reset; 乙'"'"'s bar comes.
  echo "role $second_id 2" >&3
  wait_until 60 said "ok role 1" || fail "丙 could not hand over the presenter role"
  presenting() { [[ "$(role_of first "$second_id")" == 2 && "$(role_of second "$second_id")" == 2 ]]; }
  wait_until 120 presenting || fail "the copies do not show 乙 as the presenter"
  bar_is first annotation_bar_attendee_first
  bar_is second annotation_bar_presenter_second

  # 8. 乙'"'"'s highlighter, seen growing on 甲'"'"'s page.
  choose second highlighter annotation_picker_highlighter_second
  stroke second first 330 annotation_highlighter_mid_first
  wait_until 180 heard "anno $board 0 k=16 .* hl=1 step=3" || fail "丙 heard no end of the highlighter stroke"
  # The highlighter: size 6, no pen flag in the colour.
  wire 16 "$second_id" "color=00000000 size=6 hl=1 step=1 n=1 pts=109,237;"
  wire 16 "$second_id" "color=00000000 size=6 hl=1 step=3 n=1 pts=648,237;"
  page_is first annotation_highlighter_first
  page_is second annotation_highlighter_second
  # 9. 乙 erases 甲'"'"'s rectangle, at its left edge (the eraser point is 12 left and 12 below the
  # pointer'"'"'s).
  rect=$(records "k=6 " | sed -n "s/.* id=\([0-9]*\) .*/\1/p")
  [[ -n "$rect" ]] || fail "丙 keeps no rectangle"
  choose second eraser annotation_bar_eraser_second
  click second 311 463
  wait_until 180 heard "removeanno $board 0 $rect\$" || fail "丙 heard no erasure of the rectangle $rect"
  # 10. 乙 clears the page: both are empty, and so is 丙'"'"'s.
  click second "${button[clear]}" 22
  cleared() { [[ -z "$(records .)" ]]; }
  wait_until 180 cleared || fail "丙 still keeps annotations after the clear: $(records .)"
  page_is first annotation_cleared_first
  page_is second annotation_cleared_second
  # 11. With PELTRIX_ANNO_STROKES=N, the stroke latency: 乙 draws N pen strokes of 45 points 8 ms
  # apart and 甲 paints them, both stamping on the steady clock (PELTRIX_ANNO_TRACE); the floor is
  # the same steps between 丙 and a second doc_client, 丁.
  if ((strokes > 0)); then
    choose second pen annotation_picker_pen  # as 甲'"'"'s
    w=$(window_of second)
    for ((k = 0; k < strokes; k++)); do
      y=$((180 + k * 22))
      ends=$(lines "doc anno $board 0 k=16 .* step=3")
      args=(mousemove --window "$w" 250 "$y" mousedown 1)
      for ((i = 1; i <= 45; i++)); do args+=(sleep 0.008 mousemove --window "$w" $((250 + i * 10)) "$y"); done
      on 1 xdotool "${args[@]}" mouseup 1
      wait_until 180 more "doc anno $board 0 k=16 .* step=3" "$ends" || fail "丙 heard no end of stroke $k"
      heard_by_fourth() { [[ "$(grep -c "doc anno $board 0 k=16 .* owner=7000003 .* step=$2" "$artifacts/fourth.out" || true)" -gt "$1" ]]; }
      for step in "1 1" "2 15" "2 15" "2 15" "3 1"; do
        before=$(grep -c "doc anno $board 0 k=16 .* owner=7000003 .* step=${step% *}" "$artifacts/fourth.out" || true)
        echo "pen $board 0 16 $step $((k * 60))" >&3
        wait_until 60 heard_by_fourth "$before" "${step% *}" || fail "丁 did not hear the step $step"
      done
    done
    # The trace goes to standard error, which the program sends to its log.
    # The ends of 乙'"'"'s and 丙'"'"'s strokes; the figures take only those.
    painted_all() { (($(logs first | grep -c "^anno-trace .* shown3 " || true) >= 2 * strokes)); }
    wait_until 300 painted_all || fail "甲 painted the end of only some strokes"
    logs second >"$artifacts/trace_second.log"
    logs first >"$artifacts/trace_first.log"
    python3 - "$artifacts/trace_second.log" "$artifacts/trace_first.log" "$artifacts/host.out" "$artifacts/fourth.out" "$strokes" <<"PY" || fail "no stroke latency figures"
import re, sys
# The last n strokes of one side: its own (down, drag, up) or those it was shown (shown<step>).
def trace(name, own, n):
    strokes = []
    for l in open(name, encoding="utf-8", errors="replace"):
        m = re.match(r"anno-trace ([0-9.]+) (\w+) (\d+)$", l.strip())
        if not m or m.group(2).startswith("shown") == own:
            continue
        t, event, points = float(m.group(1)), m.group(2), int(m.group(3))
        if event in ("down", "shown1"):
            strokes.append([])
        if strokes:
            strokes[-1].append((event, points, t))
    return strokes[-n:]
n = int(sys.argv[5])
# 甲 is shown 乙'"'"'s strokes and 丙'"'"'s floor strokes (1 + 3 × 15 + 1 points) in turn, as sent.
drawn, both = trace(sys.argv[1], True, n), trace(sys.argv[2], False, 2 * n)
floors = [sum(any(e == "shown3" and p == 47 for e, p, t in s) for s in half) for half in (both[0::2], both[1::2])]
shown = both[1::2] if floors[0] > floors[1] else both[0::2]
tip, batch, whole = [], [], []
for d, s in zip(drawn, shown):
    at = {n: t for e, n, t in d}
    tip += [t - d[0][2] for e, n, t in s if e == "shown1"]
    batch += [t - at[n] for e, n, t in s if e == "shown2" and n in at]
    whole += [t - d[-1][2] for e, n, t in s if e == "shown3"]
def floor():
    sent = [int(l.split()[0]) for l in open(sys.argv[3], encoding="utf-8") if " ok pen " in l]
    got = [int(l.split()[0]) for l in open(sys.argv[4], encoding="utf-8") if re.search(r" doc anno \d+ 0 k=16 .* owner=7000003 ", l)]
    return [g - t for t, g in zip(sent, got)]
def quantile(v, q):
    v = sorted(v)
    return v[min(len(v) - 1, int(q * len(v)))] if v else float("nan")
def figures(v):
    return "p50 %.0f, p95 %.0f, max %.0f (%d)" % (quantile(v, 0.5), quantile(v, 0.95), quantile(v, 1), len(v))
f = floor()
print("stroke latency, %d strokes (ms):" % len(shown))
print("  pen tip after pen-down  %s" % figures(tip))
print("  batch after its 15th point  %s" % figures(batch))
print("  whole stroke after pen-up  %s" % figures(whole))
print("  floor, a step between two doc_clients  %s" % figures(f))
print("  mouse events the drawer took of 47 a stroke: %s" % " ".join(str(len(d)) for d in drawn))
# Per stroke: the drawer'"'"'s median gap between mouse events and when the watcher painted each step.
for d, s in zip(drawn, shown):
    gaps = [b[2] - a[2] for a, b in zip(d, d[1:])]
    print("  stroke: drawer gap %.0f, shown %s" % (quantile(gaps, 0.5), " ".join("%s/%d@%.0f" % (e[-1], n, t - d[0][2]) for e, n, t in s)))
print("goals (p95): pen tip <= 60, batch <= 60, whole <= 100, each <= floor + 30 = %.0f" % (quantile(f, 0.95) + 30))
PY
    echo "quit" >&4
  fi
  echo "quit" >&3
  echo "甲 and 乙 drew, saw, undid, erased and cleared each other'"'"'s annotations"
' annotation_xvfb_test "$build" "$server" "$doc_client" "$artifacts" "$here/../.." "$golden"
