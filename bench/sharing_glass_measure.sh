#!/usr/bin/env bash
# sharing_glass_measure.sh [build folder] [runs]: the desktop share's glass-to-glass time for a
# release build (default build/release, with Peltrix, corvane_meeting_server, sharing_glass_probe
# and sharing_meeting_bench built; the last needs CORVANE_TESTS=ON), as medians of [runs]
# (default 5) meetings, each followed by one run of the engine's own pull-to-OnAsData figure
# (bench/sharing_meeting_bench), the allowance of the goal:
# - glass to glass: from a patch on 甲's screen turning to its other colour (read back from 甲's
#   screen) until 乙's screen shows the new colour at the patch's place in the received picture;
#   p50 and p95 over [changes] (default 80) changes a run, 300-700 ms apart;
# - beside it, the same change reaching 甲's own floating preview, which the capture draws from the
#   picture it takes: the time spent before the engine's pull;
# goal: glass-to-glass p95 <= 100 ms + the engine's pull-to-OnAsData p95.
# Each meeting runs on one Xvfb with two X screens (:N.0 甲 the presenter, :N.1 乙), an openbox on
# each, llvmpipe, the test conference server (meeting 8830021, sharing at 10 frames a second);
# both Peltrix copies are started by scripts/start_meeting.sh, and 甲 shares its desktop through
# the tool bar and the chooser, as the end-to-end sharing test does. sharing_glass_probe reads
# both screens on one X connection, so every time is on one clock.
# Prints each run's figures, their medians and the machine's load (uptime);
# SHARING_GLASS_KEEP=DIR keeps the runs' logs and samples there; SHARING_GLASS_ENGINE=0 leaves
# the engine's figure and the goal out (a peer figure for another measure, no tests built).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
runs=${2:-5}
changes=${SHARING_GLASS_CHANGES:-80}
engine=${SHARING_GLASS_ENGINE:-1}
for f in app/Peltrix tools/test_conference_server/corvane_meeting_server bench/sharing_glass_probe \
         $( ((engine)) && echo bench/sharing_meeting_bench); do
  [[ -x "$build/$f" ]] || { echo "sharing_glass_measure.sh: no $build/$f; build it first" >&2; exit 1; }
done
# The tests' pinned environment: the run finds its windows by their size.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC QT_SCALE_FACTOR=1 QT_QPA_PLATFORMTHEME=
export FONTCONFIG_FILE=$root/tests/support/qt/fonts.conf
export GALLIUM_DRIVER=llvmpipe
out=$(mktemp -d)
trap '[[ -z "${SHARING_GLASS_KEEP:-}" ]] || cp -r "$out/." "$SHARING_GLASS_KEEP/"; rm -rf "$out"' EXIT

meeting() {
  # shellcheck disable=SC2016  # expanded by the inner shell, under the X server
  PELTRIX_XVFB_WM=1 PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24 -screen 1 1440x900x24" \
    "$root/tests/support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  source=$1 build=$2 art=$3 changes=$4
  meeting_conf="<conf><as enable=\"true\" maxfps=\"10\"/></conf>"
  . "$source/tests/support/two_screen_share.sh"
  start_server "$build/tools/test_conference_server/corvane_meeting_server" "sessions 4 5 6 7 16\n"
  # x y w h of a window in its root.
  rect_of() {
    local info
    info=$(on "$1" xwininfo -id "$2")
    echo "$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info") $(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")" \
         "$(sed -n "s/^ *Width: *//p" <<<"$info") $(sed -n "s/^ *Height: *//p" <<<"$info")"
  }

  start_both

  start_desktop_share
  wait_until 60 gone 0 "$first_pid" 1290 || fail "the meeting window stayed on screen"
  # The first key frame settles before the changes start.
  wait_until 60 grep -q "OnAsBegin" "$top/second"/home/.local/share/Peltrix/Diagnosis/app-*.log 2>/dev/null || true
  sleep 2
  # shellcheck disable=SC2046  # the rectangles are four words each
  "$build/bench/sharing_glass_probe" "$base" $(rect_of 1 "$meeting2") $(rect_of 0 "$preview") "$changes" \
    "$art/samples" 2>"$art/probe.err" || fail "the probe failed: $(cat "$art/probe.err")"
  cat "$art/probe.err"
  DISPLAY=$base.1 import -window root "$art/viewer.png" 2>/dev/null || true
  echo "meeting done"
' sharing_glass_measure "$root" "$build" "$1" "$changes"
}

for ((run = 1; run <= runs; ++run)); do
  art=$out/run$run
  mkdir -p "$art"
  meeting "$art" >"$art/meeting.log" 2>&1 || { cat "$art/meeting.log"; echo "sharing_glass_measure.sh: run $run failed; its files are in $art" >&2; trap - EXIT; exit 1; }
  # The allowance, right after the meeting: the engine's own pull to OnAsData, one meeting of it.
  if ((engine)); then
    SHARING_MEETING_RUNS=1 "$build/bench/sharing_meeting_bench" --benchmark_out="$art/engine.json" \
      --benchmark_out_format=json >"$art/engine.out" 2>&1
  else
    echo '{"benchmarks": []}' >"$art/engine.json"
  fi
  python3 - "$art" >"$art/figures" <<'EOF'
import json, sys
art = sys.argv[1]
def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))] if values else -1
glass, preview, after = [], [], []
lost = 0
for line in open(art + "/samples"):
    shown, at_preview, at_viewer = (int(v) for v in line.split())
    if shown < 0 or at_viewer < 0:
        lost += 1
        continue
    glass.append((at_viewer - shown) / 1000)
    if at_preview >= 0:
        preview.append((at_preview - shown) / 1000)
        after.append((at_viewer - at_preview) / 1000)
print("changes %d" % (len(glass) + lost))
print("never_seen %d" % lost)
for name, v in (("glass", glass), ("preview", preview), ("preview_to_viewer", after)):
    print("%s_p50 %.1f" % (name, pct(v, 50)))
    print("%s_p95 %.1f" % (name, pct(v, 95)))
bench = [b for b in json.load(open(art + "/engine.json"))["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
print("engine_p50 %.1f" % (bench[0]["p50_ms"] if bench and "p50_ms" in bench[0] else -1))
print("engine_p95 %.1f" % (bench[0]["p95_ms"] if bench and "p95_ms" in bench[0] else -1))
EOF
  echo "== run $run ($(uptime))"
  tr '\n' ' ' <"$art/figures"
  echo
done

python3 - "$out" "$runs" "$engine" <<'EOF'
import statistics, sys
out, runs, engine = sys.argv[1], int(sys.argv[2]), sys.argv[3] != "0"
per = {}
for r in range(1, runs + 1):
    for line in open("%s/run%d/figures" % (out, r)):
        k, v = line.split()
        per.setdefault(k, []).append(float(v))
med = {k: statistics.median(v) for k, v in per.items()}
print("medians of %d runs (ms; lowest-highest):" % runs)
for k in per:
    print("  %-24s %8.1f   (%.1f-%.1f)" % (k, med[k], min(per[k]), max(per[k])))
goal = 100 + med["engine_p95"]
if engine: print("glass to glass p95 %.0f ms; goal 100 ms + the engine's pull-to-OnAsData p95 %.0f ms = %.0f ms: %s (%.2f x)"
      % (med["glass_p95"], med["engine_p95"], goal, "met" if med["glass_p95"] <= goal else "missed", med["glass_p95"] / goal))
print("  of it: the change to 甲's preview p95 %.0f ms (p50 %.0f), the preview to 乙's screen p95 %.0f ms (p50 %.0f)"
      % (med["preview_p95"], med["preview_p50"], med["preview_to_viewer_p95"], med["preview_to_viewer_p50"]))
EOF
echo "load: $(uptime)"
