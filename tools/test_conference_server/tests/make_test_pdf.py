#!/usr/bin/env python3
"""make_test_pdf.py OUT.pdf W,H [W,H ...]: writes a PDF with one page per size (points), each
page a distinct picture of filled rectangles and its number in large type, for the conversion
tests. Standard library only."""
import sys


def page_stream(index, width, height):
    shades = [(0.9, 0.2, 0.2), (0.2, 0.6, 0.9), (0.2, 0.8, 0.3), (0.9, 0.7, 0.1)]
    r, g, b = shades[index % len(shades)]
    parts = ["%.2f %.2f %.2f rg 0 0 %d %d re f" % (r, g, b, width, height // 3),
             "0.1 0.1 0.1 rg %d %d %d %d re f" % (width // 4, height // 2, width // 2, height // 8),
             "BT /F1 %d Tf 0 0 0 rg %d %d Td (%d) Tj ET" % (height // 6, width // 10, height * 3 // 4, index + 1)]
    return "\n".join(parts).encode()


def main():
    out = sys.argv[1]
    sizes = [tuple(int(v) for v in arg.split(",")) for arg in sys.argv[2:]]
    objects = []  # bodies, object n at index n - 1

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(b"")
    pages = add(b"")
    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    kids = []
    for i, (w, h) in enumerate(sizes):
        data = page_stream(i, w, h)
        content = add(b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R "
                        b"/Resources << /Font << /F1 %d 0 R >> >> >>" % (pages, w, h, content, font)))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages
    objects[pages - 1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
        b" ".join(b"%d 0 R" % k for k in kids), len(kids))
    body = b"%PDF-1.4\n"
    offsets = []
    for n, obj in enumerate(objects, start=1):
        offsets.append(len(body))
        body += b"%d 0 obj\n" % n + obj + b"\nendobj\n"
    xref = len(body)
    body += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    body += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    body += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref)
    with open(out, "wb") as f:
        f.write(body)


if __name__ == "__main__":
    main()
