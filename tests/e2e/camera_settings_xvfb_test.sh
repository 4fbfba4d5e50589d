#!/usr/bin/env bash
# camera_settings_xvfb_test.sh <build folder> <artifacts folder>: the video settings as a new user
# finds them, on an Xvfb of its own (1440 x 900) with openbox. A FIFO fed by ffmpeg's smptebars
# is the only camera (PELTRIX_CAMERA_SOURCES); Peltrix starts by scripts/start_meeting.sh as the
# host into a meeting with video on the meeting server. The tool bar's video menu lists the camera
# and opens "视频设置": the live preview shows the bars (sampled colours within 12); "关闭摄像头"
# shows the camera-off picture; alt+F4 closes the window and restores the saved size. Then the
# video item opens the camera, and the engine's log counts 15 encoded frames a second. Every wait
# is for a state (tests/support/wait_until.sh).
set -euo pipefail
build=$1
artifacts=$2
rm -rf "$artifacts"
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1 PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  build=$1 artifacts=$2 source=$3
  . "$source/tests/support/wait_until.sh"
  . "$source/tests/e2e/support/shown_windows.sh"
  work=$(mktemp -d)
  pids=()
  trap "kill \${pids[*]} 2>/dev/null || true; cp \"\$work\"/run/home/.local/share/Peltrix/Diagnosis/app-*.log \"\$artifacts\"/ 2>/dev/null || true; rm -rf \"\$work\"" EXIT
  fail() {
    echo "FAIL: $*"
    tail -20 "$artifacts/start.log" 2>/dev/null || true
    exit 1
  }
  mkfifo "$work/camera.fifo"
  ffmpeg -nostdin -v error -re -f lavfi -i smptebars=size=640x480:rate=30 -t 200 -f yuv4mpegpipe -pix_fmt yuv420p \
    -y "$work/camera.fifo" 2>/dev/null &
  pids+=($!)
  export PELTRIX_CAMERA_SOURCES="bars|Test Bars|$work/camera.fifo"
  # The meeting server with the video session, and a configuration that enables video.
  printf "sessions 2\n" >"$work/script"
  "$build/tools/test_conference_server/corvane_meeting_server" --bind 127.0.0.1 --meeting 8830021 \
    --script "$work/script" >"$artifacts/server.log" 2>"$artifacts/server.err" &
  pids+=($!)
  listening() { grep -q "^listening 127.0.0.1:[0-9]" "$artifacts/server.log" && [[ -z "$(tail -c 1 "$artifacts/server.log")" ]]; }
  wait_until 60 listening || fail "the conference server did not listen"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$artifacts/server.log")
  run=$work/run
  "$source/scripts/start_meeting.sh" "$build" --run "$run" --host --conference "localhost:$port" \
    --conf "<conf><video enable=\"true\" maxfps=\"15\"/></conf>" >"$artifacts/start.log" 2>&1 &
  pids+=($!)
  started() { [[ -s "$run/peltrix.pid" ]]; }
  wait_until 60 started || fail "Peltrix did not start"
  pid=$(cat "$run/peltrix.pid")
  conf=$run/home/.config/Peltrix/Peltrix.conf
  # window <title regex> <width>: the shown window of Peltrix with that title and width; sets
  # win, X, Y (its client area on the screen). Status 1 when there is none, 2 when the windows
  # could not be read.
  window() {
    local id info ids
    ids=$(shown_windows "$pid") || return 2
    for id in $ids; do
      [[ "$(xdotool getwindowname "$id" 2>/dev/null)" =~ $1 ]] || continue
      info=$(xwininfo -id "$id" 2>/dev/null) || continue
      [[ "$(sed -n "s/^ *Width: *//p" <<<"$info")" == "$2" ]] || continue
      X=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
      Y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
      win=$id
      return 0
    done
    kill -0 "$pid" 2>/dev/null || fail "Peltrix ended"
    return 1
  }
  more_windows() { local n; n=$(shown_count "$pid") && ((n > $1)); }
  no_window() { local rv=0; window "$@" || rv=$?; ((rv == 1)); }
  click() { xdotool mousemove --sync $(($1)) $(($2)) click 1; }
  # colour <x> <y>: the screen pixel as "r g b".
  colour() {
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "1x1+$(($1))+$(($2))" -depth 8 txt:- | sed -n "2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p"
  }
  near() {
    local r g b
    read -r r g b <<<"$(colour "$1" "$2")"
    ((${r:-999} - $3 <= 12 && $3 - ${r:-999} <= 12 && ${g:-999} - $4 <= 12 && $4 - ${g:-999} <= 12 &&
      ${b:-999} - $5 <= 12 && $5 - ${b:-999} <= 12))
  }
  saved() { grep -q "^$1=$2\$" "$conf"; }

  wait_until 120 window "^会议名称" 1290 || fail "no meeting window"
  MX=$X MY=$Y
  # The video item'"'"'s drop-down: the camera is listed, and "视频设置" opens the window.
  count=$(shown_count "$pid") || fail "the windows of Peltrix could not be read"
  click "MX + 101" "MY + 222"
  wait_until 20 more_windows "$count" || fail "no video menu"
  click "MX + 172" "MY + 256"
  wait_until 30 window "^Peltrix$" 460 || fail "no video settings window"
  PX=$X PY=$Y
  # The preview: the yellow and the blue bar of smptebars.
  wait_until 30 near "PX + 116" "PY + 150" 191 191 0 || fail "no bars in the preview: $(colour "PX + 116" "PY + 150")"
  near "PX + 400" "PY + 150" 0 0 191 || fail "the blue bar is $(colour "PX + 400" "PY + 150")"
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "460x638+$PX+$PY" +repage "$artifacts/live_preview.png"
  saved save.video.width 640 || fail "the saved width is not 640"
  # "关闭摄像头": saved at once, and the preview shows the camera-off picture.
  count=$(shown_count "$pid") || fail "the windows of Peltrix could not be read"
  click "PX + 315" "PY + 476"
  wait_until 20 more_windows "$count" || fail "no resolution menu"
  click "PX + 260" "PY + 564"
  wait_until 20 saved save.video.width 0 || fail "camera off was not saved"
  wait_until 20 near "PX + 116" "PY + 150" 38 45 56 || fail "no camera-off picture: $(colour "PX + 116" "PY + 150")"
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "460x638+$PX+$PY" +repage "$artifacts/camera_off.png"
  # alt+F4: the window closes as Cancel, and the size comes back.
  wait_until 20 focused "$win" || fail "the video settings window takes no keys"
  xdotool key --clearmodifiers alt+F4
  wait_until 30 no_window "^Peltrix$" 460 || fail "the video settings window stayed"
  wait_until 20 saved save.video.width 640 || fail "the width was not restored"
  saved save.video.height 480 || fail "the height was not restored"
  # The video item opens the camera: the engine encodes the paced frames, 15 a second by the
  # statistic it logs once a minute (a minute from the start of the capture, which includes the
  # wait for the first frame of the camera).
  log=$(ls "$run"/home/.local/share/Peltrix/Diagnosis/app-*.log)
  click "MX + 60" "MY + 222"
  encoded() { grep -q "CUcVideoSendChannel stat encode use" "$log"; }
  wait_until 150 encoded || fail "the engine logged no encoded frames"
  read -r ms frames <<<"$(sed -n "s/.*CUcVideoSendChannel stat encode use \([0-9]*\) ms process \([0-9]*\) frame.*/\1 \2/p" "$log" | head -1)"
  fps=$(awk -v f="$frames" -v t="$ms" "BEGIN { printf \"%.2f\", f * 1000 / t }")
  # Paced at 15, not at the 30 of the camera: at most 15.5. The first minute also holds the start
  # of the camera and its first frame, which take seconds on a loaded machine (14.6 a second on a
  # quiet one, 13.5 beside twice as many busy processes as cores, 11.7 beside three times as
  # many), hence the lower bound of 8: a pacer at half its rate still fails.
  awk -v r="$fps" "BEGIN { exit !(r >= 8 && r <= 15.5) }" || fail "the engine encoded $fps frames a second"
  echo "video settings: bars shown, camera off shown, values restored; $fps frames a second encoded"
' bash "$build" "$artifacts" "$here/../.."
