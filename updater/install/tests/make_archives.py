# Writes the update archives the installation tests unpack, into the folder named by argv[1]:
# good.zip, a sound bundle, and one archive per fault, each otherwise the same.
import os
import stat
import struct
import subprocess
import sys
import zipfile

out = sys.argv[1]
PROGRAM = open("/usr/bin/true", "rb").read()
PLIST = (b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
         b'<key>CFBundleName</key><string>Peltrix</string>'
         b'<key>CFBundleShortVersionString</key><string>4.4.0.0</string>'
         b'<key>CFBundleExecutable</key><string>bin/Peltrix</string></dict></plist>\n')


def info(name, mode=None, method=zipfile.ZIP_DEFLATED, system=3):
    entry = zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0))
    entry.compress_type = method
    entry.create_system = system
    if mode is not None:
        entry.external_attr = mode << 16
    return entry


def bundle(z, method=zipfile.ZIP_DEFLATED):
    z.writestr(info("Peltrix.app/", stat.S_IFDIR | 0o755, zipfile.ZIP_STORED), b"")
    z.writestr(info("Peltrix.app/Info.plist", stat.S_IFREG | 0o600, method), PLIST)
    z.writestr(info("Peltrix.app/bin/Peltrix", stat.S_IFREG | 0o700, method), PROGRAM)
    # No Unix modes at all: written 0644.
    z.writestr(info("Peltrix.app/share/peltrix/marker.txt", None, method, 0), b"4.4.0.0\n")
    z.writestr(info("__MACOSX/Peltrix.app/._Info.plist", stat.S_IFREG | 0o644), b"junk")


def archive(name, extra=None, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(os.path.join(out, name), "w") as z:
        bundle(z, method)
        if extra:
            extra(z)


archive("good.zip")
archive("stored.zip", method=zipfile.ZIP_STORED)
archive("dotdot.zip", lambda z: z.writestr(info("Peltrix.app/../canary"), b"owned"))
archive("absolute.zip", lambda z: z.writestr(info("/tmp/peltrix-canary"), b"owned"))
archive("outside.zip", lambda z: z.writestr(info("Other.app/x"), b"owned"))
archive("backslash.zip", lambda z: z.writestr(info("Peltrix.app\\..\\canary"), b"owned"))
archive("control.zip", lambda z: z.writestr(info("Peltrix.app/a\x01b"), b"x"))
archive("symlink.zip", lambda z: z.writestr(info("Peltrix.app/link", stat.S_IFLNK | 0o777), b"../../canary"))
archive("device.zip", lambda z: z.writestr(info("Peltrix.app/dev", stat.S_IFCHR | 0o644), b""))
archive("fifo.zip", lambda z: z.writestr(info("Peltrix.app/fifo", stat.S_IFIFO | 0o644), b""))
archive("bzip2.zip", lambda z: z.writestr(info("Peltrix.app/b", None, zipfile.ZIP_BZIP2), b"b" * 100))
archive("deep.zip", lambda z: z.writestr(info("Peltrix.app/" + "d/" * 32 + "f"), b"x"))


def duplicate(z):
    import warnings
    warnings.simplefilter("ignore")
    z.writestr(info("Peltrix.app/Info.plist", stat.S_IFREG | 0o644), b"second")


archive("duplicate.zip", duplicate)
with zipfile.ZipFile(os.path.join(out, "nobundle.zip"), "w") as z:
    z.writestr(info("__MACOSX/x"), b"x")


def patch_central(name, source, field_offset, fmt, value, local_offset=None):
    # Rewrites one field of the last entry's central-directory record (and local header).
    data = bytearray(open(os.path.join(out, source), "rb").read())
    at = data.rfind(b"PK\x01\x02")
    struct.pack_into(fmt, data, at + field_offset, value)
    if local_offset is not None:
        local = data.rfind(b"PK\x03\x04", 0, at)
        struct.pack_into(fmt, data, local + local_offset, value)
    open(os.path.join(out, name), "wb").write(bytes(data))


archive("last.zip", lambda z: z.writestr(info("Peltrix.app/z.txt"), b"z" * 1000))
# Declared 3 GiB uncompressed.
patch_central("huge.zip", "last.zip", 24, "<I", 3 << 30)
# A CRC-32 unlike the data's, in both headers.
patch_central("badcrc.zip", "last.zip", 16, "<I", 0x12345678, 14)
# A shorter declared length than the data inflate to, in both headers.
patch_central("length.zip", "last.zip", 24, "<I", 10, 22)
os.remove(os.path.join(out, "last.zip"))
# The central directory names "..+x", an ordinary name; the local header says "../x".
archive("lastdots.zip", lambda z: z.writestr(info("Peltrix.app/../x"), b"dots"))
patch_central("dotsname.zip", "lastdots.zip", 46, "16s", b"Peltrix.app/..+x")
os.remove(os.path.join(out, "lastdots.zip"))

# Encrypted with zip's own password scheme.
tree = os.path.join(out, "tree")
os.makedirs(os.path.join(tree, "Peltrix.app"), exist_ok=True)
open(os.path.join(tree, "Peltrix.app", "Info.plist"), "wb").write(PLIST)
subprocess.run(["zip", "-q", "-r", "-P", "secret", os.path.join(out, "encrypted.zip"), "Peltrix.app"],
               cwd=tree, check=True)
open(os.path.join(out, "notzip.zip"), "wb").write(b"this is not a zip archive\n" * 10)
