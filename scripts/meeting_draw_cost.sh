#!/usr/bin/env bash
# meeting_draw_cost.sh BUILD COPIES CAMERAS OUT: what COPIES (1 to 3) copies of Peltrix burn in one
# meeting on the test conference server under Xvfb with openbox (as the e2e tests start them),
# with nothing happening (CAMERAS 0) or with each copy's FIFO camera fed by ffmpeg at 10 frames
# a second and the host's own camera opened from its tool bar (CAMERAS 1). After 20 s to settle,
# SAMPLES (default "1 2 3 4 5") samples of 12 s each append one line per copy to OUT/samples.txt:
# CPU seconds a minute and minor page faults a second (/proc/PID/stat), and paints a second with
# their pixels by widget class and frames a second by window (PELTRIX_PAINT_COUNTS). Pin it for
# figures: taskset -c 11,12 scripts/meeting_draw_cost.sh build/asan 2 0 /tmp/out
set -euo pipefail
(($# == 4)) || { echo "usage: meeting_draw_cost.sh BUILD COPIES CAMERAS OUT" >&2; exit 2; }
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd) n=$2 cam=$3 out=$4
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC QT_SCALE_FACTOR=1 QT_QPA_PLATFORMTHEME='' \
  FONTCONFIG_FILE=$src/tests/support/qt/fonts.conf \
  LSAN_OPTIONS=suppressions=$src/tests/support/qt/lsan.supp:print_suppressions=0 \
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:strict_string_checks=0:intercept_tls_get_addr=0 GALLIUM_DRIVER=llvmpipe
export PELTRIX_XVFB_WM=1 PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24"
mkdir -p "$out"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$src/tests/support/qt/xvfb_run.sh" bash -c '
set -euo pipefail
src=$1 build=$2 n=$3 cam=$4 out=$5
. "$src/tests/support/wait_until.sh"; . "$src/tests/e2e/support/shown_windows.sh"
top=$(mktemp -d); pids=(); runs=()
finish() { cp "$top"/paint*.txt "$out/" 2>/dev/null || true; kill "${runs[@]}" "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$top"; }
trap finish EXIT
printf "sessions 1 2\n" >"$top/script"
"$build/tools/test_conference_server/corvane_meeting_server" --bind 127.0.0.1 --meeting 8830021 --script "$top/script" >"$top/server.log" 2>"$top/server.err" &
pids+=($!)
listening() { grep -qs "^listening 127.0.0.1:[0-9]" "$top/server.log" && [[ -z "$(tail -c 1 "$top/server.log")" ]]; }
wait_until 60 listening
port=$(sed -n "s/^listening 127.0.0.1://p" "$top/server.log")
names=(甲 乙 丙)
conf="<conf><audio enable=\"true\"/><video enable=\"true\" maxfps=\"5\"/></conf>"
declare -A ppid
win() { local id w; for id in $(shown_windows "$1" 2>/dev/null); do w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p"); [[ "$w" == 1290 || "$w" == 1291 ]] && { echo $id; return 0; }; done; return 1; }
for ((i = 0; i < n; i++)); do
  extra=()
  ((i == 0)) && extra=(--host)
  envs=(PELTRIX_PAINT_COUNTS=$top/paint$i.txt PELTRIX_TEST_STATE_FILE=$top/r$i.json)
  if ((cam)); then
    mkfifo "$top/camera$i.fifo"
    ffmpeg -nostdin -v error -re -f lavfi -i "smptebars=size=320x240:rate=10" -t 900 -f yuv4mpegpipe -pix_fmt yuv420p -y "$top/camera$i.fifo" 2>/dev/null &
    pids+=($!)
    envs+=("PELTRIX_CAMERA_SOURCES=cam$i|Camera $i|$top/camera$i.fifo")
  fi
  env "${envs[@]}" "$src/scripts/start_meeting.sh" "$build" --run "$top/r$i" --conference "localhost:$port" --name "${names[i]}" --conf "$conf" "${extra[@]}" >"$top/start$i.log" 2>&1 &
  runs+=($!)
  wait_until 60 test -s "$top/r$i/peltrix.pid"
  ppid[$i]=$(cat "$top/r$i/peltrix.pid")
  wait_until 120 win "${ppid[$i]}" >/dev/null
done
if ((cam)); then
  # The host opens its camera from the video item of its tool bar, pressed again while it had no
  # effect; its tile then draws at every copy.
  W=$(win "${ppid[0]}"); info=$(xwininfo -id "$W")
  X=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info"); Y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
  own_tile() { local line; line=$(python3 "$src/tests/e2e/video_tiles.py" "$top/r0.json" 甲 2>/dev/null) || return 1; read -r tx ty tw th vx vy vw vh rest <<<"$line"; [[ "$vw" != 0 ]]; }
  for _ in 1 2 3 4 5 6; do
    own_tile && break
    xdotool windowactivate "$W" 2>/dev/null || true
    xdotool mousemove --sync $((X + 50)) $((Y + 222)); xdotool mousemove --sync $((X + 60)) $((Y + 222)) click 1
    wait_until 20 own_tile && break
  done
  own_tile || echo "NO CAMERA TILE"
fi
sleep 20
# utime + stime (clock ticks) and minor faults of one process
usage_of() { awk "{print \$14+\$15, \$10}" /proc/$1/stat; }
for s in ${SAMPLES:-1 2 3 4 5}; do
  for ((i = 0; i < n; i++)); do read -r c0 f0 < <(usage_of ${ppid[$i]}); a0[$i]=$c0; m0[$i]=$f0; cp "$top/paint$i.txt" "$top/p0_$i" 2>/dev/null || : >"$top/p0_$i"; done
  t0=$(date +%s.%N); sleep 12; t1=$(date +%s.%N)
  for ((i = 0; i < n; i++)); do
    read -r c1 f1 < <(usage_of ${ppid[$i]})
    cp "$top/paint$i.txt" "$top/p1_$i" 2>/dev/null || : >"$top/p1_$i"
    python3 - "$i" "$s" "$t0" "$t1" "${a0[$i]}" "$c1" "${m0[$i]}" "$f1" "$top/p0_$i" "$top/p1_$i" >>"$out/samples.txt" <<"PY"
import sys
i, s, t0, t1, c0, c1, f0, f1, p0, p1 = sys.argv[1:]
dt = float(t1) - float(t0); hz = 100
def rd(p):
    d = {}
    for line in open(p):
        k1, k2, c, px = line.split(); d[k1 + " " + k2] = (int(c), int(px))
    return d
a, b = rd(p0), rd(p1)
pdt = (b.get("time ms", (0, 0))[0] - a.get("time ms", (0, 0))[0]) / 1000 or dt
a.pop("time ms", None); b.pop("time ms", None)
parts = []
for k in sorted(b, key=lambda k: -(b[k][0] - a.get(k, (0, 0))[0])):
    dc = b[k][0] - a.get(k, (0, 0))[0]; dp = b[k][1] - a.get(k, (0, 0))[1]
    if dc: parts.append("%s=%.1f/s(%.0fkpx/s)" % (k.replace(" ", ":"), dc / pdt, dp / pdt / 1000))
print("copy%s sample%s cpu_s_per_min=%.2f minflt_per_s=%.0f %s" % (i, s, (int(c1) - int(c0)) / hz / dt * 60, (int(f1) - int(f0)) / dt, " ".join(parts[:14])))
PY
  done
done
' bash "$src" "$build" "$n" "$cam" "$out"
