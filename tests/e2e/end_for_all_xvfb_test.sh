#!/usr/bin/env bash
# end_for_all_xvfb_test.sh <build folder> <corvane_meeting_server> <artifacts folder> <golden folder>
#
# The host ends the meeting for everyone: the test conference server holds meeting 8830021; 甲
# (scripts/start_meeting.sh --host) and 乙 are Peltrix copies on an Xvfb screen of 1440 x 900
# with openbox, each writing its state file. Once both lists hold both, 甲's meeting window is
# closed (alt+F4), the end-meeting panel's "end for all" chosen and confirmed: 甲 ends with 0,
# its engine having left with the closed flag. The server closes the conference for 乙, whose
# Peltrix shows the alert "主持人已结束会议, 点击确认按钮, 程序结束" (its picture matches its golden);
# Return closes it and 乙 ends with 0 by its own termination request. Every wait is for a state,
# with a deadline (tests/support/wait_until.sh) that the ctest TIMEOUT stays above; with
# PELTRIX_UPDATE_GOLDENS=1 the picture becomes the reference instead.
set -euo pipefail
build=$1
server=$2
artifacts=$3
golden=$4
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
  build=$1 server=$2 artifacts=$3 source=$4 golden=$5
  . "$source/tests/support/wait_until.sh"
  . "$source/tests/e2e/support/shown_windows.sh"
  top=$(mktemp -d)
  conf="" runs=()
  finish() {
    kill "${runs[@]}" "$conf" 2>/dev/null || true
    wait 2>/dev/null || true
    for name in first second; do
      cp "$top/$name.json" "$artifacts/$name.json" 2>/dev/null || true
      for f in "$top/$name"/home/.local/share/Peltrix/Diagnosis/app-*.log; do
        [[ -f "$f" ]] && cp "$f" "$artifacts/$name-app.log"
      done
    done
    rm -rf "$top"
  }
  trap finish EXIT
  fail() { echo "FAIL: $*"; exit 1; }

  printf "log\n" >"$top/script"
  "$server" --bind 127.0.0.1 --meeting 8830021 --script "$top/script" >"$artifacts/server.log" 2>"$artifacts/server.err" &
  conf=$!
  listening() { grep -q "^listening 127.0.0.1:[0-9]" "$artifacts/server.log" && [[ -z "$(tail -c 1 "$artifacts/server.log")" ]]; }
  wait_until 60 listening || fail "the conference server did not listen"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$artifacts/server.log")

  # start <run> <name> <options...>: sets run (the starter) and pid (Peltrix).
  start() {
    PELTRIX_TEST_STATE_FILE=$top/$1.json "$source/scripts/start_meeting.sh" "$build" --run "$top/$1" \
      --conference "localhost:$port" --name "$2" "${@:3}" >"$artifacts/start_$1.log" 2>&1 &
    run=$!
    runs+=("$run")
    wait_until 60 started "$1" || fail "the $1 run started no Peltrix: $(cat "$artifacts/start_$1.log")"
    pid=$(cat "$top/$1/peltrix.pid")
  }
  started() {
    [[ ! -s "$top/$1/peltrix.pid" ]] || return 0
    kill -0 "$run" 2>/dev/null || fail "the $1 run ended early: $(cat "$artifacts/start_$1.log")"
    return 1
  }
  # shown <pid> <width test>: the shown window of that Peltrix whose width passes the test (an
  # arithmetic expression of W); sets win, X, Y, W, H (its client area on the screen).
  shown() {
    local id info ids
    win=""
    ids=$(shown_windows "$1") || return 2
    for id in $ids; do
      info=$(xwininfo -id "$id" 2>/dev/null) || continue
      W=$(sed -n "s/^ *Width: *//p" <<<"$info")
      (($2)) || continue
      H=$(sed -n "s/^ *Height: *//p" <<<"$info")
      X=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
      Y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
      win=$id
      return 0
    done
    return 1
  }
  meeting_window() { shown "$1" "W == 1290 || W == 1291"; }
  small_window() { shown "$1" "W > 200 && W < 1000"; }
  # shot <name>: the alert of 乙, found again each time (the window manager may still move it).
  shot() {
    small_window "$second_pid" || return 1
    import -window root "$top/screen.png" &&
      convert "$top/screen.png" -crop "${W}x${H}+${X}+${Y}" +repage "$artifacts/$1.png"
  }
  click() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; }
  rows() { python3 "$source/tests/e2e/attendee_rows.py" "$top/$1.json" 2>/dev/null || true; }
  shows() { [[ "$(rows "$1")" == "$2" ]]; }
  gone() { ! kill -0 "$1" 2>/dev/null; }
  log_of() { echo "$top/$1/home/.local/share/Peltrix/Diagnosis"; }
  logged() { cat "$(log_of "$1")"/app-*.log 2>/dev/null | grep -q -- "$2"; }

  start first 甲 --host
  first=$run first_pid=$pid
  wait_until 120 meeting_window "$first_pid" || fail "no meeting window for 甲"
  start second 乙
  second=$run second_pid=$pid
  wait_until 120 meeting_window "$second_pid" || fail "no meeting window for 乙"
  wait_until 60 shows first "甲|(主持人,我)|hidden;乙||hidden (2)" || fail "甲 lists $(rows first)"
  wait_until 60 shows second "甲|(主持人)|hidden;乙|(我)|hidden (2)" || fail "乙 lists $(rows second)"

  # The end-meeting panel of 甲 from alt+F4 on its meeting window, which openbox closes when it
  # is the active one; the panel comes with the focus.
  meeting_window "$first_pid"
  wait_until 30 active "$win" || fail "openbox did not activate the meeting window of 甲"
  xdotool key --clearmodifiers alt+F4
  wait_until 60 small_window "$first_pid" || fail "no end-meeting panel"
  panel=$win
  wait_until 30 focused "$panel" || fail "the panel did not take the focus"
  # The radio button "确认结束会议" (end for all), then "确定"; again while the panel stays.
  end_for_all() {
    gone "$first_pid" && return 0
    logged first "CorvaneImpl::Leave: bClosed=1" && return 0
    small_window "$first_pid" || return 1
    click 69 142
    click 380 237
    return 1
  }
  wait_until 60 end_for_all || fail "甲 did not end the meeting for all"
  wait_until 90 gone "$first" || fail "甲 did not end"
  status=0
  wait "$first" || status=$?
  [[ $status == 0 ]] || fail "甲 ended with $status"
  logged first "CorvaneImpl::Leave: bClosed=1" || fail "the engine of 甲 did not end the meeting"
  grep -q "closed the conference" "$artifacts/server.err" || fail "the server did not close the conference"

  # 乙: the conference closed by the server, its alert, then the end of the program.
  wait_until 60 logged second "RoomImpl::OnLeaveIndication: nReason=0" || fail "乙 was not told the meeting ended"
  alert() { small_window "$second_pid"; }
  wait_until 60 alert || fail "乙 shows no alert"
  settled 60 end_for_all_alert
  wait_until 30 focused "$win" || fail "the alert of 乙 did not take the focus"
  # Return presses "确认"; again while the alert stays.
  confirm() {
    gone "$second_pid" && return 0
    alert || return 1
    focused "$win" && xdotool key Return
    return 1
  }
  wait_until 60 confirm || fail "the alert of 乙 did not close"
  wait_until 90 gone "$second" || fail "乙 did not end"
  status=0
  wait "$second" || status=$?
  [[ $status == 0 ]] || fail "乙 ended with $status"
  logged second "^invoke Terminate Applictaion!" || fail "乙 did not ask to end"
  echo "the host ended the meeting for 乙 too"
' end_for_all_xvfb_test "$build" "$server" "$artifacts" "$here/../.." "$golden"
