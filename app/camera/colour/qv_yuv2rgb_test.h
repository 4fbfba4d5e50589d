// QVYUV2RGBTest: packed 4:2:2 (Y0 Cb Y1 Cr, with A0 A1 after each pair when it has alpha) to and
// from bottom-up B, G, R (A) rows with integer BT.601 formulas, and the alpha blending of two
// packed pictures. Each answers -1 for a missing buffer or an odd width (the layout needs pairs),
// else 0. Stateless; any thread; the buffers belong to the caller.
#pragma once

class QVYUV2RGBTest {
 public:
  static int YUV2RGB(const unsigned char* yuv, unsigned char* rgb, int width, int height, bool alphaYUV, bool alphaRGB);
  static int RGB2YUV(const unsigned char* rgb, unsigned char* yuv, int width, int height, bool alphaYUV, bool alphaRGB);
  // Blends the foreground into the background by the foreground's alpha. A foreground without
  // alpha is copied over the background instead.
  static int YUVBlending(unsigned char* bg, const unsigned char* fg, int width, int height, bool alphaBG, bool alphaFG);
};
