#!/usr/bin/env bash
# chat_latency_measure.sh [build folder] [messages]: chat latency on loopback for a release build
# (default build/release, with Peltrix, corvane_meeting_server and corvane_engine_client built),
# on an Xvfb of its own (1440 x 900) with openbox, beside its peer in the same run:
# - ours: messages (default 200) typed with xdotool into 甲's chat window and sent with Return,
#   each once 乙 has painted the one before, from 甲's send key to 乙's first paint of its row
#   (both on the monotonic clock, read from the "chat" sections of their PELTRIX_TEST_STATE_FILE);
# - peer: as many messages between two corvane_engine_client members of one meeting, from the
#   command written to the receiver's event line read, the sends as far apart as ours were.
# It prints p50, p95 and the longest of both, and the ratio of the p95s. Goal: ours p95 <= 50 ms.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
count=${2:-200}
for f in app/Peltrix tools/test_conference_server/corvane_meeting_server tools/meeting_client/corvane_engine_client; do
  [[ -x "$build/$f" ]] || { echo "chat_latency_measure.sh: no $build/$f; build it first" >&2; exit 1; }
done
export PELTRIX_XVFB_WM=1 PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$root/tests/support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  root=$1 build=$2 count=$3
  . "$root/tests/support/wait_until.sh"
  top=$(mktemp -d)
  pids=()
  trap "kill \${pids[*]} 2>/dev/null || true; wait 2>/dev/null || true; rm -rf \"\$top\"" EXIT
  fail() { echo "chat_latency_measure.sh: $*" >&2; exit 1; }
  printf "sessions 4 5 6 16\n" >"$top/script"
  "$build/tools/test_conference_server/corvane_meeting_server" --bind 127.0.0.1 --meeting 8830021 \
    --script "$top/script" >"$top/server.log" 2>/dev/null &
  pids+=($!)
  listening() { grep -q "^listening 127.0.0.1:[0-9]" "$top/server.log" && [[ -z "$(tail -c 1 "$top/server.log")" ]]; }
  wait_until 60 listening || fail "the conference server did not listen"
  port=$(sed -n "s/^listening 127.0.0.1://p" "$top/server.log")

  . "$root/tests/e2e/chat_windows.sh"
  # start <run> <name> [option...]: Peltrix in the meeting, its meeting window shown; sets pid.
  start() {
    PELTRIX_TEST_STATE_FILE=$top/$1.json "$root/scripts/start_meeting.sh" "$build" --run "$top/$1" \
      --conference "localhost:$port" --name "$2" "${@:3}" >"$top/start_$1.log" 2>&1 &
    pids+=($!)
    wait_until 60 test -s "$top/$1/peltrix.pid" || fail "the $1 run started no Peltrix"
    pid=$(cat "$top/$1/peltrix.pid")
    wait_until 120 found "$pid" 1290 || fail "no meeting window in the $1 run"
  }
  start first 甲 --host
  first_pid=$pid meeting1=$window
  start second 乙
  second_pid=$pid meeting2=$window
  # 乙'"'"'s chat window goes to the right, clear of the chat item 甲'"'"'s meeting window is pressed at.
  wait_until 120 chat_opened "$second_pid" "$meeting2" || fail "no chat window for 乙"
  xdotool windowmove "$window" 870 0
  wait_until 120 chat_opened "$first_pid" "$meeting1" || fail "no chat window for 甲"
  chat1=$window
  xdotool windowmove "$chat1" 0 200
  wait_until 30 focused "$chat1" || fail "甲'"'"'s chat window took no focus"
  xdotool mousemove --window "$chat1" --sync 200 560 click 1

  # The engine clients'"'"' conference configuration.
  printf "<conf/>" >"$top/conf.xml"
  python3 - "$top" "$count" "$chat1" "$build/tools/meeting_client/corvane_engine_client" "$port" <<"PY"
import json, queue, subprocess, sys, threading, time
top, count, chat, client, port = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]

def rows(run):
    try:
        with open("%s/%s.json" % (top, run), encoding="utf-8") as f:
            return json.load(f)["chat"]["rows"]
    except (OSError, ValueError, KeyError):
        return []

def row_time(run, text, deadline=60):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        for r in rows(run):
            if r["kind"] == "message" and r["runs"] == [text] and r["steadyNs"]:
                return r["steadyNs"]
        time.sleep(0.002)
    sys.exit("no row %s in the %s run" % (text, run))

def figures(ms):
    ms = sorted(ms)
    return ms[len(ms) // 2], ms[min(len(ms) - 1, len(ms) * 95 // 100)], ms[-1]

ours, sends = [], []
for i in range(count):
    text = "m%04d" % i
    subprocess.run(["xdotool", "type", "--delay", "0", text], check=True)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)
    painted = row_time("second", text)
    sent = row_time("first", text)
    ours.append((painted - sent) / 1e6)
    sends.append(sent / 1e9)
# The peer is offered the same load: its sends as far apart as ours were (a member sending as fast
# as it hears its own messages back has its engine refuse a send now and then).
gaps = sorted(b - a for a, b in zip(sends, sends[1:]))
interval = gaps[len(gaps) // 2] if gaps else 0

# Each member'"'"'s lines are read as they come (a member whose output nobody reads stops once its
# pipe is full), and the server'"'"'s cache of the messages above arrives first: a message counts
# when its own text is read.
class Member:
    def __init__(self, uid, name):
        self.p = subprocess.Popen([client, "--conf", top + "/conf.xml"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()
        self.send("join localhost:%s 8830021 %d %s 8" % (port, uid, name))

    def read(self):
        for line in self.p.stdout:
            self.lines.put(line)
            self.last = line

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def until(self, fragment, sender=None):
        end = time.monotonic() + 60
        while time.monotonic() < end:
            try:
                if fragment in self.lines.get(timeout=1):
                    return
            except queue.Empty:
                pass
        sys.exit("no engine client line with %s; the last: %s; the sender'"'"'s last: %s" %
                 (fragment, getattr(self, "last", "")[:120], getattr(sender, "last", "")[:120]))

a, b = Member(5000000021, "A"), Member(5000000022, "B")
for m in (a, b):
    m.until("chat join 1")
peer = []
start = time.monotonic()
for i in range(count):
    text = "e%04d" % i
    time.sleep(max(0.0, start + interval - time.monotonic()))
    start = time.monotonic()
    a.send("chat public %s %s" % (text, text))
    b.until("text=[<span>%s</span>]" % text, a)
    peer.append((time.monotonic() - start) * 1000)
for m in (a, b):
    m.send("quit")
    m.p.stdin.close()
    m.p.wait(timeout=30)
o, e = figures(ours), figures(peer)
print("chat latency ours (甲 send key to 乙 first paint, %d messages): p50 %.1f ms, p95 %.1f ms, max %.1f ms" % ((count,) + o))
print("chat latency peer (engine client to engine client, %d messages): p50 %.1f ms, p95 %.1f ms, max %.1f ms" % ((count,) + e))
print("send interval %.1f ms, as ours" % (interval * 1000))
print("ratio p95 ours/peer %.2f; goal p95 <= 50 ms: %s" % (o[1] / e[1] if e[1] else float("nan"), "met" if o[1] <= 50 else "missed"))
PY
  uptime
' chat_latency_measure "$root" "$build" "$count"
