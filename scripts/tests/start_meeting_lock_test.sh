#!/usr/bin/env bash
# start_meeting_lock_test.sh: a second start_meeting.sh in a run folder that a start holds says
# the folder is in use, exits 3 and leaves the folder as the first start made it (its settings,
# stub log, pid file and runtime folder); once the first start is gone the folder is free again,
# and the program starts with an empty runtime folder: the one-copy lock a killed copy left
# named a process id that may since belong to another program. The "build" is a stand-in whose
# program lists its runtime folder and ends, and the lock is held the way a running start holds it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
top=$(mktemp -d)
holder=""
# shellcheck disable=SC2317  # run by the EXIT trap
finish() {
  [[ -z "$holder" ]] || kill "$holder" 2>/dev/null || true
  rm -rf "$top"
}
trap finish EXIT
mkdir -p "$top/build/app" "$top/run/home/.config/Peltrix" "$top/run/home/run/peltrix"
# shellcheck disable=SC2016  # expanded by the stand-in program
printf '#!/bin/sh\nls -A "$XDG_RUNTIME_DIR" >"%s/seen" 2>&1\n' "$top" >"$top/build/app/Peltrix"
chmod +x "$top/build/app/Peltrix"
# What the first start wrote.
printf '[General]\nServerIP=localhost\nServerPort=4433\n' >"$top/run/home/.config/Peltrix/Peltrix.conf"
echo "first stub log" >"$top/run/site_stub.log"
echo 4242 >"$top/run/peltrix.pid"
printf '4242\nPeltrix\n%s\n' "$(hostname)" >"$top/run/home/run/peltrix/instance.lock"
before=$(cd "$top/run" && find . -type f ! -name .run.lock -exec md5sum {} + | sort)
# The first start's lock, held by a process of its own until killed.
(
  exec 7>>"$top/run/.run.lock"
  flock 7
  exec sleep 600
) &
holder=$!
for _ in $(seq 200); do
  ! flock -n "$top/run/.run.lock" true || { sleep 0.05; continue; }
  break
done
if flock -n "$top/run/.run.lock" true; then
  echo "FAIL: the stand-in holder did not take the lock" >&2
  exit 1
fi

rv=0
out=$("$root/scripts/start_meeting.sh" "$top/build" --run "$top/run" 2>&1) || rv=$?
if [[ $rv != 3 ]]; then
  echo "FAIL: the second start exited $rv, not 3: $out" >&2
  exit 1
fi
if [[ "$out" != *"is in use by another start"* ]]; then
  echo "FAIL: the second start did not say the folder is in use: $out" >&2
  exit 1
fi
after=$(cd "$top/run" && find . -type f ! -name .run.lock -exec md5sum {} + | sort)
if [[ "$before" != "$after" ]]; then
  echo "FAIL: the second start changed the run folder:" >&2
  diff <(echo "$before") <(echo "$after") >&2 || true
  exit 1
fi

# The first start gone, the folder is free: this start runs (the stand-in program ends at once;
# a named server needs no stub, a display no Xvfb).
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=""
rv=0
out=$(DISPLAY=:0 "$root/scripts/start_meeting.sh" "$top/build" --run "$top/run" --server localhost:4433 2>&1) || rv=$?
if [[ $rv != 0 ]]; then
  echo "FAIL: the start in a free folder exited $rv: $out" >&2
  exit 1
fi
if [[ "$out" == *"is in use"* ]]; then
  echo "FAIL: a free folder was refused: $out" >&2
  exit 1
fi
if [[ ! -f "$top/seen" || -s "$top/seen" ]]; then
  echo "FAIL: the program's runtime folder was not empty: $(cat "$top/seen" 2>/dev/null || echo "(not started)")" >&2
  exit 1
fi
echo "PASS"
