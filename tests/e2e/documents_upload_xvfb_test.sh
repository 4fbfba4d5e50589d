#!/usr/bin/env bash
# documents_upload_xvfb_test.sh <build folder> <corvane_meeting_server> <corvane_doc_client>
#                               <corvane_upload_file> <artifacts folder>
#
# A document uploaded to the test conference server, converted there and seen in a Peltrix copy.
# The server (meeting 8830021 on a free loopback port, with its document session and its upload
# node) takes a three-page PDF written here from 丙, an engine client (corvane_doc_client) in the
# meeting, uploaded by corvane_upload_file as 丙 does; 乙 is a Peltrix copy started by
# scripts/start_meeting.sh on an Xvfb screen with openbox. The test checks that
#   - the node stores the file and the server publishes it as a document of three pages;
#   - 乙's document manager and 丙 are told of it, with its name, owner and page count;
#   - 乙 opens the document from the title bar's document menu and its manager turns to it;
#   - a broken PDF uploaded the same way is announced to nobody.
# It keeps menu.png, the open document menu. (The page itself is not pictured: under Xvfb the
# meeting window goes black once its OpenGL page view comes.) Every wait is for a state (a log
# line, a window), with a deadline (tests/support/wait_until.sh) that the ctest TIMEOUT stays
# above; a press whose effect did not come is made again.
set -euo pipefail
build=$1
server=$2
doc_client=$3
upload_file=$4
artifacts=$5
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
  build=$1 server=$2 doc_client=$3 upload_file=$4 artifacts=$5 source=$6
  . "$source/tests/support/wait_until.sh"
  . "$source/tests/e2e/support/shown_windows.sh"
  top=$(mktemp -d)
  conf="" runs=() clients=()
  finish() {
    exec 3>&- 2>/dev/null || true
    kill "${runs[@]}" "${clients[@]}" "$conf" 2>/dev/null || true
    wait 2>/dev/null || true
    cat "$top/second"/home/.local/share/Peltrix/Diagnosis/app-*.log >"$artifacts/app_second.log" 2>/dev/null || true
    rm -rf "$top"
  }
  trap finish EXIT
  fail() { echo "$*"; import -window root "$artifacts/failed.png" 2>/dev/null || true; exit 1; }

  printf "documents\n" >"$top/script"
  "$server" --bind 127.0.0.1 --meeting 8830021 --script "$top/script" --upload-port 0 \
    >"$artifacts/server.log" 2>"$artifacts/server.err" &
  conf=$!
  ready() { grep -q "^upload 127.0.0.1:[0-9]*$" "$artifacts/server.log"; }
  wait_until 60 ready || fail "the conference server did not listen for uploads"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$artifacts/server.log")
  node=$(sed -n "s/^upload //p" "$artifacts/server.log")

  "$source/scripts/start_meeting.sh" "$build" --run "$top/second" --conference "localhost:$port" --name 乙 \
    --upload-node "$node" >"$artifacts/start_second.log" 2>&1 &
  runs+=("$!")
  wait_until 60 test -s "$top/second/peltrix.pid" || fail "the run started no Peltrix"
  pid=$(cat "$top/second/peltrix.pid")
  meeting_window() {
    local id w ids
    ids=$(shown_windows "$pid") || return 2
    for id in $ids; do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ "$w" == 1290 || "$w" == 1291 ]]; then echo "$id"; return 0; fi
    done
    return 1
  }
  shown_meeting() { window=$(meeting_window); }
  # grep reads the files itself: under pipefail, a pipe into grep -q fails once the rest of a log
  # no longer fits the pipe, as its writer is cut off at the first match.
  logged() { grep -q -- "$1" "$top/second"/home/.local/share/Peltrix/Diagnosis/app-*.log 2>/dev/null; }
  wait_until 120 shown_meeting || fail "no meeting window for 乙"
  wait_until 60 logged "OnDocJoinConfirm.*result = 1" || fail "乙 did not join the documents"

  # 丙: a doc_client whose commands go through a pipe held open on descriptor 3.
  mkfifo "$top/host.in"
  "$doc_client" <"$top/host.in" >"$artifacts/host.out" 2>"$artifacts/host.err" &
  clients+=($!)
  exec 3>"$top/host.in"
  said() { grep -q "$1" "$artifacts/host.out"; }
  echo "join localhost:$port 8830021 7000003 丙 1" >&3
  wait_until 60 said "^doc joinconfirm 1" || fail "丙 did not join the documents: $(tail -5 "$artifacts/host.out")"

  python3 "$source/tools/test_conference_server/tests/make_test_pdf.py" "$top/report.pdf" 612,792 792,612 300,400
  "$upload_file" "$node" 7000003 42 8830021 "$top/report.pdf" >"$artifacts/upload.out" 2>"$artifacts/upload.err" ||
    fail "the node did not take the upload: $(cat "$artifacts/upload.out")"
  published() { grep -q "upload report.pdf published as document [0-9]*, 3 pages" "$artifacts/server.err"; }
  wait_until 120 published || fail "the server published no document: $(grep upload "$artifacts/server.err" | tail -3)"
  doc=$(sed -n "s/^upload report.pdf published as document \([0-9]*\), 3 pages$/\1/p" "$artifacts/server.err")
  wait_until 60 said "^doc opened $doc type=7 owner=7000003 saved=0 pages=0,1,2 name=report.pdf$" ||
    fail "丙 was not told of the document: $(grep opened "$artifacts/host.out" | tail -2)"
  wait_until 60 logged "OnDocOpened.*doc = $doc\$" || fail "乙 was not told of the document"

  # 乙 opens it from the document menu: the selector at the left of the area'"'"'s title bar (at the
  # top of the area, right of the tool bar),
  # then the document'"'"'s row, the first of the list. A press whose menu did not come is made again.
  menu_of() {
    local id w ids
    ids=$(shown_windows "$pid") || return 2
    for id in $ids; do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      if [[ -n "$w" && "$w" -ge 160 && "$w" -le 320 ]]; then echo "$id"; return 0; fi
    done
    return 1
  }
  pressed=0
  # The meeting window is found again for each press: Qt makes it anew once the OpenGL page view
  # makes its set-up, when the document'"'"'s first page has come.
  open_menu() {
    menu=$(menu_of) && return 0
    if ((SECONDS >= pressed)); then
      shown_meeting || return 1
      xdotool windowactivate "$window" 2>/dev/null || true
      xdotool mousemove --window "$window" --sync 300 21 click 1 || true
      pressed=$((SECONDS + 5))
    fi
    return 1
  }
  wait_until 60 open_menu || fail "no document menu"
  import -window root "$artifacts/menu.png"
  turned() { logged "OnDocGotoPage.*docID :$doc, pageID :0\$"; }
  xdotool mousemove --window "$menu" --sync 80 22 click 1
  wait_until 60 turned || fail "乙 did not open the document from its menu"

  # A file that is no PDF: stored by the node, announced to nobody.
  printf "%%PDF-1.4\nbroken\n" >"$top/broken.pdf"
  "$upload_file" "$node" 7000003 42 8830021 "$top/broken.pdf" >>"$artifacts/upload.out" 2>>"$artifacts/upload.err" ||
    fail "the node did not take the second upload"
  refused() { grep -q "upload broken.pdf not published" "$artifacts/server.err"; }
  wait_until 120 refused || fail "the server did not refuse the broken PDF"
  ! grep -q "name=broken.pdf" "$artifacts/host.out" || fail "the broken PDF was announced"
  echo "uploaded, converted, listed and opened: document $doc"
' _ "$build" "$server" "$doc_client" "$upload_file" "$artifacts" "$(cd "$here/../.." && pwd)"
