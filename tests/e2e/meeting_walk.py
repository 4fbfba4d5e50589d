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
           "设为主讲人" on 乙's attendee row and every transcript shows 乙 presenter;
  2 hear   each opens its microphone from the tool bar; each listener's played file holds both
           other signals (tests/e2e/support/signal_in_wav: score of its 0.2 s pieces at least 0.8,
           level within 3 dB); the meters move;
  3 see    the cameras open (the host's and the presenter's from their tool bars, 丙's from its
           row at 甲: an attendee's video item answers only once the host granted it); each copy
           shows the two other tiles, whose counters
           (tests/e2e/support/find_marks) come from that user's base and move between two shots;
  4 chat   甲 sends a public message ("hello 你好": the ASCII typed by xdotool, the rest pasted); 丙 answers it in public; 乙 picks 丙's name
           in that row and whispers to 丙 (ASCII): 乙 and 丙 show the public one, only 丙 shows the
           private one, from 乙.
After every step the three windows and the root are kept as pictures, and each transcript as a
copy, under ARTIFACTS/<step>/ (and under --shots DIR). Every wait polls a transcript, a log or a
window with a deadline; nothing sleeps for a fixed time.
"""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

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
    out = quiet("xdotool", "search", "--onlyvisible", "--pid", str(pid))
    return [int(w) for w in out.split()]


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

    # ---- start and files ------------------------------------------------------------------
    def start(self, *options):
        env = dict(os.environ)
        # Three cameras on screen must keep up under the sanitizers: the fast malloc unwinder and
        # llvmpipe, as in the video tiles' run (softpipe leaves the windows black for minutes).
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "").replace("fast_unwind_on_malloc=0", "fast_unwind_on_malloc=1")
        env["GALLIUM_DRIVER"] = "llvmpipe"
        env.update({
            "PELTRIX_TEST_STATE_FILE": self.state_path,
            "CORVANE_AUDIO_BACKEND": "file",
            "CORVANE_AUDIO_CAPTURE": self.capture,
            "CORVANE_AUDIO_PLAYOUT": self.played,
            "PELTRIX_CAMERA_SOURCES": "cam%s|Camera %s|%s" % (self.run, self.name, self.camera),
        })
        log = open(os.path.join(self.walk.artifacts, "start_%s.log" % self.run), "w")
        self.script = subprocess.Popen(
            [os.path.join(SOURCE, "scripts/start_meeting.sh"), self.walk.build, "--run", self.folder,
             "--conference", "localhost:%d" % self.walk.port, "--name", self.name,
             "--conf", os.path.join(HERE, "meeting_conf.xml")] + list(options),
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

    def alive(self):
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
        folder = os.path.join(self.folder, "home/.local/share/Peltrix/Diagnosis")
        regex = re.compile(pattern)
        try:
            names = [n for n in os.listdir(folder) if n.startswith("app-") and n.endswith(".log")]
        except OSError:
            return False
        for name in names:
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                if regex.search(f.read()):
                    return True
        return False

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
        self.top = tempfile.mkdtemp(prefix="meeting_walk.")
        self.server = None
        self.port = None
        self.copies = [Copy(self, *c) for c in COPIES]
        self.first, self.second, self.third = self.copies
        self.signal_in_wav = os.path.join(self.build, "tests/e2e/signal_in_wav")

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
            f.write("sessions 1 2 4 5 6 7 16 20\ndocuments\n")
        self.server_log = os.path.join(self.artifacts, "server.log")
        self.server = subprocess.Popen(
            [self.server_program, "--bind", "127.0.0.1", "--meeting", MEETING, "--script", script],
            stdout=open(self.server_log, "w"), stderr=open(os.path.join(self.artifacts, "server.err"), "w"))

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
        self.record("1_join")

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

    def row_menu(self, copy, name, keys, effect, what):
        """The per-attendee menu of that row (the hover bar's "更多"), then keys choose an item;
        again while the effect did not come."""
        for _ in range(5):
            if effect():
                return
            try:
                self.click_rect(self.hover_button(copy, name, "more"))
                wait_until(15, "the per-attendee menu", lambda: self.menu_open(copy))
            except Failure:
                continue
            subprocess.run(["xdotool", "key", "--clearmodifiers"] + keys, capture_output=True)
            try:
                wait_until(30, what, effect)
                return
            except Failure:
                pass
        fail("%s on %s's row at %s had no effect" % (what, name, copy.name))

    def row_button(self, copy, name, button, effect, what):
        """A button of the hover bar of that row, pressed until effect() holds."""
        for _ in range(6):
            if effect():
                return
            try:
                self.click_rect(self.hover_button(copy, name, button))
                wait_until(20, what, effect)
                return
            except Failure:
                pass
        fail("%s on %s's row at %s had no effect" % (what, name, copy.name))

    def toolbar_item(self, copy, item):
        """The screen rectangle of that tool-bar item's main button, by the transcript."""
        for entry in ((copy.state() or {}).get("controls", {}).get("toolBar", [])):
            if entry["item"] == item and entry["button"]:
                return entry["button"]
        return None

    def press_item(self, copy, item, effect, what):
        """Clicks the tool-bar item of the copy until effect() holds (not when it holds already)."""
        for _ in range(6):
            if effect():
                return
            copy.front()
            rect = wait_until(30, "the %s item at %s" % (item, copy.name), lambda: self.toolbar_item(copy, item))
            x, y = rect["x"] + rect["w"] // 2, rect["y"] + rect["h"] // 2
            subprocess.run(["xdotool", "mousemove", "--sync", str(x - 8), str(y)], capture_output=True)
            subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], capture_output=True)
            try:
                wait_until(20, what, effect)
                return
            except Failure:
                pass
        fail("%s at %s had no effect" % (what, copy.name))

    def heard(self, listener, speaker):
        """signal_in_wav's reading of the speaker's signal in the listener's last 12 s played."""
        result = subprocess.run([self.signal_in_wav, os.path.join(self.top, speaker.run + "_signal.wav"),
                                 listener.played, "12"], capture_output=True, text=True)
        m = re.match(r"score (\S+) pieces (\S+) level (\S+) lag (\S+)", result.stdout)
        return (float(m.group(2)), float(m.group(3)), float(m.group(1))) if m else None

    def hear(self):
        for copy in self.copies:
            self.press_item(copy, "audio", lambda c=copy: (c.state() or {}).get("audio", {}).get("microphone"),
                            "the microphone opened from the tool bar")
        for copy in self.copies:
            wait_until(60, "%s's microphone open at every copy" % copy.name,
                       lambda c=copy: all(o.participants().get(c.name, {}).get("microphone") == "open" for o in self.copies))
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

    def counters(self, copy, tag):
        """The counters of the other two users' tiles at the copy, read from one screenshot
        (find_marks on each tile's video, cut from the screen): {name: counter or None}."""
        folder = os.path.join(self.top, "marks")
        os.makedirs(folder, exist_ok=True)
        root = os.path.join(folder, "root.png")
        subprocess.run(["import", "-window", "root", root], capture_output=True)
        ids = {p["userID"]: n for n, p in copy.participants().items()}
        crops, names = [], []
        for tile in copy.tiles():
            name = ids.get(tile["userID"])
            video = tile.get("video")
            if name is None or name == copy.name or not video:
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

    def see(self):
        # The host and the presenter open theirs from the tool bar; an attendee's video item
        # answers only once the host granted it, so the host opens 丙's from its row ("打开视频").
        for copy in (self.first, self.second):
            self.press_item(copy, "video", lambda c=copy: (c.state() or {}).get("audio", {}).get("camera"),
                            "the camera opened from the tool bar")
        self.row_button(self.first, "丙", "camera", lambda: (self.third.state() or {}).get("audio", {}).get("camera"),
                        "打开视频")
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

    # ---- the walk ----------------------------------------------------------------------------
    def walk(self):
        self.media()
        self.start_server()
        steps = [self.join, self.hear, self.see, self.chat]
        for step in steps[:self.steps]:
            if step.__name__ not in self.skip:
                step()
        print("meeting walk: %d steps passed" % min(self.steps, len(steps)))

    def close(self):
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
        if self.server and self.server.poll() is None:
            self.server.terminate()
            self.server.wait(timeout=30)
        shutil.rmtree(self.top, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("server")
    parser.add_argument("artifacts")
    parser.add_argument("--steps", type=int, default=99)
    parser.add_argument("--skip", help="steps left out, by name (join, hear, see, chat), for trying one step")
    parser.add_argument("--shots", help="a folder that gets a copy of each step's pictures and transcripts")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if not args.inner:
        # A run starts from an empty folder: an earlier run's files would answer its waits.
        shutil.rmtree(args.artifacts, ignore_errors=True)
        os.makedirs(args.artifacts)
        env = dict(os.environ, PELTRIX_XVFB_WM="1", PELTRIX_XVFB_SCREENS="-screen 0 %dx%dx24" % SCREEN)
        command = [os.path.join(SOURCE, "tests/support/qt/xvfb_run.sh"), sys.executable, os.path.abspath(__file__),
                   "--inner"] + sys.argv[1:]
        return subprocess.call(command, env=env)
    walk = Walk(args)
    try:
        walk.walk()
    except Failure as failure:
        print("meeting walk failed: %s" % failure)
        walk.record("failed")
        return 1
    finally:
        walk.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
