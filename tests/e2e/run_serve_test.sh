#!/usr/bin/env bash
# run_serve_test.sh <build folder>: ./run.sh --serve against this build (PELTRIX_RUN_BUILD) on a
# free port: by default the server announces every module session, the documents and the upload
# node, and writes both addresses to BUILD/run/servers/PORT while it runs; --without leaves the
# named ones out (and the phone service off); an unknown module name is refused before anything
# starts; the address file goes when the server ends. The servers' folder and files are their
# user's alone (0700, 0600) under a caller's usual mask of 022.
set -euo pipefail
umask 022
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/support/wait_until.sh
. "$source/tests/support/wait_until.sh"
top=$(mktemp -d)
server=""
# shellcheck disable=SC2317  # run by the EXIT trap
finish() {
  [[ -z "$server" ]] || kill "$server" 2>/dev/null || true
  rm -rf "$top"
}
trap finish EXIT
fail() { echo "$*"; exit 1; }
export PELTRIX_RUN_BUILD=$build

# has <0|1> <line> <file>: whether the file holds that line is as expected.
has() { if (($1)); then grep -qx "$2" "$3"; elif grep -qx "$2" "$3"; then return 1; fi; }

# serve <sessions> <upload node 0|1> <documents 0|1> <phone off 0|1> [run.sh options...]
serve() {
  local sessions=$1 upload=$2 documents=$3 phone_off=$4
  shift 4
  local port
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  local file=$build/run/servers/$port
  (cd "$source" && exec ./run.sh --serve "$port" "$@") >"$top/server.log" 2>&1 &
  server=$!
  wait_until 60 test -f "$file" || fail "no address file for --serve $port $*: $(tail -5 "$top/server.log")"
  grep -qx "conference=127.0.0.1:$port" "$file" || fail "the address file names no conference: $(cat "$file")"
  local open
  open=$(find "$build/run/servers" -maxdepth 0 ! -perm 0700; find "$file" "$file.script" ! -perm 0600)
  [[ -z "$open" ]] || fail "--serve $*: open to others: $open"
  has "$upload" "upload=127.0.0.1:[0-9]*" "$file" || fail "--serve $*: the upload node in $(cat "$file")"
  grep -qx "sessions $sessions *" "$file.script" || fail "--serve $* announces $(grep sessions "$file.script")"
  has "$documents" documents "$file.script" || fail "--serve $*: the documents in $(cat "$file.script")"
  has "$phone_off" "phone service off" "$file.script" || fail "--serve $*: the phone in $(cat "$file.script")"
  kill "$server"
  wait "$server" || fail "the server ended with status $? after SIGTERM"
  server=""
  [[ ! -e "$file" ]] || fail "the address file outlived its server"
}

serve "1 2 4 5 6 7 8 16 20" 1 1 0
serve "1 2 5 6 7 8 16 20" 0 0 1 --without chat,uploads,phone,documents
if (cd "$source" && ./run.sh --serve 0 --without nothing) >"$top/refused.log" 2>&1; then
  fail "--without nothing was taken"
fi
grep -q 'not "nothing"' "$top/refused.log" || fail "the refusal does not name the module: $(cat "$top/refused.log")"
echo "run.sh --serve holds the whole meeting, and --without leaves modules out"
