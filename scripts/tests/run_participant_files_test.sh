#!/usr/bin/env bash
# run_participant_files_test.sh: what ./run.sh --as NAME makes under the run folders (the run
# folder, the stub's log and files, devices.env, the sample microphone, the test picture, the
# program's output and what the program writes) is its user's alone, 0700 folders and 0600
# files, under a caller's usual mask of 022; and a second ./run.sh --as NAME while the first runs
# is refused with status 3 and leaves every file of the running participant as it was, the
# played sound that the running copy writes into above all. The "build" is a stand-in
# (PELTRIX_RUN_BUILD) whose program writes into its played file, as the engine's file device
# does, and then runs until stopped.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/support/wait_until.sh
. "$root/tests/support/wait_until.sh"
umask 022
top=$(mktemp -d)
first=""
# shellcheck disable=SC2317  # run by the EXIT trap
finish() {
  if [[ -n "$first" ]]; then
    kill "$first" 2>/dev/null || true
    wait "$first" 2>/dev/null || true
  fi
  rm -rf "$top"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir -p "$top/build/app"
# The played file stays open in the program, as the engine's file device keeps it.
cat >"$top/build/app/Peltrix" <<EOF
#!/bin/sh
exec 3>>"\$CORVANE_AUDIO_PLAYOUT"
echo heard >&3
touch "$top/started"
exec sleep 600
EOF
chmod 0755 "$top/build/app/Peltrix"
run=$top/build/run/people/ann
# The file devices and the test picture whatever this machine has; nothing of the caller's.
# Run in a subshell of its own (&, $(...)), which becomes run.sh, so the first start's pid is
# the start's own, to be stopped as Ctrl-C would.
start() {
  cd "$root"
  exec env -u CORVANE_AUDIO_BACKEND -u CORVANE_AUDIO_CAPTURE -u CORVANE_AUDIO_PLAYOUT \
    -u PELTRIX_CAMERA_SOURCES -u PELTRIX_TEST_STATE_DIR DISPLAY=:0 PELTRIX_RUN_BUILD="$top/build" \
    ./run.sh --as ann --test-devices
}
start >"$top/first.log" 2>&1 &
first=$!
# Started, and nothing more to write: the program has run, and the start has written its pid.
started() { [[ -e "$top/started" && -s "$run/peltrix.pid" ]]; }
wait_until 60 started || fail "the first start did not start the program: $(cat "$top/first.log")"

for made in devices.env microphone.wav camera.y4m played.wav peltrix.log site_stub.log stub.env; do
  [[ -f "$run/$made" ]] || fail "the first start made no $made: $(ls -A "$run")"
done
open=$(find "$top/build/run" \( \( -type d ! -perm 0700 \) -o \( ! -type d ! -perm 0600 \) \) -printf '%m %P\n')
[[ -z "$open" ]] || fail "open to others under the run folders:"$'\n'"$open"

# Each file by inode, change time and size (a rewrite in place, as of devices.env, shows too).
files() { (cd "$run" && find . -type f ! -name .run.lock -printf '%i %C@ %s %p\n' | sort -k4); }
before=$(files)
rv=0
out=$(start 2>&1) || rv=$?
[[ $rv == 3 ]] || fail "the second start exited $rv, not 3: $out"
[[ "$out" == *"is in use by another start"* ]] || fail "the second start did not say the folder is in use: $out"
after=$(files)
[[ "$before" == "$after" ]] || fail "the refused start changed the running participant's files:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
grep -qx heard "$run/played.wav" || fail "what the running copy heard is gone"
echo "PASS"
