// The window server's pictures as 24-bit rows for an encoder, in one pass over their pixels:
// blue, green, red bytes with every byte 0 raised to 1 (the sharing frame keeps 0 for nothing).
// Pixels are QImage's 32-bit ones: Format_RGB32
// (alpha ignored) or Format_ARGB32_Premultiplied (translucent pixels unpremultiplied, as Qt's
// own converter gives them). Threads: none of its own; any thread may call.
#pragma once

#include <QtGui/QImage>

namespace platform {

// Whether bgrRowOfPixels reads this format.
bool bgrRowsRead(QImage::Format format);
// count pixels of one row of a picture of that format into count × 3 bytes at out.
void bgrRowOfPixels(const uchar* pixels, int count, QImage::Format format, uchar* out);
// count 32-bit pixels copied with their padding byte set to 0xFF, in one pass; in may be out.
void opaqueRowOfPixels(const uchar* in, int count, uchar* out);

}  // namespace platform
