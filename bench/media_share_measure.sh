#!/usr/bin/env bash
# media_share_measure.sh [build folder]: the shared media file's figures (default build/release;
# Peltrix and corvane_meeting_server built), from one run of tests/e2e/media_xvfb_test.sh with
# its measuring switch (PELTRIX_MEDIA_MEASURE) and a 120 s clip (the run's steps and the CPU
# window outlast 60 s under the sanitizers): 甲 shares the marked clip, 乙 draws it
# (media log) and plays its sound into a WAV (file audio backend), each figure beside its peer:
# - frames late: 乙's draws from the play press to the pause; the anchor is the median of
#   (draw - k / 30) over the first second; a frame is late when drawn more than 1/30 s after its
#   slot, or never drawn (goal 1 %);
# - A/V offset: each beep's onset in 乙's WAV, placed by the backend's logged time of the file's
#   first sample, against the draw of frame 30 n (n the beep's second, counted from the clip's
#   first beep); p50 and p95 (goal p95 80 ms); and each side against 甲's player clock;
# - CPU of 乙 over 30 s of steady play beside ffplay showing the clip in a 1280 x 720 window on an
#   Xvfb of the same kind (goal 1.3 x); ffplay -nodisp and ffmpeg -re ... -f null - reported;
# - latency: play press → 乙's first frame, and slider release → 乙's first frame from the new
#   place, each beside the kernel's own start or seek in 甲's log (goal 1 s each).
# Prints the figures and the machine's load (uptime); MEDIA_MEASURE_KEEP=1 keeps the run's files.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
server=$build/tools/test_conference_server/corvane_meeting_server
for f in "$build/app/Peltrix" "$server"; do
  [[ -x "$f" ]] || { echo "media_share_measure.sh: no $f; build it first" >&2; exit 1; }
done
# The tests' pinned environment: the run finds its windows by their size.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC QT_SCALE_FACTOR=1 QT_QPA_PLATFORMTHEME=
export FONTCONFIG_FILE=$root/tests/support/qt/fonts.conf
# Software OpenGL by llvmpipe, as the Xvfb tests draw (ffplay's window included).
export GALLIUM_DRIVER=llvmpipe
out=$(mktemp -d)
PELTRIX_MEDIA_MEASURE=$out PELTRIX_MEDIA_SECONDS=120 "$root/tests/e2e/media_xvfb_test.sh" "$build" "$server" "$out/artifacts" >"$out/run.log" 2>&1 ||
  { cat "$out/run.log"; echo "media_share_measure.sh: the media run failed; its files are in $out" >&2; exit 1; }
# MEDIA_MEASURE_KEEP=1 keeps the run's logs, media log and sound for a closer look.
if [[ -n "${MEDIA_MEASURE_KEEP:-}" ]]; then echo "media_share_measure.sh: the run's files stay in $out"; else trap 'rm -rf "$out"' EXIT; fi
cp "$out"/artifacts/app_first.log "$out"/artifacts/app_second.log "$out"/artifacts/second_media.log "$out/"

# The peers' CPU over 30 s (after 5 s of start-up), each on an X server of its own.
export PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
"$root/tests/support/qt/xvfb_run.sh" bash -c '
  set -euo pipefail
  clip=$1 out=$2
  hz=$(getconf CLK_TCK)
  cpu_ms() { awk -v hz="$hz" "{ print int((\$14 + \$15) * 1000 / hz) }" "/proc/$1/stat"; }
  window() {
    local name=$1 pid
    shift
    "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 5
    local from
    from=$(cpu_ms "$pid")
    sleep 30
    echo "$name $(($(cpu_ms "$pid") - from)) 30000" >>"$out/marks.txt"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  }
  export SDL_AUDIODRIVER=dummy
  window ffplay ffplay -hide_banner -loglevel error -x 1280 -y 720 -left 0 -top 0 "$clip"
  window ffplay_nodisp ffplay -hide_banner -loglevel error -nodisp "$clip"
  window ffmpeg_re ffmpeg -hide_banner -loglevel error -re -i "$clip" -f null -
' media_share_measure "$out/clip.mp4" "$out"

"$root/tests/e2e/support/find_marks" --log "$out/second_media.log" >"$out/frames.txt"
# The frames 甲's kernel sent, in the order sent: the server's copy of the video units, each
# frame's top quarter averaged to the media log's 20 x 12 thumbnail.
: >"$out/sent.txt"
if [[ -s "$out/lod.h264" ]]; then
  ffmpeg -hide_banner -loglevel error -f h264 -i "$out/lod.h264" -vf "crop=iw:ih/4:0:0,scale=20:12:flags=area,format=gray" \
    -f rawvideo - | python3 -c '
import sys
data = sys.stdin.buffer.read()
for at in range(0, len(data) - 239, 240):
    print(0, "1280x720", data[at:at + 240].hex())
' >"$out/sent_log.txt"
  "$root/tests/e2e/support/find_marks" --log "$out/sent_log.txt" | awk '$2 != "none" { print $2 - 700000 }' >"$out/sent.txt"
fi
"$root/tests/e2e/support/find_marks" --beeps "$out/second.wav" >"$out/beeps.txt"
python3 - "$out" <<'EOF'
import datetime
import re
import statistics
import sys

out = sys.argv[1]
marks = {}
for line in open(out + "/marks.txt"):
    f = line.split()
    marks[f[0]] = [int(v) for v in f[1:]]
frames = []  # (draw us, frame number)
for line in open(out + "/frames.txt"):
    t, c = line.split()
    if c != "none":
        frames.append((int(t), int(c) - 700000))


def log_us(path, pattern):
    """The log-clock time (us) of the first line matching the pattern, or None."""
    for line in open(path, errors="replace"):
        if re.search(pattern, line):
            return log_us_of(line)
    return None


def log_us_of(line):
    t = datetime.datetime.strptime(line[1:24], "%Y-%m-%d %H:%M:%S.%f").replace(tzinfo=datetime.timezone.utc)
    return int(t.timestamp() * 1e6)


def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


played = marks["play_pressed"][0]
paused = marks["pause_pressed"][0]
first = [(t, k) for t, k in frames if played <= t < paused]
t0 = first[0][0]
anchor = statistics.median(t / 1e6 - k / 30 for t, k in first if t < t0 + 1e6)
drawn = {}
for t, k in first:
    drawn.setdefault(k, t)
k0, k1 = min(drawn), max(drawn)
late = sum(1 for k, t in drawn.items() if t / 1e6 - (anchor + k / 30) > 1 / 30)
never = sum(1 for k in range(k0, k1 + 1) if k not in drawn)
slots = k1 - k0 + 1
print("frames late: %.1f %% of %d slots (%d drawn late, %d never drawn; %.1f %% of the drawn frames late); goal 1 %%"
      % (100 * (late + never) / slots, slots, late, never, 100 * late / len(drawn)))
# Beside the limit of 甲's kernel, which encodes one frame in 66 ms: of the frames it sent up to
# the pause, those drawn more than 1/30 s after their slot or never drawn.
sent = []
for line in open(out + "/sent.txt"):
    k = int(line)
    if k > k1:
        break
    if k >= k0:
        sent.append(k)
if sent:
    sent_never = sum(1 for k in sent if k not in drawn)
    sent_late = sum(1 for k in sent if k in drawn and drawn[k] / 1e6 - (anchor + k / 30) > 1 / 30)
    print("frames late among the %d frames 甲's kernel sent (%.1f a second): %.1f %% (%d drawn late, %d never drawn)"
          % (len(sent), 30 * len(sent) / slots, 100 * (sent_late + sent_never) / len(sent), sent_late, sent_never))
else:
    print("frames 甲's kernel sent: none read from the server's copy")

first_sample = None
for line in open(out + "/app_second.log", errors="replace"):
    m = re.search(r"playout file's first sample at (\d+) us", line)
    if m:
        first_sample = int(m.group(1))
if first_sample is None:
    print("A/V offset: no first-sample time in 乙's log")
else:
    heard = [first_sample / 1e6 + float(line) for line in open(out + "/beeps.txt")]
    heard = [at for at in heard if played / 1e6 <= at < paused / 1e6]
    # The beeps are numbered backwards from the last one before the pause, which is numbered by
    # 甲's player clock (the start confirmation in 甲's log is its 0), taken to be heard between
    # 0.2 s before and 0.8 s after its time: by then the sound's delay has settled. Going back, the
    # units 乙 dropped without playing them (the jitter buffer's thinning, one at a time, and the
    # drain of a standing backlog, counted as it ends) are content time that took no time to play;
    # a beep heard while a drain runs is left out. (Counting on from the first beep heard went
    # wrong at every such drop, and at a playout that ran dry and restarted behind silence.)
    clock0 = log_us(out + "/app_first.log", r"OnStartLiveOnDemandConfirm, nResult = 0, id = local\*[0-9]*\*clip\*")
    unit = 2048 / 44100
    thinned, drained, draining = [], [], []
    for line in open(out + "/app_second.log", errors="replace"):
        if "discard packet" in line:
            thinned.append(log_us_of(line) / 1e6)
        m = re.search(r"DecodePath channel \d+ drained, (\d+) units in all", line)
        if m:
            drained.append((log_us_of(line) / 1e6, int(m.group(1))))
        if "drains a standing backlog" in line:
            draining.append(log_us_of(line) / 1e6)

    def dropped(at):
        done = max([n for t, n in drained if t <= at], default=0)
        return unit * (done + sum(1 for t in thinned if t <= at))

    def in_drain(at):
        for begun in draining:
            ended = min([t for t, _ in drained if t >= begun], default=float("inf"))
            if begun <= at <= ended + 0.2:
                return True
        return False

    print("乙's sound: %d units drained from a standing backlog, %d thinned"
          % (max([n for _, n in drained], default=0), len(thinned)))
    heard = [at for at in heard if not in_drain(at)]
    offsets = []
    numbered = []
    keys = sorted(drawn)
    last = heard[-1] if heard and clock0 is not None else None
    n_last = int((last - clock0 / 1e6 + 0.2) // 1) if last is not None else 0
    for at in heard if last is not None else []:
        n = n_last - round(last - at + dropped(last) - dropped(at))
        if n < 0:
            continue
        numbered.append((at, n))
        k = 30 * n
        near = min(keys, key=lambda j: abs(j - k))
        if abs(near - k) > 30:
            continue
        offsets.append((at, at - (drawn[near] / 1e6 - (near - k) / 30)))
    if offsets:
        every = [o for _, o in offsets]
        settled = [o for at, o in offsets if at >= paused / 1e6 - 30] or every
        print("A/V offset (sound after picture): p50 %+.0f ms, p95 of |offset| %.0f ms over %d beeps (the last 30 s: "
              "p50 %+.0f ms, p95 %.0f ms); goal p95 80 ms"
              % (1000 * statistics.median(every), 1000 * pct([abs(o) for o in every], 95), len(every),
                 1000 * statistics.median(settled), 1000 * pct([abs(o) for o in settled], 95)))
    else:
        print("A/V offset: no beep fell on drawn frames")
    # Where the offset lies: each side against 甲's player clock, which starts (at 0) with the start
    # confirmation in 甲's log: frame k is due k / 30 s after it, beep n n s after it.
    if clock0 is not None and heard:
        picture = [t / 1e3 - (clock0 / 1e3 + 1000 * k / 30) for t, k in first if t < t0 + 10e6]
        sound = [1000 * (at - n) - clock0 / 1e3 for at, n in numbered]
        print("against 甲's player clock: the picture is drawn p50 %+.0f ms after its time (first 10 s), the sound "
              "written p50 %+.0f ms after its time" % (statistics.median(picture), statistics.median(sound)))

# 乙's engine logs every 5 s how long after its owner time the file's sound is heard and how long
# after theirs its pictures first come up for decoding (behind any picture still held), both from
# the owner's stamps (the two clocks' difference cancels in the difference), with the hold the
# picture was given there and the jitter queue's depth.
sync = []
for line in open(out + "/app_second.log", errors="replace"):
    m = re.search(r"sound is heard (-?\d+) ms after its owner time \(jitter queue (\d+) units, (\d+) ms pending\); "
                  r"its pictures first looked at (-?\d+) ms after theirs, held (\d+) ms", line)
    if m and int(m.group(4)) != 0:
        v = [int(g) for g in m.groups()]
        sync.append(((v[0] - v[3] + 2**31) % 2**32 - 2**31, v[4], v[1], v[2]))
if sync:
    print("乙's engine (%d lines): the sound heard p50 %+d ms after a picture of its time first comes up for "
          "decoding, the picture held there p50 %d ms; jitter queue p50 %d units, %d ms pending"
          % (len(sync), statistics.median(s[0] for s in sync), statistics.median(s[1] for s in sync),
             statistics.median(s[2] for s in sync), statistics.median(s[3] for s in sync)))

ratio = lambda a, b: "%.2f" % (a / b) if b else "-"
cpu = {name: v[0] / v[1] for name, v in marks.items() if name in ("cpu_second", "ffplay", "ffplay_nodisp", "ffmpeg_re")}
print("CPU of 乙: %.0f ms/s; ffplay in a 1280 x 720 window %.0f ms/s (%s x, goal 1.3 x); ffplay -nodisp %.0f ms/s, "
      "ffmpeg -re -f null %.0f ms/s" % (1000 * cpu["cpu_second"], 1000 * cpu["ffplay"],
                                        ratio(cpu["cpu_second"], cpu["ffplay"]), 1000 * cpu["ffplay_nodisp"],
                                        1000 * cpu["ffmpeg_re"]))

start_kernel = (log_us(out + "/app_first.log", r"ModuleLod::PlayLod, id = local\*[0-9]*\*clip\*"),
                log_us(out + "/app_first.log", r"OnStartLiveOnDemandConfirm, nResult = 0, id = local\*[0-9]*\*clip\*"))
print("play press to 乙's first frame: %d ms (goal 1000 ms); the kernel's start in 甲's log: %d ms"
      % ((t0 - played) / 1000, (start_kernel[1] - start_kernel[0]) / 1000))
released, target = marks["seek_released"]
arrived = next(t for t, k in frames if t >= released and target <= k <= target + 60)
seek_kernel = (log_us(out + "/app_first.log", r"ModuleLod::SkipLod, id = local"),
               log_us(out + "/app_first.log", r"OnSkipLiveOnDemandConfirm, nResult = 0"))
print("slider release to 乙's first frame from the new place: %d ms (goal 1000 ms); the kernel's seek in 甲's log: %d ms"
      % ((arrived - released) / 1000, (seek_kernel[1] - seek_kernel[0]) / 1000))
EOF
beeps=$(awk 'NR > 1 { print $1 - p } { p = $1 }' "$out/beeps.txt" | sort -n | awk '{ g[NR] = $1 } END { print g[int((NR + 1) / 2)] }')
echo "beeps in 乙's sound: $(wc -l <"$out/beeps.txt"), median gap $beeps s"
echo "load: $(uptime)"
