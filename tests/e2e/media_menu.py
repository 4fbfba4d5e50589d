#!/usr/bin/env python3
# media_menu.py: what a screenshot of the document menu shows, for media_xvfb_test.sh.
#   media_menu.py delete IMAGE   the centre "x y" of the hover's red delete button in the picture;
#                                exit 1 when the picture holds none
#   media_menu.py colours IMAGE  how many colours the left half of the picture holds inside a
#                                6-pixel margin (the scroll bar left out): a menu without rows
#                                is one even surface, a row brings its icon and anti-aliased name
# Reads the picture through ImageMagick's convert.
import subprocess
import sys


def read_rgb(path):
    size = subprocess.run(["convert", path, "-format", "%w %h", "info:"], check=True, capture_output=True, text=True)
    width, height = (int(v) for v in size.stdout.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return width, height, raw


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("delete", "colours"):
        sys.exit("usage: media_menu.py delete|colours IMAGE")
    width, height, raw = read_rgb(sys.argv[2])
    if sys.argv[1] == "colours":
        seen = set()
        for y in range(6, height - 6):
            row = y * width * 3
            for x in range(6, width // 2):
                i = row + x * 3
                seen.add(raw[i : i + 3])
        print(len(seen))
        return
    # The button's fill is a red of (218, 55, 60) scaled by 0.9 to 1.1.
    xs, ys = [], []
    for y in range(height):
        row = y * width * 3
        for x in range(width):
            i = row + x * 3
            if raw[i] > 170 and raw[i + 1] < 90 and raw[i + 2] < 90:
                xs.append(x)
                ys.append(y)
    if len(xs) < 200:
        sys.exit(1)
    print((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)


main()
