#!/usr/bin/env bash
# readme_two_participants_xvfb_test.sh <build folder> <artifacts folder>: runs the README's recipe
# for two people on the test conference server, its commands exactly as written there (between
# the "two participants" markers), from the checkout, against this build (PELTRIX_RUN_BUILD), on
# an Xvfb screen of 1440 x 900 with openbox. Each command starts once the one before shows its
# result, as the README says: the server its "listening" line, a participant its attendee data.
# Both participants must then list each other, each from its own run folder.
set -euo pipefail
build=$(cd "$1" && pwd)
artifacts=$2
# A run starts from an empty folder: an earlier run's output files would answer its waits.
rm -rf "$artifacts"
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source=$(cd "$here/../.." && pwd)
mapfile -t commands < <(sed -n '/<!-- two participants: begin -->/,/<!-- two participants: end -->/p' \
  "$source/README.md" | grep '^\./run\.sh ')
((${#commands[@]} == 3)) || { echo "the README recipe has ${#commands[@]} commands, not 3"; exit 1; }
export PELTRIX_XVFB_WM=1
export PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  build=$1 artifacts=$2 source=$3
  shift 3
  commands=("$@")
  top=$(mktemp -d)
  pids=()
  finish() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    cp "$top"/*.json "$artifacts/" 2>/dev/null || true
    rm -rf "$top"
  }
  trap finish EXIT
  fail() { echo "$*"; exit 1; }
  export PELTRIX_RUN_BUILD=$build PELTRIX_TEST_STATE_DIR=$top
  # step <n> <log>: the README command n, run in the checkout as a user types it.
  step() {
    (cd "$source" && exec bash -c "${commands[$1]}") >"$artifacts/$2.log" 2>&1 &
    pids+=($!)
    echo "started: ${commands[$1]}"
  }
  # names <file>: the participants the attendee data lists, by name, sorted.
  names() {
    python3 -c "import json, sys; print(\" \".join(sorted(p[\"userName\"] for p in json.load(open(sys.argv[1], encoding=\"utf-8\"))[\"participants\"])))" "$1" 2>/dev/null || true
  }
  # until_listed <file> <names> <what>: waits (a sanitizer build under load joins slowly).
  until_listed() {
    for _ in $(seq 1200); do
      [[ "$(names "$1")" != "$2" ]] || return 0
      for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null || fail "$3: a command ended early (logs in $artifacts)"; done
      sleep 0.1
    done
    fail "$3: $1 lists \"$(names "$1")\", not \"$2\""
  }

  step 0 server
  for _ in $(seq 300); do
    ! grep -q "^listening 127.0.0.1:" "$artifacts/server.log" || break
    kill -0 "${pids[0]}" 2>/dev/null || fail "the server ended early: $(cat "$artifacts/server.log")"
    sleep 0.1
  done
  grep -q "^listening 127.0.0.1:" "$artifacts/server.log" || fail "the server did not listen"
  step 1 ann
  until_listed "$top/ann.json" "ann" "ann alone"
  step 2 bo
  until_listed "$top/bo.json" "ann bo" "bo"
  until_listed "$top/ann.json" "ann bo" "ann"
  # Each ran from its own folder, with its own home.
  for name in ann bo; do
    [[ -d "$build/run/people/$name/home/.config/Peltrix" ]] || fail "no run folder of its own for $name"
  done
  import -window root "$artifacts/two_participants.png"
  echo "ann and bo meet through the README recipe"
' bash "$build" "$artifacts" "$source" "${commands[@]}"
