#!/usr/bin/env python3
"""meeting_faults.py BUILD SERVER RELAY ARTIFACTS [--speech S] [--shots DIR]

The meeting of meeting_walk.py (three Peltrix copies under one Xvfb with openbox, 甲 the host,
乙 made presenter, 丙 an attendee; the same signals, cameras and transcripts) through a lossy
data link and a server restart:
  loss     the server offers every member the data link on reliable UDP at the address of a
           lossy_relay in front of its own port (--drop 0.1 --delay-ms 20 --jitter-ms 5 --seed 7);
           with every microphone and camera open, S seconds of each listener's output (18 by
           default) hold every cycle of both other speakers (signal_in_wav's piece score at least
           0.6 in each stretch of one cycle) with no gap over 1 s inside an occurrence; every
           copy's tile counters move; 甲's public message shows once at 乙 and 丙 (a second
           message after it is the barrier);
  restart  丙 mutes herself from her tool bar, 甲, the host, keeps speaking; the server gets
           SIGKILL and starts again on the same port (and relay) 1 s later: every transcript
           counts a reconnect and shows joined with the three; each copy's microphone and camera
           show closed (state, own row, tool bar), the host's too, and 14 s of what 乙 and 丙 play
           from the rejoin on hold nothing of 甲's signal (score < 0.3): the reconnect opens
           nobody's microphone; each copy is told what it closed ("重新连接后，请重新打开麦克风/摄像头",
           the host as everyone, and 丙, muted, only "…摄像头"); reopened
           (from the tool bars, 丙's camera from its row at 甲), the audio and the tiles come
           back; in between no copy lists or tiles another's video, and where the tiles were no
           marks are left.
It prints what the closing note measures: the reconnect's course per copy (the kill to the
transcript's rejoin, beside the engine's own Init-to-join in that copy's log) and the first
signal heard again after the reopen, and the gap seconds per minute of speech. Every wait polls
with a deadline; the only fixed pause is the server's 1 s downtime. Sanitizer reports, crash
stack files and runs that end unasked fail it, as in the walk.
"""
import argparse
import array
import datetime
import os
import re
import signal
import socket
import subprocess
import sys
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meeting_walk  # noqa: E402
from meeting_walk import fail, wait_until  # noqa: E402

SOURCE = meeting_walk.SOURCE
CYCLES = {"first": 7, "second": 8, "third": 9}  # meeting_walk.media's capture cycles
RATE = 48000
FRAME = 0.02  # the gap check's frame, in seconds
# A free part shorter than this can score under 0.6 with only a gap of up to 1 s in it, which the
# gap check allows: such a part counts only when it scores well (1 s / (1 - 0.6)).
SHORT_PART = 2.5


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_mono(path, start_s, seconds):
    """The first channel of a played file (44-octet header, 16-bit stereo) from start_s on."""
    with open(path, "rb") as f:
        f.seek(44 + int(start_s * RATE) * 4)
        data = f.read(int(seconds * RATE) * 4)
    samples = array.array("h", data[:len(data) - len(data) % 4])
    return samples[::2]


def reference(path):
    with wave.open(path) as w:
        data = w.readframes(w.getnframes())
        channels = w.getnchannels()
    return array.array("h", data)[::channels]


def frame_levels(samples):
    n = int(FRAME * RATE)
    return [(sum(v * v for v in samples[i:i + n]) / n) ** 0.5 for i in range(0, len(samples) - n + 1, n)]


def gap_seconds(ref_levels, played_levels):
    """The longest run and the sum of frames where the reference sounds and the played file at
    that place is 30 dB or more below it (a hole, not the signal's own pauses)."""
    longest = run = total = 0
    for r, p in zip(ref_levels, played_levels):
        if r > 300 and p < r * 0.03:
            run += 1
            total += 1
            longest = max(longest, run)
        else:
            run = 0
    return longest * FRAME, total * FRAME


class Faults(meeting_walk.Walk):
    def __init__(self, args):
        args.steps, args.skip = 99, None
        super().__init__(args)
        self.relay_program = args.relay
        self.speech = args.speech
        self.drop = args.drop
        self.relay = None
        self.udp_port = None
        self.old_servers = []
        self.gaps = []  # (speech seconds, gap seconds) per listener and speaker

    # ---- the server behind the relay ------------------------------------------------------
    def start_server(self, port=0):
        script = os.path.join(self.top, "script")
        with open(script, "w") as f:
            f.write("sessions 1 2 4 5 6 7 16 20\n")
        if self.udp_port is None:
            self.udp_port = free_udp_port()
        count = len(self.old_servers)
        self.server_log = os.path.join(self.artifacts, "server%d.log" % count)
        self.server = subprocess.Popen(
            [self.server_program, "--bind", "127.0.0.1", "--port", str(port), "--meeting", meeting_walk.MEETING,
             "--script", script, "--offer-udp", "all", "--udp-address", "127.0.0.1:%d" % self.udp_port],
            stdout=open(self.server_log, "w"), stderr=open(os.path.join(self.artifacts, "server%d.err" % count), "w"),
            env=self.sanitized(dict(os.environ), "server%d" % count))

        def listening():
            if self.server.poll() is not None:
                fail("the conference server ended early (status %s)" % self.server.returncode)
            with open(self.server_log) as f:
                m = re.search(r"^listening 127\.0\.0\.1:(\d+)\n", f.read(), re.M)
            return int(m.group(1)) if m else None
        self.port = wait_until(60, "listening conference server", listening)
        if self.relay is None:
            self.relay_log = os.path.join(self.artifacts, "relay.log")
            self.relay = subprocess.Popen(
                [self.relay_program, "--upstream", str(self.port), "--listen", str(self.udp_port), "--drop", str(self.drop),
                 "--delay-ms", "20", "--jitter-ms", "5", "--seed", "7", "--max-run-s", "1500"],
                stdout=open(self.relay_log, "w"), stderr=subprocess.STDOUT, env=self.sanitized(dict(os.environ), "relay"))

            def relaying():
                if self.relay.poll() is not None:
                    fail("lossy_relay ended early: %s" % open(self.relay_log).read()[-500:])
                return "port=%d" % self.udp_port in open(self.relay_log).read()
            wait_until(30, "the relay listening", relaying)

    # ---- readers --------------------------------------------------------------------------
    @staticmethod
    def connection(copy):
        return (copy.state() or {}).get("connection", {})

    def item_state(self, copy, item):
        for entry in ((copy.state() or {}).get("controls", {}).get("toolBar", [])):
            if entry["item"] == item:
                return entry.get("state")
        return None

    @staticmethod
    def log_text(copy):
        folder = os.path.join(copy.folder, "home/.local/share/Peltrix/Diagnosis")
        text = ""
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            if name.startswith("app-") and name.endswith(".log"):
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    text += f.read()
        return text

    def closed_by_engine(self, copy, microphone=True):
        """The engine's own closed reports of the camera and, when it was open, the microphone
        after its reconnect."""
        text = self.log_text(copy)
        at = text.rfind("OnRoomReconnectiong")
        return at >= 0 and (not microphone or "ModuleAudio::whenMicClosed" in text[at:]) and \
            "ModuleVideo::OnUnRegisterByRoom" in text[at:]

    def own_shown(self, copy):
        """The copy's microphone and camera as its state and its tool bar show them, or None
        while the two disagree (the others' records of it change only once the room tells them)."""
        audio = (copy.state() or {}).get("audio", {})
        shown = (audio.get("microphone"), audio.get("camera"))
        bars = (self.item_state(copy, "audio"), self.item_state(copy, "video"))
        return shown if all(v in (True, False) for v in shown) and bars == tuple(int(v) for v in shown) else None

    def devices_shown(self, copy):
        """The copy's microphone and camera as its state, its own participant record at every
        copy and its tool bar show them: (microphone, camera), each True or False, or None while
        they disagree."""
        state = copy.state() or {}
        audio = state.get("audio", {})
        shown = []
        for key, item, on in (("microphone", "audio", ("open",)), ("camera", "video", ("open",))):
            mine = audio.get(key)
            rows = {o.participants().get(copy.name, {}).get(key) in on for o in self.copies}
            bar = self.item_state(copy, item)
            if mine not in (True, False) or rows != {mine} or bar != int(mine):
                return None
            shown.append(mine)
        return tuple(shown)

    # ---- media -----------------------------------------------------------------------------
    def first_heard(self, seconds, threshold):
        """Waits until every listener's output holds both other signals (piece score at least
        threshold); returns the monotonic time each pair was first found."""
        found = {}
        for listener in self.copies:
            for speaker in self.copies:
                if speaker is listener:
                    continue
                wait_until(seconds, "%s's signal in %s's output" % (speaker.name, listener.name),
                           lambda l=listener, s=speaker: (self.heard(l, s) or (0,))[0] >= threshold, every=0.5)
                found[(listener.name, speaker.name)] = time.monotonic()
        return found

    def tiles_move(self):
        """Every copy shows both other tiles and their counters change between two shots."""
        bases = {c.name: c.base for c in self.copies}
        for copy in self.copies:
            others = [c.name for c in self.copies if c is not copy]
            first, moved = {}, {}

            def marked(copy=copy, others=others):
                for n, c in self.counters(copy, "a").items():
                    if c is not None and bases[n] <= c < bases[n] + 100000:
                        if n not in first:
                            first[n] = c
                        elif c != first[n]:
                            moved[n] = c
                return all(n in moved for n in others)
            wait_until(120, "each tile's counters moving at %s" % copy.name, marked, every=0.5)
            print("tiles at %s: %s" % (copy.name, ", ".join("%s %d→%d" % (n, first[n], moved[n]) for n in others)),
                  flush=True)

    def find(self, signal_file, played, at, seconds, name):
        """signal_in_wav on seconds of the played file from at: (piece score, lag from at)."""
        piece = os.path.join(self.top, name)
        # Cut as the played file is: stereo after a 44-octet header, which signal_in_wav reads.
        with open(played, "rb") as f:
            f.seek(44 + int(at * RATE) * 4)
            data = f.read(int(seconds * RATE) * 4)
        with wave.open(piece, "wb") as w:
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(data)
        out = subprocess.run([self.signal_in_wav, signal_file, piece], capture_output=True, text=True).stdout
        m = re.match(r"score (\S+) pieces (\S+) level (\S+) lag (\S+)", out)
        if not m:
            fail("signal_in_wav read nothing of %s at %.1f s: %s" % (played, at, out))
        return float(m.group(2)), float(m.group(4))

    def cycles_heard(self, listener, start, seconds):
        """Each stretch of one cycle of each other speaker in the listener's output from start
        (seconds into the file) on holds that signal: no gap over 1 s inside the occurrence, and a
        piece score of at least 0.6. A mix scores lower however well each is heard, so where the
        third member's signal sounds at the same time the score is taken over the part it leaves
        free (0.1 s kept clear each side), or, when that part is short or quiet, only the gaps are
        checked (also when a part under SHORT_PART scores low, as an allowed gap can do that);
        each speaker then needs one cycle scored whole, and later cycles are taken until it has
        one (three more at most)."""
        speakers = [c for c in self.copies if c is not listener]
        signals = {c.run: os.path.join(self.top, c.run + "_signal.wav") for c in speakers}
        refs = {run: reference(path) for run, path in signals.items()}
        for speaker in speakers:
            other = next(c for c in speakers if c is not speaker)
            cycle = CYCLES[speaker.run]
            ref, other_length = refs[speaker.run], len(refs[other.run]) / RATE
            length = len(ref) / RATE
            ref_levels = frame_levels(ref)
            scored, k = 0, 0
            while k * cycle + cycle <= seconds or (scored == 0 and k * cycle + cycle <= seconds + 3 * cycle):
                at = start + k * cycle
                stretch = cycle + length + 0.5
                wait_until(3 * cycle + 60, "more played at %s" % listener.name,
                           lambda: self.played_seconds(listener) >= at + stretch, every=0.5)
                score, lag = self.find(signals[speaker.run], listener.played, at, stretch, "piece.wav")
                begin = at + lag
                end = begin + length
                longest, total = gap_seconds(ref_levels, frame_levels(read_mono(listener.played, begin, length)))
                self.gaps.append((length, total))
                # The other signal near this occurrence, if it sounds there.
                near = begin - other_length - 0.3
                other_score, other_lag = self.find(signals[other.run], listener.played, near,
                                                   end - near + 0.3, "other.wav")
                cover = (near + other_lag - 0.1, near + other_lag + other_length + 0.1) if other_score >= 0.3 else None
                note, free_part = "", None
                if cover and cover[0] < end and cover[1] > begin:
                    parts = [(begin, min(end, cover[0])), (max(begin, cover[1]), end)]
                    lo, hi = max(parts, key=lambda p: p[1] - p[0])
                    piece = ref[int((lo - begin) * RATE):int((hi - begin) * RATE)]
                    energy = sum(v * v for v in piece[::8])
                    if hi - lo >= 0.4 and energy >= 0.2 * sum(v * v for v in ref[::8]):
                        part = os.path.join(self.top, "part.wav")
                        with wave.open(part, "wb") as w:
                            w.setnchannels(1)
                            w.setsampwidth(2)
                            w.setframerate(RATE)
                            w.writeframes(piece.tobytes())
                        free_score, _ = self.find(part, listener.played, lo - 0.3, hi - lo + 0.6, "near.wav")
                        score = max(score, free_score)
                        note = " (its %.1f s not covered by %s)" % (hi - lo, other.name)
                        free_part = hi - lo
                    else:
                        score, note = None, " (covered by %s: gaps only)" % other.name
                print("cycle %d of %s at %s: score %s%s, longest gap %.2f s, gaps %.2f s" % (
                    k, speaker.name, listener.name, "-" if score is None else "%.3f" % score, note, longest, total),
                    flush=True)
                if score is not None and score < 0.6 and free_part is not None and free_part < SHORT_PART:
                    # A gap the check below allows can fill most of a short part: it is not scored.
                    print("  its free part is too short to score beside a gap of up to 1 s: gaps only", flush=True)
                    score = None
                if score is not None:
                    if score < 0.6:
                        fail("cycle %d of %s's signal not in %s's output: score %.3f%s" % (
                            k, speaker.name, listener.name, score, note))
                    scored += 1
                if longest > 1.0:
                    fail("a gap of %.2f s in %s's signal at %s" % (longest, speaker.name, listener.name))
                k += 1
            if scored == 0:
                fail("no cycle of %s at %s free of %s's signal" % (speaker.name, listener.name, other.name))

    # ---- the parts -------------------------------------------------------------------------
    def loss(self):
        self.open_microphones()
        self.open_cameras()
        self.first_heard(180, 0.6)
        # The stretch checked: what every listener plays from now on, once S seconds more exist.
        starts = {c.run: self.played_seconds(c) for c in self.copies}
        for copy in self.copies:
            wait_until(self.speech * 4 + 60, "%d s more played at %s" % (self.speech, copy.name),
                       lambda c=copy: self.played_seconds(c) >= starts[c.run] + self.speech + 4, every=0.5)
        for listener in self.copies:
            self.cycles_heard(listener, starts[listener.run], self.speech)
        speech = sum(s for s, _ in self.gaps)
        gaps = sum(g for _, g in self.gaps)
        print("loss: gap %.2f s in %.1f s of speech heard: %.2f s per minute" % (gaps, speech, 60 * gaps / speech),
              flush=True)
        self.tiles_move()
        hello, after = "hello once", "after it"
        self.send(self.first, hello, lambda: hello in self.texts(self.first, "mine"))
        self.send(self.first, after, lambda: after in self.texts(self.first, "mine"))
        for copy in (self.second, self.third):
            wait_until(60, "甲's second message at %s" % copy.name, lambda c=copy: after in self.texts(c, "public", "甲"))
            count = self.texts(copy, "public", "甲").count(hello)
            if count != 1:
                fail("甲's message shows %d times at %s" % (count, copy.name))
        self.record("1_loss")

    def others_tiles(self, copy):
        """The copy's tiles that show another member's video: {name: video rectangle}."""
        ids = {p["userID"]: n for n, p in copy.participants().items()}
        return {ids.get(t["userID"], str(t["userID"])): t["video"] for t in copy.tiles()
                if t.get("video") and ids.get(t["userID"]) != copy.name}

    def marks_at(self, places):
        """find_marks on each screen rectangle of places ({key: rectangle}) from one screenshot,
        cut as the walk cuts a tile: {key: counter or None}."""
        folder = os.path.join(self.top, "stale")
        os.makedirs(folder, exist_ok=True)
        root = os.path.join(folder, "root.png")
        subprocess.run(["import", "-window", "root", root], capture_output=True)
        crops = []
        for key, r in places.items():
            crops.append(os.path.join(folder, "%s.png" % key))
            subprocess.run(["convert", root, "-crop", "%dx%d+%d+%d" % (r["w"], r["h"], r["x"], r["y"]), "+repage",
                            "-crop", "%dx%d+0+0" % (r["w"], r["h"] // 2), "+repage", "-background", "#ff00ff",
                            "-gravity", "north", "-extent", "%dx%d" % (r["w"], r["h"]), crops[-1]], capture_output=True)
        out = subprocess.run([os.path.join(meeting_walk.HERE, "support/find_marks")] + crops, capture_output=True,
                             text=True).stdout.split() if crops else []
        return {key: (int(c) if c.isdigit() else None) for key, c in zip(places, out)}

    def no_stale_tiles(self, places):
        """With every camera closed no copy lists another's video or shows a tile of it, and the
        screen where the tiles were before the restart holds no marks: no last picture is left."""
        for copy in self.copies:
            others = {p["userID"] for n, p in copy.participants().items() if n != copy.name}

            def none_listed(c=copy, others=others):
                users = {int(u) for u in (c.state() or {}).get("tiles", {}).get("users", [])}
                return not (users & others) and not self.others_tiles(c)
            wait_until(30, "end of the others' videos in the list and the tiles at %s" % copy.name, none_listed)
        found = {k: c for k, c in self.marks_at(places).items() if c is not None}
        if found:
            fail("the tiles' last pictures are still shown after the rejoin: %s" % found)
        print("no stale picture at the %d places of the tiles before the restart" % len(places), flush=True)

    def restart(self):
        before = {c.run: self.connection(c).get("reconnects", 0) for c in self.copies}
        # Where each copy showed the others' tiles: after the rejoin no marks may be left there.
        places = {"%s_%s" % (c.run, n): r for c in self.copies for n, r in self.others_tiles(c).items()}
        if len(places) != 6:
            fail("not every copy shows both other tiles before the restart: %s" % sorted(places))
        for copy in self.copies:
            if not (copy.state() or {}).get("audio", {}).get("microphone") or not (copy.state() or {}).get("audio", {}).get("camera"):
                fail("%s's microphone and camera are not both open before the restart" % copy.name)
        # 丙 mutes herself (her choice holds across the reconnect); the host goes on speaking.
        self.press_item(self.third, "audio", lambda: self.devices_shown(self.third) == (False, True),
                        "丙's own microphone closed from the tool bar")
        killed, killed_wall = time.monotonic(), time.time()
        self.server.send_signal(signal.SIGKILL)
        self.server.wait()
        self.old_servers.append(self.server)
        # The server's downtime, the one fixed pause: meanwhile each copy is seen reconnecting,
        # both devices shown closed (noted; under load a transcript may come later than 1 s).
        down, seen = time.monotonic() + 1, set()
        while time.monotonic() < down:
            for copy in self.copies:
                if self.connection(copy).get("state") == "reconnecting" and self.own_shown(copy) == (False, False):
                    seen.add(copy.name)
            time.sleep(0.05)
        print("shown closed while reconnecting: %s" % (", ".join(sorted(seen)) or "none within the 1 s"), flush=True)
        self.start_server(self.port)
        listening_wall = time.time()
        names = {"甲", "乙", "丙"}
        rejoined = {}
        for copy in self.copies:
            wait_until(60, "a reconnect at %s" % copy.name,
                       lambda c=copy: self.connection(c).get("reconnects", 0) > before[c.run])

            def joined(c=copy):
                return self.connection(c).get("state") == "joined" and set(c.participants()) == names
            wait_until(120, "%s joined again with the three" % copy.name, joined)
            rejoined[copy.name] = time.monotonic()
        # Each engine closes both at the reconnect, and every copy then shows them closed, the
        # host's microphone too: her record entering again opens nothing.
        for copy in self.copies:
            wait_until(30, "the engine's closed reports at %s" % copy.name,
                       lambda c=copy: self.closed_by_engine(c, microphone=c is not self.third))
            wait_until(30, "%s's microphone and camera shown closed" % copy.name,
                       lambda c=copy: self.devices_shown(c) == (False, False))
        self.told_what_closed()
        self.host_unheard()
        self.no_stale_tiles(places)
        self.record("2_rejoined")
        for copy in self.copies:
            join = self.engine_join(copy)
            if join is None:
                fail("no rejoin in the log of %s" % copy.name)
            print("rejoined %s: the engine's join %.2f s after the kill, %.2f s after the server listened again "
                  "(its own Init to join %.2f s); the transcript %.2f s after the kill" % (
                      copy.name, join[1] - killed_wall, join[1] - listening_wall, join[1] - join[0],
                      rejoined[copy.name] - killed), flush=True)
        reopened, reopened_wall = time.monotonic(), time.time()
        self.open_microphones()
        self.open_cameras()
        heard = self.first_heard(180, 0.6)
        print("every signal found again: %.2f s after the kill, %.2f s after the reopen began" % (
            max(heard.values()) - killed, max(heard.values()) - reopened), flush=True)
        # Every microphone stayed closed until the reopen: the first sound the others play after
        # it began (their files run at the clock, silence included).
        for listener in (self.second, self.third):
            first = self.first_sound(listener, reopened_wall)
            print("first sound at %s: %s after the reopen began (the server listened again %.2f s before it)" % (
                listener.name, "%.2f s" % first if first is not None else "none", reopened_wall - listening_wall),
                flush=True)
        self.tiles_move()
        self.record("3_reopened")

    def told_what_closed(self):
        """Each copy's tool bar names what the reconnect closed once its record is back: the host
        as everyone, both devices; 丙, who had muted herself, only the camera (the line each
        notice writes to the copy's log, after this reconnect's)."""
        both, camera = "重新连接后，请重新打开麦克风/摄像头", "重新连接后，请重新打开摄像头"
        for copy, text in ((self.first, both), (self.second, both), (self.third, camera)):
            def told(c=copy, t=text):
                log = self.log_text(c)
                return t in log[log.rfind("OnRoomReconnectiong"):]
            wait_until(60, "the reconnect's notice at %s" % copy.name, told)
        self.record("2_told")
        log = self.log_text(self.third)
        if both in log[log.rfind("OnRoomReconnectiong"):]:
            fail("丙 is told to open a microphone she had closed herself")

    def host_unheard(self):
        """14 s of what 乙 and 丙 play from here on hold nothing of 甲's signal (a whole cycle of
        its 7 s in the last 12 s, from 2 s on, once the jitter buffer let go of what came before),
        and 甲's microphone, open before the restart, still shows closed everywhere after them."""
        listeners = (self.second, self.third)
        marks = {c.run: self.played_seconds(c) for c in listeners}
        for listener in listeners:
            wait_until(120, "14 s more played at %s" % listener.name,
                       lambda c=listener: self.played_seconds(c) >= marks[c.run] + 14, every=0.5)
            reading = self.heard(listener, self.first) or fail("signal_in_wav read nothing of %s's played file" % listener.name)
            print("甲 at %s after the reconnect: score %.3f (pieces %.3f)" % (listener.name, reading[2], reading[0]),
                  flush=True)
            if reading[2] >= 0.3:
                fail("甲's signal is in %s's output after the reconnect, which closed her microphone: score %.3f" % (
                    listener.name, reading[2]))
        if self.devices_shown(self.first) != (False, False):
            fail("甲's microphone or camera shows open after the reconnect: %s" % (self.devices_shown(self.first),))

    def first_sound(self, listener, since_wall):
        """Seconds from since_wall (time of day) to the first 20 ms of sound in the listener's
        played file after it, by the file's first sample time in the log; None when none."""
        m = re.search(r"the playout file's first sample at (\d+) us", self.log_text(listener))
        if not m:
            return None
        first = int(m.group(1)) / 1e6
        start = max(0.0, since_wall - first)
        levels = frame_levels(read_mono(listener.played, start, max(0.0, self.played_seconds(listener) - start)))
        for i, level in enumerate(levels):
            if level > 300:
                return start + i * FRAME + first - since_wall
        return None

    def engine_join(self, copy):
        """The engine's last join in the copy's log: (time of day of its Init, of its join), the
        log's clock being UTC; None when the log holds none."""
        text = self.log_text(copy)
        stamp = r"^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\]"
        inits = list(re.finditer(stamp + r".*CSimpleConfWrapper::Init", text, re.M))
        joins = list(re.finditer(stamp + r".*CorvaneImpl::OnRoomJoin: result=0", text, re.M))

        def at(m):
            moment = datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S.%f")
            return moment.replace(tzinfo=datetime.timezone.utc).timestamp()
        after = [j for j in joins if inits and j.start() > inits[-1].start()]
        return (at(inits[-1]), at(after[0])) if after else None

    def walk(self):
        self.media()
        self.start_server()
        for step in (self.join, self.loss, self.restart):
            step()
            print("part %s passed at %.0f s" % (step.__name__, time.monotonic() - self.begun), flush=True)
        print("meeting faults: passed")

    def close(self):
        # The relay first, so that its own sanitizer report is there for the walk's check.
        if self.relay and self.relay.poll() is None:
            self.relay.terminate()
            self.relay.wait()
        # The killed servers ended by the test's own hand: only the last one's status counts.
        return super().close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("server")
    parser.add_argument("relay")
    parser.add_argument("artifacts")
    parser.add_argument("--speech", type=int, default=18, help="seconds of each listener's output checked under loss")
    parser.add_argument("--drop", type=float, default=0.1, help="the relay's loss (0 for the measurement beside it)")
    parser.add_argument("--engine-client", help=argparse.SUPPRESS)
    parser.add_argument("--shots", help="a folder that gets a copy of each part's pictures and transcripts")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if not args.inner:
        return meeting_walk.under_xvfb(args, __file__)
    return meeting_walk.run_walk(Faults(args), "meeting faults")


if __name__ == "__main__":
    sys.exit(main())
