#!/usr/bin/env python3
"""Where a process's proportional memory lives: its PSS from /proc/PID/smaps, summed by kind.

Usage: pss_by_kind.py PID [--files N]

Prints one line, "<total> MB: <kind> <MB>, ...", largest first; with --files, a second line with
the N mapped files of most PSS, "files: <name> <MB>, ...". The kinds: the heap (malloc's
arenas, thread stacks and every other private anonymous mapping, which with Mesa's software
renderer includes OpenGL's textures and buffers), the X shared-memory backing stores of the
windows, our code (the program's file, with its data and built-in pictures, and the engine
library), Qt's libraries, OpenGL
(Mesa, LLVM, the GL and DRM libraries), the codecs (FFmpeg, x264, faad2, Speex, webrtc audio
processing), the font files and font caches, the other shared libraries, and what is left.
"""
import os
import re
import sys

KINDS = [
    ("fonts", re.compile(r"\.(ttf|ttc|otf|pfb|pcf(\.gz)?)$|fontconfig/.*\.cache-\d+$", re.I)),
    ("Qt", re.compile(r"/libQt6\w*\.so|/qt6/plugins/")),
    ("OpenGL", re.compile(r"/lib(GL|GLX|EGL|GLdispatch|glapi|gbm|drm\w*|LLVM[\w.-]*|gallium[\w.-]*|xshmfence)\b|/dri/")),
    ("codecs", re.compile(r"/lib(av\w+|sw\w+|postproc|x264|x265|faad|fdk-aac|speex\w*|opus|vpx|webrtc\w*)\b")),
]


def kind_of(path, program):
    if path in ("[heap]", "[stack]", "") or path.startswith("[anon") or path.startswith("[stack"):
        return "heap"
    if path.startswith("/SYSV") or path.startswith("/memfd:") or path.startswith("/dev/shm/"):
        return "X shared memory"
    if (program and path == program) or re.search(r"/libCorvane[\w.-]*\.so", path):
        return "our code"
    for kind, pattern in KINDS:
        if pattern.search(path):
            return kind
    if re.search(r"\.so(\.[\d.]+)?$", path):
        return "other libraries"
    return "other"


def by_kind(pid):
    try:
        program = os.readlink(f"/proc/{pid}/exe")
    except OSError:
        program = ""
    totals, files, path = {}, {}, ""
    with open(f"/proc/{pid}/smaps", encoding="utf-8", errors="replace") as smaps:
        for line in smaps:
            head = line.split(None, 5)
            if re.match(r"^[0-9a-f]+-[0-9a-f]+$", head[0]):
                path = head[5].strip() if len(head) > 5 else ""
                path = path.removesuffix(" (deleted)")
            elif head[0] == "Pss:":
                kind = kind_of(path, program)
                totals[kind] = totals.get(kind, 0) + int(head[1])
                if path.startswith("/"):
                    files[path] = files.get(path, 0) + int(head[1])
    return totals, files


def main(argv):
    top = 0
    if len(argv) == 3 and argv[1] == "--files" and argv[2].isdigit():
        top = int(argv[2])
    elif len(argv) != 1:
        argv = []
    if not argv or not argv[0].isdigit():
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    try:
        totals, files = by_kind(argv[0])
    except OSError as e:
        print(f"pss_by_kind.py: {e}", file=sys.stderr)
        return 1
    parts = ", ".join(f"{k} {v / 1024:.1f}" for k, v in sorted(totals.items(), key=lambda kv: -kv[1]))
    print(f"{sum(totals.values()) / 1024:.1f} MB: {parts}")
    if top:
        largest = sorted(files.items(), key=lambda kv: -kv[1])[:top]
        print("files: " + ", ".join(f"{os.path.basename(k)} {v / 1024:.1f}" for k, v in largest))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
