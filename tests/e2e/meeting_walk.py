#!/usr/bin/env python3
"""meeting_walk.py BUILD SERVER ARTIFACTS [--steps N] [--skip NAME,...] [--shots DIR]

A whole meeting, tried as new users would: three Peltrix copies (甲 the host, 乙 made presenter
in the meeting, 丙 an attendee) on one Xvfb screen of 2880 x 1800 with openbox
(tests/support/qt/xvfb_run.sh, PELTRIX_XVFB_WM=1), each meeting window in a quadrant of its own,
each started by scripts/start_meeting.sh with its own home and run folder against the test
conference server (meeting 8830021 on a free loopback port) and tests/e2e/meeting_conf.xml as
the meeting's configuration. Each copy speaks through the engine's file devices (its capture
file holds its own signal, then silence: 甲 an espeak-ng phrase, 乙 a tone burst, 丙 a chirp),
shows a looping camera of tests/e2e/support/marks_y4m frames (甲 base 0, 乙 100000, 丙 200000)
and writes its transcript (PELTRIX_TEST_STATE_FILE). The steps:
  1 join   the windows map; every transcript lists the three with their roles; 甲 chooses
           "设为主讲人" on 乙's attendee row and every transcript shows 乙 presenter; 乙 is asked
           once, in words that give the cause ("您已被设为主讲人，是否打开麦克风和摄像头？"),
           before its microphone and camera open, refuses (Escape) and both stay closed;
  2 hear   each opens its microphone from the tool bar; each listener's played file holds both
           other signals (tests/e2e/support/signal_in_wav: score of its 0.2 s pieces at least 0.8,
           level within 3 dB); the meters move; then 己, 庚 and 辛 (corvane_engine_clients on the
           file devices, each speaking bursts of a tone in a band of its own) join and open their
           microphones: six in the meeting, every microphone open and shown open, and each copy's
           played file holds all five others at once (the two copies' signals, score at least
           0.6, and the three tones, their bands at least -45 dBFS over the last 2 s); the three
           leave again;
  3 see    the cameras open (the host's and the presenter's from their tool bars, 丙's from its
           row at 甲, once 丙 allowed it in the question it is asked (Return): an attendee's
           video item answers only once the host granted it); each copy
           shows the two other tiles, whose counters
           (tests/e2e/support/find_marks) come from that user's base and move between two shots;
           丙 then stops the camera the host started with its own video button (its item and
           甲's list show it closed); 甲 makes 丙 presenter while 乙 presents with microphone and
           camera open: 乙 reads "您已不再是主讲人，您的麦克风和摄像头已关闭" and every copy shows
           both closed; 丙 is asked once "您已被设为主讲人，是否打开摄像头？" (its microphone is
           open), nothing worded as the host's, and allows it (Return): its camera opens; 甲
           makes 乙 presenter again: 丙 is told and closed in turn, 乙 asked once about both and
           allows them; 甲's own devices stay as they were;
  4 chat   甲 sends a public message ("hello 你好": the ASCII typed by xdotool, the rest pasted); 丙 answers it in public; 乙 picks 丙's name
           in that row and whispers to 丙 (ASCII): 乙 and 丙 show the public one, only 丙 shows the
           private one, from 乙; 丙 leaves and joins again, and its chat history shows 甲's
           message under the time it was sent (within 2 s of the time shown before), not the
           rejoin's;
  5 mute   甲 presses the microphone of 乙's row: 乙's transcript and every row show it closed,
           and 12 s of 丙's output from 2 s after it hold no more of 乙's signal (score < 0.3);
           丙 raises its hand: with no notification service on the session bus 甲 reads the
           banner "举手信息：…" (the transcript's banners) and 丙's row keeps its hand mark;
           甲 starts recording with one choice, "更多" → 录制: its strip says 录制中, 乙 and 丙
           read "主持人已打开会议录制", and the three show the lasting mark "录制中" under the
           logo; 甲 stops from the strip, they read "主持人已关闭会议录制" and the marks go;
  6 share  乙 shares the whole screen, whose free quadrant holds a test card (640 x 480 of marks,
           base 900000): 甲 and 丙 read its counter at its place in their share view (the
           transcript's control "shareView"); 乙 stops from its preview and their views close;
  7 document 乙 adds a whiteboard from the share chooser, which opens by itself at every copy
           (nobody picks it), and draws a pen stroke, a rectangle
           and a text: 甲 and 丙 show the same page with three annotations (乙's transcript
           counts the same three), the stroke black at its middle;
  8 vote   丁 (a corvane_engine_client with role 1) publishes a vote and an answer card, 丁 and 戊
           (another, an attendee) answer, 丁 gets both and publishes the result; every copy
           stays up with the vote module started;
  9 media_file 乙 adds clip.mp4 (60 s of marks_y4m frames, QVGA, base 800000, with a 440 Hz
           sine) from the share chooser's media tile and its file dialog, where it opens at once
           (the media page with the clip on the selector, the transcript's multimedia), picks its row in the
           document menu (after the whiteboard's) and plays it, 乙's and 丙's microphones closed
           first and 甲 speaking: 甲 and 丙 show its counters advancing in their media page, list
           the media-video user (the transcript's media) and play the sine (signal_in_wav, score
           at least 0.8, level within 3 dB of the file's); 甲 is heard at 丙 all through it (each
           cycle of her signal in 丙's output, above 700 Hz, where the sine is not, scores at least
           0.6) and reads that her microphone stays open, the others nothing of it; 乙 stops it:
           every copy, 乙's too, shows the whiteboard's page again;
  10 eject 甲 chooses "请出" on 丙's row: 甲 and 乙 drop 丙, whose alert Return closes, and 丙
           ends with status 0;
  11 end   乙 leaves and 甲 ends the meeting for all: both end with status 0.
After every step the three windows and the root are kept as pictures, and each transcript as a
copy, under ARTIFACTS/<step>/ (and under --shots DIR). Every wait polls a transcript, a log or a
window with a deadline; nothing sleeps for a fixed time. Every process with sanitizers (Peltrix,
the server, the engine clients) writes its reports under ARTIFACTS/sanitizer (log_path): any
file there, any crash stack file (*-stackInfo.log) in a copy's diagnosis folder, a run that ends
unasked or the server ending with a status other than 0 fails the walk.
"""
import argparse
import datetime
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
MEETING = "8830021"
SCREEN = (2880, 1800)
COPIES = [  # run, name, counter base, quadrant
    ("first", "甲", 0, (0, 0)),
    ("second", "乙", 100000, (1440, 0)),
    ("third", "丙", 200000, (0, 900)),
]
CARD_QUADRANT = (1440, 900)


def type_text(text):
    """The ASCII runs through xdotool type, every other run pasted from the clipboard (xclip in
    the foreground; the caller ends the returned ones once the text is sent): xdotool maps a spare key to such a character
    first, and a loaded client that reads the new key map late loses the key."""
    clips = []
    for part in re.findall(r"[\x20-\x7e]+|[^\x20-\x7e]+", text):
        if part.isascii():
            subprocess.run(["xdotool", "type", "--delay", "30", part], capture_output=True)
            continue
        clip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        clip.stdin.write(part.encode("utf-8"))
        clip.stdin.close()
        # The selection is owned once xclip reads it back to itself.
        wait_until(10, "the clipboard", lambda: quiet("xclip", "-o", "-selection", "clipboard") == part)
        clips.append(clip)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+v"], capture_output=True)
    return clips


def end_all(processes):
    for process in processes:
        process.terminate()
        process.wait()


def keep_tail(played, out, seconds):
    """The last seconds of a played file (48000 Hz stereo, 16 bits, its sizes maybe not fixed)
    as a WAV file of its own: the artifacts keep that much of each."""
    import wave
    frame = 4
    with open(played, "rb") as f:
        f.seek(0, os.SEEK_END)
        size = f.tell() - 44
        keep = min(size - size % frame, seconds * 48000 * frame)
        f.seek(44 + size - size % frame - keep)
        data = f.read(keep)
    with wave.open(out, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(48000)
        w.writeframes(data)


def proc_stat(pid):
    """The fields of /proc/PID/stat after the program's name: utime [11], stime [12], start [19]."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()


def cpu_seconds(pid):
    """The process's user + system CPU so far, in seconds."""
    fields = proc_stat(pid)
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def played_tail(played, seconds):
    """The first channel of the last seconds of a played file (48000 Hz stereo, 16 bits, its
    sizes maybe not fixed), as integers."""
    import array
    frame = 4
    try:
        with open(played, "rb") as f:
            f.seek(0, os.SEEK_END)
            size = f.tell() - 44
            keep = max(0, min(size - size % frame, int(seconds * 48000) * frame))
            f.seek(44 + size - size % frame - keep)
            data = f.read(keep)
    except OSError:
        return []
    samples = array.array("h")
    samples.frombytes(data[:len(data) - len(data) % frame])
    return samples[0::2]


def tone_db(samples, hz, rate=48000, block=4800):
    """The level of a tone of hz in samples, in dB of full scale (a sine of amplitude A at
    20 log A): the mean power of the Goertzel bin at hz under Hann windows of 0.1 s."""
    import math
    window = [0.5 - 0.5 * math.cos(2 * math.pi * i / block) for i in range(block)]
    coeff = 2 * math.cos(2 * math.pi * hz / rate)
    total, count = 0.0, 0
    for at in range(0, len(samples) - block + 1, block):
        s1 = s2 = 0.0
        for x, w in zip(samples[at:at + block], window):
            s1, s2 = x * w + coeff * s1 - s2, s1
        total += s1 * s1 + s2 * s2 - coeff * s1 * s2
        count += 1
    if not count:
        return -200.0
    amplitude = 2 * math.sqrt(total / count) / (block / 2)  # a Hann window sums to block / 2
    return 20 * math.log10(max(amplitude, 1e-9) / 32767)


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def wait_until(seconds, what, check, every=0.1):
    """Polls check() until it gives a true value (returned) or the deadline passes (Failure)."""
    end = time.monotonic() + seconds
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() >= end:
            fail("no %s within %d s" % (what, seconds))
        # A poll interval, not a wait for an effect: the deadline above bounds every wait.
        time.sleep(every)


def run(*command, check=True, **kwargs):
    return subprocess.run(command, check=check, capture_output=True, text=True, **kwargs)


def quiet(*command):
    """The command's output, or "" when it fails (a window that went away meanwhile)."""
    result = subprocess.run(command, capture_output=True, text=True)
    return result.stdout if result.returncode == 0 else ""


class Window:
    def __init__(self, wid):
        self.id = wid

    def geometry(self):
        info = quiet("xwininfo", "-id", str(self.id))
        values = {}
        for key, name in (("Absolute upper-left X", "x"), ("Absolute upper-left Y", "y"), ("Width", "w"), ("Height", "h")):
            m = re.search(r"^\s*%s:\s*(-?\d+)" % key, info, re.M)
            if not m:
                return None
            values[name] = int(m.group(1))
        return values


def managed_windows():
    text = quiet("xprop", "-root", "_NET_CLIENT_LIST")
    return {int(h, 16) for h in re.findall(r"0x[0-9a-f]+", text)}


def shown_windows(pid):
    """The program's mapped windows. xdotool's search walks every window of the screen and dies of
    an X error (BadWindow) when a window of any client goes during the walk, which would read as
    "none": such a search is made again."""
    for _ in range(50):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True, text=True)
        if "X Error" not in result.stderr:
            return [int(w) for w in result.stdout.split() if w.isdigit()]
    return []


class Copy:
    """One Peltrix run: its start_meeting.sh, its files and its windows."""

    def __init__(self, walk, run_name, name, base, quadrant):
        self.walk, self.run, self.name, self.base, self.quadrant = walk, run_name, name, base, quadrant
        self.folder = os.path.join(walk.top, run_name)
        self.state_path = os.path.join(walk.top, run_name + ".json")
        self.capture = os.path.join(walk.top, run_name + "_capture.wav")
        self.played = os.path.join(walk.top, run_name + "_played.wav")
        self.camera = os.path.join(walk.top, run_name + "_camera.y4m")
        self.script = None
        self.pid = None
        self.leaving = False  # a step made it end: its status is that step's to check
        self.extra_env = {}  # what a measurement puts in the copy's environment over the walk's

    # ---- start and files ------------------------------------------------------------------
    def start(self, *options):
        env = self.walk.sanitized(dict(os.environ), "peltrix_" + self.run)
        env.update({
            "PELTRIX_TEST_STATE_FILE": self.state_path,
            "CORVANE_AUDIO_BACKEND": "file",
            "CORVANE_AUDIO_CAPTURE": self.capture,
            "CORVANE_AUDIO_PLAYOUT": self.played,
            "PELTRIX_CAMERA_SOURCES": "cam%s|Camera %s|%s" % (self.run, self.name, self.camera),
            # A session bus where nothing answers: no desktop notification service, as on many
            # desktops, so notices show in the window.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.walk.top, "no_bus"),
        })
        env.update(self.extra_env)
        log = open(os.path.join(self.walk.artifacts, "start_%s.log" % self.run), "w")
        self.script = subprocess.Popen(
            [os.path.join(SOURCE, "scripts/start_meeting.sh"), self.walk.build, "--run", self.folder,
             "--conference", "localhost:%d" % self.walk.port, "--name", self.name,
             "--conf", self.walk.conf] + list(options),
            env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        pid_file = os.path.join(self.folder, "peltrix.pid")

        def started():
            if self.script.poll() is not None:
                fail("the %s run ended early: %s" % (self.run, self.start_log()))
            try:
                with open(pid_file) as f:
                    text = f.read().strip()
                return int(text) if text else None
            except OSError:
                return None
        self.pid = wait_until(120, "Peltrix of the %s run" % self.run, started)

    def start_log(self):
        try:
            with open(os.path.join(self.walk.artifacts, "start_%s.log" % self.run), encoding="utf-8") as f:
                return f.read()[-2000:]
        except OSError:
            return ""

    def ended(self, seconds):
        """Waits for the run to end of itself; its status (start_meeting.sh ends with Peltrix's)."""
        self.leaving = True
        wait_until(seconds, "the end of the %s run" % self.run, lambda: self.script.poll() is not None)
        return self.script.returncode

    def alive(self):
        if self.pid is None:  # failed before the copy started: the failure is recorded all the same
            return False
        try:
            os.kill(self.pid, 0)
            return True
        except OSError:
            return False

    def state(self):
        try:
            with open(self.state_path, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def logged(self, pattern):
        return self.logged_count(pattern) > 0

    def logged_count(self, pattern):
        """How many lines of the copy's logs (every run's) hold the pattern."""
        folder = os.path.join(self.folder, "home/.local/share/Peltrix/Diagnosis")
        regex = re.compile(pattern)
        try:
            names = [n for n in os.listdir(folder) if n.startswith("app-") and n.endswith(".log")]
        except OSError:
            return 0
        count = 0
        for name in names:
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                count += sum(1 for line in f if regex.search(line))
        return count

    # ---- transcript readers ---------------------------------------------------------------
    def participants(self):
        state = self.state() or {}
        return {p["userName"]: p for p in state.get("participants", [])}

    def rows(self):
        state = self.state() or {}
        return (state.get("attendeeRows") or {}).get("rows", [])

    def chat_rows(self):
        state = self.state() or {}
        return [r for r in (state.get("chat") or {}).get("rows", []) if r.get("kind") == "message"]

    def banners(self):
        """The banners' texts the window showed, oldest first."""
        state = self.state() or {}
        return (state.get("banners") or {}).get("shown", [])

    def multimedia(self):
        """The multimedia area as seen: {"page": document/share/media/none, "selector": its title}."""
        state = self.state() or {}
        return state.get("controls", {}).get("multimedia") or {}

    def tiles(self):
        state = self.state() or {}
        return (state.get("videoTiles") or {}).get("tiles", [])

    # ---- windows --------------------------------------------------------------------------
    def meeting_window(self):
        """The meeting window: the widest window openbox manages for the copy (Qt may make the
        top-level window again once an OpenGL view goes into it, so it is looked up each time)."""
        if not self.alive():
            fail("Peltrix of the %s run ended" % self.run)
        managed = managed_windows()
        best = None
        for wid in shown_windows(self.pid):
            if wid not in managed:
                continue
            g = Window(wid).geometry()
            if g and g["w"] >= 1200 and (best is None or g["w"] * g["h"] > best[1]):
                best = (wid, g["w"] * g["h"])
        return Window(best[0]) if best else None

    def small_windows(self, width_test):
        out = []
        for wid in shown_windows(self.pid):
            g = Window(wid).geometry()
            if g and width_test(g["w"]):
                out.append((Window(wid), g))
        return out

    def placed(self):
        """The meeting window at its quadrant's top left (asked again while it is not)."""
        window = self.meeting_window()
        if window is None:
            return None
        g = window.geometry()
        if g is None:
            return None
        x, y = self.quadrant
        if abs(g["x"] - x) <= 40 and abs(g["y"] - y) <= 60:
            return window
        subprocess.run(["xdotool", "windowmove", str(window.id), str(x), str(y)], capture_output=True)
        return None

    def front(self):
        """The meeting window raised and active; returns it with its geometry."""
        def raised():
            window = self.meeting_window()
            if window is None:
                return None
            # Active, and above the other meeting windows (the chat windows float over all).
            stack = re.findall(r"0x[0-9a-f]+", quiet("xprop", "-root", "_NET_CLIENT_LIST_STACKING"))
            active = quiet("xdotool", "getactivewindow").strip()
            mine = "0x%x" % window.id
            meetings = {"0x%x" % w.id for w in (c.meeting_window() for c in self.walk.copies if c.pid and c.alive()) if w}
            above = stack[stack.index(mine) + 1:] if mine in stack else ["?"]
            if active == str(window.id) and not meetings.intersection(above):
                return window
            subprocess.run(["xdotool", "windowraise", str(window.id), "windowactivate", str(window.id)],
                           capture_output=True)
            return None
        window = wait_until(60, "the %s meeting window in front" % self.run, raised)
        return window, window.geometry()

    def click(self, x, y):
        """A click at window point (x, y) of the meeting window, brought to the front first."""
        window, g = self.front()
        subprocess.run(["xdotool", "mousemove", "--sync", str(g["x"] + x - 8), str(g["y"] + y)], capture_output=True)
        subprocess.run(["xdotool", "mousemove", "--sync", str(g["x"] + x), str(g["y"] + y), "click", "1"],
                       capture_output=True)

    def press(self, what, x, y, effect, seconds=20, tries=6):
        """Clicks (x, y) until effect() holds (not at all when it holds already)."""
        for _ in range(tries):
            if effect():
                return
            self.click(x, y)
            try:
                wait_until(seconds, what, effect)
                return
            except Failure:
                pass
        fail("%s had no effect at the %s run" % (what, self.run))


class Walk:
    def __init__(self, args):
        self.build = os.path.abspath(args.build)
        self.server_program = args.server
        self.artifacts = os.path.abspath(args.artifacts)
        self.shots = args.shots
        self.steps = args.steps
        self.skip = set(args.skip.split(",")) if args.skip else set()
        # The meeting configuration the site stub hands out (a measurement may pass another).
        self.conf = getattr(args, "conf", None) or os.path.join(HERE, "meeting_conf.xml")
        self.top = tempfile.mkdtemp(prefix="meeting_walk.")
        self.server = None
        self.port = None
        self.copies = [Copy(self, *c) for c in COPIES]
        self.first, self.second, self.third = self.copies
        self.signal_in_wav = os.path.join(self.build, "tests/e2e/signal_in_wav")
        self.engine_client = args.engine_client or os.path.join(self.build, "tools/meeting_client/corvane_engine_client")
        self.sanitizer_logs = os.path.join(self.artifacts, "sanitizer")
        os.makedirs(self.sanitizer_logs, exist_ok=True)
        self.clients = []
        # The conference server's script: the sessions it announces (and the document service).
        self.server_script = "sessions 1 2 4 5 6 7 16 20\ndocuments\n"
        self.card = None
        self.begun = time.monotonic()

    def sanitized(self, env, name):
        """The environment with the sanitizers' reports going to files of their own,
        ARTIFACTS/sanitizer/<name>.<pid>: any file there fails the walk."""
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            options = [o for o in env.get(key, "").split(":") if o and not o.startswith("log_path=")]
            env[key] = ":".join(options + ["log_path=" + os.path.join(self.sanitizer_logs, name)])
        return env

    # ---- set-up ---------------------------------------------------------------------------
    def media(self):
        """The capture files (signal, then silence) and the looping cameras."""
        sox = ["sox", "-q", "-n", "-r", "48000", "-c", "1", "-b", "16"]
        speech = os.path.join(self.top, "speech.wav")
        run("espeak-ng", "-w", speech, "Good evening, this is the host speaking.")
        run("sox", "-q", speech, "-r", "48000", "-c", "1", "-b", "16", os.path.join(self.top, "first_signal.wav"))
        run(*sox, os.path.join(self.top, "second_signal.wav"), "synth", "1.2", "sine", "700", "vol", "0.5")
        run(*sox, os.path.join(self.top, "third_signal.wav"), "synth", "1.2", "sine", "300-3000", "vol", "0.5")
        # Cycles of 7, 8 and 9 s: where two signals overlap in a listener's mix they drift apart
        # within a few cycles, and each is then heard alone.
        for copy, cycle in zip(self.copies, (7, 8, 9)):
            signal_file = os.path.join(self.top, copy.run + "_signal.wav")
            length = float(run("soxi", "-D", signal_file).stdout)
            run("sox", "-q", signal_file, copy.capture, "pad", "0", "%.3f" % (cycle - length))
            with open(copy.camera, "wb") as out:
                subprocess.run([os.path.join(HERE, "support/marks_y4m"), "--width", "320", "--height", "240",
                                "--fps", "10", "--seconds", "40", "--base", str(copy.base)], stdout=out, check=True)

    def start_server(self):
        script = os.path.join(self.top, "script")
        with open(script, "w") as f:
            f.write(self.server_script)
        self.server_log = os.path.join(self.artifacts, "server.log")
        self.server = subprocess.Popen(
            [self.server_program, "--bind", "127.0.0.1", "--meeting", MEETING, "--script", script],
            stdout=open(self.server_log, "w"), stderr=open(os.path.join(self.artifacts, "server.err"), "w"),
            env=self.sanitized(dict(os.environ), "server"))

        def listening():
            if self.server.poll() is not None:
                fail("the conference server ended early")
            with open(self.server_log) as f:
                text = f.read()
            m = re.search(r"^listening 127\.0\.0\.1:(\d+)\n", text, re.M)
            return int(m.group(1)) if m else None
        self.port = wait_until(60, "listening conference server", listening)

    # ---- step records -----------------------------------------------------------------------
    def record(self, step):
        """The three windows, the root and each transcript as they are, under <artifacts>/<step>."""
        folder = os.path.join(self.artifacts, step)
        os.makedirs(folder, exist_ok=True)
        root = os.path.join(folder, "root.png")
        subprocess.run(["import", "-window", "root", root], capture_output=True)
        for copy in self.copies:
            if os.path.exists(copy.state_path):
                shutil.copy(copy.state_path, os.path.join(folder, copy.run + ".json"))
            window = copy.meeting_window() if copy.alive() else None
            g = window.geometry() if window else None
            if g:
                subprocess.run(["convert", root, "-crop", "%dx%d+%d+%d" % (g["w"], g["h"], g["x"], g["y"]), "+repage",
                                os.path.join(folder, copy.run + ".png")], capture_output=True)
        if self.shots:
            target = os.path.join(self.shots, step)
            shutil.rmtree(target, ignore_errors=True)
            shutil.copytree(folder, target)

    # ---- steps -------------------------------------------------------------------------------
    def join(self):
        self.first.start("--host")
        wait_until(180, "meeting window of 甲", self.first.meeting_window)
        for copy in self.copies[1:]:
            copy.start()
        for copy in self.copies:
            wait_until(180, "meeting window of %s" % copy.name, copy.meeting_window)
        for copy in self.copies:
            wait_until(60, "the %s window in its quadrant" % copy.run, copy.placed)
        names = {"甲", "乙", "丙"}
        for copy in self.copies:
            wait_until(120, "three participants at %s" % copy.name, lambda c=copy: set(c.participants()) == names)
            wait_until(60, "three attendee rows at %s" % copy.name, lambda c=copy: len(c.rows()) == 3)
        # 甲 makes 乙 presenter from the per-attendee menu of 乙's row ("设为主讲人").
        self.row_menu(self.first, "乙", ["Up", "Up", "Up", "Return"],
                      lambda: all(c.participants()["乙"]["role"] & 2 for c in self.copies), "设为主讲人")
        for copy in self.copies:
            roles = {n: p["role"] for n, p in copy.participants().items()}
            if not roles["甲"] & 1 or not roles["乙"] & 2 or roles["丙"] & 3:
                fail("the roles at %s are %s" % (copy.name, roles))
        # Made presenter, 乙 is asked once whether to open its microphone and camera, in words
        # that give the cause: refused, both stay closed.
        refused = (r"media request from 0, kind 1: refused", r"media request from 0, kind 3: refused")
        wait_until(60, "the question at 乙", lambda: self.second.small_windows(Walk.panel_width))
        self.record("1_consent_asked")
        wait_until(90, "乙 refusing the question",
                   lambda: self.answer(self.second, "Escape") or all(self.second.logged(r) for r in refused), every=1)
        self.asked_once(self.second, "麦克风和摄像头", 0)
        audio = (self.second.state() or {}).get("audio", {})
        if audio.get("camera") or audio.get("microphone"):
            fail("乙's devices opened though refused: %s" % audio)
        self.record("1_join")

    def asked_once(self, copy, devices, before):
        """The copy's log holds, since `before` questions, exactly one: the new presenter's
        about those devices."""
        questions = copy.logged_count(r"media question: ") - before
        wanted = copy.logged_count(r"media question: 您已被设为主讲人，是否打开%s？$" % devices)
        if questions != 1 or wanted < 1:
            fail("%s was asked %d questions, not the one about its %s as new presenter" % (copy.name, questions, devices))

    def answer(self, copy, key):
        """key on the copy's question (an alert, made active first); False, for the polls that
        answer it while they wait for its effect."""
        for window, g in copy.small_windows(Walk.panel_width):
            if quiet("xdotool", "getwindowfocus").strip() != str(window.id):
                subprocess.run(["xdotool", "windowactivate", str(window.id)], capture_output=True)
                continue
            subprocess.run(["xdotool", "key", "--clearmodifiers", key], capture_output=True)
        return False

    def row_entry(self, copy, name):
        """The copy's controls entry of that attendee row (None while it does not show whole)."""
        user = copy.participants().get(name, {}).get("userID")
        for row in ((copy.state() or {}).get("controls", {}).get("attendeeRows", [])):
            if row["userID"] == user and row["whole"]:
                return row
        return None

    def menu_open(self, copy):
        return [w for w, g in copy.small_windows(lambda w: w < 400)]

    def hover_button(self, copy, name, button):
        """The pointer over that row (the copy's window in front) until its hover bar has faded
        in; returns the rectangle of the hover bar's button ("more", "camera", "microphone")."""
        copy.front()
        row = wait_until(30, "the row of %s at %s" % (name, copy.name), lambda: self.row_entry(copy, name))["row"]
        y = row["y"] + row["h"] // 2
        for x in (row["x"] + 100, row["x"] + 110):
            subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], capture_output=True)

        def shown():
            entry = self.row_entry(copy, name)
            return entry and entry.get("hover", {}).get(button)
        return wait_until(20, "the hover bar of %s's row at %s" % (name, copy.name), shown)

    @staticmethod
    def click_rect(rect):
        x, y = rect["x"] + rect["w"] // 2, rect["y"] + rect["h"] // 2
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], capture_output=True)

    @staticmethod
    def again(act, effect, what, where, seconds=20, tries=6):
        """act() until effect() holds (not at all when it holds already), each time waiting up to
        seconds for it; an act that fails (Failure) is tried again too."""
        for _ in range(tries):
            if effect():
                return
            try:
                act()
                wait_until(seconds, what, effect)
                return
            except Failure:
                pass
        fail("%s %s had no effect" % (what, where))

    def row_menu(self, copy, name, keys, effect, what):
        """The per-attendee menu of that row (the hover bar's "更多"), then keys choose an item;
        again while the effect did not come."""
        def act():
            self.click_rect(self.hover_button(copy, name, "more"))
            wait_until(15, "the per-attendee menu", lambda: self.menu_open(copy))
            subprocess.run(["xdotool", "key", "--clearmodifiers"] + keys, capture_output=True)
        self.again(act, effect, what, "on %s's row at %s" % (name, copy.name), seconds=30, tries=5)

    def row_button(self, copy, name, button, effect, what):
        """A button of the hover bar of that row, pressed until effect() holds."""
        self.again(lambda: self.click_rect(self.hover_button(copy, name, button)), effect, what,
                   "on %s's row at %s" % (name, copy.name))

    def toolbar_item(self, copy, item):
        """The screen rectangle of that tool-bar item's main button, by the transcript."""
        for entry in ((copy.state() or {}).get("controls", {}).get("toolBar", [])):
            if entry["item"] == item and entry["button"]:
                return entry["button"]
        return None

    def press_item(self, copy, item, effect, what):
        """Clicks the tool-bar item of the copy until effect() holds (not when it holds already)."""
        def act():
            copy.front()
            rect = wait_until(30, "the %s item at %s" % (item, copy.name), lambda: self.toolbar_item(copy, item))
            x, y = rect["x"] + rect["w"] // 2, rect["y"] + rect["h"] // 2
            subprocess.run(["xdotool", "mousemove", "--sync", str(x - 8), str(y)], capture_output=True)
            subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], capture_output=True)
        self.again(act, effect, what, "at %s" % copy.name)

    def heard(self, listener, speaker):
        """signal_in_wav's reading of the speaker's signal in the listener's last 12 s played."""
        return self.heard_file(listener, os.path.join(self.top, speaker.run + "_signal.wav"))

    def heard_file(self, listener, signal_file, seconds=12):
        """signal_in_wav's reading of that signal in the listener's last seconds played (12
        unless told): (pieces' score, level, whole score), or None."""
        result = subprocess.run([self.signal_in_wav, signal_file, listener.played, str(seconds)], capture_output=True,
                                text=True)
        m = re.match(r"score (\S+) pieces (\S+) level (\S+) lag (\S+)", result.stdout)
        return (float(m.group(2)), float(m.group(3)), float(m.group(1))) if m else None

    def open_microphones(self):
        for copy in self.copies:
            self.press_item(copy, "audio", lambda c=copy: (c.state() or {}).get("audio", {}).get("microphone"),
                            "the microphone opened from the tool bar")
        for copy in self.copies:
            wait_until(60, "%s's microphone open at every copy" % copy.name,
                       lambda c=copy: all(o.participants().get(c.name, {}).get("microphone") == "open" for o in self.copies))

    def hear(self):
        self.open_microphones()
        for listener in self.copies:
            for speaker in self.copies:
                if speaker is listener:
                    continue
                best = [None]

                def found(listener=listener, speaker=speaker, best=best):
                    # An occurrence found whole and at its level: where another speaker's signal
                    # overlaps it, the level there counts both, and a later cycle is taken.
                    reading = self.heard_last = self.heard(listener, speaker)
                    if reading and (best[0] is None or reading[0] > best[0][0]):
                        best[0] = reading
                    return reading and reading[0] >= 0.8 and abs(reading[1]) <= 3
                try:
                    wait_until(180, "%s's signal in %s's played file" % (speaker.name, listener.name), found, every=1)
                except Failure:
                    fail("%s's signal not in %s's played file: best %s" % (speaker.name, listener.name, best[0]))
                score, level, whole = self.heard_last
                print("heard %s at %s: score %.3f (whole %.3f) level %+.1f dB" % (speaker.name, listener.name, score,
                                                                                  whole, level))
        # The meters: each speaker's level moves at every other copy.
        for listener in self.copies:
            for speaker in self.copies:
                wait_until(60, "%s's level moving at %s" % (speaker.name, listener.name),
                           lambda l=listener, s=speaker: l.participants().get(s.name, {}).get("level", 0) > 0)
        self.record("2_hear")
        self.six_speakers()

    # 己, 庚 and 辛: their users and the tones they speak, in bands above the copies' signals.
    TONE_SPEAKERS = (("ji", 7000011, "己", 3300), ("geng", 7000012, "庚", 3700), ("xin", 7000013, "辛", 4100))
    # Bursts sent at -26 dBFS come out near -30 over a stretch; an unheard band holds some -70.
    HEARD_TONE_DB = -45

    def six_speakers(self):
        """Six in the meeting, every microphone open: each copy plays all five others."""
        clients = []
        for run_name, user, name, hz in self.TONE_SPEAKERS:
            # Bursts of 0.3 s every 0.5 s, faded: a speech codec runs away on a steady pure tone.
            tone = os.path.join(self.top, run_name + "_tone.wav")
            # At -26 dBFS, well below the copies' signals, which are looked for by correlation.
            run("sox", "-q", "-n", "-r", "48000", "-c", "1", "-b", "16", tone, "synth", "0.3", "sine", str(hz), "vol",
                "0.05", "fade", "0.03", "0.3", "0.03", "pad", "0", "0.2")
            played = os.path.join(self.top, run_name + "_played.wav")
            client = self.Client(self, run_name, {"CORVANE_AUDIO_BACKEND": "file", "CORVANE_AUDIO_CAPTURE": tone,
                                                  "CORVANE_AUDIO_PLAYOUT": played})
            clients.append((client, user, name, hz))
            if client.do("join localhost:%d %s %d %s 8" % (self.port, MEETING, user, name)) != "1":
                fail("%s could not start its join" % name)
        for client, user, name, hz in clients:
            client.wait("room join 0 %d 0" % user, 120)
            client.wait("audio join 1", 120)
            if client.do("speaker open") != "1" or client.do("mic open") != "1":
                fail("%s could not open its speaker and microphone" % name)
            client.wait("audio mic opened", 60)
        names = {c.name for c in self.copies} | {name for _, _, name, _ in clients}
        for copy in self.copies:
            wait_until(120, "six participants at %s, every microphone open" % copy.name,
                       lambda c=copy: set(c.participants()) == names and
                       all(p.get("microphone") == "open" for p in c.participants().values()))
        for listener in self.copies:
            others = [c for c in self.copies if c is not listener]
            readings = {}

            def all_five(listener=listener, others=others, readings=readings):
                for speaker in others:
                    reading = self.heard(listener, speaker)
                    readings[speaker.name] = reading[0] if reading else None
                tail = played_tail(listener.played, 2)
                for _, _, name, hz in clients:
                    readings[name] = tone_db(tail, hz)
                return all(readings[s.name] is not None and readings[s.name] >= 0.6 for s in others) and all(
                    readings[name] >= self.HEARD_TONE_DB for _, _, name, _ in clients)
            try:
                wait_until(180, "the five others in %s's played file" % listener.name, all_five, every=1)
            finally:
                print("six speakers, heard at %s: %s" % (listener.name, ", ".join(
                    "%s %s" % (n, "none" if v is None else "%.2f" % v) for n, v in sorted(readings.items()))), flush=True)
        self.record("2_six_speakers")
        for client, user, name, hz in clients:
            if client.do("leave") != "1":
                fail("%s could not leave" % name)
            client.wait("room leave 0", 60)
        self.quit_clients([client for client, _, _, _ in clients])
        three = {c.name for c in self.copies}
        for copy in self.copies:
            wait_until(60, "three participants again at %s" % copy.name, lambda c=copy: set(c.participants()) == three)

    def counters(self, copy, tag, own=False):
        """The counters of the other users' tiles at the copy (with own, its own tile's too), read
        from one screenshot (find_marks on each tile's video, cut from the screen): {name: counter
        or None}."""
        folder = os.path.join(self.top, "marks")
        os.makedirs(folder, exist_ok=True)
        root = os.path.join(folder, "root.png")
        subprocess.run(["import", "-window", "root", root], capture_output=True)
        ids = {p["userID"]: n for n, p in copy.participants().items()}
        crops, names = [], []
        for tile in copy.tiles():
            name = ids.get(tile["userID"])
            video = tile.get("video")
            if name is None or (name == copy.name and not own) or not video:
                continue
            crop = os.path.join(folder, "%s_%s_%s.png" % (copy.run, tag, name))
            # The tile's name bar lies over the picture's foot, where find_marks looks for the end
            # of the magenta: the picture's top half is kept and the rest made magenta again.
            w, h = video["w"], video["h"]
            subprocess.run(["convert", root, "-crop", "%dx%d+%d+%d" % (w, h, video["x"], video["y"]), "+repage",
                            "-crop", "%dx%d+0+0" % (w, h // 2), "+repage", "-background", "#ff00ff",
                            "-gravity", "north", "-extent", "%dx%d" % (w, h), crop], capture_output=True)
            crops.append(crop)
            names.append(name)
        if not crops:
            return {}
        out = subprocess.run([os.path.join(HERE, "support/find_marks")] + crops, capture_output=True, text=True).stdout.split()
        return {n: (int(c) if c.isdigit() else None) for n, c in zip(names, out)}

    def open_cameras(self):
        # The host and the presenter open theirs from the tool bar; an attendee's video item
        # answers only once the host granted it, so the host opens 丙's from its row ("打开视频").
        for copy in (self.first, self.second):
            self.press_item(copy, "video", lambda c=copy: (c.state() or {}).get("audio", {}).get("camera"),
                            "the camera opened from the tool bar")
        self.row_button(self.first, "丙", "camera",
                        lambda: self.answer(self.third, "Return") or (self.third.state() or {}).get("audio", {}).get("camera"),
                        "打开视频 allowed at 丙")
        if not self.third.logged(r"media request from \d+, kind 3: allowed"):
            fail("丙's camera opened without its question")

    def see(self):
        self.open_cameras()
        bases = {c.name: c.base for c in self.copies}
        for copy in self.copies:
            others = [c.name for c in self.copies if c is not copy]

            def shows_both(copy=copy, others=others):
                ids = {p["userID"]: n for n, p in copy.participants().items()}
                shown = {ids.get(t["userID"]) for t in copy.tiles() if t.get("video")}
                return all(n in shown for n in others)
            wait_until(120, "the tiles of %s at %s" % (" and ".join(others), copy.name), shows_both)
            first = {}

            def marked(copy=copy, others=others, first=first):
                read = self.counters(copy, "a")
                good = {n: c for n, c in read.items() if c is not None and bases[n] <= c < bases[n] + 100000}
                first.update(good)
                return all(n in first for n in others)
            wait_until(60, "each tile's counters at %s" % copy.name, marked, every=0.5)
            moved = {}

            def advanced(copy=copy, others=others, first=first, moved=moved):
                read = self.counters(copy, "b")
                for n, c in read.items():
                    if c is not None and bases[n] <= c < bases[n] + 100000 and c != first.get(n):
                        moved[n] = c
                return all(n in moved for n in others)
            wait_until(60, "each tile's counters moving at %s" % copy.name, advanced, every=0.5)
            print("tiles at %s: %s" % (copy.name, ", ".join("%s %d→%d" % (n, first[n], moved[n]) for n in others)))
        self.record("3_see")
        self.stop_own_camera()

    def stop_own_camera(self):
        """丙 stops the camera the host started with its own tool-bar button: its item and its
        transcript say closed, and 甲's list shows 丙's camera closed."""
        def closed():
            if (self.third.state() or {}).get("audio", {}).get("camera") is not False:
                return False
            items = [e for e in (self.third.state() or {}).get("controls", {}).get("toolBar", []) if e["item"] == "video"]
            return bool(items) and items[0]["state"] == 0 and \
                self.first.participants().get(self.third.name, {}).get("camera") not in (None, "open")
        begun = time.monotonic()
        self.press_item(self.third, "video", closed, "%s's own camera stopped from its tool bar" % self.third.name)
        print("%s's camera stopped in %.1f s" % (self.third.name, time.monotonic() - begun))
        self.record("3_camera_stopped")
        self.handover()

    def devices_at_all(self, copy):
        """The copy's microphone and camera as its own state and every copy's list show them,
        (microphone, camera) each True or False, or None while they disagree."""
        audio = (copy.state() or {}).get("audio", {})
        shown = []
        for key in ("microphone", "camera"):
            mine = audio.get(key)
            rows = {(o.participants().get(copy.name, {}).get(key) == "open") for o in self.copies}
            if mine not in (True, False) or rows != {mine}:
                return None
            shown.append(mine)
        return tuple(shown)

    def make_presenter(self, new, old, devices, answer):
        """甲 makes `new` presenter from its row while `old` presents with microphone and camera
        open: `old` is told and both close; `new` is asked once about `devices` (its closed ones),
        and its answer `answer` opens them: both are then open everywhere."""
        before = new.logged_count(r"media question: ")
        told = "您已不再是主讲人，您的麦克风和摄像头已关闭"
        self.row_menu(self.first, new.name, ["Up", "Up", "Up", "Return"],
                      lambda: all(c.participants()[new.name]["role"] & 2 and not c.participants()[old.name]["role"] & 2
                                  for c in self.copies), "设为主讲人 of %s" % new.name)
        wait_until(60, "the question at %s" % new.name, lambda: new.logged_count(r"media question: ") > before)
        wait_until(30, "the question's window at %s" % new.name, lambda: new.small_windows(Walk.panel_width))
        self.record("3_handover_%s_asked" % new.run)
        wait_until(60, "%s told why its devices closed" % old.name, lambda: told in old.banners())
        wait_until(60, "%s's microphone and camera closed at every copy" % old.name,
                   lambda: self.devices_at_all(old) == (False, False))
        self.record("3_handover_%s_told" % old.run)
        wait_until(90, "%s allowing the question" % new.name,
                   lambda: self.answer(new, answer) or (self.devices_at_all(new) or (False, False)) == (True, True), every=1)
        self.asked_once(new, devices, before)
        print("presenter %s: %s told, %s asked once about its %s" % (new.name, old.name, new.name, devices))

    def handover(self):
        """The presenter role goes from 乙 to 丙 and back, each time with the old presenter's
        microphone and camera open: the old one is told why they close, the new one asked once."""
        host = self.devices_at_all(self.first)
        # 丙's camera is closed (it stopped it), its microphone open: it is asked about the camera.
        self.make_presenter(self.third, self.second, "摄像头", "Return")
        self.make_presenter(self.second, self.third, "麦克风和摄像头", "Return")
        if self.devices_at_all(self.first) != host:
            fail("甲's own devices moved with the hand-overs: %s, before %s" % (self.devices_at_all(self.first), host))

    # ---- chat --------------------------------------------------------------------------------
    def chat_window(self, copy):
        """The copy's chat window (560 wide), opened from the tool bar's chat item while none shows."""
        def shown():
            found = copy.small_windows(lambda w: w in (560, 561))
            return found[0][0] if found else None
        window = shown()
        if window:
            return window
        # Each chat window goes to its own place in the free quadrant, off the meeting windows.
        place = {"first": (1440, 900), "second": (1700, 1200), "third": (2300, 900)}[copy.run]

        def opened():
            window = shown()
            if window:
                subprocess.run(["xdotool", "windowmove", str(window.id), str(place[0]), str(place[1])], capture_output=True)
            return window
        for _ in range(6):
            # A press while the window shows (opened late by the press before) would close it.
            window = opened()
            if window:
                return window
            rect = wait_until(30, "the chat item at %s" % copy.name, lambda: self.toolbar_item(copy, "chat"))
            copy.front()
            x, y = rect["x"] + rect["w"] // 2, rect["y"] + rect["h"] // 2
            subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], capture_output=True)
            try:
                return wait_until(15, "the chat window of %s" % copy.name, opened)
            except Failure:
                pass
        fail("no chat window at %s" % copy.name)

    def focus(self, window):
        def focused():
            if quiet("xdotool", "getwindowfocus").strip() == str(window.id):
                return True
            subprocess.run(["xdotool", "windowraise", str(window.id), "windowactivate", str(window.id)], capture_output=True)
            return False
        wait_until(60, "the focus on window %d" % window.id, focused)

    def send(self, copy, text, shown):
        """Types the text into the copy's chat input and sends it with Return; again while the
        message does not show (keys typed while another window had the focus are lost)."""
        for _ in range(6):
            window = self.chat_window(copy)
            self.focus(window)
            subprocess.run(["xdotool", "mousemove", "--window", str(window.id), "--sync", "200", "560", "click", "1"],
                           capture_output=True)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "BackSpace"], capture_output=True)
            clips = type_text(text)
            try:
                if quiet("xdotool", "getwindowfocus").strip() != str(window.id):
                    continue
                subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], capture_output=True)
                wait_until(30, "the message %r at %s" % (text, copy.name), shown)
                return window
            except Failure:
                pass
            finally:
                end_all(clips)
        fail("%s could not send %r" % (copy.name, text))

    @staticmethod
    def texts(copy, kind, sender=None):
        return ["".join(r["runs"]).replace("\u00a0", " ") for r in copy.chat_rows()
                if r["type"] == kind and (sender is None or r["sender"] == sender)]

    def chat(self):
        hello, answer, whisper = "hello 你好", "hi from bing", "secret for bing"
        self.send(self.first, hello, lambda: hello in self.texts(self.first, "mine"))
        for copy in (self.second, self.third):
            wait_until(60, "甲's public message at %s" % copy.name, lambda c=copy: hello in self.texts(c, "public", "甲"))
        self.send(self.third, answer, lambda: answer in self.texts(self.third, "mine"))
        wait_until(60, "丙's answer at 乙", lambda: answer in self.texts(self.second, "public", "丙"))
        # 乙 picks 丙 by the name in 丙's row (a name reacts only in the key window).
        third_id = self.second.participants()["丙"]["userID"]
        window = self.chat_window(self.second)

        def chosen():
            rows = [r for r in self.second.chat_rows() if r["type"] == "public" and r["sender"] == "丙" and r.get("frame")]
            if not rows:
                return False
            self.focus(window)
            x, y = rows[-1]["frame"][0] + 26, rows[-1]["frame"][1] + 12
            subprocess.run(["xdotool", "mousemove", "--window", str(window.id), "--sync", str(x), str(y), "click", "1"],
                           capture_output=True)
            try:
                return wait_until(3, "the private target", lambda: self.second.logged("chat: target %d" % third_id))
            except Failure:
                return False
        wait_until(60, "乙's click on 丙's name", chosen)
        self.send(self.second, whisper, lambda: whisper in self.texts(self.second, "mine"))
        wait_until(60, "乙's private message at 丙", lambda: whisper in self.texts(self.third, "private", "乙"))
        if any(whisper in t for t in self.texts(self.first, "private") + self.texts(self.first, "public")):
            fail("甲 shows 乙's private message to 丙")
        self.record("4_chat")
        self.rejoin()

    def history_date(self, copy, text):
        """The date of the time row above the message of that text in the copy's chat, or None."""
        date = None
        for row in ((copy.state() or {}).get("chat") or {}).get("rows", []):
            if row.get("kind") == "time":
                date = row.get("date")
            elif "".join(row.get("runs", [])).replace("\u00a0", " ") == text:
                return date
        return None

    def rejoin(self):
        """丙 leaves and joins again: its chat history shows 甲's message under the time it was
        sent, not under the rejoin's."""
        hello = "hello 你好"
        before = self.history_date(self.third, hello) or fail("no time above 甲's message at 丙")
        begun = time.monotonic()
        self.close_panel(self.third)
        self.confirm(self.third)
        rv = self.third.ended(90)
        if rv != 0:
            fail("丙 ended with status %s after its leave" % rv)
        self.third.leaving = False
        self.third.start()
        wait_until(180, "meeting window of 丙 again", self.third.meeting_window)
        wait_until(60, "the third window in its quadrant again", self.third.placed)
        names = {"甲", "乙", "丙"}
        for copy in self.copies:
            wait_until(120, "three participants at %s after 丙's rejoin" % copy.name,
                       lambda c=copy: set(c.participants()) == names)
        self.chat_window(self.third)
        wait_until(60, "甲's message in 丙's history", lambda: hello in self.texts(self.third, "public", "甲"))
        after = self.history_date(self.third, hello) or fail("no time above 甲's message in 丙's history")
        took = time.monotonic() - begun
        moved = abs((datetime.datetime.fromisoformat(after) - datetime.datetime.fromisoformat(before)).total_seconds())
        print("丙's history after its rejoin (%.0f s): %s, before %s" % (took, after, before))
        if moved > 2:
            fail("丙's history puts 甲's message at %s after the rejoin, %s before it" % (after, before))
        self.record("4_rejoin")

    # ---- mute ----------------------------------------------------------------------------------
    @staticmethod
    def row_of(copy, name):
        return next((r for r in copy.rows() if r.get("name") == name), {})

    def played_seconds(self, copy):
        try:
            return (os.path.getsize(copy.played) - 44) / (48000 * 4)
        except OSError:
            return 0

    def mute(self):
        """甲 closes 乙's microphone from 乙's row; 乙's signal is then gone from 丙's output."""
        def closed():
            if (self.second.state() or {}).get("audio", {}).get("microphone") is not False:
                return False
            return all(c.participants().get("乙", {}).get("microphone") in ("closed", "muted")
                       and self.row_of(c, "乙").get("micphone") not in (None, "selected", "pending") for c in self.copies)
        self.row_button(self.first, "乙", "microphone", closed, "乙's microphone closed from its row")
        # What 丙 plays from here on: a stretch of 12 s, which holds a whole cycle of 乙's (8 s),
        # begun 2 s after the close, once the jitter buffer let go of what came before it.
        mark = self.played_seconds(self.third)
        wait_until(120, "14 s more played at 丙", lambda: self.played_seconds(self.third) >= mark + 14, every=0.5)
        reading = self.heard(self.third, self.second)
        if reading is None:
            fail("signal_in_wav read nothing of 丙's played file")
        pieces, level, whole = reading
        print("乙 at 丙 after the mute: score %.3f (pieces %.3f)" % (whole, pieces))
        if whole >= 0.3:
            fail("乙's signal is still in 丙's output after the mute: score %.3f" % whole)
        # 甲's signal still reaches 丙: the output did not just stop.
        wait_until(60, "甲's signal still in 丙's output",
                   lambda: (self.heard(self.third, self.first) or (0,))[0] >= 0.8, every=1)
        self.record("5_mute")
        self.hand()

    def hand(self):
        """丙 raises its hand; with no notification service 甲 reads "举手信息：…丙…" in its
        window and 丙's row keeps its hand mark."""
        begun = time.monotonic()
        self.press_item(self.third, "handUp", lambda: self.first.participants().get("丙", {}).get("hand") is True,
                        "丙's hand raised")
        wait_until(60, "the hand banner at 甲",
                   lambda: any(t.startswith("举手信息：") and "丙" in t for t in self.first.banners()))
        wait_until(30, "the hand mark on 丙's row at 甲",
                   lambda: self.row_of(self.first, "丙").get("hand") not in (None, "hidden"))
        print("the hand notice at 甲 in %.1f s" % (time.monotonic() - begun))
        self.record("5_hand")
        self.recording()

    def recorder(self, copy):
        """The copy's recording strip while it stands whole: {"start", "stop", "status"}, or None."""
        return (copy.state() or {}).get("controls", {}).get("recorder")

    @staticmethod
    def recording_mark(copy):
        """What the copy's recording mark says while it shows ("录制中", "录制已暂停"), or None."""
        return ((copy.state() or {}).get("controls", {}).get("recordingMark") or {}).get("text")

    def start_recording(self, host):
        """The host chooses "录制" (the first item of the tool bar's "更多"): one choice starts the
        recording, and the strip shows it."""
        def choose():
            self.press_item(host, "more", lambda: self.menu_open(host), "the more menu")
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Down", "Return"], capture_output=True)
        # Chosen again only while nothing records: a second choice during a recording hides the strip.
        self.again(choose, lambda: self.recording_mark(host) == "录制中", "the recording started from 录制",
                   "at %s" % host.name, seconds=15, tries=4)
        wait_until(15, "the strip saying 录制中 at %s" % host.name,
                   lambda: (self.recorder(host) or {}).get("status") == "录制中")

    def recording(self):
        """甲 starts recording with one choice of "录制" in the tool bar's "更多": 甲's strip says
        录制中, 乙 and 丙 read "主持人已打开会议录制" and every copy shows the mark "录制中";
        甲 stops from the strip, they read "主持人已关闭会议录制" and the marks go."""
        begun = time.monotonic()
        self.start_recording(self.first)
        for copy in self.copies:
            wait_until(30, "the recording mark at %s" % copy.name, lambda c=copy: self.recording_mark(c) == "录制中")
        for copy in (self.second, self.third):
            wait_until(30, "主持人已打开会议录制 at %s" % copy.name, lambda c=copy: "主持人已打开会议录制" in c.banners())
        print("the recording started and marked at every copy in %.1f s" % (time.monotonic() - begun))
        self.record("5_recording_start")
        # Stopped, the strip says 录制 until it fades out. One press does it, also while the last
        # message's frame blinks over the buttons.
        self.click_rect((self.recorder(self.first) or {}).get("stop") or fail("no stop at 甲"))
        wait_until(10, "the recording's stop at 甲 after one press",
                   lambda: (self.recorder(self.first) or {}).get("status") in ("录制", None))
        for copy in (self.second, self.third):
            wait_until(30, "主持人已关闭会议录制 at %s" % copy.name, lambda c=copy: "主持人已关闭会议录制" in c.banners())
        for copy in self.copies:
            wait_until(30, "no recording mark at %s" % copy.name, lambda c=copy: self.recording_mark(c) is None)
        self.record("5_recording_stop")
        print("the recording started and stopped in %.1f s" % (time.monotonic() - begun))

    # ---- share ---------------------------------------------------------------------------------
    def shown_card(self):
        out = quiet("xdotool", "search", "--onlyvisible", "--name", "^card$").split()
        return Window(int(out[0])).geometry() if out else None

    def show_card(self):
        """The test card (640 x 480 of marks, base 900000) in the free quadrant; the chat windows
        there are iconified first."""
        for copy in self.copies:
            for window, g in copy.small_windows(lambda w: w in (560, 561)):
                subprocess.run(["xdotool", "windowminimize", str(window.id)], capture_output=True)
        frames = os.path.join(self.top, "card.y4m")
        with open(frames, "wb") as out:
            subprocess.run([os.path.join(HERE, "support/marks_y4m"), "--width", "640", "--height", "480", "--fps", "1",
                            "--seconds", "1", "--base", "900000"], stdout=out, check=True)
        picture = os.path.join(self.top, "card.png")
        run("ffmpeg", "-loglevel", "error", "-y", "-i", frames, "-frames:v", "1", picture)
        self.card = subprocess.Popen(["display", "-title", "card", "-geometry", "+%d+%d" % CARD_QUADRANT, picture],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def whole():
            g = self.shown_card()
            return g if g and g["w"] == 640 and g["h"] == 480 and g["x"] >= CARD_QUADRANT[0] and g["y"] >= CARD_QUADRANT[1] else None
        return wait_until(60, "the test card", whole)

    def chooser(self, copy):
        found = copy.small_windows(lambda w: w in (720, 721))
        return found[0][0] if found else None

    def choose_share(self, copy, x, y, effect, what):
        """The tool bar's share item, then the chooser's tile at (x, y); again while no effect."""
        def act():
            self.press_item(copy, "share", lambda: self.chooser(copy), "the share chooser")
            window = self.chooser(copy) or fail("the share chooser of %s went" % copy.name)
            subprocess.run(["xdotool", "mousemove", "--window", str(window.id), "--sync", str(x), str(y), "click", "1"],
                           capture_output=True)
        self.again(act, effect, what, "at %s" % copy.name, seconds=30, tries=5)

    def share_view(self, copy, sharer):
        """The copy's share view while it shows the sharer's picture (its screen rectangle)."""
        state = copy.state() or {}
        if state.get("share", {}).get("userID") != sharer:
            return None
        view = state.get("controls", {}).get("shareView") or {}
        return view.get("view") if view.get("userID") == sharer else None

    def card_counter(self, copy, view, card):
        """The counter read from the card's place in the copy's share view. The whole screen is
        sent but for its top 8 rows (a frame's height is a multiple of 16)."""
        sent_w, sent_h = SCREEN[0], SCREEN[1] - SCREEN[1] % 16
        top = SCREEN[1] - sent_h
        sx, sy = view["w"] / sent_w, view["h"] / sent_h
        margin = 4
        x = int(view["x"] + card["x"] * sx) - margin
        y = int(view["y"] + (card["y"] - top) * sy) - margin
        w, h = int(card["w"] * sx) + 2 * margin, int(card["h"] * sy) + 2 * margin
        folder = os.path.join(self.top, "marks")
        os.makedirs(folder, exist_ok=True)
        root, crop = os.path.join(folder, "share_root.png"), os.path.join(folder, "share_%s.png" % copy.run)
        subprocess.run(["import", "-window", "root", root], capture_output=True)
        subprocess.run(["convert", root, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", crop], capture_output=True)
        out = quiet(os.path.join(HERE, "support/find_marks"), crop).split()
        return int(out[0]) if out and out[0].isdigit() else None

    def preview(self, copy):
        found = copy.small_windows(lambda w: w in (211, 212))
        return found[0][0] if found else None

    def share(self):
        """乙 shares the whole screen: 甲 and 丙 find the test card's marks at its place in their
        share view; 乙 stops from its preview and their views close."""
        card = self.show_card()
        sharer = self.second
        sharer_id = sharer.participants()[sharer.name]["userID"]
        viewers = (self.first, self.third)
        self.choose_share(sharer, 360, 190, lambda: self.preview(sharer), "the preview after 共享桌面")
        for viewer in viewers:
            read = {}

            def marked(viewer=viewer, read=read):
                view = self.share_view(viewer, sharer_id)
                if not view:
                    return False
                read["counter"] = self.card_counter(viewer, view, card)
                return read["counter"] == 900000
            try:
                wait_until(120, "the card's marks at %s" % viewer.name, marked, every=0.5)
            except Failure:
                fail("no card marks in %s's share view: read %s in %s" % (viewer.name, read.get("counter"),
                                                                         self.share_view(viewer, sharer_id)))
            print("the card at %s: %d" % (viewer.name, read["counter"]))
        self.record("6_share")

        def stopped():
            window = self.preview(sharer)
            if window is None:
                return True
            subprocess.run(["xdotool", "mousemove", "--window", str(window.id), "--sync", "105", "156", "click", "1"],
                           capture_output=True)
            return False
        wait_until(60, "the preview's 停止共享 at 乙", stopped, every=2)
        for viewer in viewers:
            wait_until(60, "%s's share view closed" % viewer.name,
                       lambda v=viewer: (v.state() or {}).get("share", {}).get("userID") == 0
                       and not ((v.state() or {}).get("controls", {}).get("shareView") or {}).get("view"))
        wait_until(60, "乙's meeting window back", sharer.meeting_window)
        wait_until(60, "the second window in its quadrant again", sharer.placed)
        self.card.terminate()
        self.card.wait()
        self.card = None
        self.record("6_share_stopped")

    # ---- document ------------------------------------------------------------------------------
    # Places in the 1290 x 756 meeting window: the annotation tool bar's buttons in the document
    # title bar (y 22), the page below it.
    TOOLS = {"pen": 379, "rect": 507, "text": 443}

    @staticmethod
    def board(copy):
        """The copy's open document as (id, page, annotations on that page), or None."""
        shown = ((copy.state() or {}).get("documents") or {}).get("open", [])
        if not shown:
            return None
        d = shown[-1]
        return d["id"], d["page"], d.get("annotations", {}).get(d["page"], 0)

    def window_click(self, copy, x, y):
        window, g = copy.front()
        subprocess.run(["xdotool", "mousemove", "--sync", str(g["x"] + x), str(g["y"] + y), "click", "1"], capture_output=True)

    def drag(self, copy, points):
        """A press at the first point, moves through the others and a release at the last."""
        window, g = copy.front()
        args = ["xdotool", "mousemove", "--sync", str(g["x"] + points[0][0]), str(g["y"] + points[0][1]), "mousedown", "1"]
        for x, y in points[1:]:
            # Paced as a hand moves: a loaded program merges queued moves into one.
            args += ["sleep", "0.02", "mousemove", str(g["x"] + x), str(g["y"] + y)]
        subprocess.run(args + ["mouseup", "1"], capture_output=True)

    def turned(self):
        """甲 and 丙 show one page of the presenter's whiteboard: (id, page), or None."""
        mine, first, third = (self.board(c) for c in self.copies)
        if not (mine and first and third) or first[0] != mine[0] or first[:2] != third[:2] or not first[1]:
            return None
        return first[:2]

    def drawn(self, count):
        """甲 and 丙 show the presenter's page with that many annotations."""
        page = self.turned()
        return page and all(self.board(c)[2] >= count for c in (self.first, self.third))

    def document(self):
        """乙 adds a whiteboard from the share chooser and draws a pen stroke, a rectangle and a
        text: 甲 and 丙 show the same page with three annotations, the stroke black at its middle
        on a white page."""
        def opened():
            mine = self.board(self.second)
            return mine and all((self.board(c) or (None,))[:2] == mine[:2] for c in (self.first, self.third))
        self.choose_share(self.second, 140, 190, opened, "the whiteboard at every copy")
        # The presenter's new whiteboard opens by itself, as the current document of every copy:
        # nobody picks it from the title bar's document menu.
        wait_until(60, "甲 and 丙 on the new whiteboard's page, unpicked", self.turned)
        steps = [
            ("pen", lambda: self.drag(self.second, [(250 + 10 * i, 250) for i in range(51)])),
            ("rect", lambda: self.drag(self.second, [(300 + 20 * i, 400 + 15 * i) for i in range(11)])),
            ("text", self.type_note),
        ]
        for count, (tool, draw) in enumerate(steps, 1):
            self.window_click(self.second, self.TOOLS[tool], 22)
            draw()
            wait_until(90, "%d annotations at 甲 and 丙 (after the %s)" % (count, tool), lambda c=count: self.drawn(c))
        # The drawer's own transcript counts what it drew as well.
        wait_until(30, "3 annotations at 乙, who drew them", lambda: (self.board(self.second) or (0, 0, 0))[2] >= 3)
        for copy in self.copies:
            if self.board(copy)[2] != 3:
                fail("%s shows %d annotations, not 3" % (copy.name, self.board(copy)[2]))
        # The pen's point lies 12 left of and 12 below the pointer's: the stroke's middle is at
        # (488, 262) of every window, whose page shows at the same place and scale.
        root = os.path.join(self.top, "board.png")
        subprocess.run(["import", "-window", "root", root], capture_output=True)
        for copy in (self.first, self.third):
            g = copy.meeting_window().geometry()
            darkest = run("convert", root, "-crop", "16x16+%d+%d" % (g["x"] + 480, g["y"] + 254), "+repage",
                          "-format", "%[fx:minima.r]", "info:").stdout
            if float(darkest) >= 0.4:
                fail("no black stroke at its middle at %s (darkest %s)" % (copy.name, darkest))
            # A page drawn black would pass that alone: beside the stroke, clear of the rectangle
            # and the text, the page is white.
            page = run("convert", root, "-crop", "16x16+%d+%d" % (g["x"] + 372, g["y"] + 312), "+repage",
                       "-format", "%[fx:minima.r]", "info:").stdout
            if float(page) < 0.8:
                fail("the page beside the stroke is not white at %s (darkest %s)" % (copy.name, page))
        print("the whiteboard at 甲 and 丙: %s" % (self.board(self.first),))
        self.record("7_document")

    def type_note(self):
        self.window_click(self.second, 600, 300)
        subprocess.run(["xdotool", "type", "--delay", "40", "Notes"], capture_output=True)
        # The text is sent by the next click outside its editor.
        self.window_click(self.second, 250, 620)

    # ---- vote ----------------------------------------------------------------------------------
    class Client:
        """A corvane_engine_client, its commands written to its input, its lines kept in a file."""

        def __init__(self, walk, name, extra_env=None):
            self.name = name
            self.out_path = os.path.join(walk.artifacts, "client_%s.out" % name)
            env = walk.sanitized(dict(os.environ), "client_" + name)
            env.update(extra_env or {})
            self.process = subprocess.Popen(
                [walk.engine_client, "--conf", walk.conf], stdin=subprocess.PIPE,
                stdout=open(self.out_path, "w"), stderr=open(os.path.join(walk.artifacts, "client_%s.err" % name), "w"),
                text=True, env=env)
            walk.clients.append(self)

        def send(self, line):
            self.process.stdin.write(line + "\n")
            self.process.stdin.flush()

        def lines(self):
            with open(self.out_path, encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()

        def has(self, start):
            return any(line.startswith(start) for line in self.lines())

        def do(self, command, seconds=60):
            """Sends the command; its result once answered ("ok <word> <result>")."""
            word = command.split()[0]
            before = sum(line.startswith("ok %s " % word) for line in self.lines())
            self.send(command)

            def answered():
                answers = [line for line in self.lines() if line.startswith("ok %s " % word)]
                return answers[before] if len(answers) > before else None
            return wait_until(seconds, "%s's answer to %s" % (self.name, word), answered).split()[2]

        def wait(self, start, seconds=60):
            wait_until(seconds, "%r at %s" % (start, self.name), lambda: self.has(start))

        def ended(self, seconds):
            """Fails unless the client, already told to quit, ends with status 0 within seconds."""
            try:
                rv = self.process.wait(timeout=seconds)
            except subprocess.TimeoutExpired:
                fail("%s did not end after quit" % self.name)
            if rv != 0:
                fail("%s ended with status %d" % (self.name, rv))

    @staticmethod
    def quit_clients(clients):
        """Each client told to quit, then each awaited, so that they end side by side."""
        for client in clients:
            client.send("quit")
        for client in clients:
            client.ended(120)

    def vote(self):
        """丁 (an engine client with role 1) publishes a vote and an answer card; 丁 and 戊
        answer; 丁 gets both submissions and publishes the result; the three copies stay up with
        the vote module started."""
        host, member = self.Client(self, "ding"), self.Client(self, "wu")
        for client, user, name, role in ((host, 7000004, "丁", 1), (member, 7000005, "戊", 8)):
            # "localhost": the engine takes "127.0.0.1" for its in-process local server.
            if client.do("join localhost:%d %s %d %s %d" % (self.port, MEETING, user, name, role)) != "1":
                fail("%s could not start its join" % name)
        for client, user in ((host, 7000004), (member, 7000005)):
            client.wait("room join 0 %d 0" % user)
            client.wait("vote vote.join 1")
            for user, name in ((7000004, "丁"), (7000005, "戊")):
                client.wait("room user %d " % user)
        def run_script(steps):
            # Each command succeeds, then the other side hears of it.
            for client, command, listener, heard in steps:
                if client.do(command) != "1":
                    fail("%s could not run %s" % (client.name, command))
                if listener:
                    listener.wait(heard)
        run_script([(host, "vote.add v1 0 2 3 Best talk", member, "vote vote.add 7000004 v1 "),
                    (host, "vote.publish v1 1", member, "vote vote.publish 7000004 v1 "),
                    (host, "vote.submit v1 v1q1 v1q1a1 v1q2 v1q2a2", None, None),
                    (member, "vote.submit v1 v1q1 v1q1a2 v1q2 v1q2a3", host, "vote vote.submit 7000005 v1 ")])
        wait_until(60, "both submissions at 丁",
                   lambda: any(re.match(r"vote vote\.submit \d+ v1 .* users=2 ", line) for line in host.lines()))
        run_script([(host, "vote.result v1", member, "vote vote.result 7000004 v1 ")])
        result = [line for line in member.lines() if line.startswith("vote vote.result 7000004 v1 ")][-1]
        if " total=2 " not in result:
            fail("the vote's result counts not both: %s" % result)
        run_script([(host, "card.publish 1 30 3", member, "vote card.publish 1 30 "),
                    (member, "card.submit 2", host, "vote card.submit 7000005 2"),
                    (host, "card.result 2", member, "vote card.result "),
                    (host, "card.end", member, "vote card.end")])
        for copy in self.copies:
            wait_until(60, "the vote module started at %s" % copy.name,
                       lambda c=copy: (c.state() or {}).get("modules", {}).get("vote") is True)
            if not copy.alive():
                fail("%s ended during the vote" % copy.name)
        self.quit_clients([host, member])
        self.record("8_vote")

    # ---- media file ----------------------------------------------------------------------------
    # The multimedia area's page in a 1290 x 756 meeting window: right of the tool bar, below the
    # title bar, left of the video column (whose tiles hold camera marks of their own).
    MEDIA_PAGE = (120, 44, 773, 712)
    PLAY = (351, 383)  # the play and stop buttons' x in the title bar (y 21)
    CLIP_BASE = 800000

    def make_clip(self):
        """clip.mp4: 60 s of marks_y4m frames (QVGA, 10 fps, base 800000) with a 440 Hz sine at
        half of full scale (ffmpeg's sine source gives an eighth), and 1.2 s of that sine alone,
        the signal and level looked for in the listeners' output. The walk stops
        it once seen and heard: its length only keeps it playing through a slow reading."""
        clip = os.path.join(self.top, "clip.mp4")
        frames = subprocess.Popen([os.path.join(HERE, "support/marks_y4m"), "--width", "320", "--height", "240", "--fps",
                                   "10", "--seconds", "60", "--base", str(self.CLIP_BASE)], stdout=subprocess.PIPE)
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "yuv4mpegpipe", "-i", "-", "-f", "lavfi",
                        "-i", "sine=frequency=440:sample_rate=48000:duration=60", "-af", "volume=4", "-c:v", "libx264",
                        "-profile:v", "baseline", "-g", "10", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ar", "48000",
                        "-shortest", clip], stdin=frames.stdout, check=True, capture_output=True)
        frames.stdout.close()
        frames.wait()
        run("sox", "-q", "-n", "-r", "48000", "-c", "1", "-b", "16", os.path.join(self.top, "clip_signal.wav"), "synth",
            "1.2", "sine", "440", "vol", "0.5")
        return clip

    def clip_counters(self, copies):
        """The clip's counters in each copy's media page, read from one screenshot: {name: counter
        counted from the clip's first frame, or None}."""
        folder = os.path.join(self.top, "marks")
        os.makedirs(folder, exist_ok=True)
        root = os.path.join(folder, "media_root.png")
        subprocess.run(["import", "-window", "root", root], capture_output=True)
        crops = []
        for copy in copies:
            window = copy.meeting_window()
            g = window.geometry() if window else None
            if g is None:
                return {}
            x, y, w, h = self.MEDIA_PAGE
            crop = os.path.join(folder, "media_%s.png" % copy.run)
            subprocess.run(["convert", root, "-crop", "%dx%d+%d+%d" % (w, h, g["x"] + x, g["y"] + y), "+repage", crop],
                           capture_output=True)
            crops.append(crop)
        out = quiet(os.path.join(HERE, "support/find_marks"), *crops).split()
        read = {}
        for copy, text in zip(copies, out):
            counter = int(text) - self.CLIP_BASE if text.isdigit() else None
            read[copy.name] = counter if counter is not None and 0 <= counter < 100000 else None
        return read

    def file_dialog(self, copy):
        # Qt's file dialog: 600 wide with its Chinese texts, 624 with its own English ones.
        found = copy.small_windows(lambda w: w in (600, 601, 624, 625))
        return found[0][0] if found else None

    def media_file(self):
        """乙 adds clip.mp4 from the share chooser's media tile (the file dialog), picks it in the
        document menu and plays it: 甲 and 丙 show its marks advancing, hear its sine and list the
        media-video user, and 丙 hears 甲 speak all through it; 乙 stops it, and the media-video
        user goes at both."""
        clip = self.make_clip()
        owner = self.second
        viewers = (self.first, self.third)
        # 乙 and 丙 close their microphones from the tool bar first; 甲, the host, speaks on
        # through the clip.
        for copy in (self.second, self.third):
            self.press_item(copy, "audio", lambda c=copy: (c.state() or {}).get("audio", {}).get("microphone") is False,
                            "the microphone closed from the tool bar")
        self.press_item(self.first, "audio", lambda: (self.first.state() or {}).get("audio", {}).get("microphone") is True,
                        "the microphone open from the tool bar")

        def add():
            self.press_item(owner, "share", lambda: self.chooser(owner), "the share chooser")
            window = self.chooser(owner) or fail("the share chooser of 乙 went")
            subprocess.run(["xdotool", "mousemove", "--window", str(window.id), "--sync", "140", "404", "click", "1"],
                           capture_output=True)
            dialog = wait_until(30, "the file dialog at 乙", lambda: self.file_dialog(owner))
            self.focus(dialog)
            subprocess.run(["xdotool", "type", "--delay", "20", clip], capture_output=True)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], capture_output=True)
        self.again(add, lambda: owner.logged(r"OnLodResourceAdd: lodId=local\*\d+\*clip\*"), "clip.mp4 added",
                   "at 乙", seconds=30, tries=4)
        # Added, it opens at once at 乙: the media page with its controls, the clip on the selector.
        wait_until(30, "the clip open at 乙", lambda: owner.multimedia() == {"page": "media", "selector": "clip"})
        self.record("9_clip_opened")
        # The clip's row follows the whiteboard's in 乙's document menu (rows by their arrival);
        # picked, the title bar gives the play controls (play, stop, slider, times) beside the
        # presenter's narrow document selector, whose play starts it.

        def play():
            self.window_click(owner, 290, 22)
            wait_until(30, "the document menu at 乙", lambda: owner.small_windows(lambda w: w < 1200))
            self.window_click(owner, 189, 52 + 45)
            self.window_click(owner, self.PLAY[0], 21)
        self.again(play, lambda: owner.logged(r"ModuleLod::PlayLod, id = local\*\d+\*clip\*"), "the clip's play",
                   "at 乙", seconds=30, tries=5)
        first, moved, listed = {}, {}, set()

        def advancing():
            # The media-video user is listed while the clip plays, so it is read beside its marks.
            listed.update(c.name for c in viewers if (c.state() or {}).get("media", {}).get("users"))
            for name, counter in self.clip_counters(viewers).items():
                if counter is None:
                    continue
                if name not in first:
                    first[name] = counter
                elif counter != first[name]:
                    moved[name] = counter
            return all(c.name in moved and c.name in listed for c in viewers)
        try:
            wait_until(60, "the clip's marks advancing at 甲 and 丙", advancing, every=0.3)
        except Failure:
            # The last screenshot and its crops, and what each viewer's transcript says of the
            # media page and of the windows above it, for the reason.
            if os.path.isdir(os.path.join(self.top, "marks")):
                shutil.copytree(os.path.join(self.top, "marks"), os.path.join(self.artifacts, "9_media_marks"),
                                dirs_exist_ok=True)
            media = {c.name: (c.state() or {}).get("media") for c in viewers}
            fail("the clip's marks at 甲 and 丙: first %s, later %s; its user listed at %s; media %s; windows %s" % (
                first, moved, listed, media, {c.name: [g for _, g in c.small_windows(lambda w: w < 1200)]
                                              for c in viewers}))
        print("the clip at %s" % ", ".join("%s %d→%d" % (c.name, first[c.name], moved[c.name]) for c in viewers))
        self.record("9_media")
        # 甲 is told as it starts that her microphone stays open (the banner kept while it shows,
        # checked once she was heard).
        kept = "播放视频期间您的麦克风保持打开"
        start = self.played_seconds(self.third)
        try:
            wait_until(30, "the clip's microphone notice at 甲", lambda: kept in self.first.banners())
            self.record("9_media_kept")
        except Failure:
            pass
        self.heard_through_clip(self.third, self.first, start)
        if kept not in self.first.banners():
            fail("甲 was not told that her microphone stays open through the clip")
        sine = os.path.join(self.top, "clip_signal.wav")
        for viewer in viewers:
            reading = [None]

            def heard(viewer=viewer, reading=reading):
                # The whole play's stretch so far: found as a speaker is, at the file's level.
                reading[0] = self.heard_file(viewer, sine, seconds=40)
                return reading[0] and reading[0][0] >= 0.8 and abs(reading[0][1]) <= 3
            try:
                wait_until(60, "the clip's sine in %s's played file" % viewer.name, heard, every=1)
            except Failure:
                fail("the clip's sine not in %s's played file: %s" % (viewer.name, reading[0]))
            print("the clip's sine at %s: score %.3f level %+.1f dB" % (viewer.name, reading[0][0], reading[0][1]))
        # 乙 stops it; every copy, 乙's too, shows the whiteboard's page again.
        self.again(lambda: self.window_click(owner, self.PLAY[1], 21),
                   lambda: all(not ((c.state() or {}).get("media", {}).get("users")) for c in viewers),
                   "the clip's stop", "at 乙", seconds=30, tries=4)
        begun = time.monotonic()
        for copy in self.copies:
            wait_until(30, "the whiteboard's page again at %s" % copy.name,
                       lambda c=copy: c.multimedia() == {"page": "document", "selector": "白板"})
        print("every copy back on the whiteboard %.1f s after the stop" % (time.monotonic() - begun))
        # The clip's start came long before its stop: the two whose microphones were closed were
        # told nothing of microphones.
        for copy in (self.second, self.third):
            if kept in copy.banners():
                fail("%s, whose microphone was closed, read %r" % (copy.name, kept))
        self.record("9_media_stopped")

    def heard_through_clip(self, listener, speaker, start, cycles=2):
        """Each of the next cycles of the speaker's signal in the listener's output from start
        (seconds into the file), while the clip plays, scores at least 0.6 (signal_in_wav's
        pieces): both above 700 Hz, where the clip's 440 Hz sine is not."""
        def above(source, target):
            run("sox", "-q", source, target, "sinc", "700")
        signal_file = os.path.join(self.top, speaker.run + "_signal.wav")
        reference = os.path.join(self.top, speaker.run + "_signal_high.wav")
        above(signal_file, reference)
        cycle = 7 if speaker is self.first else 8
        length = float(run("soxi", "-D", signal_file).stdout)
        for k in range(cycles):
            at, stretch = start + k * cycle, cycle + length + 0.5
            wait_until(3 * cycle + 60, "more played at %s" % listener.name,
                       lambda: self.played_seconds(listener) >= at + stretch, every=0.5)
            piece, high = os.path.join(self.top, "clip_piece.wav"), os.path.join(self.top, "clip_piece_high.wav")
            with open(listener.played, "rb") as f:
                f.seek(44 + int(at * 48000) * 4)
                data = f.read(int(stretch * 48000) * 4)
            with wave.open(piece, "wb") as w:
                w.setnchannels(2)
                w.setsampwidth(2)
                w.setframerate(48000)
                w.writeframes(data)
            above(piece, high)
            out = run(self.signal_in_wav, reference, high, check=False).stdout
            m = re.match(r"score (\S+) pieces (\S+)", out) or fail("signal_in_wav read nothing: %s" % out)
            print("cycle %d of %s at %s during the clip: pieces %s (whole %s)" % (k, speaker.name, listener.name,
                                                                              m.group(2), m.group(1)), flush=True)
            if float(m.group(2)) < 0.6:
                fail("%s is not heard at %s during the clip: cycle %d scores %s" % (speaker.name, listener.name, k,
                                                                                   m.group(2)))

    # ---- eject and end -------------------------------------------------------------------------
    def eject(self):
        """甲 chooses "请出" on 丙's row: 丙 shows the eject alert and ends with 0 after Return;
        甲 and 乙 drop 丙."""
        self.row_menu(self.first, "丙", ["Up", "Return"], lambda: "丙" not in self.first.participants(), "请出")
        begun = time.monotonic()
        wait_until(60, "丙 gone at 乙", lambda: "丙" not in self.second.participants())
        print("乙 dropped 丙 %.2f s after 甲" % (time.monotonic() - begun))
        wait_until(60, "the eject alert at 丙", lambda: (self.third.small_windows(Walk.panel_width) or [None])[0])
        self.record("10_eject")
        self.confirm(self.third)
        rv = self.third.ended(90)
        if rv != 0:
            fail("丙 ended with status %s after the eject" % rv)

    def confirm(self, copy):
        """Return on the copy's alert or panel, made active, until the copy ends (a pop-up that
        comes and goes beside it takes the key in vain, and the next round finds the alert)."""
        def ended():
            if not copy.alive():
                return True
            for window, g in copy.small_windows(Walk.panel_width):
                if quiet("xdotool", "getwindowfocus").strip() != str(window.id):
                    subprocess.run(["xdotool", "windowactivate", str(window.id)], capture_output=True)
                    continue
                subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], capture_output=True)
                break
            return False
        wait_until(90, "the end of %s after its alert" % copy.name, ended, every=1)

    @staticmethod
    def panel_width(w):
        """An alert's or a panel's width: neither a meeting window nor a chat window."""
        return 200 < w < 1000 and w not in (560, 561)

    def close_panel(self, copy):
        """alt+F4 on the copy's meeting window until its leave panel shows."""
        def shown():
            found = copy.small_windows(Walk.panel_width)
            if found:
                return found[0][0]
            copy.front()
            subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+F4"], capture_output=True)
            return None
        return wait_until(60, "the leave panel of %s" % copy.name, shown, every=5)

    def end(self):
        """乙 leaves; 甲 ends the meeting for all: both end with 0."""
        self.close_panel(self.second)
        self.confirm(self.second)
        rv = self.second.ended(90)
        if rv != 0:
            fail("乙 ended with status %s after its leave" % rv)
        wait_until(60, "乙 gone at 甲", lambda: "乙" not in self.first.participants())
        panel = self.close_panel(self.first)
        # "确认结束会议" (end for all), then "确定", again while the panel stays.

        def ending():
            if not self.first.alive() or self.first.logged("CorvaneImpl::Leave: bClosed=1"):
                return True
            if panel.id in shown_windows(self.first.pid):
                for x, y in ((69, 142), (380, 237)):
                    subprocess.run(["xdotool", "mousemove", "--window", str(panel.id), "--sync", str(x), str(y), "click", "1"],
                                   capture_output=True)
            return False
        self.record("11_end")
        wait_until(60, "甲's end of the meeting", ending, every=2)
        rv = self.first.ended(90)
        if rv != 0:
            fail("甲 ended with status %s after ending the meeting" % rv)

    # ---- the walk ----------------------------------------------------------------------------
    def walk(self):
        self.media()
        self.start_server()
        steps = [self.join, self.hear, self.see, self.chat, self.mute, self.share, self.document, self.vote,
                 self.media_file, self.eject, self.end]
        for step in steps[:self.steps]:
            if step.__name__ not in self.skip:
                step()
                print("step %s passed at %.0f s" % (step.__name__, time.monotonic() - self.begun), flush=True)
        print("meeting walk: %d steps passed" % min(self.steps, len(steps)))

    def close(self):
        """Ends what still runs; answers what went wrong at the ends: a run that ended of itself
        unasked or with a status other than 0, a sanitizer report, a crash stack file."""
        problems = []
        for copy in self.copies:
            if copy.script and copy.script.poll() is not None and not copy.leaving:
                problems.append("the %s run ended unasked, with status %d" % (copy.run, copy.script.returncode))
        for client in self.clients:
            if client.process.poll() is None:
                client.process.kill()
                client.process.wait()
        if self.card:
            self.card.terminate()
            self.card.wait()
        for copy in self.copies:
            if copy.script and copy.script.poll() is None:
                try:
                    os.killpg(copy.script.pid, signal.SIGTERM)
                except OSError:
                    pass
        for copy in self.copies:
            if copy.script:
                try:
                    copy.script.wait(timeout=60)
                except subprocess.TimeoutExpired:
                    os.killpg(copy.script.pid, signal.SIGKILL)
            diagnosis = os.path.join(copy.folder, "home/.local/share/Peltrix/Diagnosis")
            if os.path.isdir(diagnosis):
                shutil.copytree(diagnosis, os.path.join(self.artifacts, "diagnosis_" + copy.run), dirs_exist_ok=True)
            for name in ("site_stub.log",):
                path = os.path.join(copy.folder, name)
                if os.path.exists(path):
                    shutil.copy(path, os.path.join(self.artifacts, "%s_%s" % (copy.run, name)))
            if os.path.exists(copy.state_path):
                shutil.copy(copy.state_path, self.artifacts)
            if os.path.exists(copy.played):
                keep_tail(copy.played, os.path.join(self.artifacts, os.path.basename(copy.played)), 60)
            stacks = glob.glob(os.path.join(diagnosis, "*-stackInfo.log"))
            if stacks:
                problems.append("crash stack files of the %s run: %s" % (copy.run, ", ".join(map(os.path.basename, stacks))))
        if self.server:
            if self.server.poll() is None:
                self.server.terminate()
            try:
                rv = self.server.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.server.kill()
                rv = self.server.wait()
            if rv != 0:
                problems.append("the conference server ended with status %d" % rv)
        shutil.rmtree(self.top, ignore_errors=True)
        for name in sorted(os.listdir(self.sanitizer_logs)):
            with open(os.path.join(self.sanitizer_logs, name), encoding="utf-8", errors="replace") as f:
                head = " | ".join(f.read().strip().splitlines()[:4])
            problems.append("a sanitizer report, sanitizer/%s: %s" % (name, head))
        return problems


def under_xvfb(args, script, screen=SCREEN):
    """Runs the script again, with --inner, under Xvfb with openbox, from an empty artifacts
    folder: an earlier run's files would answer its waits."""
    shutil.rmtree(args.artifacts, ignore_errors=True)
    os.makedirs(args.artifacts)
    env = dict(os.environ, PELTRIX_XVFB_WM="1", PELTRIX_XVFB_SCREENS="-screen 0 %dx%dx24" % screen)
    command = [os.path.join(SOURCE, "tests/support/qt/xvfb_run.sh"), sys.executable, os.path.abspath(script),
               "--inner"] + sys.argv[1:]
    return subprocess.call(command, env=env)


def run_walk(walk, name):
    """Walks the steps, then the end checks (sanitizer logs, stack files, exits); 0 when all held."""
    status = 0
    try:
        walk.walk()
    except Failure as failure:
        print("%s failed: %s" % (name, failure))
        walk.record("failed")
        status = 1
    finally:
        problems = walk.close()
    for problem in problems:
        print("%s failed: %s" % (name, problem))
    print("%s took %.0f s" % (name, time.monotonic() - walk.begun))
    return 1 if problems else status


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("server")
    parser.add_argument("artifacts")
    parser.add_argument("--steps", type=int, default=99)
    parser.add_argument("--skip", help="steps left out, by name (join, hear, see, chat, mute, share, document, vote, "
                        "media_file, eject, end), for trying one step")
    parser.add_argument("--engine-client", help="corvane_engine_client (BUILD/tools/meeting_client/ unless given)")
    parser.add_argument("--shots", help="a folder that gets a copy of each step's pictures and transcripts")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if not args.inner:
        return under_xvfb(args, __file__)
    return run_walk(Walk(args), "meeting walk")


if __name__ == "__main__":
    sys.exit(main())
