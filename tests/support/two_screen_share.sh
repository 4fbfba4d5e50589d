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
# frame_of <screen> <window>: sets fx fy fw fh, the window's place on its screen with the window
# manager's frame (_NET_FRAME_EXTENTS) around it; status 1 when it is not there.
frame_of() {
  local info extents left right top_edge bottom
  info=$(on "$1" xwininfo -id "$2" 2>/dev/null) || return 1
  fx=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
  fy=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
  fw=$(sed -n "s/^ *Width: *//p" <<<"$info")
  fh=$(sed -n "s/^ *Height: *//p" <<<"$info")
  extents=$(on "$1" xprop -id "$2" _NET_FRAME_EXTENTS 2>/dev/null | sed -n "s/.*= *//p" | tr -d " ")
  IFS=, read -r left right top_edge bottom <<<"${extents:-0,0,0,0}"
  fx=$((fx - left)) fy=$((fy - top_edge)) fw=$((fw + left + right)) fh=$((fh + top_edge + bottom))
}
# covered <window>: in 乙's picture of 甲's screen (the caller's area function: 774 x 482 of
# the 1440 x 896 rows sent, the top 4 not) the place of 甲's window, its frame included, holds
# only the plain plate a share puts over the sharer's own windows (58, 67, 82), within 12 levels,
# 4 pixels in from each side for the scalers' blur: nothing of the window reaches 乙. Sets
# levels (each channel's lowest and highest level there).
covered() {
  local x0 y0 x1 y1 c plate=(58 67 82)
  frame_of 0 "$1" || return 1
  x0=$((fx * 774 / 1440 + 4)) y0=$(((fy - 4) * 482 / 896 + 4))
  x1=$(((fx + fw) * 774 / 1440 - 4)) y1=$(((fy + fh - 4) * 482 / 896 - 4))
  ((x0 >= 0)) || x0=0
  ((y0 >= 0)) || y0=0
  ((x1 <= 774)) || x1=774
  ((y1 <= 482)) || y1=482
  ((x1 - x0 > 8 && y1 - y0 > 8)) || return 1
  area
  read -r -a levels <<<"$(convert "$top/area.png" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -format \
    "%[fx:round(255*minima.r)] %[fx:round(255*maxima.r)] %[fx:round(255*minima.g)] %[fx:round(255*maxima.g)] %[fx:round(255*minima.b)] %[fx:round(255*maxima.b)]" info:)"
  for c in 0 1 2; do
    ((levels[2 * c] >= plate[c] - 12 && levels[2 * c + 1] <= plate[c] + 12)) || return 1
  done
}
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

# opened <width> <x> <y>: true once 甲 shows a window that wide (in window), opened by a press at
# that place of its meeting window. An item answers only once 甲 knows its session (the share item
# once 甲 knows it presents), so it is pressed again while no window came of the press before,
# never while one shows, as a press may close it again; set pressed=0 before the first wait.
opened() {
  found 0 "$first_pid" "$1" && return 0
  if ((SECONDS >= pressed)); then
    click "$meeting1" "$2" "$3" || true
    pressed=$((SECONDS + 5))
  fi
  return 1
}
# press_share: 甲's share chooser, from its share item; chat_opened: its chat window, from its chat
# item (both for wait_until, after pressed=0).
press_share() { opened 720 47 310; }
chat_opened() { opened 560 48 398; }

# start_desktop_share <when>: 甲 picks "共享桌面" in its share chooser, opened from the share item,
# and parks the pointer (which the share draws) in the top rows, which are not sent; sets preview
# once the preview window shows, and fails saying <when> (if given) when it does not.
start_desktop_share() {
  pressed=0
  wait_until 60 press_share || fail "no share chooser${1:+ $1}"
  click "$window" 360 190
  on 0 xdotool mousemove 1439 0
  wait_until 60 found 0 "$first_pid" 211 || fail "no preview after 共享桌面${1:+ $1}"
  preview=$window
}
