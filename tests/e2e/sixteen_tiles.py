#!/usr/bin/env python3
"""sixteen_tiles.py BUILD SERVER ARTIFACTS --engine-client PROGRAM [--shots DIR] [--measure SECONDS]

Sixteen cameras in one window: the test conference server (meeting 8830021 on a free loopback
port), Peltrix 甲 as the host (scripts/start_meeting.sh --host with tests/e2e/meeting_conf.xml,
whose video allows 16) on an Xvfb screen with openbox, and 16 corvane_engine_clients, each
sending a camera of its own: an H.264 file that ffmpeg's libx264 (baseline) made of
tests/e2e/support/marks_y4m frames, counters from k x 100000 on for member k, looped at 15 fps
as pixel formats 2000 to 2002 (the client's camerafile command). 甲 opens no camera. Checked:
甲's transcript shows 16 tiles with video, one for each member, and find_marks reads from one
screenshot of them 16 counters, each in its member's range. The window and the root are kept
under ARTIFACTS/16_tiles/ (and --shots DIR). Every wait polls a transcript or a client's output
with a deadline. Every process writes its sanitizer reports under ARTIFACTS/sanitizer: any file
there, a crash stack file, 甲 ending unasked, or a client or the server ending with a status
other than 0 fails the test (the meeting walk's checks, tests/e2e/meeting_walk.py).

--measure (bench/sixteen_tiles_measure.sh, on a release build): with the 16 tiles shown, 甲's user
+ system CPU over that many wall seconds, then, beside it, the CPU that one ffmpeg (-threads 1
for each input) takes to decode the same 16 streams for as many seconds each (15 fps), both as
milliseconds of CPU per wall second: lines "measure peltrix_ms_per_s N" and "measure
ffmpeg_ms_per_s N"; and "measure received_share F", the bytes 甲 took in over its connections
meanwhile beside the 16 streams' own byte rate (about 1 when every frame arrived); and "measure
peltrix_main_wakes_per_s F", how often 甲's main thread woke from a wait; and, from 甲's
log lines "video display: N frames drawn, M turns at S s", the new tile frames 甲 drew per second
over the measured time and its display turns per second: "measure drawn_frames_per_s F" (240 when
every frame of the 16 streams was drawn) and "measure display_turns_per_s F"; and, where the build
has tests/e2e/tiles_floor, the floor beside them: the same frames decoded on one thread, repacked
to the engine's 4:2:2 and converted to the tiles' pixels, nothing drawn ("measure floor_ms_per_s N");
and, where it has tests/e2e/tiles_shown_floor, the same with the pictures shown as they arrive, each
under a name bar, in a bare Qt window on the same screen ("measure shown_floor_ms_per_s N" and
"measure shown_floor_frames_per_s F").
"""
import argparse
import glob
import os
import re
import resource
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import meeting_walk  # noqa: E402
from meeting_walk import fail, run, wait_until  # noqa: E402

MEMBERS = 16
FIRST_USER = 7000101
SCREEN = (1440, 900)
SECONDS, FPS = 4, 15  # each member's stream, looped
MASK = (1 << 20) - 1  # the marks hold 20 bits: bases from 1100000 on wrap


def drawn_by(counter, base):
    """Whether a counter read is one of the frames of the stream with that base."""
    return counter is not None and (counter - base) & MASK < SECONDS * FPS


def received_bytes(pid):
    """The bytes the kernel has taken in so far on the process's TCP connections (ss -ti)."""
    out = subprocess.run(["ss", "-tinpH"], capture_output=True, text=True, check=True).stdout.splitlines()
    total, mine = 0, False
    for line in out:
        if not line[:1].isspace():
            mine = ("pid=%d," % pid) in line
        elif mine:
            for field in line.split():
                if field.startswith("bytes_received:"):
                    total += int(field.split(":", 1)[1])
    return total


def thread_cpu(pid):
    """Each thread's name and user + system CPU so far, in seconds, by thread ID."""
    threads = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                text = f.read()
        except OSError:
            continue  # ended meanwhile
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        threads[int(tid)] = (name, (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK"))
    return threads


def voluntary_switches(pid, tid):
    """How often the thread has given up its core to wait so far (each wait it woke from)."""
    with open("/proc/%d/task/%d/status" % (pid, tid)) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


DISPLAY_COUNTS = re.compile(r"video display: (\d+) frames drawn, (\d+) turns at ([0-9.]+) s")


def display_counts(folder):
    """甲's logged display counts as (seconds, frames drawn, turns), oldest first."""
    counts = []
    for name in glob.glob(os.path.join(folder, "home/.local/share/Peltrix/Diagnosis/app-*.log")):
        with open(name, encoding="utf-8", errors="replace") as f:
            counts += [(float(m.group(3)), int(m.group(1)), int(m.group(2))) for m in DISPLAY_COUNTS.finditer(f.read())]
    return sorted(counts)


def display_rates(counts, t0, t1):
    """Frames drawn and turns per second between the first count logged at or after t0 and the
    last at or before t1 (the log's clock is the monotonic one); None when fewer than two."""
    inside = [c for c in counts if t0 <= c[0] <= t1]
    if len(inside) < 2 or inside[-1][0] <= inside[0][0]:
        return None
    (s0, d0, n0), (s1, d1, n1) = inside[0], inside[-1]
    return (d1 - d0) / (s1 - s0), (n1 - n0) / (s1 - s0)


def member_name(k):
    return "m%02d" % k


def make_stream(path, base, seconds):
    """An Annex B H.264 file of marks_y4m frames (QVGA, 15 fps, a key picture every second, so
    that a viewer who comes late draws within a second)."""
    y4m = path + ".y4m"
    with open(y4m, "wb") as out:
        subprocess.run([os.path.join(HERE, "support/marks_y4m"), "--width", "320", "--height", "240", "--fps", str(FPS),
                        "--seconds", str(seconds), "--base", str(base)], stdout=out, check=True)
    run("ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", y4m, "-c:v", "libx264", "-profile:v", "baseline",
        "-threads", "1", "-x264-params", "keyint=15:min-keyint=15:scenecut=0", "-f", "h264", path)
    os.remove(y4m)


class Sixteen(meeting_walk.Walk):
    def __init__(self, args):
        args.steps, args.skip = 0, None
        super().__init__(args)
        self.copies = [self.first]
        self.second = self.third = None
        self.members = []  # (client, user, name, base)
        self.measure_seconds = args.measure

    def media(self):
        # 甲 speaks silence and has a camera it does not open. -D: sox would otherwise dither its
        # 16-bit output, and a quarter of the samples would be +-1 instead of 0.
        run("sox", "-q", "-D", "-n", "-r", "48000", "-c", "1", "-b", "16", self.first.capture, "trim", "0", "2")
        with open(self.first.camera, "wb") as out:
            subprocess.run([os.path.join(HERE, "support/marks_y4m"), "--width", "320", "--height", "240",
                            "--fps", "10", "--seconds", "1", "--base", "0"], stdout=out, check=True)
        for k in range(1, MEMBERS + 1):
            make_stream(os.path.join(self.top, "member%02d.h264" % k), k * 100000, SECONDS)

    def join_members(self):
        """The 16 members join and open their cameras: their commands go out to all of them
        first, then each answer is awaited, so that the joins run side by side."""
        for k in range(1, MEMBERS + 1):
            client = self.Client(self, member_name(k))
            self.members.append((client, FIRST_USER + k - 1, member_name(k), k * 100000))
        for client, user, name, base in self.members:
            stream = os.path.join(self.top, "member%02d.h264" % (base // 100000))
            if client.do("camerafile %s 15" % stream) != "1":
                fail("%s could not take its camera file" % name)
            client.send("join localhost:%d %s %d %s 8" % (self.port, meeting_walk.MEETING, user, name))
        for client, user, name, base in self.members:
            client.wait("ok join 1", 120)
            client.wait("room join 0 %d 0" % user, 180)
            client.wait("video joinconfirm 1", 120)
            client.send("camera open")
        for client, user, name, base in self.members:
            client.wait("ok camera 1", 120)
            client.wait("video cameraopened", 120)

    def sixteen_tiles(self):
        names = {name for _, _, name, _ in self.members}

        def shown():
            ids = {p["userID"]: n for n, p in self.first.participants().items()}
            with_video = {ids.get(t["userID"]) for t in self.first.tiles() if t.get("video")}
            return names <= with_video and len(self.first.tiles()) == MEMBERS
        wait_until(240, "16 tiles with video at 甲", shown)
        bases = {name: base for _, _, name, base in self.members}
        read = {}

        def marked():
            for name, counter in self.counters(self.first, "a").items():
                if name in bases and drawn_by(counter, bases[name]):
                    read[name] = counter
            return names <= set(read)
        try:
            wait_until(60, "the counters of all 16 tiles at 甲", marked, every=0.5)
        finally:
            print("counters read at 甲: %s" % ", ".join("%s %d" % (n, read[n]) for n in sorted(read)), flush=True)
        self.record("16_tiles")

    def measure(self, seconds):
        pid = self.first.pid
        threads0, bytes0, waits0 = thread_cpu(pid), received_bytes(pid), voluntary_switches(pid, pid)
        c0, t0 = meeting_walk.cpu_seconds(pid), time.monotonic()
        # The measured time itself: nothing is polled meanwhile, so that the figure is 甲's alone.
        time.sleep(seconds)
        c1, t1 = meeting_walk.cpu_seconds(pid), time.monotonic()
        threads1, bytes1, waits1 = thread_cpu(pid), received_bytes(pid), voluntary_switches(pid, pid)
        if not self.first.alive():
            fail("Peltrix ended during the measurement")
        wall = t1 - t0
        print("measure peltrix_ms_per_s %.1f" % ((c1 - c0) * 1000.0 / wall), flush=True)
        # The main thread's share (its thread ID is the process's), and the busiest others by name.
        used = {}
        for tid, (name, cpu) in threads1.items():
            key = "main" if tid == pid else name
            used[key] = used.get(key, 0.0) + cpu - threads0.get(tid, (name, 0.0))[1]
        print("measure peltrix_main_ms_per_s %.1f" % (used.get("main", 0.0) * 1000.0 / wall), flush=True)
        # Each wake of the main thread costs a turn of its event loop, whatever the turn does.
        print("measure peltrix_main_wakes_per_s %.1f" % ((waits1 - waits0) / wall), flush=True)
        # A loaded machine's senders fall behind, and a host that gets fewer frames does less: the
        # share of the 16 streams' own byte rate that reached 甲 says whether the figure is a full one.
        streams = sum(os.path.getsize(os.path.join(self.top, "member%02d.h264" % k)) for k in range(1, MEMBERS + 1))
        print("measure received_share %.2f" % ((bytes1 - bytes0) / wall / (streams / SECONDS)), flush=True)
        print("measure threads %s" % ", ".join("%s %.1f" % (name, cpu * 1000.0 / wall) for name, cpu in
                                                sorted(used.items(), key=lambda item: -item[1]) if cpu > 0), flush=True)
        # Whether a loaded host draws fewer frames: its own counts over the measured time.
        # (A build from before the counts were logged prints none.)
        rates = display_rates(display_counts(self.first.folder), t0, t1)
        if rates is not None:
            print("measure drawn_frames_per_s %.1f" % rates[0], flush=True)
            print("measure display_turns_per_s %.1f" % rates[1], flush=True)
        frames = int(seconds * FPS)
        loops = frames // (SECONDS * FPS) + 1
        # The tiles' drawn size, for the floor's conversion (the first tile's; all are alike).
        videos = [t["video"] for t in self.first.tiles() if t.get("video")]
        command = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin"]
        looped_files = []
        for k in range(1, MEMBERS + 1):
            # ffmpeg cannot seek a raw H.264 file back to its start (-stream_loop stops after the
            # first pass), so the stream is repeated in a file of its own: each repeat begins with
            # its parameter sets and a key picture.
            stream = os.path.join(self.top, "member%02d.h264" % k)
            looped = stream + ".looped"
            with open(stream, "rb") as f:
                data = f.read()
            with open(looped, "wb") as f:
                f.write(data * loops)
            command += ["-threads", "1", "-i", looped]
            looped_files.append(looped)
        for k in range(MEMBERS):
            command += ["-map", "%d:v" % k, "-frames:v", str(frames), "-f", "null", "-"]
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        run(*command)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        used = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        print("measure ffmpeg_ms_per_s %.1f" % (used * 1000.0 / seconds), flush=True)
        # The floor: the same frames decoded on one thread, repacked to the engine's 4:2:2 and
        # converted to the tiles' pixels with the views' own conversion; nothing drawn.
        floor = os.path.join(self.build, "tests/e2e/tiles_floor")
        if videos and os.access(floor, os.X_OK):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            run(floor, str(videos[0]["w"]), str(videos[0]["h"]), str(frames), *looped_files)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            used = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            print("measure floor_ms_per_s %.1f" % (used * 1000.0 / seconds), flush=True)
        if videos:
            print("measure tile_size %dx%d" % (videos[0]["w"], videos[0]["h"]), flush=True)
        # The floor with the pictures shown: paced in real time, so its own CPU per wall second.
        shown = os.path.join(self.build, "tests/e2e/tiles_shown_floor")
        if videos and os.access(shown, os.X_OK):
            out = subprocess.run([shown, str(videos[0]["w"]), str(videos[0]["h"]), str(seconds), str(FPS)] + looped_files,
                                 capture_output=True, text=True, timeout=seconds + 60)
            if out.returncode != 0:
                fail("tiles_shown_floor failed: %s" % out.stderr.strip())
            cpu = re.search(r"^shown_floor_ms_per_s (\S+)", out.stdout, re.M)
            rate = re.search(r"^frames_per_s (\S+)", out.stdout, re.M)
            if cpu is None or rate is None:
                fail("tiles_shown_floor printed no figure: %r" % out.stdout)
            print("measure shown_floor_ms_per_s %s" % cpu.group(1), flush=True)
            print("measure shown_floor_frames_per_s %s" % rate.group(1), flush=True)

    def leave(self):
        self.quit_clients([client for client, _, _, _ in self.members])

    def walk(self):
        self.media()
        self.start_server()
        self.first.start("--host")
        wait_until(180, "meeting window of 甲", self.first.meeting_window)
        wait_until(60, "the 甲 window at the screen's top left", self.first.placed)
        wait_until(120, "甲 in its own transcript", lambda: "甲" in self.first.participants())
        self.join_members()
        print("16 members joined with their cameras open at %.0f s" % (time.monotonic() - self.begun), flush=True)
        self.sixteen_tiles()
        print("16 tiles read at %.0f s" % (time.monotonic() - self.begun), flush=True)
        if self.measure_seconds:
            self.measure(self.measure_seconds)
        self.leave()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("server")
    parser.add_argument("artifacts")
    parser.add_argument("--engine-client", required=True)
    parser.add_argument("--shots", help="a folder that gets a copy of the pictures and the transcript")
    parser.add_argument("--measure", type=float, default=0, help="seconds of 甲's CPU measured (a release build)")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if not args.inner:
        return meeting_walk.under_xvfb(args, __file__, SCREEN)
    return meeting_walk.run_walk(Sixteen(args), "sixteen tiles")


if __name__ == "__main__":
    sys.exit(main())
