"""Mouth to ear between two Peltrix copies on PulseAudio null sinks, for milestone_join_measure.py
--pulse. Each copy gets a pulseaudio server of its own (-n, only this configuration): an "ear"
null sink (its speaker), a "mouth" null sink and a "mic" source remapped from the mouth's monitor
(its microphone). A chirp train is played into 乙's mouth; 乙's mouth monitor and 甲's ear monitor
are recorded here, each 10 ms block stamped on CLOCK_MONOTONIC with the read's return less the
latency the server reports, and each recording placed by the median of its stamps (a single
stamp can be far off just after the connect). The delay of each chirp is its onset at 甲's ear
less its onset in 乙's mouth."""
import ctypes
import os
import statistics
import subprocess
import threading
import time

RATE = 48000
BLOCK = 480  # samples: 10 ms, mono
PA_SAMPLE_S16LE = 3
PA_STREAM_RECORD = 2


class SampleSpec(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int), ("rate", ctypes.c_uint32), ("channels", ctypes.c_uint8)]


class BufferAttr(ctypes.Structure):
    _fields_ = [(name, ctypes.c_uint32) for name in ("maxlength", "tlength", "prebuf", "minreq", "fragsize")]


def simple_library():
    lib = ctypes.CDLL("libpulse-simple.so.0")
    lib.pa_simple_new.restype = ctypes.c_void_p
    lib.pa_simple_new.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p,
                                  ctypes.POINTER(SampleSpec), ctypes.c_void_p, ctypes.POINTER(BufferAttr),
                                  ctypes.POINTER(ctypes.c_int)]
    lib.pa_simple_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_int)]
    lib.pa_simple_get_latency.restype = ctypes.c_uint64
    lib.pa_simple_get_latency.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]
    lib.pa_simple_free.argtypes = [ctypes.c_void_p]
    return lib


class Server:
    """A pulseaudio server in a folder of its own; address() once it answers."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, mode=0o700, exist_ok=True)
        with open(os.path.join(folder, "default.pa"), "w") as f:
            f.write("load-module module-native-protocol-unix socket=%s/native auth-anonymous=1\n"
                    "load-module module-null-sink sink_name=ear rate=48000 channels=2\n"
                    "load-module module-null-sink sink_name=mouth rate=48000 channels=2\n"
                    "load-module module-remap-source source_name=mic master=mouth.monitor\n"
                    "set-default-sink ear\nset-default-source mic\n" % folder)
        env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder, PULSE_RUNTIME_PATH=folder,
                   PULSE_STATE_PATH=folder, PULSE_CONFIG_PATH=folder)
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "-F", os.path.join(folder, "default.pa"), "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=no", "--disable-shm=yes", "--log-target=file:%s/pulse.log" % folder],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.address = "unix:%s/native" % folder

    def ready(self):
        return subprocess.run(["pactl", "--server=" + self.address, "info"], capture_output=True).returncode == 0

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Recorder:
    """One source recorded (mono, 48 kHz) on a thread of its own, each block's end stamped."""

    def __init__(self, lib, server, source):
        self.lib, self.samples, self.stamps, self.stop_flag = lib, bytearray(), [], False
        spec = SampleSpec(PA_SAMPLE_S16LE, RATE, 1)
        attr = BufferAttr(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, BLOCK * 2)
        error = ctypes.c_int(0)
        self.handle = lib.pa_simple_new(server.encode(), b"milestone_pulse", PA_STREAM_RECORD, source.encode(),
                                        b"probe", ctypes.byref(spec), None, ctypes.byref(attr), ctypes.byref(error))
        if not self.handle:
            raise RuntimeError("cannot record %s on %s (error %d)" % (source, server, error.value))
        self.thread = threading.Thread(target=self.loop, daemon=True)
        self.thread.start()

    def loop(self):
        block = ctypes.create_string_buffer(BLOCK * 2)
        error = ctypes.c_int(0)
        while not self.stop_flag:
            if self.lib.pa_simple_read(self.handle, block, BLOCK * 2, ctypes.byref(error)) < 0:
                return
            now = time.clock_gettime(time.CLOCK_MONOTONIC)
            latency = self.lib.pa_simple_get_latency(self.handle, ctypes.byref(error)) / 1e6
            self.samples += block.raw
            self.stamps.append((len(self.samples) // 2, now - latency))

    def finish(self):
        self.stop_flag = True
        self.thread.join(timeout=5)
        self.lib.pa_simple_free(self.handle)

    def time_of(self, index):
        """CLOCK_MONOTONIC seconds of sample index."""
        return statistics.median(t - end / RATE for end, t in self.stamps) + index / RATE
