#!/usr/bin/env python3
"""readme_meeting.py BUILD ARTIFACTS [--measure] (run by readme_two_participants_xvfb_test.sh)

The README's meeting recipe, its commands exactly as written there (between the "two
participants" markers), run from the checkout against BUILD (PELTRIX_RUN_BUILD) on a free port put
in place of the written one, on an Xvfb screen of 2880 x 1800 with openbox: the server, then ann
(the host), bo (the presenter) and cy, each started once the one before shows its meeting window,
as the README says. The machine has no sound server for them (an empty runtime folder) and no
camera asked for, so run.sh gives each its file devices and test picture. Checked as a person
would, with the meeting walk's means (meeting_walk.py):
  join      each window lists the three with every module on, from its own run folder under
            BUILD/run/people; no command's output holds a debugging line;
  hear      each opens its microphone; each played file holds the two others' spoken samples
            (tests/e2e/support/signal_in_wav, score of the 0.2 s pieces at least 0.6);
  see       the cameras open (cy's from its row at ann, once cy allows it); each shows the two
            other tiles, whose counters (find_marks) come from that participant's picture and
            advance; cy stops its camera; ann makes cy presenter while bo presents with microphone
            and camera open, and back (the walk's hand-over: the one who loses the role is told
            why its devices close, the new one asked once, in words that give the cause);
  chat      ann's public message shows at bo and cy;
  share     bo shares the screen: ann and cy read the test card's counter in their share view;
  document  bo adds a whiteboard and draws on it: ann and cy show the same page and its strokes;
  recording ann starts recording with one choice of "录制" in "更多": the three show the mark
            "录制中" under the logo; cy leaves and joins again with its command, a late joiner,
            and its window shows the mark from its join on; ann stops from the strip and every
            mark goes.
Each step's pictures and transcripts go under ARTIFACTS/<step>/. It prints how long the recipe
took from the first command to three meeting windows listing three with every module on, and
each participant's start beside the engine's own join in its log. --measure runs the commands as
a user types them (no PELTRIX_RUN_BUILD: run.sh checks and starts its own build/run, BUILD then
names) and stops after the join.
"""
import argparse
import os
import re
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import meeting_walk as mw  # noqa: E402

WRITTEN_PORT = "47000"
DEBUG_LINES = ("test NSView version", "test CALayer version", "invoke Terminate Applictaion!")
MODULES = ("audio", "video", "media", "as", "document", "chat", "qa", "vote")


def recipe():
    """The README's commands between the markers."""
    with open(os.path.join(mw.SOURCE, "README.md"), encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"<!-- two participants: begin -->(.*?)<!-- two participants: end -->", text, re.S)
    if not m:
        mw.fail("the README has no recipe between the two participants markers")
    return [line for line in m.group(1).splitlines() if line.startswith("./run.sh ")]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class ReadmeCopy(mw.Copy):
    """A participant started by its README command: its run folder is BUILD/run/people/NAME."""

    def __init__(self, walk, run_name, name, quadrant, index):
        super().__init__(walk, run_name, name, 0, quadrant)
        self.index = index  # of its command in the recipe
        self.folder = os.path.join(walk.runs, "people", name)
        self.state_path = os.path.join(walk.top, name + ".json")
        self.played = os.path.join(self.folder, "played.wav")
        self.speech = os.path.join(self.folder, "speech.wav")

    def start(self, *options):
        pid_file = os.path.join(self.folder, "peltrix.pid")
        if os.path.exists(pid_file):
            os.remove(pid_file)
        log = open(os.path.join(self.walk.artifacts, "start_%s.log" % self.run), "w")
        self.script = subprocess.Popen(["bash", "-c", self.walk.commands[self.index]], cwd=mw.SOURCE, env=self.walk.env("peltrix_" + self.run),
                                       stdout=log, stderr=subprocess.STDOUT, start_new_session=True)

        def started():
            if self.script.poll() is not None:
                mw.fail("%s's command ended early: %s" % (self.name, self.start_log()))
            try:
                with open(pid_file) as f:
                    text = f.read().strip()
                return int(text) if text else None
            except OSError:
                return None
        self.pid = mw.wait_until(300, "Peltrix of %s" % self.name, started)
        with open(os.path.join(self.folder, "camera.base")) as f:
            self.base = int(f.read())


class ReadmeWalk(mw.Walk):
    def __init__(self, args):
        args.server, args.shots, args.steps, args.skip, args.engine_client = None, None, 99, None, None
        super().__init__(args)
        self.measure = args.measure
        # run.sh's run folders: DIR/run of the tree it is handed, or its own build/run.
        self.runs = self.build if self.measure else os.path.join(self.build, "run")
        commands = recipe()
        if len(commands) != 4:
            mw.fail("the README recipe has %d commands, not 4: %s" % (len(commands), commands))
        self.written = commands
        names = [re.search(r"--as (\S+)", c).group(1) for c in commands[1:]]
        self.copies = [ReadmeCopy(self, run, name, quadrant, index)
                       for (run, _, _, quadrant), name, index in zip(mw.COPIES, names, range(1, 4))]
        self.first, self.second, self.third = self.copies
        self.runtime = os.path.join(self.top, "runtime")
        os.makedirs(self.runtime, mode=0o700)

    def env(self, name):
        """The commands' environment: this build, the transcripts, and no sound server or
        devices of the machine (an empty runtime folder, nothing named)."""
        env = self.sanitized(dict(os.environ), name)
        for key in ("PULSE_SERVER", "CORVANE_AUDIO_BACKEND", "CORVANE_AUDIO_CAPTURE", "CORVANE_AUDIO_PLAYOUT",
                    "PELTRIX_CAMERA_SOURCES", "PELTRIX_TEST_STATE_FILE"):
            env.pop(key, None)
        env.update({"PELTRIX_TEST_STATE_DIR": self.top, "XDG_RUNTIME_DIR": self.runtime})
        if not self.measure:
            env["PELTRIX_RUN_BUILD"] = self.build
        return env

    def start_server(self):
        """The first command on a free port; on another if that one was taken meanwhile."""
        self.server_log = os.path.join(self.artifacts, "server.log")
        self.started_at = time.monotonic()
        for _ in range(3):
            self.port = free_port()
            self.commands = [c.replace(WRITTEN_PORT, str(self.port)) for c in self.written]
            self.server = subprocess.Popen(["bash", "-c", self.commands[0]], cwd=mw.SOURCE, env=self.env("server"),
                                           stdout=open(self.server_log, "w"), stderr=subprocess.STDOUT)

            def listening():
                text = open(self.server_log).read()
                if self.server.poll() is not None:
                    return "taken" if "cannot listen on" in text else mw.fail("the server ended early: %s" % text[-2000:])
                return re.search(r"^listening 127\.0\.0\.1:%d$" % self.port, text, re.M) and "listening"
            if mw.wait_until(300, "the server's listening line", listening) == "listening":
                return
        mw.fail("the server found no free port")

    def every_module(self, copy):
        modules = (copy.state() or {}).get("modules", {})
        return all(modules.get(m) is True for m in MODULES)

    def join(self):
        self.timings = []
        for copy in self.copies:
            begun = time.monotonic()
            copy.start()
            started = time.monotonic() - begun
            mw.wait_until(180, "the meeting window of %s" % copy.name, copy.meeting_window)
            self.timings.append("%s: Peltrix started %.1f s, its window %.1f s after its command"
                                % (copy.name, started, time.monotonic() - begun))
        names = {c.name for c in self.copies}
        for copy in self.copies:
            mw.wait_until(120, "three participants at %s" % copy.name, lambda c=copy: set(c.participants()) == names)
            try:
                mw.wait_until(60, "every module on at %s" % copy.name, lambda c=copy: self.every_module(c))
            except mw.Failure:
                mw.fail("not every module on at %s: %s" % (copy.name, (copy.state() or {}).get("modules")))
        self.joined_in = time.monotonic() - self.started_at
        # Each first run's own join, read before a later step starts a copy again.
        self.engine_joins = [self.engine_join_in(copy) for copy in self.copies]
        for copy in self.copies:
            mw.wait_until(60, "the %s window in its quadrant" % copy.name, copy.placed)
            roles = {n: p["role"] for n, p in copy.participants().items()}
            if not roles[self.first.name] & 1 or not roles[self.second.name] & 2 or roles[self.third.name] & 3:
                mw.fail("the roles at %s are %s" % (copy.name, roles))
        self.record("1_join")

    def hear(self):
        self.open_microphones()
        for listener in self.copies:
            for speaker in self.copies:
                if speaker is listener:
                    continue
                best = [None]

                def found(listener=listener, speaker=speaker, best=best):
                    reading = self.heard_file(listener, speaker.speech)
                    if reading and (best[0] is None or reading[0] > best[0][0]):
                        best[0] = reading
                    return reading and reading[0] >= 0.6
                try:
                    mw.wait_until(180, "%s's sample in %s's played file" % (speaker.name, listener.name), found, every=1)
                except mw.Failure:
                    mw.fail("%s's sample not in %s's played file: best %s" % (speaker.name, listener.name, best[0]))
                print("heard %s at %s: score %.3f" % (speaker.name, listener.name, best[0][0]), flush=True)
        self.record("2_hear")

    def open_cameras(self):
        # The host's and the presenter's from their tool bars; an attendee's once the host opens it
        # from its row.
        for copy in (self.first, self.second):
            self.press_item(copy, "video", lambda c=copy: (c.state() or {}).get("audio", {}).get("camera"),
                            "the camera opened from the tool bar")
        # The attendee is asked first and allows it (Return on its question).
        self.row_button(self.first, self.third.name, "camera",
                        lambda: self.answer(self.third, "Return") or (self.third.state() or {}).get("audio", {}).get("camera"),
                        "打开视频 allowed at %s" % self.third.name)

    def chat(self):
        hello = "hello from %s" % self.first.name
        self.send(self.first, hello, lambda: hello in self.texts(self.first, "mine"))
        for copy in (self.second, self.third):
            mw.wait_until(60, "%s's public message at %s" % (self.first.name, copy.name),
                          lambda c=copy: hello in self.texts(c, "public", self.first.name))
        self.record("4_chat")

    @staticmethod
    def engine_join_in(copy):
        """The engine's own join within the copy, by its log ("CSimpleConfWrapper::Init" to
        "OnRoomJoin", as bench/milestone_join_measure.py takes it), in seconds."""
        stamp = r"^\[(\d+-\d+-\d+ [\d:.]+)\].*"
        found = {}
        folder = os.path.join(copy.folder, "home/.local/share/Peltrix/Diagnosis")
        # This run's log: the newest (an earlier run's stay until the next start packs them).
        names = sorted(n for n in os.listdir(folder) if n.startswith("app-") and n.endswith(".log"))
        for name in names[-1:]:
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                for line in f:
                    for key, what in (("begun", "CSimpleConfWrapper::Init"), ("joined", "CorvaneImpl::OnRoomJoin: result=0")):
                        m = re.match(stamp + re.escape(what), line)
                        if m and key not in found:
                            found[key] = time.mktime(time.strptime(m.group(1)[:19], "%Y-%m-%d %H:%M:%S")) + float(
                                "0" + m.group(1)[19:])
        return found["joined"] - found["begun"] if len(found) == 2 else None

    def late_recording(self):
        """ann starts recording with one choice; cy leaves and joins again while it runs and shows
        the mark from its join on; ann stops and every mark goes."""
        host, joiner = self.first, self.third
        self.start_recording(host)
        for copy in self.copies:
            mw.wait_until(30, "the recording mark at %s" % copy.name, lambda c=copy: self.recording_mark(c) == "录制中")
        self.record("7_recording")
        self.close_panel(joiner)
        self.confirm(joiner)
        rv = joiner.ended(90)
        if rv != 0:
            mw.fail("%s ended with status %s after its leave" % (joiner.name, rv))
        joiner.leaving = False
        begun = time.monotonic()
        joiner.start()
        mw.wait_until(180, "the meeting window of %s again" % joiner.name, joiner.meeting_window)
        mw.wait_until(60, "the %s window in its quadrant again" % joiner.name, joiner.placed)
        names = {c.name for c in self.copies}
        mw.wait_until(120, "three participants at %s after its rejoin" % joiner.name,
                      lambda: set(joiner.participants()) == names)
        mw.wait_until(60, "the recording mark at %s, joined during the recording" % joiner.name,
                      lambda: self.recording_mark(joiner) == "录制中")
        print("the recording mark at the late joiner %s %.1f s after its command" % (joiner.name, time.monotonic() - begun))
        # Its picture once its list shows the three.
        mw.wait_until(60, "three attendee rows at %s" % joiner.name, lambda: len(joiner.rows()) == 3)
        self.record("7_recording_late_joiner")
        self.click_rect((self.recorder(host) or {}).get("stop") or mw.fail("no stop at %s" % host.name))
        for copy in self.copies:
            mw.wait_until(30, "no recording mark at %s" % copy.name, lambda c=copy: self.recording_mark(c) is None)
        self.record("7_recording_stopped")

    def walk(self):
        self.start_server()
        steps = (self.join,) if self.measure else (self.join, self.hear, self.see, self.chat, self.share, self.document,
                                                   self.late_recording)
        for step in steps:
            step()
            print("step %s passed at %.0f s" % (step.__name__, time.monotonic() - self.begun), flush=True)
        for line, inside in zip(self.timings, self.engine_joins):
            print("%s; the engine's join in it %s" % (line, "?" if inside is None else "%.2f s" % inside))
        print("the recipe: three windows listing three with every module on %.1f s after the first command"
              % self.joined_in)

    def close(self):
        problems = super().close()
        for name in sorted(os.listdir(self.artifacts)):
            if name.endswith(".log") and (name.startswith("start_") or name == "server.log"):
                with open(os.path.join(self.artifacts, name), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                problems += ["%s holds the debugging line %r" % (name, line) for line in DEBUG_LINES if line in text]
        return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("artifacts")
    parser.add_argument("--measure", action="store_true")
    args = parser.parse_args()
    os.makedirs(args.artifacts, exist_ok=True)
    return mw.run_walk(ReadmeWalk(args), "the README meeting")


if __name__ == "__main__":
    sys.exit(main())
