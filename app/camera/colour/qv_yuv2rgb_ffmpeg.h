// QVYUV2RGBFFMpeg: packed YCbCr 4:2:2 (Y0 Cb Y1 Cr) to and from 32-bit pixels through
// libswscale at an unchanged size, bilinear. Each call makes and frees its own scaler, so any
// thread may call at any time. The buffers belong to the caller.
#pragma once

class QVYUV2RGBFFMpeg {
 public:
  // BGRA (width x height x 4 bytes) into width x height x 2 bytes of packed 4:2:2. 0, or -1
  // for a size below 1, an odd width (its last chroma pair would lie past the row), a null
  // buffer or a scaler that cannot be made; the destination is then untouched.
  static int RGB2YUV(const unsigned char* bgra, unsigned char* yuv, int width, int height);
  // Packed 4:2:2 into width x height x 4 bytes of RGBA; the same failures.
  static int YUV2RGB(const unsigned char* yuv, unsigned char* rgba, int width, int height);
};
