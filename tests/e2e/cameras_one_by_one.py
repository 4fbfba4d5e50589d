#!/usr/bin/env python3
"""cameras_one_by_one.py BUILD SERVER ARTIFACTS --engine-client PROGRAM [--shots DIR]

Cameras opened one at a time, as users open them, until the meeting's limit: the test conference
server (meeting 8830021 on a free loopback port, the video session only) with a meeting
configuration of nine videos at once ("maxcount"), two Peltrix copies on one Xvfb screen with
openbox, ann (scripts/start_meeting.sh --host) and eve, and eight corvane_engine_clients (al, bo,
cy, dee, fay, gus, hal, ivy), each with a camera of tests/e2e/support/marks_y4m counters of its
own (the Peltrix copies' a looping Y4M file, the clients' an H.264 file that ffmpeg made, their
camerafile command). In this order:
  5  ann opens her camera from her tool bar's video item and bo his own ("camera open"); ann
     asks cy, dee and eve from her attendee rows (the hover bar's "打开视频", the next asked as
     soon as her request went out, the camera not awaited); the clients' cameras open at once,
     eve allows hers in the question she is asked (Return). Both copies show the 3 x 3 grid with a tile of
     each of the five, eve's own tile at eve too, and every one of those tiles shows the counters
     of its owner's camera (tests/e2e/support/find_marks on one screenshot);
  9  ann asks fay, gus, hal and ivy: both copies show nine tiles, each with its owner's counters;
  10 ann asks al: refused before anything is sent: her log names the meeting's limit in the
     maximum-videos message ("最多广播9路视频，请先关闭1路后，再广播新的视频", which her row
     shows) and holds no request for al's camera, and al's camera stays closed.
The windows, the root and each transcript are kept under ARTIFACTS/<step>/ (and --shots DIR).
Every wait polls a transcript, a log or a client's output with a deadline. The end checks are the
meeting walk's (tests/e2e/meeting_walk.py): a sanitizer report, a crash stack file, a copy ending
unasked or a client ending with a status other than 0 fails the test.
"""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import meeting_walk  # noqa: E402
from meeting_walk import fail, wait_until  # noqa: E402

SCREEN = (2880, 900)
LIMIT = 9
CONF = '<conf><video enable="true" maxcount="%d" maxfps="10"/></conf>' % LIMIT
FPS = 10
# name, counter base, user ID (the clients'; the copies' come from the site stub)
CLIENTS = [("al", 900000, 7000301), ("bo", 100000, 7000302), ("cy", 200000, 7000303), ("dee", 300000, 7000304),
           ("fay", 500000, 7000306), ("gus", 600000, 7000307), ("hal", 700000, 7000308), ("ivy", 800000, 7000309)]
REFUSED = "最多广播%d路视频，请先关闭1路后，再广播新的视频" % LIMIT


class Cameras(meeting_walk.Walk):
    def __init__(self, args):
        args.steps, args.skip = 0, None
        super().__init__(args)
        self.conf = os.path.join(self.top, "conf.xml")
        with open(self.conf, "w") as f:
            f.write(CONF)
        self.first = meeting_walk.Copy(self, "first", "ann", 0, (0, 0))
        self.second = meeting_walk.Copy(self, "second", "eve", 400000, (1440, 0))
        self.copies = [self.first, self.second]
        self.third = None
        self.bases = {c.name: c.base for c in self.copies}
        self.bases.update({name: base for name, base, _ in CLIENTS})
        self.members = {}  # name -> client
        self.server_script = "sessions 2\n"

    # ---- set-up --------------------------------------------------------------------------------
    def media(self):
        for copy in self.copies:
            # The file devices need a capture file; nobody speaks.
            meeting_walk.run("sox", "-q", "-D", "-n", "-r", "48000", "-c", "1", "-b", "16", copy.capture, "trim", "0", "1")
            with open(copy.camera, "wb") as out:
                subprocess.run([os.path.join(HERE, "support/marks_y4m"), "--width", "320", "--height", "240",
                                "--fps", str(FPS), "--seconds", "8", "--base", str(copy.base)], stdout=out, check=True)
        for name, base, _ in CLIENTS:
            y4m = os.path.join(self.top, name + ".y4m")
            with open(y4m, "wb") as out:
                subprocess.run([os.path.join(HERE, "support/marks_y4m"), "--width", "320", "--height", "240",
                                "--fps", str(FPS), "--seconds", "4", "--base", str(base)], stdout=out, check=True)
            meeting_walk.run("ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", y4m, "-c:v", "libx264",
                             "-profile:v", "baseline", "-threads", "1", "-x264-params",
                             "keyint=%d:min-keyint=%d:scenecut=0" % (FPS, FPS), "-f", "h264",
                             os.path.join(self.top, name + ".h264"))
            os.remove(y4m)

    def join_all(self):
        self.first.start("--host")
        wait_until(180, "meeting window of ann", self.first.meeting_window)
        self.second.start()
        for name, base, user in CLIENTS:
            client = self.Client(self, name)
            if client.do("camerafile %s %d" % (os.path.join(self.top, name + ".h264"), FPS)) != "1":
                fail("%s could not take its camera file" % name)
            client.send("join localhost:%d %s %d %s 8" % (self.port, meeting_walk.MEETING, user, name))
            self.members[name] = client
        for name, _, user in CLIENTS:
            self.members[name].wait("room join 0 %d 0" % user, 180)
            self.members[name].wait("video joinconfirm 1", 120)
        for copy in self.copies:
            wait_until(180, "meeting window of %s" % copy.name, copy.meeting_window)
            wait_until(60, "the %s window in its place" % copy.run, copy.placed)
        everybody = {c.name for c in self.copies} | set(self.members)
        for copy in self.copies:
            wait_until(120, "all ten at %s" % copy.name, lambda c=copy: set(c.participants()) == everybody)

    # ---- what the copies show ------------------------------------------------------------------
    def camera_at_all(self, name):
        return all(c.participants().get(name, {}).get("camera") == "open" for c in self.copies)

    def shown(self, copy):
        """{name: tile} of the copy's tiles that show a user, and the number of cells shown."""
        ids = {p["userID"]: n for n, p in copy.participants().items()}
        tiles = copy.tiles()
        return {ids.get(t["userID"]): t for t in tiles if t["userID"]}, len(tiles)

    def expect_grid(self, names, step):
        """Every copy shows the 3 x 3 grid with exactly these users' tiles, each with its
        owner's counters."""
        for copy in self.copies:
            def tiles_shown(copy=copy):
                tiles, cells = self.shown(copy)
                return cells == 9 and set(tiles) == set(names) and all(t.get("video") for t in tiles.values())
            try:
                wait_until(120, "the tiles of %s at %s" % (", ".join(sorted(names)), copy.name), tiles_shown)
            except meeting_walk.Failure:
                tiles, cells = self.shown(copy)
                fail("%s shows %d cells with the tiles of %s, not the 9 with %s" %
                     (copy.name, cells, sorted(n or "?" for n in tiles), sorted(names)))
            read = {}

            def marked(copy=copy, read=read):
                for name, counter in self.counters(copy, "grid", own=True).items():
                    base = self.bases.get(name)
                    if name in names and counter is not None and base <= counter < base + 100000:
                        read[name] = counter
                return set(read) == set(names)
            try:
                wait_until(60, "each tile's own counters at %s" % copy.name, marked, every=0.5)
            finally:
                print("%s: counters at %s: %s" % (step, copy.name, ", ".join("%s %d" % (n, read[n]) for n in sorted(read))),
                      flush=True)
        self.record(step)

    # ---- the cameras ---------------------------------------------------------------------------
    def row_whole(self, copy, name):
        """That row of the copy's attendee list shown whole, the list scrolled to it while not."""
        user = copy.participants().get(name, {}).get("userID")
        rows = (copy.state() or {}).get("controls", {}).get("attendeeRows", [])
        entry = next((r for r in rows if r["userID"] == user), None)
        whole = [r for r in rows if r["whole"]]
        if entry is None or not whole:
            return None
        if entry["whole"]:
            return entry
        copy.front()
        pointer = whole[len(whole) // 2]["row"]
        button = "5" if entry["row"]["y"] > pointer["y"] else "4"
        subprocess.run(["xdotool", "mousemove", "--sync", str(pointer["x"] + 60), str(pointer["y"] + pointer["h"] // 2),
                        "click", button], capture_output=True)
        return None

    def ask(self, name, effect, what):
        """ann presses the camera button of that participant's row until effect() holds."""
        wait_until(60, "%s's row whole at ann" % name, lambda: self.row_whole(self.first, name))
        self.row_button(self.first, name, "camera", effect, what)

    def five(self):
        self.press_item(self.first, "video", lambda: (self.first.state() or {}).get("audio", {}).get("camera"),
                        "ann's camera opened from the tool bar")
        if self.members["bo"].do("camera open") != "1":
            fail("bo could not open his camera")
        # Each asked without waiting for the cameras asked before: only the press must be taken.
        for name in ("cy", "dee"):
            self.ask(name, lambda n=name: self.first.logged(r"activateUserCamera.*userID: %d$" % self.user(n)),
                     "打开视频 for %s" % name)
        self.ask("eve", lambda: self.answer(self.second, "Return") or
                 (self.second.state() or {}).get("audio", {}).get("camera"), "打开视频 allowed at eve")
        for name in ("ann", "bo", "cy", "dee", "eve"):
            wait_until(60, "%s's camera open at every copy" % name, lambda n=name: self.camera_at_all(n))
        self.expect_grid({"ann", "bo", "cy", "dee", "eve"}, "5_cameras")

    def nine(self):
        for name in ("fay", "gus", "hal", "ivy"):
            self.ask(name, lambda n=name: self.camera_at_all(n), "打开视频 for %s" % name)
        self.expect_grid({"ann", "bo", "cy", "dee", "eve", "fay", "gus", "hal", "ivy"}, "9_cameras")

    def tenth(self):
        refused = r"the camera of %d not asked for: %s$" % (self.user("al"), REFUSED)
        self.ask("al", lambda: self.first.logged(refused), "the refused 打开视频 for al")
        self.record("10_refused")
        # The refusal and the request it stopped are logged in the one press: no request at all.
        if self.first.logged(r"activateUserCamera.*userID: %d$" % self.user("al")):
            fail("ann asked for al's camera beyond the meeting's limit")
        if any(c.participants().get("al", {}).get("camera") == "open" for c in self.copies) or \
                self.members["al"].has("video cameraopened"):
            fail("al's camera opened beyond the meeting's limit")

    def user(self, name):
        return self.first.participants()[name]["userID"]

    def leave(self):
        self.quit_clients(list(self.members.values()))

    def walk(self):
        self.media()
        self.start_server()
        self.join_all()
        print("ten joined at %.0f s" % (time.monotonic() - self.begun), flush=True)
        self.five()
        print("five cameras shown at %.0f s" % (time.monotonic() - self.begun), flush=True)
        self.nine()
        print("nine cameras shown at %.0f s" % (time.monotonic() - self.begun), flush=True)
        self.tenth()
        self.leave()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("server")
    parser.add_argument("artifacts")
    parser.add_argument("--engine-client", required=True)
    parser.add_argument("--shots", help="a folder that gets a copy of the pictures and the transcripts")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if not args.inner:
        return meeting_walk.under_xvfb(args, __file__, SCREEN)
    return meeting_walk.run_walk(Cameras(args), "cameras one by one")


if __name__ == "__main__":
    sys.exit(main())
