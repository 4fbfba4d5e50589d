// The table-driven converters from planar YCbCr (4:2:0, 4:2:2, 4:4:4) to 32-bit (B, G, R, 0),
// 24-bit (B, G, R) and 16-bit (5:6:5) pixels, and their shared table QVYUV2RGBTable: 768 words
// (by Y, by 256 + Cb, by 512 + Cr) whose three channel fields add in one 32-bit addition, with
// guard and bias bits for one combined clamp. Stateless; any thread.
#pragma once

#include <cstdint>

// The table, made once on first use and never changed.
const uint32_t* QVYUV2RGBTable();

// The eleven arguments of every converter: destination, Y, Cb and Cr planes, width, height,
// Y row span, chroma row span, destination row span (bytes), table, dither (16-bit only).
#define QV_YUV2RGB_CONVERTER(name)                                                                              \
  void name(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width, int height,        \
            int y_span, int chroma_span, int dst_span, const uint32_t* table, int dither)
QV_YUV2RGB_CONVERTER(QVI420ToRGB32WithTable);
QV_YUV2RGB_CONVERTER(QVI420ToRGB24WithTable);
QV_YUV2RGB_CONVERTER(QVI420ToRGB565WithTable);
QV_YUV2RGB_CONVERTER(QVI422ToRGB32WithTable);
QV_YUV2RGB_CONVERTER(QVI422ToRGB24WithTable);
QV_YUV2RGB_CONVERTER(QVI422ToRGB565WithTable);
QV_YUV2RGB_CONVERTER(QVI444ToRGB32WithTable);
QV_YUV2RGB_CONVERTER(QVI444ToRGB24WithTable);
QV_YUV2RGB_CONVERTER(QVI444ToRGB565WithTable);
#undef QV_YUV2RGB_CONVERTER
