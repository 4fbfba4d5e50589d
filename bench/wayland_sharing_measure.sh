#!/usr/bin/env bash
# wayland_sharing_measure.sh [build folder] [runs]: the Wayland desktop share's change-to-shown
# time beside the X11 share's, for a release build (default build/release, with Peltrix,
# corvane_meeting_server, peltrix-pipewire-marks, peltrix-fake-portal, sharing_marks_probe and
# sharing_glass_probe built), as medians of [runs] (default 5) runs, each one meeting of each:
# - Wayland: 甲 shares through the portal a PipeWire screen of stamped marks
#   (peltrix-pipewire-marks --changes 300 700: the picture changes 300-700 ms apart, each change
#   stamped when first drawn); sharing_marks_probe reads 乙's screen and times each change from
#   its stamp until 乙's screen shows it; p50 and p95 over [changes] (default 80) changes;
# - X11, the peer: sharing_glass_measure.sh's glass-to-glass time, one meeting of it, with no
#   engine figure (SHARING_GLASS_ENGINE=0).
# goal: Wayland p95 <= X11 p95 + 30 ms.
# The Wayland meeting is the Wayland sharing test's: one Xvfb with two X screens, the test
# conference server (sharing at 10 frames a second), a session bus, PipeWire and WirePlumber of
# the run's own, the tests' portal (tests/support/portal_share_session.sh).
# Prints each run's figures, their medians and the machine's load (uptime);
# WAYLAND_SHARING_KEEP=DIR keeps the runs' logs and samples there.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
runs=${2:-5}
changes=${WAYLAND_SHARING_CHANGES:-80}
for f in app/Peltrix tools/test_conference_server/corvane_meeting_server tools/capture_probe/peltrix-pipewire-marks \
         tools/capture_probe/peltrix-fake-portal bench/sharing_marks_probe bench/sharing_glass_probe; do
  [[ -x "$build/$f" ]] || { echo "wayland_sharing_measure.sh: no $build/$f; build it first" >&2; exit 1; }
done
# The tests' pinned environment: the run finds its windows by their size.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC QT_SCALE_FACTOR=1 QT_QPA_PLATFORMTHEME=
export FONTCONFIG_FILE=$root/tests/support/qt/fonts.conf
export GALLIUM_DRIVER=llvmpipe
out=$(mktemp -d)
trap '[[ -z "${WAYLAND_SHARING_KEEP:-}" ]] || cp -r "$out/." "$WAYLAND_SHARING_KEEP/"; rm -rf "$out"' EXIT

wayland_meeting() {
  # shellcheck disable=SC2016  # expanded by the inner shell, under the X server
  PELTRIX_XVFB_WM=1 PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24 -screen 1 1440x900x24" \
    "$root/tests/support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  source=$1 build=$2 art=$3 changes=$4
  meeting_conf="<conf><as enable=\"true\" maxfps=\"10\"/></conf>"
  . "$source/tests/support/two_screen_share.sh"
  tools=$build/tools/capture_probe
  . "$source/tests/support/portal_share_session.sh"
  start_portal_session --width 1440 --height 896 --fps 30 --base 100 --changes 300 700
  start_server "$build/tools/test_conference_server/corvane_meeting_server" "sessions 4 5 6 7 16\n"
  start_wayland first 0 甲 --presenter
  first_pid=$pid
  wait_until 120 found 0 "$first_pid" 1290 || fail "no meeting window in the first run"
  meeting1=$window
  start second 1 乙
  second_pid=$pid
  wait_until 120 found 1 "$second_pid" 1290 || fail "no meeting window in the second run"
  meeting2=$window
  pressed=0
  wait_until 60 press_share || fail "no share chooser"
  click "$window" 360 190
  wait_until 60 found 0 "$first_pid" 211 || fail "no preview after 共享桌面"
  info=$(on 1 xwininfo -id "$meeting2")
  x=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
  y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
  w=$(sed -n "s/^ *Width: *//p" <<<"$info")
  h=$(sed -n "s/^ *Height: *//p" <<<"$info")
  # The first key frame settles before the changes are counted.
  sleep 2
  "$build/bench/sharing_marks_probe" "$base" 1 "$x" "$y" "$w" "$h" "$changes" "$art/samples" 2>"$art/probe.err" \
    || fail "the probe failed: $(cat "$art/probe.err")"
  cat "$art/probe.err"
  DISPLAY=$base.1 import -window root "$art/viewer.png" 2>/dev/null || true
  echo "meeting done"
' wayland_sharing_measure "$root" "$build" "$1" "$changes"
}

for ((run = 1; run <= runs; ++run)); do
  art=$out/run$run
  mkdir -p "$art"
  wayland_meeting "$art" >"$art/meeting.log" 2>&1 || { cat "$art/meeting.log"; echo "wayland_sharing_measure.sh: run $run failed; its files are in $art" >&2; trap - EXIT; exit 1; }
  # The peer, right after: the X11 share's glass to glass, one meeting of it.
  SHARING_GLASS_ENGINE=0 SHARING_GLASS_CHANGES=$changes "$root/bench/sharing_glass_measure.sh" "$build" 1 >"$art/x11.out" 2>&1 \
    || { cat "$art/x11.out"; echo "wayland_sharing_measure.sh: the X11 run $run failed" >&2; trap - EXIT; exit 1; }
  python3 - "$art" >"$art/figures" <<'PY'
import re, sys
art = sys.argv[1]
def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))] if values else -1
wayland = [float(line.split()[1]) for line in open(art + "/samples")]
print("changes %d" % len(wayland))
print("wayland_p50 %.1f" % pct(wayland, 50))
print("wayland_p95 %.1f" % pct(wayland, 95))
x11 = dict(re.findall(r"(glass_p(?:50|95)) ([-0-9.]+)", open(art + "/x11.out").read().split("medians")[0]))
print("x11_p50 %s" % x11.get("glass_p50", "-1"))
print("x11_p95 %s" % x11.get("glass_p95", "-1"))
PY
  echo "== run $run ($(uptime))"
  tr '\n' ' ' <"$art/figures"
  echo
done

python3 - "$out" "$runs" <<'PY'
import statistics, sys
out, runs = sys.argv[1], int(sys.argv[2])
per = {}
for r in range(1, runs + 1):
    for line in open("%s/run%d/figures" % (out, r)):
        k, v = line.split()
        per.setdefault(k, []).append(float(v))
med = {k: statistics.median(v) for k, v in per.items()}
print("medians of %d runs (ms; lowest-highest):" % runs)
for k in per:
    print("  %-14s %8.1f   (%.1f-%.1f)" % (k, med[k], min(per[k]), max(per[k])))
goal = med["x11_p95"] + 30
print("Wayland change to shown p95 %.0f ms; goal the X11 share's p95 %.0f ms + 30 ms = %.0f ms: %s"
      % (med["wayland_p95"], med["x11_p95"], goal, "met" if med["wayland_p95"] <= goal else "missed"))
PY
echo "load: $(uptime)"
