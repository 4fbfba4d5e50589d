#!/usr/bin/env bash
# milestone_measure.sh [build folder] [idle seconds]: the milestone's figures for a release build
# (default build/release, with Peltrix and meeting_window_bench built: CORVANE_BENCH=ON), on an
# Xvfb of its own (1440 x 900) with openbox, each beside its peer and as a ratio:
# - launch: Peltrix started by scripts/start_meeting.sh with the site stub's launch link → the
#   meeting window mapped (process start time from /proc, mapping seen by polling every 10 ms),
#   beside the engine's own join in the same run ("CSimpleConfWrapper::Init" → "OnRoomJoin" in
#   the run's log) and the site stub's share (the sum of its answer times, --timing);
# - idle CPU: the joined program with its meeting window shown, user + system ms of CPU per
#   second over the idle time (default 60 s), beside meeting_window_bench --heartbeat-only (the
#   engine bridge's heartbeat alone) over the same time;
# - memory: PSS at that idle point beside meeting_window_bench --bare-window (one bare Qt Widgets
#   window of the meeting window's size) on the same display, each also by kind (heap, X shared
#   memory, the program's file, Qt, OpenGL, codecs, fonts: bench/pss_by_kind.py);
# - leaving: the leave panel's confirmation (Return after alt+F4) → the process ended.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
idle=${2:-60}
for f in app/Peltrix bench/meeting_window_bench; do
  [[ -x "$build/$f" ]] || { echo "milestone_measure.sh: no $build/$f; build it first" >&2; exit 1; }
done
export PELTRIX_XVFB_WM=1 PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$root/tests/support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  root=$1 build=$2 idle=$3
  work=$(mktemp -d)
  pids=()
  trap "kill \${pids[*]} 2>/dev/null || true; cp \"\$work\"/run/home/.local/share/Peltrix/Diagnosis/app-*.log /tmp/milestone-last-app.log 2>/dev/null; rm -rf \"\$work\"" EXIT
  hz=$(getconf CLK_TCK)
  now_ms() { echo $(($(date +%s%N) / 1000000)); }
  # The process start in ms since the epoch. The kernel counts it in clock ticks since boot; the
  # boot is taken as now less the uptime, read together, since /proc/stat'"'"'s btime drops the
  # boot'"'"'s fraction of a second (up to 999 ms early, the same in every run of one boot).
  started_ms() {
    local now up
    now=$(date +%s%N) up=$(cut -d" " -f1 /proc/uptime)
    echo $((now / 1000000 - ${up%.*} * 1000 - 10#${up#*.} * 10 + $(cut -d" " -f22 "/proc/$1/stat") * 1000 / hz))
  }
  cpu_ms() { awk -v hz="$hz" "{ print int((\$14 + \$15) * 1000 / hz) }" "/proc/$1/stat"; }
  pss_kb() { sed -n "s/^Pss: *\([0-9]*\) kB/\1/p" "/proc/$1/smaps_rollup"; }
  # The wall time of a log line "[YYYY-MM-DD HH:MM:SS.mmm]" in ms since the epoch.
  log_ms() { local t; t=$(grep -m1 "$1" "$2" | sed -n "s/^\[\([^]]*\)\].*/\1/p"); [[ -n "$t" ]] && echo $(($(date -u -d "${t% *} ${t#* }" +%s%N) / 1000000)); }
  ratio() { awk -v a="$1" -v b="$2" "BEGIN { if (b == 0) print \"-\"; else printf \"%.2f\", a / b }"; }

  "$root/scripts/start_meeting.sh" "$build" --run "$work/run" --timing >"$work/start.log" 2>&1 &
  pids+=($!)
  starter=$!
  for _ in $(seq 600); do [[ -s "$work/run/peltrix.pid" ]] && break; sleep 0.01; done
  pid=$(cat "$work/run/peltrix.pid")
  t0=$(started_ms "$pid")
  . "$root/tests/e2e/support/shown_windows.sh"
  # named <title regex>: the shown windows of Peltrix with that title, as the window manager shows
  # it (xdotool search --name reads WM_NAME alone, which Qt leaves empty on an untitled window).
  named() {
    local id
    for id in $(shown_windows "$pid" || true); do
      if [[ "$(xdotool getwindowname "$id" 2>/dev/null)" =~ $1 ]]; then echo "$id"; fi
    done
  }
  # The login window (with its joining overlay, titled "Peltrix" and 1008 wide), then the meeting
  # window (titled "会议名称：…" and 1290 wide), looked for in one walk: a login window shown
  # between two looks is missed (its step then reads "not seen"), never the meeting window.
  tl=0 win=""
  for _ in $(seq 3000); do
    for id in $(shown_windows "$pid" || true); do
      name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
      [[ "$name" =~ ^Peltrix$|^会议名称 ]] || continue
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p") || continue
      if [[ "$name" == Peltrix && "$w" == 1008 ]] && ((tl == 0)); then tl=$(now_ms); fi
      if [[ "$name" =~ ^会议名称 && ("$w" == 1290 || "$w" == 1291) ]]; then win=$id; fi
    done
    [[ -n "$win" ]] && break
    sleep 0.01
  done
  t1=$(now_ms)
  [[ -n "$win" ]] || { echo "no meeting window"; exit 1; }

  sleep 5  # the join banner fades; then nothing happens
  c0=$(cpu_ms "$pid")
  sleep "$idle"
  c1=$(cpu_ms "$pid")
  pss=$(pss_kb "$pid")
  kinds=$(python3 "$root/bench/pss_by_kind.py" "$pid" --files 8)
  "$build/bench/meeting_window_bench" --heartbeat-only >"$work/heartbeat.log" 2>&1 &
  heart=$!
  pids+=("$heart")
  "$build/bench/meeting_window_bench" --bare-window >"$work/bare.log" 2>&1 &
  bare=$!
  pids+=("$bare")
  for _ in $(seq 300); do grep -q ready "$work/heartbeat.log" && grep -q ready "$work/bare.log" && break; sleep 0.1; done
  sleep 5
  h0=$(cpu_ms "$heart")
  sleep "$idle"
  h1=$(cpu_ms "$heart")
  bare_pss=$(pss_kb "$bare")
  bare_kinds=$(python3 "$root/bench/pss_by_kind.py" "$bare")
  ours=$(awk -v a="$((c1 - c0))" -v s="$idle" "BEGIN { printf \"%.2f\", a / s }")
  peer=$(awk -v a="$((h1 - h0))" -v s="$idle" "BEGIN { printf \"%.2f\", a / s }")
  echo "idle CPU over $idle s: $ours ms/s beside the heartbeat-only process $peer ms/s, ratio $(ratio "$ours" "$peer")"
  echo "idle PSS: $((pss / 1024)) MB beside a bare Qt Widgets window $((bare_pss / 1024)) MB, ratio $(ratio "$pss" "$bare_pss")"
  echo "  by kind, Peltrix: ${kinds%%$'"'"'\n'"'"'*}"
  echo "  Peltrix'"'"'s largest ${kinds#*$'"'"'\n'"'"'}"
  echo "  by kind, the bare window: $bare_kinds"

  # Should openbox miss the key, the helper gives it again (tests/support/wait_until.sh).
  . "$root/tests/support/wait_until.sh"
  panel_shown() { [[ $(named "^Peltrix$" | wc -l) -gt 0 ]]; }
  manager_close "$win" panel_shown || { echo "the meeting window never became active"; exit 1; }
  panel_shown || { echo "no leave panel after alt+F4"; exit 1; }
  sleep 0.5
  x0=$(now_ms)
  xdotool key Return
  for _ in $(seq 6000); do kill -0 "$pid" 2>/dev/null || break; sleep 0.01; done
  kill -0 "$pid" 2>/dev/null && { echo "Peltrix still runs 60 s after the leave was confirmed"; exit 1; }
  x1=$(now_ms)
  rv=0
  wait "$starter" || rv=$?
  echo "leave confirmed -> process ended: $((x1 - x0)) ms (exit status $rv)"
  # The run'"'"'s log, read once the program has ended.
  log=$(ls "$work"/run/home/.local/share/Peltrix/Diagnosis/app-*.log)
  init=$(log_ms "CSimpleConfWrapper::Init" "$log")
  joined=$(log_ms "OnRoomJoin: result=0" "$log")
  stub=$(awk "/^took / { s += \$3 } END { printf \"%d\", s }" "$work/run/site_stub.log")
  launch=$((t1 - t0)) engine=$((joined - init))
  echo "launch link handed -> meeting window mapped: $launch ms"
  echo "  engine join (Init -> OnRoomJoin): $engine ms, ratio launch/engine $(ratio $launch $engine)"
  echo "  site stub answers: $stub ms in $(grep -c "^took " "$work/run/site_stub.log") answers, share $(ratio $stub $launch)"
  first=$(log_ms "^\[20" "$log")
  login="not seen"
  ((tl == 0)) || login="$((tl - t0)) ms"
  echo "  steps: start -> login window mapped $login, -> first engine log line $((first - t0)) ms, -> join Init $((init - t0)) ms," \
    "-> OnRoomJoin $((joined - t0)) ms, -> mapped $launch ms"
' milestone_measure "$root" "$build" "$idle"
