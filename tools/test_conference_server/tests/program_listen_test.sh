#!/usr/bin/env bash
# program_listen_test.sh <corvane_meeting_server>: the server program on a named port.
#   - A port another program listens on: exit status 1, and "cannot listen on ADDRESS:PORT" is
#     the first line on standard error, before any line of the engine's log; nothing on
#     standard output.
#   - Killed while a client still holds its connection, the server listens on the same port
#     again at once.
set -euo pipefail
server=$1
. "$(dirname "${BASH_SOURCE[0]}")/../../../tests/support/wait_until.sh"
top=$(mktemp -d)
pids=()
# shellcheck disable=SC2317  # run by the EXIT trap
finish() {
  exec 2>/dev/null  # no job notices
  for pid in "${pids[@]}"; do kill -9 "$pid" || true; done
  rm -rf "$top"
}
trap finish EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0

# A listener of another program holds a free port; it prints the port once it listens.
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
print(s.getsockname()[1], flush=True); time.sleep(120)' >"$top/held" &
pids+=($!)
wait_until 20 test -s "$top/held"
held=$(head -1 "$top/held")
rv=0
"$server" --bind 127.0.0.1 --port "$held" --meeting 8830021 >"$top/out" 2>"$top/err" || rv=$?
[[ $rv == 1 ]] || { echo "FAIL: exit status $rv on a held port" >&2; cat "$top/err" >&2; exit 1; }
first=$(head -1 "$top/err")
[[ "$first" == "cannot listen on 127.0.0.1:$held: "* ]] || { echo "FAIL: first line '$first'" >&2; exit 1; }
[[ ! -s "$top/out" ]] || { echo "FAIL: standard output not empty" >&2; cat "$top/out" >&2; exit 1; }

# Killed with a client connected: the same port again at once.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$server" --bind 127.0.0.1 --port "$port" --meeting 8830021 >"$top/out1" 2>/dev/null &
first_server=$!
pids+=("$first_server")
wait_until 30 grep -q "^listening 127.0.0.1:$port" "$top/out1"
python3 -c "
import socket, time
s = socket.create_connection(('127.0.0.1', $port)); print('connected', flush=True); time.sleep(60)" >"$top/client" &
pids+=($!)
wait_until 20 grep -q connected "$top/client"
kill -9 "$first_server"
wait "$first_server" 2>/dev/null || true
"$server" --bind 127.0.0.1 --port "$port" --meeting 8830021 >"$top/out2" 2>"$top/err2" &
pids+=($!)
if ! wait_until 30 grep -q "^listening 127.0.0.1:$port" "$top/out2"; then
  echo "FAIL: no second listen on $port" >&2
  head -3 "$top/err2" >&2
  exit 1
fi
echo PASS
