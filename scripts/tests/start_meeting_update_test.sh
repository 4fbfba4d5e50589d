#!/usr/bin/env bash
# start_meeting_update_test.sh: start_meeting.sh's --version-range and --update-url reach the
# site stub, whose launch INI (the answer the launch's version check reads) then names them; a
# start without them leaves the stub's own range, which takes any version; a range that is not
# LOW,HIGH of up to four numbers each is refused before anything starts. The "build" is a
# stand-in whose program reads the launch INI from the stub it was started beside and ends.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/build/app"
# The stub's addresses are in the run folder, above the program's home, before it starts.
cat >"$top/build/app/Peltrix" <<EOF
#!/bin/sh
. "\$HOME/../stub.env"
exec python3 -c 'import sys, urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1] + "/launch.ini").read().decode())' \\
  "http://127.0.0.1:\$http" >"$top/ini"
EOF
chmod +x "$top/build/app/Peltrix"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# start <expected status> <start_meeting.sh arguments...>: one start, its output in $out.
start() {
  local want=$1 rv=0
  shift
  rm -f "$top/ini"
  out=$(DISPLAY=:0 "$root/scripts/start_meeting.sh" "$top/build" --run "$top/run" "$@" 2>&1) || rv=$?
  [[ $rv == "$want" ]] || fail "start_meeting.sh $* exited $rv, not $want: $out"
}

# The arguments, then the launch INI's two lines they must give.
cases=(
  "--version-range 9.0.0.0,9.1 --update-url https://127.0.0.1:4433/Peltrix-9.0.zip|VersionRange=9.0.0.0,9.1|File1=https://127.0.0.1:4433/Peltrix-9.0.zip"
  "--update-url https://localhost/u.zip|VersionRange=0.0.0.0,999.0.0.0|File1=https://localhost/u.zip"
  "|VersionRange=0.0.0.0,999.0.0.0|File1=https://up.example/p.zip"
)
for c in "${cases[@]}"; do
  IFS='|' read -r arguments range file <<<"$c"
  # shellcheck disable=SC2086  # the case's arguments, split at spaces
  start 0 $arguments
  [[ -f "$top/ini" ]] || fail "the program did not read the launch INI ($arguments): $out"
  grep -qxF "$range" "$top/ini" || fail "no \"$range\" in the launch INI ($arguments): $(cat "$top/ini")"
  grep -qxF "$file" "$top/ini" || fail "no \"$file\" in the launch INI ($arguments): $(cat "$top/ini")"
done

for bad in 9 9.0,x 1.2.3.4.5,9 "9.0, 9.1" ""; do
  start 2 --version-range "$bad"
  [[ ! -f "$top/ini" ]] || fail "the program started with the range \"$bad\""
  [[ "$out" == *"bad version range"* ]] || fail "the range \"$bad\" was refused without saying why: $out"
done
echo "PASS"
