# shellcheck shell=bash
# shellcheck disable=SC2154,SC2034  # names the caller sets, and names it reads
# Sourced under tests/support/qt/xvfb_run.sh (two screens, openbox on the first) by the runs where
# 甲 shares on screen 0 and 乙 watches on screen 1: the sharing and media tests and their
# measurements. Before sourcing, set: source (the checkout), build, art (the artifacts folder) and
# meeting_conf (the meeting configuration the copies get). Sets top (a scratch folder, removed at
# the exit, which also stops every process started here and keeps each copy's log; a function
# finish_more, when defined, runs first), base (the display without its screen), conf (the
# conference server's pid) and port.
. "$source/tests/support/wait_until.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/support/shown_windows.sh"
top=$(mktemp -d)
base=${DISPLAY%.*}
conf="" runs=() others=()
finish() {
  kill "${runs[@]}" "${others[@]}" "$conf" 2>/dev/null || true
  wait 2>/dev/null || true
  for name in first second; do
    cat "$top/$name"/home/.local/share/Peltrix/Diagnosis/app-*.log >"$art/app_$name.log" 2>/dev/null || true
  done
  ! declare -F finish_more >/dev/null || finish_more
  rm -rf "$top"
}
trap finish EXIT
fail() {
  echo "$*"
  DISPLAY=$base.0 import -window root "$art/failed_first.png" 2>/dev/null || true
  DISPLAY=$base.1 import -window root "$art/failed_second.png" 2>/dev/null || true
  exit 1
}
# The second screen gets a window manager of its own.
DISPLAY=$base.1 openbox --sm-disable --startup "touch $top/wm1" >/dev/null 2>&1 &
others+=("$!")
wait_until 60 test -e "$top/wm1" || fail "openbox did not take the second screen"

# start_server <server> <script text> [option...]: the conference server on a free port, with that
# script.
start_server() {
  printf "%b" "$2" >"$top/script"
  "$1" --bind 127.0.0.1 --meeting 8830021 --script "$top/script" "${@:3}" >"$art/server.log" 2>"$art/server.err" &
  conf=$!
  wait_until 60 server_listening || fail "the conference server did not listen"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$art/server.log")
}
server_listening() { grep -q "^listening 127.0.0.1:[0-9]" "$art/server.log" && [[ -z "$(tail -c 1 "$art/server.log")" ]]; }

# start <run> <screen> <name> [option...]: sets pid once the run has started Peltrix.
start() {
  DISPLAY=$base.$2 "$source/scripts/start_meeting.sh" "$build" --run "$top/$1" --conference "localhost:$port" \
    --name "$3" --conf "$meeting_conf" "${@:4}" >"$art/start_$1.log" 2>&1 &
  runs+=("$!")
  wait_until 60 test -s "$top/$1/peltrix.pid" || fail "the $1 run started no Peltrix"
  pid=$(cat "$top/$1/peltrix.pid")
}
on() { local screen=$1; shift; DISPLAY=$base.$screen "$@"; }
# window_of <screen> <pid> <width>: a shown window of the program that is that wide; status 1 when
# there is none, 2 when the windows could not be read.
window_of() {
  local id w ids
  ids=$(on "$1" shown_windows "$2") || return 2
  for id in $ids; do
    w=$(on "$1" xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
    if [[ "$w" == "$3" || "$w" == "$(($3 + 1))" ]]; then echo "$id"; return 0; fi
  done
  return 1
}
found() { window=$(window_of "$@"); }
gone() { local rv=0; window_of "$@" >/dev/null || rv=$?; ((rv == 1)); }
click() { on 0 xdotool mousemove --window "$1" --sync "$2" "$3" click 1; }

# start_both: 甲 presenting on screen 0 and 乙 on screen 1, each up to its meeting window: sets
# first_pid, second_pid, meeting1 and meeting2.
start_both() {
  start first 0 甲 --presenter
  first_pid=$pid
  wait_until 120 found 0 "$first_pid" 1290 || fail "no meeting window in the first run"
  meeting1=$window
  start second 1 乙
  second_pid=$pid
  wait_until 120 found 1 "$second_pid" 1290 || fail "no meeting window in the second run"
  meeting2=$window
}

# press_share: true once 甲's share chooser shows (in window). The share item answers only once 甲
# knows it presents, so it is pressed again while no chooser came of the press before; set
# pressed=0 before the first wait.
press_share() {
  found 0 "$first_pid" 720 && return 0
  if ((SECONDS >= pressed)); then
    click "$meeting1" 47 310 || true
    pressed=$((SECONDS + 5))
  fi
  return 1
}
