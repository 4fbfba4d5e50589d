#!/usr/bin/env bash
# docpanel_measure.sh [build folder] [runs]: the document panel's figures for a release build
# (default build/release, with Peltrix, corvane_meeting_server, corvane_upload_file, upload_bench
# and docpanel_list_bench built), each beside its peer, as medians of [runs] (default 5)
# meetings taken one after the other, each meeting's peer right after it:
# - upload and conversion of a 100-page PDF: from the start of 甲's upload (the engine's upload
#   service, for 甲's user, through the server's upload node) until 乙's document list has the
#   document (its log), beside pdftoppm drawing the same pages with the server's arguments plus
#   the file's bytes at the raw TP link's rate (bench/upload_bench), pdftoppm timed both in the
#   meeting (once 乙 has listed the document) and after it; goal 1.3 x;
# - opening it: 乙's press on its row in the document menu until the first page is drawn (乙's
#   log clock), beside the engine's own fetch of that page (from the document's announcement,
#   when the engine asks for its pages, to the first page's data);
#   goal 1 s and 2 x;
# - 500 documents and 20 uploads: the document selector pressed, the panel rebuilt and its menu
#   painted, beside a QTableWidget of the same rows in a QMenu (bench/docpanel_list_bench, one
#   process a run); goal 30 ms and 2 x.
# Also, per copy, its start (scripts/start_meeting.sh run) until its meeting window is on the
# screen (looked for every 0.1 s), and the server's conversion split into its time until
# converted, the share of it its child processes took (pdfinfo, pdftoppm) and the publishing.
# Each meeting runs on an Xvfb of its own (1440 x 900, openbox, llvmpipe) with the test conference
# server (meeting 8830021 on a free loopback port, its document session and upload node): 甲 the
# host and presenter, 乙 an attendee, both Peltrix copies started by scripts/start_meeting.sh.
# The program offers no control that uploads a document (the share chooser has no documents
# tile), so the upload is started as 甲's by corvane_upload_file, as the program's engine does.
# Prints each run's figures, their medians, the ratios and the machine's load (uptime).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
runs=${2:-5}
for f in app/Peltrix tools/test_conference_server/corvane_meeting_server tools/test_conference_server/corvane_upload_file \
         bench/upload_bench bench/docpanel_list_bench; do
  [[ -x "$build/$f" ]] || { echo "docpanel_measure.sh: no $build/$f; build it first" >&2; exit 1; }
done
# The tests' pinned environment: the run finds its windows by their size; the log clock is UTC.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC QT_SCALE_FACTOR=1 QT_QPA_PLATFORMTHEME=
export FONTCONFIG_FILE=$root/tests/support/qt/fonts.conf
export GALLIUM_DRIVER=llvmpipe
out=$(mktemp -d)
# DOCPANEL_MEASURE_KEEP=DIR keeps the runs' logs and pictures there.
trap '[[ -z "${DOCPANEL_MEASURE_KEEP:-}" ]] || cp -r "$out/." "$DOCPANEL_MEASURE_KEEP/"; rm -rf "$out"' EXIT
# The document: 100 pages of letter size, each a picture of its own.
sizes=()
for ((i = 0; i < 100; ++i)); do sizes+=(612,792); done
python3 "$root/tools/test_conference_server/tests/make_test_pdf.py" "$out/report.pdf" "${sizes[@]}"
bytes=$(stat -c %s "$out/report.pdf")

meeting() {
  PELTRIX_XVFB_WM=1 PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24" "$root/tests/support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  root=$1 build=$2 pdf=$3 art=$4
  . "$root/tests/support/wait_until.sh"
  . "$root/tests/e2e/support/shown_windows.sh"
  top=$(mktemp -d)
  conf="" runs=() apps=()
  finish() {
    kill "${apps[@]}" "${runs[@]}" "$conf" 2>/dev/null || true
    wait 2>/dev/null || true
    for name in first second; do
      cat "$top/$name"/home/.local/share/Peltrix/Diagnosis/app-*.log >"$art/app_$name.log" 2>/dev/null || true
    done
    rm -rf "$top"
  }
  trap finish EXIT
  fail() { echo "$*"; import -window root "$art/failed.png" 2>/dev/null || true; exit 1; }
  now_ms() { echo $(($(date +%s%N) / 1000000)); }

  # The server, its lines stamped with the time they came (ms).
  stamp="import sys, time
for line in sys.stdin:
    sys.stdout.write(\"%d %s\" % (time.time() * 1000, line))
    sys.stdout.flush()"
  printf "documents\n" >"$top/script"
  "$build/tools/test_conference_server/corvane_meeting_server" --bind 127.0.0.1 --meeting 8830021 --script "$top/script" \
    --upload-port 0 >"$art/server.log" 2> >(python3 -u -c "$stamp" >"$art/server.err") &
  conf=$!
  ready() { grep -q "^upload 127.0.0.1:[0-9]*$" "$art/server.log"; }
  wait_until 60 ready || fail "the conference server did not listen for uploads"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$art/server.log")
  node=$(sed -n "s/^upload //p" "$art/server.log")

  logged() { grep -q -- "$2" "$top/$1"/home/.local/share/Peltrix/Diagnosis/app-*.log 2>/dev/null; }
  # window_of <pid> <least width> <most width>: a shown window of the program that wide; status 1
  # when it has none, 2 when its windows could not be read (which is not "gone").
  window_of() {
    local id ids w
    ids=$(shown_windows "$1") || return 2
    for id in $ids; do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
      [[ -n "$w" ]] && (($2 <= w && w <= $3)) && { echo "$id"; return 0; }
    done
    return 1
  }
  found() { window=$(window_of "$@"); }
  # start <run> <name> [option...]: sets pid once the run has started Peltrix and shown its
  # meeting window.
  start() {
    local from
    from=$(now_ms)
    "$root/scripts/start_meeting.sh" "$build" --run "$top/$1" --conference "localhost:$port" --name "$2" \
      --upload-node "$node" "${@:3}" >"$art/start_$1.log" 2>&1 &
    runs+=("$!")
    wait_until 60 test -s "$top/$1/peltrix.pid" || fail "the $1 run started no Peltrix"
    pid=$(cat "$top/$1/peltrix.pid")
    apps+=("$pid")
    wait_until 120 found "$pid" 1290 1291 || fail "no meeting window in the $1 run"
    echo "$1_started $(($(now_ms) - from))" >>"$art/marks"
  }
  start first 甲 --host --presenter
  start second 乙
  second_pid=$pid
  for run in first second; do
    wait_until 60 logged "$run" "OnDocJoinConfirm.*result = 1" || fail "the $run copy did not join the documents"
  done

  # 甲 uploads: its user ID is the site stub'"'"'s first for its name (scripts/start_meeting.sh).
  sum=$(printf %s 甲 | cksum)
  user=$((5000000000 + ${sum%% *} % 1000000 * 100 + 1))
  echo "upload_start $(now_ms)" >>"$art/marks"
  "$build/tools/test_conference_server/corvane_upload_file" "$node" "$user" 42 8830021 "$pdf" >"$art/upload.out" 2>&1 ||
    fail "the node did not take the upload: $(cat "$art/upload.out")"
  echo "upload_done $(now_ms)" >>"$art/marks"
  published() { grep -q "upload report.pdf published as document [0-9]*, 100 pages" "$art/server.err"; }
  wait_until 120 published || fail "the server published no document: $(grep upload "$art/server.err" | tail -3)"
  doc=$(sed -n "s/^[0-9]* upload report.pdf published as document \([0-9]*\), 100 pages$/\1/p" "$art/server.err")
  echo "doc $doc" >>"$art/marks"
  wait_until 60 logged second "document list: document $doc listed at " || fail "乙 did not list the document"
  # The peer in the same meeting: pdftoppm alone on the file, with the server'"'"'s arguments.
  mkdir "$top/pages"
  from=$(now_ms)
  pdftoppm -jpeg -jpegopt quality=85 -scale-to 1600 "$pdf" "$top/pages/page"
  echo "pdftoppm_in_meeting $(($(now_ms) - from))" >>"$art/marks"

  # 乙 opens it from its document menu: the selector at the left of the area'"'"'s title bar, then
  # the document'"'"'s row, the first of the list. A press whose menu did not come is made again.
  pressed=0
  open_menu() {
    found "$second_pid" 160 320 && { menu=$window; return 0; }
    if ((SECONDS >= pressed)); then
      found "$second_pid" 1290 1291 || return 1
      xdotool windowactivate "$window" 2>/dev/null || true
      xdotool mousemove --window "$window" --sync 300 21 click 1 || true
      pressed=$((SECONDS + 5))
    fi
    return 1
  }
  wait_until 60 open_menu || fail "no document menu at 乙"
  xdotool mousemove --window "$menu" --sync 80 22 click 1
  # The page counts once drawn after its opening (the blank page before it is drawn too).
  drawn() {
    cat "$top/second"/home/.local/share/Peltrix/Diagnosis/app-*.log 2>/dev/null |
      awk -v d="$doc" "index(\$0, \"open page.docID: \" d \", page.pageID: 0,\") { o = 1 } o && /^page 0 drawn at / { f = 1 } END { exit !f }"
  }
  wait_until 60 drawn || fail "乙 drew no page of the document"
  # The picture of the page at 乙, once its menu has closed, with the meeting window raised: Qt
  # makes the window anew once the first OpenGL page view goes into it.
  closed() { local rv=0; found "$second_pid" 160 320 || rv=$?; ((rv == 1)); }
  wait_until 30 closed || true
  if found "$second_pid" 1290 1291; then wait_until 30 active "$window" || true; fi
  import -window root "$art/opened.png" 2>/dev/null || true
  echo "meeting done"
' docpanel_measure "$root" "$build" "$out/report.pdf" "$1"
}

# figures <artifacts>: one run's figures in ms, as "name value" lines.
figures() {
  python3 - "$1" <<'EOF'
import datetime, re, sys
art = sys.argv[1]
marks = {}
for line in open(art + "/marks"):
    k, v = line.split()
    marks[k] = int(v)
doc = marks["doc"]
lines = open(art + "/app_second.log", encoding="utf-8", errors="replace").read().splitlines()
def stamp(line):
    """The line's time in ms: its own "at N ms", else the engine's bracketed local time (UTC here)."""
    m = re.search(r" at (\d+) ms$", line)
    if m:
        return int(m.group(1))
    m = re.match(r"\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\.(\d{3})", line)
    if m:
        t = datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S").replace(tzinfo=datetime.timezone.utc)
        return int(t.timestamp()) * 1000 + int(m.group(2))
    return None
def first(pattern, since=0, timed=True, needed=True):
    for i in range(since, len(lines)):
        if re.search(pattern, lines[i]) and (not timed or stamp(lines[i]) is not None):
            return i, stamp(lines[i])
    if needed:
        sys.exit("no line %r in 乙's log after line %d" % (pattern, since))
    return None, None
server = {}
for line in open(art + "/server.err", encoding="utf-8", errors="replace"):
    t, _, text = line.partition(" ")
    if text.startswith("upload stored report.pdf"):
        server.setdefault("stored", int(t))
    if text.startswith("upload report.pdf converted"):
        server.setdefault("converted", int(t))
        server.setdefault("converters", int(re.search(r"(\d+) ms in the converters", text).group(1)))
    if text.startswith("upload report.pdf published"):
        server.setdefault("published", int(t))
_, listed = first(r"document list: document %d listed at " % doc)
press_i, press = first(r"document list: open document %d, page 0, at " % doc)
goto_i, goto = first(r"ModuleDoc::GotoPage: docId=%d, pageId=0" % doc, press_i)
# The engine asks for every page once the document is announced, and again for the page turned
# to: its fetch of the first page is the first request's, from the announcement to the data.
told_i, told = first(r"ModuleDoc::ReciveDocData : PDU_TYPE_PD_DOC, docId=%d " % doc)
_, fetched = first(r"ModuleDoc::OnRequestCacheData: docId = %d, pageId = 0," % doc, told_i)
_, again = first(r"ModuleDoc::OnRequestCacheData: docId = %d, pageId = 0," % doc, goto_i, needed=False)
open_i, _ = first(r"open page\.docID: %d, page\.pageID: 0," % doc, press_i, timed=False)
_, drawn = first(r"^page 0 drawn at ", open_i)
before = [l for l in lines[:press_i] if re.search(r"OnDocGotoPage.*docID :%d," % doc, l)]
print("upload_to_listed %d" % (listed - marks["upload_start"]))
print("upload_to_stored %d" % (server["stored"] - marks["upload_start"]))
print("stored_to_published %d" % (server["published"] - server["stored"]))
# Of that: the conversion (its child processes' share apart) and the publishing after it.
print("stored_to_converted %d" % (server["converted"] - server["stored"]))
print("in_converters %d" % server["converters"])
print("converted_to_published %d" % (server["published"] - server["converted"]))
print("published_to_listed %d" % (listed - server["published"]))
print("press_to_drawn %d" % (drawn - press))
print("press_to_goto %d" % (goto - press))
print("fetch %d" % (fetched - told))
print("press_goto_to_data %d" % (again - goto if again is not None else -1))
print("fetched_before_press %d" % (1 if fetched <= press else 0))
print("shown_before_press %d" % len(before))
print("pdftoppm_in_meeting %d" % marks["pdftoppm_in_meeting"])
print("first_started %d" % marks["first_started"])
print("second_started %d" % marks["second_started"])
EOF
}

for ((run = 1; run <= runs; ++run)); do
  art=$out/run$run
  mkdir -p "$art"
  meeting "$art" >"$art/meeting.log" 2>&1 || { cat "$art/meeting.log"; echo "docpanel_measure.sh: run $run failed; its files are in $art" >&2; trap - EXIT; exit 1; }
  figures "$art" >"$art/figures"
  # The peers, right after the meeting: pdftoppm with the server's arguments, and the raw link.
  rm -rf "$out/pages" && mkdir "$out/pages"
  from=$(date +%s%N)
  pdftoppm -jpeg -jpegopt quality=85 -scale-to 1600 "$out/report.pdf" "$out/pages/page"
  echo "pdftoppm $((($(date +%s%N) - from) / 1000000))" >>"$art/figures"
  "$build/bench/upload_bench" --benchmark_filter=BM_Upload16MiB_Peer --benchmark_format=json >"$art/upload.json" 2>/dev/null
  python3 - "$art/upload.json" "$bytes" >>"$art/figures" <<'EOF'
import json, sys
rate = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type", "iteration") == "iteration"][0]["bytes_per_second"]
print("raw_upload %.3f" % (int(sys.argv[2]) / rate * 1000))
EOF
  QT_QPA_PLATFORM=offscreen "$build/bench/docpanel_list_bench" --benchmark_format=json >"$art/list.json" 2>/dev/null
  python3 - "$art/list.json" >>"$art/figures" <<'EOF'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type", "iteration") != "iteration":
        continue
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b["time_unit"]]
    print("%s %.3f" % (b["name"].split("/")[0], b["real_time"] * scale))
EOF
  echo "== run $run ($(uptime))"
  tr '\n' ' ' <"$art/figures"
  echo
done

python3 - "$out" "$runs" "$bytes" <<'EOF'
import statistics, sys
out, runs, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
per = {}
for r in range(1, runs + 1):
    for line in open("%s/run%d/figures" % (out, r)):
        k, v = line.split()
        per.setdefault(k, []).append(float(v))
med = {k: statistics.median(v) for k, v in per.items()}
spread = lambda k: "%.1f-%.1f" % (min(per[k]), max(per[k]))
print("medians of %d runs (ms; lowest-highest):" % runs)
for k in per:
    print("  %-26s %9.1f   (%s)" % (k, med[k], spread(k)))
for name, where in (("pdftoppm_in_meeting", "in the meeting"), ("pdftoppm", "after it")):
    peer = med[name] + med["raw_upload"]
    print("upload and conversion of a 100-page PDF (%d bytes): %.0f ms; pdftoppm %s %.0f ms + raw upload %.2f ms: %.2f x (goal 1.3 x)"
          % (size, med["upload_to_listed"], where, med[name], med["raw_upload"], med["upload_to_listed"] / peer))
print("opening it at 乙: press to first page drawn %.0f ms (goal 1000 ms); the engine's fetch %.0f ms: %.2f x (goal 2 x)"
      % (med["press_to_drawn"], med["fetch"], med["press_to_drawn"] / max(med["fetch"], 1)))
print("500 documents and 20 uploads, press to menu painted: %.2f ms (goal 30 ms); QTableWidget in a QMenu %.2f ms: %.2f x (goal 2 x)"
      % (med["BM_DocListMenu_Ours"], med["BM_DocListMenu_Peer"], med["BM_DocListMenu_Ours"] / med["BM_DocListMenu_Peer"]))
print("  rebuild alone: %.3f ms; QTableWidget refilled %.3f ms: %.2f x"
      % (med["BM_DocListRebuild_Ours"], med["BM_DocListRebuild_Peer"], med["BM_DocListRebuild_Ours"] / med["BM_DocListRebuild_Peer"]))
EOF
echo "load: $(uptime)"
