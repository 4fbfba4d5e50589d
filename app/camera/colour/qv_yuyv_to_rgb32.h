// QVYUYVToRGB32Scaled: packed YCbCr 4:2:2 (Y0 Cb Y1 Cr) of one size into 32-bit pixels of
// another (QImage::Format_RGB32 words, 0xffRRGGBB), converted and scaled in one pass, for video
// drawn in software: each destination pixel takes the source pixel under its centre, as
// QPainter's unsmoothed scaled draw picks it, with its pair's chroma; BT.601 studio range
// (libyuv's SIMD row conversion, within a level or two of the exact one). Only the source rows
// picked are converted, each once. Any thread; each keeps what the last few pairs of sizes it
// converted pick, so a stream of frames of one size works out its rows and columns once.
#pragma once

#include <cstdint>

// 0, or -1 (the destination untouched) for a null buffer, a side below 1, an odd source width
// or a destination row span below its width.
int QVYUYVToRGB32Scaled(const uint8_t* yuyv, int src_width, int src_height, uint32_t* dst, int dst_span_pixels,
                        int dst_width, int dst_height);
