#!/usr/bin/env bash
# video_tiles_xvfb_test.sh <build folder> <corvane_meeting_server> <artifacts folder>
#
# The video panel of three Peltrix copies meeting through the test conference server (audio and
# video sessions, a meeting configuration with both enabled), on an Xvfb screen of 1440 x 900
# with openbox: 甲 (scripts/start_meeting.sh --host), 乙 and 丙. Each has a FIFO camera fed by
# ffmpeg (smptebars, rgbtestsrc, a solid colour); 甲 opens its own from its tool bar's video item
# (and its microphone from the audio item, should it not be open), and the cameras of 乙 and 丙
# from its attendee list (a participant's video item takes no press), each of them allowing it
# in the question it is asked.
# All three are on a PulseAudio server of the test's own (pulseaudio -n, null sinks; the one
# microphone repeats the sink "jia_mic", where an espeak-ng sentence plays), and only 甲's
# microphone opens (the host's opens by itself). Each copy writes its state file, whose
# "videoTiles" are the tiles as shown. Checked, waiting each time for the state files or the screen:
#   - three tiles with video in each window, their names and marks: "(主持人,我)" on 甲's own
#     tile, "(主持人)" on 甲's tile at the others, "(我)" on one's own, and each camera's pattern
#     on the screen (within 16 after coding);
#   - 甲's meter at 3 or more lit steps while 甲 speaks, on its own tile and on its tile at 乙;
#   - under the pointer, 甲 (the organiser) sees "全屏" and "关闭", 乙 only "全屏";
#   - a double click at 乙 puts 甲's tile alone over the full screen, and Escape brings the grid;
#   - when 丙 leaves, its tile goes at 甲 within 2 s of its leave reaching 甲's meeting state,
#     and goes at 乙 too.
# Screenshots of the three windows, 甲's meter at 乙, the hover buttons and the full screen are kept.
set -euo pipefail
build=$1
server=$2
artifacts=$3
rm -rf "$artifacts"
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1 PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  build=$1 server=$2 artifacts=$3 source=$4
  . "$source/tests/support/wait_until.sh"
  . "$source/tests/e2e/support/shown_windows.sh"
  top=$(mktemp -d)
  pids=() runs=()
  finish() {
    kill "${runs[@]}" 2>/dev/null || true
    wait "${runs[@]}" 2>/dev/null || true
    kill "${pids[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
    for name in first second third; do
      cp "$top/$name.json" "$artifacts/$name.json" 2>/dev/null || true
      cp "$top/$name"/home/.local/share/Peltrix/Diagnosis/app-*.log "$artifacts/app_$name.log" 2>/dev/null || true
    done
    rm -rf "$top"
  }
  trap finish EXIT
  fail() {
    echo "FAIL: $*"
    import -window root "$artifacts/failed.png" 2>/dev/null || true
    exit 1
  }

  # The PulseAudio server of 甲: the sentence plays into the sink "jia_mic", whose monitor the
  # source "jia_voice" repeats as the one microphone (a monitor itself is no microphone); the
  # engine takes the first sink, "jia_out", as the speaker.
  mkdir "$top/pulse"
  printf "%s\n" "load-module module-native-protocol-unix socket=$top/pulse/native auth-anonymous=1" \
    "load-module module-null-sink sink_name=jia_out rate=48000" "load-module module-null-sink sink_name=jia_mic rate=48000" \
    "load-module module-remap-source source_name=jia_voice master=jia_mic.monitor" \
    >"$top/pulse/default.pa"
  env HOME="$top/pulse" XDG_RUNTIME_DIR="$top/pulse" PULSE_RUNTIME_PATH="$top/pulse" PULSE_STATE_PATH="$top/pulse" \
    PULSE_CONFIG_PATH="$top/pulse" pulseaudio -n -F "$top/pulse/default.pa" --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --disable-shm=yes --log-target=file:"$artifacts/pulse.log" --log-level=info &
  pids+=($!)
  pulse=unix:$top/pulse/native
  pulse_up() { pactl --server="$pulse" info >/dev/null 2>&1; }
  wait_until 60 pulse_up || fail "the test'"'"'s pulseaudio did not answer"
  espeak-ng -w "$top/speech.wav" "Good evening everybody, the video panel shows who is speaking right now."

  # The cameras: FIFOs that ffmpeg feeds once Peltrix opens them.
  patterns=("smptebars=size=320x240:rate=10" "rgbtestsrc=size=320x240:rate=10" "color=c=0x2060c0:size=320x240:rate=10")
  for i in 0 1 2; do
    mkfifo "$top/camera$i.fifo"
    ffmpeg -nostdin -v error -re -f lavfi -i "${patterns[i]}" -t 900 -f yuv4mpegpipe -pix_fmt yuv420p \
      -y "$top/camera$i.fifo" 2>/dev/null &
    pids+=($!)
  done

  printf "sessions 1 2\n" >"$top/script"
  "$server" --bind 127.0.0.1 --meeting 8830021 --script "$top/script" >"$artifacts/server.log" 2>"$artifacts/server.err" &
  pids+=($!)
  listening() { grep -qs "^listening 127.0.0.1:[0-9]" "$artifacts/server.log" && [[ -z "$(tail -c 1 "$artifacts/server.log")" ]]; }
  wait_until 60 listening || fail "the conference server did not listen"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$artifacts/server.log")

  conf="<conf><audio enable=\"true\"/><video enable=\"true\" maxfps=\"5\"/></conf>"
  # start <run> <name> <camera> <environment...> -- <start_meeting.sh arguments...>: sets pid.
  start() {
    local run=$1 name=$2 camera=$3 environment=()
    shift 3
    while [[ "$1" != -- ]]; do environment+=("$1"); shift; done
    shift
    env "${environment[@]}" PELTRIX_CAMERA_SOURCES="cam$camera|Camera $name|$top/camera$camera.fifo" \
      PELTRIX_TEST_STATE_FILE="$top/$run.json" "$source/scripts/start_meeting.sh" "$build" --run "$top/$run" \
      --conference "localhost:$port" --name "$name" --conf "$conf" "$@" >"$artifacts/start_$run.log" 2>&1 &
    runs+=($!)
    wait_until 60 started "$run" || fail "the $run run started no Peltrix: $(cat "$artifacts/start_$run.log")"
    pid=$(cat "$top/$run/peltrix.pid")
  }
  started() {
    [[ ! -s "$top/$1/peltrix.pid" ]] || return 0
    kill -0 "${runs[-1]}" 2>/dev/null || fail "the $1 run ended early: $(cat "$artifacts/start_$1.log")"
    return 1
  }
  # meeting_window <pid>: the meeting window of that copy, among the windows openbox manages (a
  # copy also maps a window of that width that openbox does not manage).
  meeting_window() {
    local id w managed ids
    managed=$(xprop -root _NET_CLIENT_LIST 2>/dev/null || true)
    ids=$(shown_windows "$1") || return 2
    for id in $ids; do
      [[ "$managed, " == *" $(printf "0x%x" "$id"),"* ]] || continue
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ "$w" == 1290 || "$w" == 1291 ]]; then echo "$id"; return 0; fi
    done
    kill -0 "$1" 2>/dev/null || fail "Peltrix $1 ended"
    return 1
  }
  shown_meeting() { window=$(meeting_window "$1"); }
  # geometry <window>: sets X Y W H of the window on the screen.
  geometry() {
    local info
    info=$(xwininfo -id "$1") || return 1
    X=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    Y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
    W=$(sed -n "s/^ *Width: *//p" <<<"$info")
    H=$(sed -n "s/^ *Height: *//p" <<<"$info")
  }
  # shot <window> <name>: that window as on the screen, into $artifacts/<name>.png.
  shot() {
    geometry "$1" && import -window root "$top/screen.png" &&
      convert "$top/screen.png" -crop "${W}x${H}+${X}+${Y}" +repage "$artifacts/$2.png"
  }
  tiles() { python3 "$source/tests/e2e/video_tiles.py" "$top/$1.json"; }
  # tile <run> <name>: sets tx ty tw th (the tile on the screen), vx vy vw vh (its video), steps
  # and buttons of that tile in that run.
  tile() {
    local line
    line=$(python3 "$source/tests/e2e/video_tiles.py" "$top/$1.json" "$2") || return 1
    read -r tx ty tw th vx vy vw vh steps buttons <<<"$line"
  }
  shows() { [[ "$(tiles "$1")" == "$2" ]]; }
  expect_tiles() {
    wait_until "$3" shows "$1" "$2" || fail "$4: the $1 tiles are \"$(tiles "$1" || true)\", not \"$2\""
  }
  # on_top <window>: that window active and above the others (openbox may activate a window
  # without raising it over a newer one), asked again while it is not.
  on_top() {
    local stack
    stack=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null || true)
    [[ "${stack##*, }" == "$(printf "0x%x" "$1")" && "$(xdotool getactivewindow 2>/dev/null || true)" == "$1" ]] &&
      return 0
    xdotool windowraise "$1" windowactivate "$1" 2>/dev/null || true
    return 1
  }
  # front <pid>: sets window to that copy'"'"'s meeting window (looked up each time: the first one
  # it maps can give way to another) and brings it to the front.
  front() {
    wait_until 60 shown_meeting "$1" || fail "no meeting window of $1"
    wait_until 30 on_top "$window" ||
      fail "openbox did not raise the window $window (active $(xdotool getactivewindow 2>/dev/null || true), $(xprop -root _NET_CLIENT_LIST_STACKING))"
  }
  shows_rows() { [[ "$(python3 "$source/tests/e2e/attendee_rows.py" "$top/first.json" 2>/dev/null)" == *" (3)" ]]; }

  start first 甲 0 PULSE_SERVER="$pulse" PULSE_SINK=jia_out PULSE_SOURCE=jia_voice -- --host
  first_pid=$pid
  wait_until 120 shown_meeting "$first_pid" || fail "no meeting window for 甲"
  start second 乙 1 PULSE_SERVER="$pulse" --
  wait_until 120 shown_meeting "$pid" || fail "no meeting window for 乙"
  second_pid=$pid
  start third 丙 2 PULSE_SERVER="$pulse" --
  wait_until 120 shown_meeting "$pid" || fail "no meeting window for 丙"
  third_pid=$pid

  # 甲 opens its camera and its microphone from its tool bar (the video and the audio item),
  # pressed again while the press had no effect; a participant'"'"'s video item takes no press, so
  # 甲 opens the cameras of 乙 and 丙 from its attendee list, as the host does.
  own_tile() { tile "$1" "$2" && [[ "$vw" != 0 ]]; }
  # status <run> <name>: the status word of that participant in that run'"'"'s state file.
  status() {
    python3 -c "import json,sys; print([p[\"status\"] for p in json.load(open(sys.argv[1]))[\"participants\"] if p[\"userName\"] == sys.argv[2]][0])" \
      "$top/$1.json" "$2" 2>/dev/null
  }
  microphone_open() { local word; word=$(status first 甲) && ((word & 4)); }
  # press <what> <x> <y> <check...>: clicks that point of the window of 甲 until the check passes
  # (not at all when it passes already: the host'"'"'s microphone opens by itself).
  press() {
    local what=$1 x=$2 y=$3
    shift 3
    for _ in 1 2 3 4 5 6; do
      "$@" && return 0
      front "$first_pid"
      geometry "$window"
      xdotool mousemove --sync $((X + x - 10)) $((Y + y))
      xdotool mousemove --sync $((X + x)) $((Y + y)) click 1
      wait_until 20 "$@" && return 0
    done
    fail "$what had no effect"
  }
  # row_y <name>: the middle of that row of 甲'"'"'s attendee list (rows of 38 below the video
  # panel, 338 high, and the list'"'"'s title strip, 84 high), by its state file.
  row_y() {
    python3 - "$top/first.json" "$1" <<"PY"
import json, sys
rows = json.load(open(sys.argv[1], encoding="utf-8"))["attendeeRows"]["rows"]
print(338 + 84 + 38 * [r["name"] for r in rows].index(sys.argv[2]) + 19)
PY
  }
  # allowed <pid> <name>: the question of that copy to open its camera answered "允许" (Return
  # on its alert, a window neither as wide as a meeting window nor as a chat window), then 甲
  # knows the camera open (its tile follows, checked below).
  allowed() {
    local id w word
    for id in $(shown_windows "$1"); do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if ((${w:-0} > 200 && ${w:-0} < 1000 && ${w:-0} != 560 && ${w:-0} != 561)); then
        xdotool windowactivate --sync "$id" key --clearmodifiers Return 2>/dev/null || true
      fi
    done
    word=$(status first "$2") && ((word & 8))
  }
  # The row'"'"'s hover bar shows "打开视频" at x 1097 once the pointer is over the row; the
  # participant is asked before its camera opens.
  remote_camera() {
    local y pid_of="${1}_pid"
    y=$(row_y "$2") || fail "no row of $2 at 甲"
    front "$first_pid"
    geometry "$window"
    xdotool mousemove --sync $((X + 1000)) $((Y + y))
    press "the camera button of $2 at 甲" 1097 "$y" allowed "${!pid_of}" "$2"
  }
  press "the video item of 甲" 60 222 own_tile first 甲
  press "the audio item of 甲" 60 134 microphone_open
  wait_until 60 shows_rows || fail "甲'"'"'s attendee list never showed three rows"
  remote_camera second 乙
  remote_camera third 丙
  expect_tiles first "丙||video;乙||video;甲|(主持人,我)|video -" 120 "all three cameras"
  expect_tiles second "丙||video;乙|(我)|video;甲|(主持人)|video -" 120 "all three cameras"
  expect_tiles third "丙|(我)|video;乙||video;甲|(主持人)|video -" 120 "all three cameras"

  # colour <x> <y>: the screen pixel as "r g b"; near <x> <y> <r> <g> <b>: within 16.
  colour() {
    import -window root "$top/screen.png"
    convert "$top/screen.png" -crop "1x1+$(($1))+$(($2))" -depth 8 txt:- | sed -n "2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p"
  }
  near() {
    local r g b
    read -r r g b <<<"$(colour "$1" "$2")"
    ((${r:-999} - $3 <= 16 && $3 - ${r:-999} <= 16 && ${g:-999} - $4 <= 16 && $4 - ${g:-999} <= 16 &&
      ${b:-999} - $5 <= 16 && $5 - ${b:-999} <= 16))
  }
  # pattern <run> <name> <camera>: the tile shows that camera'"'"'s pattern at two points of its
  # video (the bars: yellow and blue; the test source: its red and its blue stripe in the
  # middle, 128 there; the solid colour).
  pattern() {
    tile "$1" "$2" || return 1
    case $3 in
      0) near "vx + vw * 3 / 14" "vy + vh / 3" 191 191 0 && near "vx + vw * 13 / 14" "vy + vh / 3" 0 0 191 ;;
      1) near "vx + vw / 2" "vy + vh / 6" 128 0 0 && near "vx + vw / 2" "vy + vh * 5 / 6" 0 0 128 ;;
      2) near "vx + vw / 2" "vy + vh / 2" 32 96 192 && near "vx + vw / 4" "vy + vh / 4" 32 96 192 ;;
    esac
  }
  copies=("$first_pid" "$second_pid" "$third_pid")
  names=(first second third)
  for i in 0 1 2; do
    front "${copies[i]}"
    for camera in 0 1 2; do
      who=(甲 乙 丙)
      wait_until 30 pattern "${names[i]}" "${who[camera]}" "$camera" ||
        fail "the ${names[i]} window shows no camera $camera on the tile of ${who[camera]}: $(colour "vx + vw / 2" "vy + vh / 2")"
    done
    shot "$window" "window_${names[i]}"
  done

  # 甲 speaks: the sentence plays into its microphone sink until the meters have been seen.
  (while :; do paplay --server="$pulse" --device=jia_mic "$top/speech.wav" || exit 0; done) &
  pids+=($!)
  # speaks <run>: 甲'"'"'s meter there lit 3 steps or more; the counts seen go into lit.
  speaks() {
    tile "$1" 甲 || return 1
    lit[steps]=$((${lit[steps]:-0} + 1))
    ((steps >= 3))
  }
  front "$second_pid"
  for run in first second; do
    lit=()
    wait_until 90 speaks "$run" ||
      fail "甲'"'"'s meter in the $run window never lit 3 steps (seen: $(for n in "${!lit[@]}"; do printf "%s steps %s times, " "$n" "${lit[n]}"; done))"
  done
  shot "$window" meter_second
  kill "${pids[-1]}" 2>/dev/null || true

  # The hover buttons: 甲 (the organiser) over the tile of 乙, then 乙 over the tile of 甲.
  shows_buttons() { tile "$1" "$2" && [[ "$buttons" == "$3" ]]; }
  hover() {
    front "$1"
    tile "$2" "$3" || fail "no tile of $3 in the $2 window"
    xdotool mousemove --sync $((tx + tw / 2 - 10)) $((ty + th / 2))
    xdotool mousemove --sync $((tx + tw / 2)) $((ty + th / 2))
    wait_until 20 shows_buttons "$2" "$3" "$4" || fail "the $2 window shows \"$buttons\" over $3, not \"$4\""
  }
  hover "$first_pid" first 乙 "全屏,关闭"
  shot "$window" hover_organiser
  hover "$second_pid" second 甲 "全屏"
  shot "$window" hover_participant

  # A double click at 乙 on the tile of 甲: that tile alone over the full screen; Escape.
  full_window() {
    local id ids
    ids=$(shown_windows "$second_pid") || return 2
    for id in $ids; do
      [[ "$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")" == 1440 ]] || continue
      full=$id
      return 0
    done
    return 1
  }
  full_screen() { [[ "$(tiles second)" == *" 甲" ]] && tile second 甲 && ((tw == 1440)) && full_window; }
  tile second 甲
  xdotool mousemove --sync $((tx + tw / 2)) $((ty + th / 3)) click --repeat 2 --delay 80 1
  wait_until 30 full_screen || fail "no full screen of 甲 at 乙: $(tiles second || true), $tw wide"
  wait_until 30 pattern second 甲 0 || fail "the full screen shows no bars"
  shot "$full" full_screen
  wait_until 20 focused "$full" || fail "the full-screen window takes no keys"
  xdotool key --clearmodifiers Escape
  grid() {
    local rv=0
    full_window || rv=$?
    ((rv == 1)) && [[ "$(tiles second)" == *" -" ]] && tile second 甲 && ((tw < 400))
  }
  wait_until 30 grid || fail "Escape left the full screen at 乙: $(tiles second || true)"

  # 丙 leaves as a user does (its window closed, the leave panel confirmed); its tile goes.
  . "$source/tests/support/leave_meeting.sh"
  front "$third_pid"
  xdotool key --clearmodifiers alt+F4
  wait_until 60 shown_panel "$third_pid" || fail "no leave panel at 丙"
  wait_until 30 focused "$panel" || fail "the leave panel of 丙 never took the focus"
  xdotool key --clearmodifiers Return
  # At 甲: the moment 丙 is gone from the meeting state (the state file'"'"'s participants) and the
  # moment its tile is; the tile must go within 2 s of the leave.
  begun=$(date +%s%N) left="" gone=""
  present() {
    python3 -c "import json,sys; sys.exit(sys.argv[2] not in [p[\"userName\"] for p in json.load(open(sys.argv[1]))[\"participants\"]])" \
      "$top/$1.json" "$2" 2>/dev/null
  }
  watch_leave() {
    local now
    now=$(date +%s%N)
    [[ -n "$left" ]] || present first 丙 || left=$now
    [[ -n "$gone" || "$(tiles first)" != "乙||video;甲|(主持人,我)|video -" ]] || gone=$now
    [[ -n "$left" && -n "$gone" ]]
  }
  wait_until 60 watch_leave || fail "丙 left ${left:+and }${left:-not}; the tiles at 甲 are \"$(tiles first || true)\""
  expect_tiles second "乙|(我)|video;甲|(主持人)|video -" 30 "丙 left"
  took=$(((gone - left) / 1000000))
  ((took <= 2000)) || fail "the tile of 丙 went $took ms after its leave reached 甲"
  echo "丙 gone from the meeting at 甲 $(((left - begun) / 1000000)) ms after its confirmed leave, its tile $took ms later"
  front "$first_pid"
  shot "$window" window_first_after_leave
  echo "three copies: tiles, marks, patterns, 甲'"'"'s meter, hover buttons, full screen, a leaver'"'"'s tile"
' video_tiles_xvfb_test "$build" "$server" "$artifacts" "$here/../.."
