#!/usr/bin/env bash
# sixteen_tiles_measure.sh [build folder] [seconds]: the sixteen-tile figure of a release build
# (default build/release, configured with CORVANE_TESTS=ON for the engine client's camera files;
# Peltrix, corvane_engine_client and corvane_meeting_server built): the host 甲 showing the 16
# cameras of tests/e2e/sixteen_tiles.py (QVGA H.264, 15 fps each), its user + system CPU per wall
# second over the given time (default 30 s), its main thread's share, beside one core (1000 ms/s) and beside one ffmpeg
# (-threads 1 for each input) decoding the same 16 streams for as long, in the same run. Runs
# BENCH_RUNS times (default 5), the peer right after each measurement, with the load (uptime)
# of each run, the tile frames the host drew per second, its display turns per second and how
# often its main thread woke;
# prints each run and the medians with the ratios. The goal: at most 15 % of a core. Where the build
# has tests/e2e/tiles_floor, also the floor in the same run: those frames decoded on one thread,
# repacked to the engine's 4:2:2 and converted to the tiles' pixels, nothing drawn; and where it has
# tests/e2e/tiles_shown_floor, the same shown as they arrive in a bare Qt window, each under a
# name bar (the floor with the pictures shown).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
seconds=${2:-30}
runs=${BENCH_RUNS:-5}
for f in app/Peltrix tools/meeting_client/corvane_engine_client tools/test_conference_server/corvane_meeting_server; do
  [[ -x "$build/$f" ]] || { echo "sixteen_tiles_measure.sh: no $build/$f; build it first" >&2; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
ours=() peers=() mains=() floors=() showns=()
for ((run = 1; run <= runs; ++run)); do
  load=$(uptime | sed 's/.*load average: //')
  python3 "$root/tests/e2e/sixteen_tiles.py" "$build" "$build/tools/test_conference_server/corvane_meeting_server" \
    "$out/run$run" --engine-client "$build/tools/meeting_client/corvane_engine_client" --measure "$seconds" \
    >"$out/run$run.log" 2>&1 || { cat "$out/run$run.log"; echo "sixteen_tiles_measure.sh: run $run failed" >&2; exit 1; }
  a=$(sed -n 's/^measure peltrix_ms_per_s //p' "$out/run$run.log")
  b=$(sed -n 's/^measure ffmpeg_ms_per_s //p' "$out/run$run.log")
  c=$(sed -n 's/^measure peltrix_main_ms_per_s //p' "$out/run$run.log")
  r=$(sed -n 's/^measure received_share //p' "$out/run$run.log")
  d=$(sed -n 's/^measure drawn_frames_per_s //p' "$out/run$run.log")
  t=$(sed -n 's/^measure display_turns_per_s //p' "$out/run$run.log")
  w=$(sed -n 's/^measure peltrix_main_wakes_per_s //p' "$out/run$run.log")
  f=$(sed -n 's/^measure floor_ms_per_s //p' "$out/run$run.log")
  g=$(sed -n 's/^measure shown_floor_ms_per_s //p' "$out/run$run.log")
  gr=$(sed -n 's/^measure shown_floor_frames_per_s //p' "$out/run$run.log")
  echo "run $run (load $load): Peltrix $a ms/s (main thread $c, woken ${w:--} times/s), ffmpeg -threads 1 decoding the 16 streams $b ms/s;" \
    "received $r of the streams' bytes; drew ${d:--} tile frames/s (all: 240) in ${t:--} display turns/s;" \
    "floor (decode, 4:2:2, the tiles' conversion) ${f:--} ms/s; shown in a bare window ${g:--} ms/s (${gr:--} frames/s)"
  sed -n 's/^measure threads /  by thread (ms\/s): /p' "$out/run$run.log"
  ours+=("$a") peers+=("$b") mains+=("$c")
  [[ -n "$f" ]] && floors+=("$f")
  [[ -n "$g" ]] && showns+=("$g")
done
median() { printf "%s\n" "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
m=$(median "${ours[@]}") p=$(median "${peers[@]}") mm=$(median "${mains[@]}")
echo "16 tiles, $seconds s, median of $runs: Peltrix $m ms/s = $(awk -v m="$m" 'BEGIN { printf "%.1f", m / 10 }') % of one core" \
  "(main thread $mm ms/s)" \
  "(goal <= 15 %); ffmpeg decoding the same streams $p ms/s; ratio Peltrix/ffmpeg" \
  "$(awk -v a="$m" -v b="$p" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }'); load $(uptime | sed 's/.*load average: //')"
if ((${#floors[@]})); then
  fl=$(median "${floors[@]}")
  echo "floor (the streams decoded, repacked to 4:2:2 and converted to the tiles' pixels) $fl ms/s:" \
    "floor/ffmpeg $(awk -v a="$fl" -v b="$p" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }')," \
    "Peltrix/floor $(awk -v a="$m" -v b="$fl" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }')"
fi
if ((${#showns[@]})); then
  sh=$(median "${showns[@]}")
  echo "floor shown (the same, each picture shown under a name bar in a bare Qt window as it arrives) $sh ms/s:" \
    "shown floor/ffmpeg $(awk -v a="$sh" -v b="$p" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }')," \
    "Peltrix/shown floor $(awk -v a="$m" -v b="$sh" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }')"
fi
