#!/usr/bin/env python3
"""swf_step_page.py <file>: writes a page of two animation steps (frames) as an uncompressed SWF
of 1024 x 768: the first frame a blue block on the left, the second adds a red block on the right.
The documents end-to-end run uploads it to see an attendee follow the host's step."""
import struct
import sys


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.used = 0

    def put(self, value, n):
        for i in range(n - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.used += 1
            if self.used == 8:
                self.out.append(self.acc)
                self.acc = self.used = 0

    def signed(self, value, n):
        self.put(value & ((1 << n) - 1), n)

    def align(self):
        if self.used:
            self.put(0, 8 - self.used)
        return bytes(self.out)


def rect(x0, x1, y0, y1, n=16):
    b = Bits()
    b.put(n, 5)
    for v in (x0, x1, y0, y1):
        b.signed(v, n)
    return b.align()


def tag(code, body):
    if len(body) < 0x3F:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 0x3F, len(body)) + body


def block(shape_id, rgb, x, y, w, h):
    """DefineShape of one solid rectangle, in twips."""
    body = struct.pack("<H", shape_id) + rect(x, x + w, y, y + h)
    body += bytes([1, 0x00]) + bytes(rgb) + bytes([0, 0x10])  # one solid fill, no lines, 1 fill bit
    b = Bits()
    n = 17
    b.put(0b000101, 6)  # style change: fill style 1 and a move
    b.put(n, 5)
    b.signed(x, n)
    b.signed(y, n)
    b.put(1, 1)
    for dx, dy in ((w, 0), (0, h), (-w, 0), (0, -h)):
        b.put(0b11, 2)  # a straight edge
        b.put(n - 2, 4)
        b.put(1, 1)  # general line
        b.signed(dx, n)
        b.signed(dy, n)
    b.put(0, 6)  # end of shape
    return tag(2, body + b.align())


def place(shape_id, depth):
    return tag(26, bytes([0x02]) + struct.pack("<HH", depth, shape_id))


def main():
    width, height = 1024 * 20, 768 * 20
    tags = tag(9, bytes([255, 255, 255]))
    tags += block(1, (30, 80, 200), 2000, 3000, 8000, 9000) + place(1, 1) + tag(1, b"")
    tags += block(2, (210, 30, 30), 10480, 3000, 8000, 9000) + place(2, 2) + tag(1, b"")
    tags += tag(0, b"")
    body = rect(0, width, 0, height) + struct.pack("<HH", 12 << 8, 2) + tags
    with open(sys.argv[1], "wb") as f:
        f.write(b"FWS" + bytes([10]) + struct.pack("<I", len(body) + 8) + body)


if __name__ == "__main__":
    main()
