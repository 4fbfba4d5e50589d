#!/usr/bin/env bash
# media_xvfb_test.sh <build folder> <corvane_meeting_server> <artifacts folder>
#
# A local media file shared between two copies of Peltrix on one Xvfb with two X screens (:N.0
# 甲, the host and presenter; :N.1 乙, an attendee with the file audio backend and the media log),
# an openbox on each, through the test conference server (the media-file, audio and video
# sessions announced; tests/e2e/media_conf.xml as the meeting's configuration). The clip is
# written here by tests/e2e/support/marks_y4m (1280 x 720, 30 fps, 60 s, counters from 700000)
# and encoded by ffmpeg (x264 baseline, a key frame each second; AAC at 48 kHz with a 40 ms
# 1 kHz beep at each whole second); bad.mp4 holds random bytes from a fixed seed. The test
# checks that
#   1. the share chooser's media tile opens the file dialog; the path typed there makes the clip
#      a media item, listed in 甲's document menu and in none of 乙's (a local file is announced to
#      its owner alone), so 乙 has no row of it to delete;
#   2. picked from the menu and played, the clip shows at 乙 at its 1280 x 720: its counters
#      advance across 乙's media log and across two screenshots (and, checked at the end, its beeps are in 乙's
#      played sound);
#   3. pause tells 乙 where 甲's player stopped, halts 乙's counters short of that place and
#      gives 甲's button the play look; play goes on from there;
#   4. a quick drag of 甲's slider, released at 75 % or 25 % (far from where the clip plays),
#      brings 乙 frames from that place (45 s or 15 s) on;
#   5. stop gives both pages back to the document; the same file added again opens on 甲 by
#      itself, plays on both copies and stops again;
#   6. 甲's hover over the clip's row offers the delete button, and its press deletes the clip;
#   7. bad.mp4, added and played, warns 甲 ("bad 播放失败") and 乙 nothing.
# It prints the seek's latency (release to 乙's first frame from the new place) beside the
# 1 s goal. It keeps chooser.png, listed.png, menu_first.png, menu_second.png, playing_1.png,
# playing_2.png, paused.png, seek.png, stopped.png, second_showing.png (甲's) and
# second_showing_second.png (乙's), stopped_again.png, menu_hover.png, menu_deleted.png and
# failed_start.png. Every wait is for a state (a window, a log line, a picture),
# with a deadline (tests/support/wait_until.sh) that the ctest TIMEOUT stays above.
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
  marks=$source/tests/e2e/support/find_marks
  menus=$source/tests/e2e/media_menu.py
  # bench/media_share_measure.sh: a folder for the run'"'"'s times and files, a CPU window, and
  # a clip long enough to hold it.
  measure=${PELTRIX_MEDIA_MEASURE:-}
  seconds=${PELTRIX_MEDIA_SECONDS:-60}
  note() { [[ -z "$measure" ]] || echo "$*" >>"$measure/marks.txt"; }
  now_us() { echo $(($(date +%s%N) / 1000)); }
  finish_more() {
    cp "$top/second_media.log" "$artifacts/" 2>/dev/null || true
    [[ -z "$measure" ]] || cp "$top/second.wav" "$top/clip.mp4" "$measure/" 2>/dev/null || true
  }
  art=$artifacts
  meeting_conf=$(cat "$source/tests/e2e/media_conf.xml")
  . "$source/tests/support/two_screen_share.sh"

  # The clip and the file that is no video.
  "$source/tests/e2e/support/marks_y4m" --seconds "$seconds" --base 700000 |
    ffmpeg -hide_banner -loglevel error -f yuv4mpegpipe -i - \
      -f lavfi -i "aevalsrc=if(lt(mod(t\,1)\,0.04)\,0.5*sin(2*PI*1000*t)\,0):s=48000:d=$seconds" \
      -c:v libx264 -profile:v baseline -g 30 -pix_fmt yuv420p -c:a aac -ar 48000 -shortest "$top/clip.mp4"
  # Random bytes from a fixed seed: fresh ones now and then probe as a raw video stream.
  python3 -c "import random, sys; sys.stdout.buffer.write(random.Random(7).randbytes(200000))" >"$top/bad.mp4"

  # Measuring, the server keeps the video units it relays (lod.h264): the frames 甲 sent.
  units=()
  [[ -z "$measure" ]] || units=(--lod-units "$measure")
  start_server "$server" "sessions 20 2 1\n" "${units[@]}"

  logs() { cat "$top/$1"/home/.local/share/Peltrix/Diagnosis/app-*.log 2>/dev/null; }
  logged() { logs "$1" | grep -q -- "$2"; }
  # press <x> <y>: a click on 甲'"'"'s meeting window, found anew: Qt makes the top-level window
  # again, with another ID, once the first OpenGL view goes into it.
  press() {
    wait_until 30 found 0 "$first_pid" 1290 || fail "no meeting window in the first run"
    meeting1=$window
    click "$meeting1" "$1" "$2"
  }
  # second_window: 乙'"'"'s meeting window, found anew for the same reason.
  second_window() { wait_until 30 found 1 "$second_pid" 1290 && meeting2=$window; }
  # shot <screen> <name> <window>: the window cut from its screen.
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
  # The counters of 乙'"'"'s drawn frames, one a line, and the last of them.
  counters() { "$marks" --log "$top/second_media.log" 2>/dev/null | awk "\$2 != \"none\" { print \$2 - 700000 }"; }
  last_counter() { counters | tail -1; }
  # shown_counter <name>: 乙'"'"'s window shot as <name>, its counter in $counter (none: no picture).
  shown_counter() { second_window && shot 1 "$1" "$meeting2" && counter=$("$marks" "$artifacts/$1.png"); }

  start first 0 甲 --host --presenter
  first_pid=$pid
  wait_until 120 found 0 "$first_pid" 1290 || fail "no meeting window in the first run"
  meeting1=$window
  CORVANE_AUDIO_BACKEND=file CORVANE_AUDIO_PLAYOUT=$top/second.wav PELTRIX_TEST_MEDIA_LOG=$top/second_media.log \
    start second 1 乙
  second_pid=$pid
  wait_until 120 found 1 "$second_pid" 1290 || fail "no meeting window in the second run"
  meeting2=$window
  for run in first second; do
    wait_until 60 logged "$run" "ModuleLod::OnRegisterConfirm, isReady = 1" || fail "the $run copy did not join the media files"
  done

  # add <file>: the share item, the media tile, the path typed into the file dialog. The share
  # item answers only once 甲 knows it presents, so it is pressed again while no chooser came.
  pressed=0
  press_share() {
    found 0 "$first_pid" 720 && return 0
    if ((SECONDS >= pressed)); then
      press 47 310 || true
      pressed=$((SECONDS + 5))
    fi
    return 1
  }
  # The file dialog: 600 wide with Qt'"'"'s Chinese texts, 624 with its own English ones.
  dialog_shown() { dialog=$(window_of 0 "$first_pid" 600) || dialog=$(window_of 0 "$first_pid" 624); }
  # count <run> <pattern>: how many lines of the run'"'"'s log match.
  count() { logs "$1" | grep -c -- "$2" || true; }
  more() { (($(count "$1" "$2") > $3)); }
  add() {
    local announced="OnLodResourceAdd: lodId=local\\*[0-9]*\\*$2\\*$1" before
    before=$(count first "$announced")
    pressed=0
    wait_until 60 press_share || fail "no share chooser"
    chooser=$window
    [[ -e "$artifacts/chooser.png" ]] || shot 0 chooser "$chooser"
    click "$chooser" 140 404
    wait_until 60 dialog_shown || fail "no file dialog after the media tile"
    wait_until 30 focused_dialog || fail "the file dialog never took the focus"
    on 0 xdotool type --delay 20 "$1"
    on 0 xdotool key Return
    wait_until 60 more first "$announced" "$before" || fail "$1 did not become a media item"
  }
  focused_dialog() {
    [[ "$(on 0 xdotool getwindowfocus 2>/dev/null)" == "$dialog" ]] && return 0
    on 0 xdotool windowactivate "$dialog" 2>/dev/null || true
    return 1
  }
  # pick <row> [shot]: 甲 opens the document menu (kept as <shot>.png when named) and picks its
  # row (0 the first), which shows the media page with the play controls.
  pick() {
    press 290 22
    sleep_free_menu
    if [[ -n "${2:-}" ]]; then
      wait_until 30 menu_of 0 "$first_pid" || fail "甲'"'"'s document menu has no window"
      wait_until 30 listing 0 "$2" || fail "甲'"'"'s document menu shows no row for the clip"
    fi
    press 189 $((52 + 45 * $1))
  }
  # menu_of <screen> <pid>: the program'"'"'s shown pop-up menu (a window 100 to 400 wide) in $menu.
  menu_of() {
    local id w ids
    ids=$(on "$1" shown_windows "$2") || return 2
    for id in $ids; do
      w=$(on "$1" xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ -n "$w" ]] && ((w >= 100 && w <= 400)); then menu=$id; return 0; fi
    done
    return 1
  }
  no_menu() { local rv=0; menu_of "$@" || rv=$?; ((rv == 1)); }
  # rows_shown <png>: the menu'"'"'s picture holds a row (an even surface has a few colours at most).
  rows_shown() { (($("$menus" colours "$1") > 4)); }
  # A menu mapped before it has painted shows what lay beneath it, and a loaded machine paints
  # late: each picture counts once the menu shows what it should, its rows or its even surface.
  # listing / unlisted <screen> <shot>: the menu'"'"'s picture, kept as <shot>.png, shows rows / none.
  listing() { shot "$1" "$2" "$menu" && rows_shown "$artifacts/$2.png"; }
  unlisted() { shot "$1" "$2" "$menu" && ! rows_shown "$artifacts/$2.png"; }
  # The menu is shown once its window is there (a pop-up of the program, 180 points wide or more).
  menu_shown() {
    local id ids
    ids=$(on 0 shown_windows "$first_pid") || return 2
    for id in $ids; do
      [[ "$id" != "$meeting1" && "$id" != "${chooser:-}" ]] && return 0
    done
    return 1
  }
  sleep_free_menu() { wait_until 30 menu_shown || fail "the document menu did not open"; }

  # 1. The clip becomes a media item of 甲.
  add "$top/clip.mp4" clip
  pick 0 menu_first
  found 0 "$first_pid" 1290 && shot 0 listed "$window"
  # 乙'"'"'s engine hears of no other attendee'"'"'s local file, so its menu lists no row for the clip
  # (and offers nothing to delete); while the clip plays, 乙'"'"'s page shows it without controls.
  second_window || fail "no meeting window in the second run"
  on 1 xdotool mousemove --window "$meeting2" --sync 290 22 click 1
  wait_until 30 menu_of 1 "$second_pid" || fail "乙'"'"'s document menu did not open"
  wait_until 30 unlisted 1 menu_second || fail "乙'"'"'s document menu shows a row"
  on 1 xdotool key Escape
  wait_until 30 no_menu 1 "$second_pid" || fail "乙'"'"'s document menu stays open"

  # 2. Play: 乙 draws the clip, its counters advance, its sound has the beeps.
  press 461 21
  note "play_pressed $(now_us)"
  advancing() { [[ "$(counters | sort -n | uniq | wc -l)" -ge 10 ]]; }
  wait_until 60 advancing || fail "乙 drew no frames of the clip: $(tail -3 "$top/second_media.log" 2>/dev/null | cut -c1-40)"
  # The meeting allows 720p: the launch'"'"'s limits and the configuration'"'"'s agree, so the clip
  # arrives at its own size.
  sizes=$(awk "{ print \$2 }" "$top/second_media.log" | sort -u | tr "\n" " ")
  [[ "$sizes" == "1280x720 " ]] || fail "乙 drew the clip at $sizes, not 1280x720"
  wait_until 60 shown_counter playing_1 && [[ "$counter" != none ]] || fail "乙 shows no marks"
  first_counter=$counter
  later() { shown_counter playing_2 && [[ "$counter" != none ]] && ((counter - 700000 > first_counter - 700000)); }
  wait_until 60 later || fail "乙'"'"'s picture stays at $first_counter"
  echo "乙 drew frames $((first_counter - 700000)) and $((counter - 700000)) on screen"
  if [[ -n "$measure" ]]; then
    # 乙'"'"'s CPU (user and system) over 30 s of steady play: a measuring window, not a wait.
    hz=$(getconf CLK_TCK)
    cpu_ms() { awk -v hz="$hz" "{ print int((\$14 + \$15) * 1000 / hz) }" "/proc/$1/stat"; }
    cpu_from=$(cpu_ms "$second_pid") from_us=$(now_us)
    sleep 30
    note "cpu_second $(($(cpu_ms "$second_pid") - cpu_from)) $((($(now_us) - from_us) / 1000))"
  fi

  # 3. Pause: 乙 learns the place where 甲'"'"'s player stopped (the pause'"'"'s played time), its
  # counters halt and never pass that place by more than the owner'"'"'s position reports lag,
  # and play goes on from it. 乙'"'"'s picture may trail the owner'"'"'s player by seconds on a
  # loaded machine, so the place is the engine'"'"'s, not the last frame 乙 drew.
  found 0 "$first_pid" 1290 && shot 0 before_pause "$window"
  press 461 21
  note "pause_pressed $(now_us)"
  wait_until 60 logged first "ModuleLod::PauseLod" || fail "甲 sent no pause"
  pause_told() {
    played=$(logs second | sed -n "s/.*OnStopLiveOnDemandConfirm, nResult = 0, id = local[*][0-9]*[*]clip[*][^,]*, played = \([1-9][0-9]*\),.*/\1/p" | tail -1)
    [[ -n "$played" ]]
  }
  wait_until 60 pause_told || fail "乙 was not told of the pause"
  paused_at=$((played * 30 / 1000))
  # Once two shots a second apart show one counter, the picture has halted.
  held=""
  halted() {
    shown_counter paused || return 1
    [[ "$counter" != none && "$counter" == "$held" ]] && return 0
    held=$counter
    return 1
  }
  wait_until 60 halted || fail "乙 goes on drawing after the pause"
  drawn=$(counters | sort -n | tail -1)
  ((drawn <= paused_at + 45)) || fail "乙 drew frame $drawn, past the pause at frame $paused_at"
  lines=$(wc -l <"$top/second_media.log")
  press 461 21
  resume_told() { logged second "OnStartLiveOnDemandConfirm, nResult = 0, id = local[*][0-9]*[*]clip[*].*, startPos = $played\]"; }
  wait_until 60 resume_told || fail "乙 was not told that play goes on from ${played} ms"
  resumed() { (($(wc -l <"$top/second_media.log") > lines + 5)); }
  wait_until 60 resumed || fail "乙 draws nothing after play"
  after=$(tail -n +$((lines + 1)) "$top/second_media.log" | "$marks" --log /dev/stdin | awk "\$2 != \"none\" && !f { print \$2 - 700000; f = 1 }")
  ((after >= paused_at - 30 && after <= paused_at + 60)) || fail "play went on at frame $after, paused at $paused_at"
  echo "paused at frame $paused_at (乙 had drawn up to $drawn); play went on at frame $after"

  # 4. A quick drag of the slider, its release far from where the clip plays: to 75 % (45 s,
  # frame 1350) while 乙 is before frame 700, else to 25 % (15 s, frame 450). Frames from there
  # reach 乙 after the release. The drag is quicker than the slider posts its values, so its
  # release place is the one that counts.
  found 0 "$first_pid" 1290 && meeting1=$window
  # Frames as "microseconds counter", the counter counted from the clip'"'"'s start. (The awk
  # programs below read to the end: one that left early would break the pipe of its writer.)
  timed() { "$marks" --log "$top/second_media.log" | awk "\$2 != \"none\" { print \$1, \$2 - 700000 }"; }
  before=$(timed | awk "{ c = \$2 } END { print c + 0 }")
  if ((before < seconds * 30 * 39 / 100)); then
    share=75 target=$((seconds * 30 * 3 / 4)) from=560 to=655
  else
    share=25 target=$((seconds * 30 / 4)) from=600 to=562
  fi
  on 0 xdotool mousemove --window "$meeting1" --sync "$from" 21 mousedown 1
  on 0 xdotool mousemove --window "$meeting1" --sync $(((from + to) / 2)) 21
  on 0 xdotool mousemove --window "$meeting1" --sync "$to" 21 mouseup 1
  released_us=$(now_us)
  note "seek_released $released_us $target"
  sought() { timed | awk -v r="$released_us" -v t="$target" "\$1 >= r && \$2 >= t && \$2 <= t + 60 { f = 1 } END { exit !f }"; }
  wait_until 60 sought || fail "乙 draws no frame from frame $target on after the seek to $share %"
  arrived_us=$(timed | awk -v r="$released_us" -v t="$target" "\$1 >= r && \$2 >= t && \$2 <= t + 60 && !f { print \$1; f = 1 }")
  shown_counter seek || true
  echo "seek to $share % from frame $before: 乙'"'"'s first frame from there $(((arrived_us - released_us) / 1000)) ms after the release (goal 1000 ms)"

  # 5. Stop: both pages give way to the document.
  press 492 21
  gone_at() { found "$1" "$2" 1290 && shot "$1" "$3" "$window" && [[ "$("$marks" "$artifacts/$3.png")" == none ]]; }
  wait_until 60 gone_at 1 "$second_pid" stopped || fail "乙 still shows the clip after the stop"
  wait_until 60 gone_at 0 "$first_pid" stopped_first || fail "甲 still shows the clip after the stop"

  # 5b. The same file added again opens on 甲 by itself and shows once more on both copies (it
  # stays listed for its owner after the stop, as after its end).
  opened="media item clip opened as added"
  opened_before=$(count first "$opened")
  started="OnStartLiveOnDemandConfirm, nResult = 0, id = local[*][0-9]*[*]clip[*]"
  started_before=$(count second "$started")
  add "$top/clip.mp4" clip
  wait_until 60 more first "$opened" "$opened_before" || fail "the clip added again did not open on 甲"
  press 461 21
  wait_until 60 more second "$started" "$started_before" || fail "乙 was not told the clip plays again"
  shows_at() { found "$1" "$2" 1290 && shot "$1" "$3" "$window" && [[ "$("$marks" "$artifacts/$3.png")" != none ]]; }
  wait_until 60 shows_at 0 "$first_pid" second_showing || fail "甲 does not show the clip added again"
  wait_until 60 shows_at 1 "$second_pid" second_showing_second || fail "乙 does not show the clip added again"
  press 492 21
  wait_until 60 gone_at 1 "$second_pid" stopped_again || fail "乙 still shows the clip after the second stop"
  wait_until 60 gone_at 0 "$first_pid" stopped_first_again || fail "甲 still shows the clip after the second stop"

  # 6. 甲 owns the clip: the pointer on its row brings the delete button, whose press deletes it.
  press 290 22
  sleep_free_menu
  wait_until 30 menu_of 0 "$first_pid" || fail "甲'"'"'s document menu has no window"
  on 0 xdotool mousemove --window "$meeting1" --sync 189 52
  offered() { shot 0 menu_hover "$menu" && button=$("$menus" delete "$artifacts/menu_hover.png"); }
  wait_until 30 offered || fail "甲'"'"'s hover over the clip offers no delete button"
  read -r x y <<<"$button"
  on 0 xdotool mousemove --window "$menu" --sync "$x" "$y" click 1
  wait_until 60 logged first "ModuleLod::RemoveLodItem, id = local\\*[0-9]*\\*clip\\*" || fail "甲 did not delete the clip"
  # The open menu loses the row; a click beside it closes it.
  wait_until 30 unlisted 0 menu_deleted || fail "甲'"'"'s document menu still lists the deleted clip"
  click "$meeting1" 700 500
  wait_until 30 no_menu 0 "$first_pid" || fail "甲'"'"'s document menu stays open"

  # 7. A file that is no video: 甲 is warned, 乙 is not.
  add "$top/bad.mp4" bad
  pick 0
  press 461 21
  wait_until 60 logged first "ModuleLod::PlayLod, id = local\\*[0-9]*\\*bad\\*" || fail "甲 did not start bad.mp4"
  wait_until 60 logged first "media item bad did not start: warned" || fail "甲 was not warned of bad.mp4"
  found 0 "$first_pid" 1290 && shot 0 failed_start "$window"
  ! logged second "did not start: warned" || fail "乙 was warned of 甲'"'"'s start"
  # The sound of the clip came with it: 乙'"'"'s played sound holds its beeps (checked last, as
  # the clip plays on meanwhile).
  beeps() { [[ "$("$marks" --beeps "$top/second.wav" 2>/dev/null | wc -l)" -ge 3 ]]; }
  wait_until 60 beeps || fail "no beeps in 乙'"'"'s sound"
  "$marks" --beeps "$top/second.wav" | awk "NR > 1 { print \$1 - p } { p = \$1 }" | sort -n >"$top/gaps"
  echo "$("$marks" --beeps "$top/second.wav" | wc -l) beeps in 乙'"'"'s played sound, median gap $(awk "{ g[NR] = \$1 } END { print g[int((NR + 1) / 2)] }" "$top/gaps") s"
  # At the file'"'"'s level: its beeps are at half of full scale, and 乙 plays them within 3 dB
  # (the median of their peaks; the played file is still being written).
  level=$(python3 - "$top/second.wav" $("$marks" --beeps "$top/second.wav") <<"PY"
import math, statistics, struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"data") + 8
channels, rate = struct.unpack_from("<HI", data, 22)
pcm = struct.unpack_from("<%dh" % ((len(data) - at) // 2), data, at)[::channels]
peaks = [max(abs(v) for v in pcm[int(float(t) * rate):int(float(t) * rate) + rate // 20] or [0])
         for t in sys.argv[2:]]
print("%.1f" % (20 * math.log10(max(statistics.median(peaks), 1) / 16384)))
PY
)
  echo "乙 plays the beeps at ${level} dB of the file'"'"'s level"
  awk "BEGIN { exit !($level >= -3 && $level <= 3) }" || fail "乙 plays the clip'"'"'s beeps at ${level} dB of its level"
  echo "甲 shared, played, paused, sought and stopped the clip with 乙; bad.mp4 warned 甲 alone"
' media_xvfb_test "$build" "$server" "$artifacts" "$here/../.."
