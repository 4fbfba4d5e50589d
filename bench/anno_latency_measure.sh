#!/usr/bin/env bash
# anno_latency_measure.sh [build folder] [strokes]: the stroke latency of annotations for a
# release build (default build/release, with Peltrix, corvane_meeting_server and
# corvane_doc_client built), from the annotation end-to-end run (tests/e2e/annotation_xvfb_test.sh)
# with PELTRIX_ANNO_STROKES: after its walk, 乙 draws that many pen strokes (default 20) of 45
# moves 8 ms apart with xdotool and 甲 watches, both stamping on the steady clock
# (PELTRIX_ANNO_TRACE); between them, the same steps go from one corvane_doc_client to another
# in the same run, the floor. The X server draws with llvmpipe, as the Xvfb test tier does.
# It prints p50, p95 and the longest of the pen tip after pen-down, each batch after its 15th
# point, the whole stroke after pen-up and the floor, with how many of each stroke's mouse
# events the drawer took. Goals (p95): tip <= 60 ms, batch <= 60 ms, whole <= 100 ms, each
# <= floor + 30 ms. The run's files stay in <build>/bench-results/anno_latency.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
strokes=${2:-20}
server=$build/tools/test_conference_server/corvane_meeting_server
doc_client=$build/tools/meeting_client/corvane_doc_client
for f in "$build/app/Peltrix" "$server" "$doc_client"; do
  [[ -x "$f" ]] || { echo "anno_latency_measure.sh: no $f; build it first" >&2; exit 1; }
done
export GALLIUM_DRIVER=llvmpipe PELTRIX_ANNO_STROKES=$strokes
echo "uptime before: $(uptime)"
"$root/tests/e2e/annotation_xvfb_test.sh" "$build" "$server" "$doc_client" "$build/bench-results/anno_latency" \
  "$root/tests/e2e/golden"
echo "uptime after: $(uptime)"
