#!/usr/bin/env python3
"""milestone_join_measure.py BUILD SERVER OUT [--runs N] [--codec N] [--pulse]

The three-way meeting's start figures, on the walk's Xvfb with openbox and its meeting
configuration (every module on), for a release build: 甲 (the host) and 乙 join; 乙 opens its
microphone on a chirp train (a 0.1 s chirp at the start of every half second of its capture file),
甲 its own on silence; then 丙 starts and only listens. Per run it prints:
  launch       丙's process start (by /proc) -> its meeting window mapped, beside the engine's own
               join in 丙's log ("CSimpleConfWrapper::Init" -> "OnRoomJoin");
  first sound  丙's engine join -> the first chirp sample in its played file (placed by the file
               backend's log of the file's first sample); it includes up to 0.4 s of the train's
               own silence;
  mouth to ear each chirp's onset in 甲's and 丙's played files against its place in 乙's capture
               file (placed by the backend's log of where the capture file plays from), p50 of the
               onsets after the first 3 s at each listener;
  CPU          then with every microphone and camera open (QVGA), each copy's user + system CPU
               per wall second over --cpu-seconds (30 by default; "ms" below is ms per second);
and at the end the medians over the runs. OUT keeps each run's logs. Every wait polls with a
deadline.
"""
import argparse
import array
import datetime
import glob
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests/e2e"))
import meeting_walk  # noqa: E402
from meeting_walk import fail, run, wait_until  # noqa: E402

RATE = 48000
CHIRP_EVERY = 0.5  # seconds: the chirp train's period (its capture file's length), above any delay here


def app_log(copy):
    names = glob.glob(os.path.join(copy.folder, "home/.local/share/Peltrix/Diagnosis/app-*.log"))
    text = ""
    for name in sorted(names):
        with open(name, encoding="utf-8", errors="replace") as f:
            text += f.read()
    return text


def line_time(text, pattern):
    """The wall time (s since the epoch) of the first log line matching pattern, or None."""
    m = re.search(r"^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\][^\n]*" + pattern, text, re.M)
    if not m:
        return None
    when = datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S.%f").replace(tzinfo=datetime.timezone.utc)
    return when.timestamp()


def played_start(copy):
    m = re.search(r"voe: the playout file's first sample at (\d+) us", app_log(copy))
    return int(m.group(1)) / 1e6 if m else None


def capture_start(copy):
    """(frame, wall time) of the last opening of the copy's capture file."""
    found = re.findall(r"voe: the capture file plays from frame (\d+) at (\d+) us", app_log(copy))
    return (int(found[-1][0]), int(found[-1][1]) / 1e6) if found else None


def sample_onsets(samples, first=False):
    """The chirp onsets in a run of samples, as indexes: the first sample at a tenth of the peak
    after at least 0.25 s below it (first: the first sample at that level at all, a chirp heard
    from its middle included)."""
    if not samples:
        return []
    level = max(abs(v) for v in samples) / 10
    if level < 300:
        return []
    found, quiet, gap = [], 0, int(0.25 * RATE)
    for i, v in enumerate(samples):
        if abs(v) >= level:
            if first:
                return [i]
            if quiet >= gap:
                found.append(i)
            quiet = 0
        else:
            quiet += 1
    return found


def onsets(path, first=False):
    """The played file's chirp onsets (sample_onsets), in seconds from its first sample."""
    with open(path, "rb") as f:
        f.seek(44)
        data = f.read()
    samples = array.array("h", data[:len(data) - len(data) % 4])[::2]
    return [i / RATE for i in sample_onsets(samples, first)]


def first_onset_at(copy):
    start = played_start(copy)
    if start is None or not os.path.exists(copy.played):
        return None
    found = onsets(copy.played, first=True)
    return start + found[0] if found else None


def mouth_to_ear(listener, speaker):
    """The p50 delay of the chirps the listener played after its first 3 s, or None."""
    start, origin = played_start(listener), capture_start(speaker)
    if start is None or origin is None:
        return None
    frame, at = origin
    delays = []
    for t in onsets(listener.played):
        if t < 3:
            continue
        # The capture file's frame playing at that moment, within its period.
        position = ((start + t - at) * RATE + frame) % (CHIRP_EVERY * RATE)
        delays.append(position / RATE)
    return statistics.median(delays) if len(delays) >= 3 else None


def process_start(pid):
    # The boot as now less the uptime: /proc/stat's btime drops the boot's fraction of a second.
    with open("/proc/uptime") as f:
        boot = time.time() - float(f.read().split()[0])
    return boot + int(meeting_walk.proc_stat(pid)[19]) / os.sysconf("SC_CLK_TCK")


def call_cpu(walk, seconds):
    """Every microphone and camera open: each copy's user + system CPU per wall second over
    that many seconds, once every copy shows the two other tiles."""
    third = walk.copies[2]
    walk.press_item(third, "audio", lambda: (third.state() or {}).get("audio", {}).get("microphone"),
                    "丙's microphone opened from the tool bar")
    # The host opens its own from the tool bar and the two attendees' from their rows.
    first = walk.copies[0]
    walk.press_item(first, "video", lambda: (first.state() or {}).get("audio", {}).get("camera"),
                    "甲's camera opened from the tool bar")
    for copy in walk.copies[1:]:
        walk.row_button(first, copy.name, "camera", lambda c=copy: (c.state() or {}).get("audio", {}).get("camera"),
                        "打开视频")
    for copy in walk.copies:
        def shows_both(copy=copy):
            ids = {p["userID"] for n, p in copy.participants().items() if n != copy.name}
            shown = {t["userID"] for t in copy.tiles() if t.get("video")}
            return ids and ids <= shown
        wait_until(120, "the two other tiles at %s" % copy.name, shows_both)
    before = {c.name: meeting_walk.cpu_seconds(c.pid) for c in walk.copies}
    t0 = time.monotonic()
    time.sleep(seconds)  # the measured interval itself, not a wait for a state
    wall = time.monotonic() - t0
    return {"CPU " + c.name: (meeting_walk.cpu_seconds(c.pid) - before[c.name]) / wall for c in walk.copies}


def new_walk(args, index):
    """The walk of one run, its logs in OUT/run<index>."""
    return meeting_walk.Walk(argparse.Namespace(
        build=args.build, server=args.server, artifacts=os.path.join(args.out, "run%d" % index), shots=None,
        steps=99, skip=None, engine_client=None, conf=args.conf))


def report(index, result):
    print("run %d (%s): %s" % (index, os.getloadavg()[0], ", ".join(
        "%s %s" % (k, "-" if v is None else "%.0f ms" % (v * 1000)) for k, v in result.items())), flush=True)
    return result


def pulse_mouth_to_ear(mouth, ear, skip=1.0):
    """The p50 of each chirp's delay from a mouth recording to an ear recording (s), after the
    first `skip` s of the mouth's train; None with fewer than 3."""
    spoken = [mouth.time_of(i) for i in sample_onsets(memoryview(mouth.samples).cast("h"))]
    heard = [ear.time_of(i) for i in sample_onsets(memoryview(ear.samples).cast("h"))]
    if not spoken:
        return None
    delays = []
    for t in heard:
        before = [s for s in spoken if s <= t]
        if before and before[-1] >= spoken[0] + skip and t - before[-1] < CHIRP_EVERY:
            delays.append(t - before[-1])
    return statistics.median(delays) if len(delays) >= 3 else None


def start_speaking(walk):
    """The server, then 甲 (the host) and 乙 in their meeting windows, each with its microphone
    opened from the tool bar."""
    first, second = walk.copies[0], walk.copies[1]
    walk.start_server()
    first.start("--host")
    wait_until(180, "meeting window of 甲", first.meeting_window)
    second.start()
    wait_until(180, "meeting window of 乙", second.meeting_window)
    for copy in (first, second):
        walk.press_item(copy, "audio", lambda c=copy: (c.state() or {}).get("audio", {}).get("microphone"),
                        "%s's microphone opened from the tool bar" % copy.name)


def one_run(args, index):
    walk = new_walk(args, index)
    first, second, third = walk.copies
    try:
        walk.media()
        sox = ["sox", "-q", "-n", "-r", str(RATE), "-c", "1", "-b", "16"]
        run(*sox, second.capture, "synth", "0.1", "sine", "300-3000", "vol", "0.5", "pad", "0",
            "%.1f" % (CHIRP_EVERY - 0.1))
        for copy in (first, third):
            run(*sox, copy.capture, "trim", "0", "1")
        # 甲 speaks too (silence), so that it hears as a speaking member; 丙 only listens.
        start_speaking(walk)
        wait_until(120, "乙's chirps at 甲", lambda: first_onset_at(first), every=0.5)

        third.start()
        started = process_start(third.pid)
        wait_until(180, "meeting window of 丙", third.meeting_window, every=0.01)
        mapped = time.time()
        wait_until(120, "乙's chirps at 丙", lambda: first_onset_at(third), every=0.2)
        # Enough chirps after the first 3 s at both listeners.
        wait_until(120, "8 s played at 丙",
                   lambda: os.path.exists(third.played) and (os.path.getsize(third.played) - 44) / (RATE * 4) >= 8,
                   every=0.5)
        log = app_log(third)
        init, joined = line_time(log, "CSimpleConfWrapper::Init"), line_time(log, "OnRoomJoin")
        if init is None or joined is None:
            fail("丙's log has no engine join")
        result = {
            "launch": mapped - started,
            "engine join": joined - init,
            "first sound": first_onset_at(third) - joined,
            "mouth to ear, speaking 甲": mouth_to_ear(first, second),
            "mouth to ear, listening 丙": mouth_to_ear(third, second),
        }
        if args.cpu_seconds > 0:
            result.update(call_cpu(walk, args.cpu_seconds))
    finally:
        walk.close()
    return report(index, result)


def pulse_run(args, index):
    """甲 and 乙, both speaking, each on a PulseAudio server of its own: mouth to ear 乙 → 甲."""
    import milestone_pulse
    walk = new_walk(args, index)
    first, second = walk.copies[0], walk.copies[1]
    servers = {c.name: milestone_pulse.Server(os.path.join(walk.top, "pulse_" + c.run)) for c in (first, second)}
    recorders = []
    try:
        walk.media()
        for copy in (first, second):
            wait_until(30, "the PulseAudio server of %s" % copy.name, servers[copy.name].ready, every=0.1)
            copy.extra_env = {"CORVANE_AUDIO_BACKEND": "pulse", "PULSE_SERVER": servers[copy.name].address}
        start_speaking(walk)
        lib = milestone_pulse.simple_library()
        mouth = milestone_pulse.Recorder(lib, servers["乙"].address, "mouth.monitor")
        ear = milestone_pulse.Recorder(lib, servers["甲"].address, "ear.monitor")
        recorders = [mouth, ear]
        train = os.path.join(walk.top, "train.wav")
        run("sox", "-q", "-n", "-r", str(RATE), "-c", "2", "-b", "16", train, "synth", "0.1", "sine", "300-3000",
            "vol", "0.5", "pad", "0", "%.1f" % (CHIRP_EVERY - 0.1), "repeat", "15")
        run("paplay", "--server=" + servers["乙"].address, "--device=mouth", train)
        # The train's tail through the meeting to 甲's ear: a poll for its last chirp would need
        # the onsets of a recording still being written, so the wait is the delay's bound.
        time.sleep(1.0)
        for r in recorders:
            r.finish()
        recorders = []
        result = {"mouth to ear on PulseAudio, speaking 甲": pulse_mouth_to_ear(mouth, ear)}
    finally:
        for r in recorders:
            r.finish()
        walk.close()
        for server in servers.values():
            server.stop()
    return report(index, result)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("server")
    parser.add_argument("out")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu-seconds", type=float, default=30,
                        help="the call's CPU interval with every microphone and camera open (0: none)")
    parser.add_argument("--codec", type=int, default=106,
                        help="the meeting's audio codec type (106: AAC, the walk's; 97: Speex)")
    parser.add_argument("--pulse", action="store_true",
                        help="mouth to ear 乙 → 甲 on PulseAudio null sinks instead of the start figures")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    args.conf = None
    if args.codec != 106:
        # The walk's configuration with only the audio codec changed.
        with open(os.path.join(os.path.dirname(HERE), "tests/e2e/meeting_conf.xml")) as f:
            conf = f.read()
        if 'codec="106"' not in conf:
            fail("the walk's meeting configuration names no AAC codec to change")
        os.makedirs(args.out, exist_ok=True)
        args.conf = os.path.join(os.path.abspath(args.out), "meeting_conf.xml")
        with open(args.conf, "w") as f:
            f.write(conf.replace('codec="106"', 'codec="%d"' % args.codec))
    args.artifacts = args.out
    if not args.inner:
        return meeting_walk.under_xvfb(args, __file__)
    results = [(pulse_run if args.pulse else one_run)(args, i) for i in range(1, args.runs + 1)]
    for key in results[0]:
        values = [r[key] for r in results if r[key] is not None]
        if values:
            print("median %s: %.0f ms (%s)" % (key, statistics.median(values) * 1000,
                                               ", ".join("%.0f" % (v * 1000) for v in values)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
