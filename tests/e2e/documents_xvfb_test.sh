#!/usr/bin/env bash
# documents_xvfb_test.sh <build folder> <corvane_meeting_server> <corvane_doc_client> <samples folder>
#                        <artifacts folder> <golden folder>
#
# Shared documents between an engine host and two Peltrix attendees, through the test conference
# server (meeting 8830021 on a free loopback port, its script holding the document session with
# its root server). 丙, the host, is corvane_doc_client, driven through a pipe; 甲 and 乙 are
# Peltrix copies started by scripts/start_meeting.sh with run folders of their own, on an Xvfb
# screen of 1440 x 900 with openbox. The test checks that
#   - 丙 opens a whiteboard and turns to it, and both copies show a blank page;
#   - 丙 uploads three pages (two of the outside writer's samples and a page of two steps written
#     here) and turns to each in sync, and both copies show each page as its golden does;
#   - 丙 steps the third page, and both copies show its second step;
#   - the copies keep the pages in their DocumentData folder, and once they have left it is gone.
# It prints the page turn: from 丙's answer to its turn until each copy's engine and its document
# manager had it, beside a second doc_client (丁, an attendee) hearing the same turns.
# Every wait is for a state (a log line, a picture, a file), with a deadline
# (tests/support/wait_until.sh) that the ctest TIMEOUT stays above.
set -euo pipefail
build=$1
server=$2
doc_client=$3
samples=$4
artifacts=$5
golden=$6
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
  build=$1 server=$2 doc_client=$3 samples=$4 artifacts=$5 source=$6 golden=$7
  . "$source/tests/support/wait_until.sh"
  . "$source/tests/e2e/support/shown_windows.sh"
  top=$(mktemp -d)
  conf="" runs=() clients=()
  finish() {
    exec 3>&- 4>&- 2>/dev/null || true
    kill "${runs[@]}" "${clients[@]}" "$conf" 2>/dev/null || true
    wait 2>/dev/null || true
    for name in first second; do
      cat "$top/$name"/home/.local/share/Peltrix/Diagnosis/app-*.log >"$artifacts/app_$name.log" 2>/dev/null || true
    done
    rm -rf "$top"
  }
  trap finish EXIT
  fail() { echo "$*"; import -window root "$artifacts/failed.png" 2>/dev/null || true; exit 1; }
  [[ -f "$samples/stamp" ]] || fail "no outside writer samples in $samples (java and FreeHEP)"

  printf "documents\n" >"$top/script"
  "$server" --bind 127.0.0.1 --meeting 8830021 --script "$top/script" >"$artifacts/server.log" 2>"$artifacts/server.err" &
  conf=$!
  listening() { grep -q "^listening 127.0.0.1:[0-9]" "$artifacts/server.log" && [[ -z "$(tail -c 1 "$artifacts/server.log")" ]]; }
  wait_until 60 listening || fail "the conference server did not listen"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$artifacts/server.log")

  # start <run> <name>: sets run (the script) and pid (Peltrix) once the run has started it.
  start() {
    "$source/scripts/start_meeting.sh" "$build" --run "$top/$1" --conference "localhost:$port" --name "$2" \
      >"$artifacts/start_$1.log" 2>&1 &
    run=$!
    runs+=("$run")
    wait_until 60 test -s "$top/$1/peltrix.pid" || fail "the $1 run started no Peltrix"
    pid=$(cat "$top/$1/peltrix.pid")
  }
  meeting_window() {
    local id w ids
    ids=$(shown_windows "$1") || return 2
    for id in $ids; do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ "$w" == 1290 || "$w" == 1291 ]]; then echo "$id"; return 0; fi
    done
    return 1
  }
  shown_meeting() { window=$(meeting_window "$1"); }
  # grep reads the files itself: under pipefail, a pipe into grep -q fails once the rest of a log
  # no longer fits the pipe, as its writer is cut off at the first match.
  logged() { grep -q -- "$2" "$top/$1"/home/.local/share/Peltrix/Diagnosis/app-*.log 2>/dev/null; }
  . "$source/tests/support/leave_meeting.sh"

  start first 甲
  first=$run first_pid=$pid
  wait_until 120 shown_meeting "$first_pid" || fail "no meeting window for 甲"
  start second 乙
  second=$run second_pid=$pid
  wait_until 120 shown_meeting "$second_pid" || fail "no meeting window for 乙"

  # client <name> <descriptor>: a doc_client, its commands through a pipe held open on the
  # descriptor; each line it prints goes to $artifacts/<name>.out after the time it came, in ms.
  # The server is "localhost": the engine takes "127.0.0.1" for its in-process local server.
  client() {
    mkfifo "$top/$1.in"
    "$doc_client" <"$top/$1.in" 2>"$artifacts/$1.err" |
      python3 -u -c "import sys, time
for line in sys.stdin:
    sys.stdout.write(\"%d %s\" % (time.time() * 1000, line))
    sys.stdout.flush()" >"$artifacts/$1.out" &
    clients+=($!)
  }
  client host
  exec 3>"$top/host.in"
  client fourth
  exec 4>"$top/fourth.in"
  said() { grep -q "^[0-9]* $2" "$artifacts/$1.out"; }
  # answer <name> <command>: the result of the last answer to that command.
  answer() { sed -n "s/^[0-9]* ok $2 //p" "$artifacts/$1.out" | tail -1; }
  echo "join localhost:$port 8830021 7000003 丙 1" >&3
  wait_until 60 said host "doc joinconfirm 1" || fail "丙 did not join the documents: $(tail -5 "$artifacts/host.out")"
  echo "join localhost:$port 8830021 7000004 丁 8" >&4
  wait_until 60 said fourth "doc joinconfirm 1" || fail "丁 did not join the documents: $(tail -5 "$artifacts/fourth.out")"
  for run in first second; do
    wait_until 60 logged "$run" "OnDocJoinConfirm.*result = 1" || fail "the $run copy did not join the documents"
  done

  # shot <name>: the document area of the meeting window of $front_pid (the multimedia area
  # left of the attendee list, below the tool bar), raised above the other copy, cut from the
  # screen. The window is found again each time: Qt makes the top-level window anew, with
  # another ID, once the first OpenGL page view goes into it.
  shot() {
    local info x y front area
    front=$(meeting_window "$front_pid") || return 1
    wait_until 30 active "$front" || return 1
    info=$(xwininfo -id "$front") || return 1
    x=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
    area="${AREA_W}x${AREA_H}+$((x + AREA_X))+$((y + AREA_Y))"
    import -window root "$artifacts/screen.png" && convert "$artifacts/screen.png" -crop "$area" +repage "$artifacts/$1.png"
  }
  AREA_X=130 AREA_Y=52 AREA_W=754 AREA_H=660
  # shown <picture>: both copies show it once their managers turned to page <page> of <doc>.
  turned() { logged "$1" "OnDocGotoPage.*docID :$2, pageID :$3\$"; }
  shown() {
    local picture=$1 doc=$2 page=$3 run
    for run in first second; do
      wait_until 60 turned "$run" "$doc" "$page" || fail "the $run copy did not turn to page $page of $doc"
    done
    front_pid=$first_pid
    settled 60 "${picture}_first"
    front_pid=$second_pid
    settled 60 "${picture}_second"
  }

  # The whiteboard first: its announcement comes after the root server'"'"'s file handles,
  # which the upload needs.
  echo "wb board 0" >&3
  wait_until 60 said host "doc opened" || fail "丙 saw no whiteboard: $(tail -5 "$artifacts/host.out")"
  board=$(sed -n "s/^[0-9]* doc opened \([0-9]*\) .*/\1/p" "$artifacts/host.out" | head -1)
  echo "goto $board 0 1" >&3
  shown documents_whiteboard "$board" 0

  python3 "$source/tests/e2e/swf_step_page.py" "$top/steps.swf"
  echo "upload-swf deck.swf $samples/paths.swf $samples/cjk_text.swf $top/steps.swf" >&3
  wait_until 60 said host "ok upload-swf " || fail "丙 did not upload: $(tail -5 "$artifacts/host.out")"
  deck=$(answer host upload-swf)
  [[ "$deck" != -1 ]] || fail "丙 could not upload the pages"
  for page in 0 1 2; do
    wait_until 60 said host "doc pageready $deck $page " || fail "page $page of 丙 was never ready"
  done
  for page in 0 1 2; do
    echo "goto $deck $page 1" >&3
    shown "documents_page$((page + 1))" "$deck" "$page"
  done
  # The page turns: from each of 丙'"'"'s answers to its turns of the deck until 丁 printed the turn
  # and until each copy'"'"'s engine logged it (with the time of day; its document manager'"'"'s
  # line, which follows at once, carries none).
  wait_until 60 said fourth "doc gotopage $deck 2 " || fail "丁 did not turn to the third page"
  python3 - "$artifacts/host.out" "$artifacts/fourth.out" "$deck" "$top/first" "$top/second" <<"PY" || fail "no page turn figure"
import glob, re, sys, time
host, fourth, deck = sys.argv[1:4]
pages = [0, 1, 2]  # the turns after the whiteboard'"'"'s
sent = [int(l.split()[0]) for l in open(host, encoding="utf-8") if re.match(r"\d+ ok goto ", l)][1:]
# The first event of the page from shortly before the turn'"'"'s answer (the answer comes once the
# turn is sent, and may be printed after the others heard it).
def first_after(events, page, since):
    return min(t for p, t in events if p == page and t >= since - 500) - since
heard = []
for l in open(fourth, encoding="utf-8"):
    m = re.match(r"(\d+) doc gotopage %s (\d+) " % deck, l)
    if m:
        heard.append((int(m.group(2)), int(m.group(1))))
def engine(run):
    out = []
    for name in glob.glob(run + "/home/.local/share/Peltrix/Diagnosis/app-*.log"):
        for l in open(name, encoding="utf-8", errors="replace"):
            m = re.match(r"\[(\d+-\d+-\d+ \d+:\d+:\d+)\.(\d{3})\].*PD_CMD_ACTIVE, fh=%s,bh=(\d+)\]" % deck, l)
            if m:
                ms = time.mktime(time.strptime(m.group(1), "%Y-%m-%d %H:%M:%S")) * 1000 + int(m.group(2))
                out.append((int(m.group(3)), ms))
    return out
def row(events):
    return "/".join("%d" % first_after(events, p, t) for p, t in zip(pages, sent))
print("page turn to doc_client (ms, pages 1/2/3): %s" % row(heard))
for run in sys.argv[4:]:
    print("page turn to the engine of Peltrix %s (ms, pages 1/2/3): %s" % (run.rsplit("/", 1)[1], row(engine(run))))
PY
  # A step comes to the others as a turn to the page with that step.
  echo "step $deck 2 1 1" >&3
  wait_until 60 said fourth "doc gotopage $deck 2 1" || fail "丁 did not step"
  front_pid=$first_pid
  settled 60 documents_step_first
  front_pid=$second_pid
  settled 60 documents_step_second

  for run in first second; do
    [[ -n "$(ls -A "$top/$run/home/.local/share/Peltrix/DocumentData" 2>/dev/null)" ]] ||
      fail "the $run copy kept no pages in its DocumentData"
  done
  shown_meeting "$second_pid" || fail "no meeting window for 乙"
  leave "$second" "$second_pid" "$window" second
  shown_meeting "$first_pid" || fail "no meeting window for 甲"
  leave "$first" "$first_pid" "$window" first
  for run in first second; do
    [[ ! -e "$top/$run/home/.local/share/Peltrix/DocumentData" ]] || fail "the $run copy left its DocumentData behind"
  done
  echo "quit" >&3
  echo "quit" >&4
  echo "甲 and 乙 showed the whiteboard, three pages and a step of 丙, and left no pages behind"
' documents_xvfb_test "$build" "$server" "$doc_client" "$samples" "$artifacts" "$here/../.." "$golden"
