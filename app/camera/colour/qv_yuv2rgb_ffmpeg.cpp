#include "app/camera/colour/qv_yuv2rgb_ffmpeg.h"

#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {

bool usable(const unsigned char* in, const unsigned char* out, int width, int height) {
  return in != nullptr && out != nullptr && width >= 1 && height >= 1 && width % 2 == 0;
}

// A packed picture in a buffer of libswscale's liking: libswscale reads and writes whole blocks
// of its vector units past the last pixel of a row (a 2 x 1 frame of 4 bytes was read past), so
// each row starts aligned and is padded to a multiple of 64 bytes, with a padded row spare.
class PaddedImage {
 public:
  PaddedImage(int width, int height, int bytesPerPixel)
      : row_(static_cast<size_t>(width) * bytesPerPixel),
        stride_((row_ + kAlign - 1) / kAlign * kAlign),
        height_(height),
        data_(static_cast<uint8_t*>(fits(stride_, height) ? av_mallocz(stride_ * (size_t(height) + 1))
                                                          : nullptr)) {}
  ~PaddedImage() { av_free(data_); }
  PaddedImage(const PaddedImage&) = delete;
  PaddedImage& operator=(const PaddedImage&) = delete;

  bool ok() const { return data_ != nullptr; }
  uint8_t* const* planes() { return planes_; }
  const int* strides() const { return strides_; }
  void copyIn(const unsigned char* packed) {
    for (int y = 0; y < height_; ++y) std::memcpy(data_ + y * stride_, packed + y * row_, row_);
  }
  void copyOut(unsigned char* packed) const {
    for (int y = 0; y < height_; ++y) std::memcpy(packed + y * row_, data_ + y * stride_, row_);
  }

 private:
  static constexpr size_t kAlign = 64;
  static bool fits(size_t stride, int height) {
    return stride <= INT32_MAX && size_t(height) + 1 <= SIZE_MAX / stride;
  }
  size_t row_;
  size_t stride_;
  int height_;
  uint8_t* data_;
  uint8_t* planes_[4] = {data_, nullptr, nullptr, nullptr};
  int strides_[4] = {static_cast<int>(stride_), 0, 0, 0};
};

// One conversion at an unchanged size, bilinear; false when the scaler or a buffer cannot be made.
bool convert(const unsigned char* in, AVPixelFormat from, int inBytes, unsigned char* out, AVPixelFormat to,
             int outBytes, int width, int height) {
  PaddedImage src(width, height, inBytes);
  PaddedImage dst(width, height, outBytes);
  if (!src.ok() || !dst.ok()) return false;
  SwsContext* sws =
      sws_getContext(width, height, from, width, height, to, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (sws == nullptr) return false;
  src.copyIn(in);
  sws_scale(sws, src.planes(), src.strides(), 0, height, dst.planes(), dst.strides());
  sws_freeContext(sws);
  dst.copyOut(out);
  return true;
}

}  // namespace

int QVYUV2RGBFFMpeg::RGB2YUV(const unsigned char* bgra, unsigned char* yuv, int width, int height) {
  if (!usable(bgra, yuv, width, height)) return -1;
  return convert(bgra, AV_PIX_FMT_BGRA, 4, yuv, AV_PIX_FMT_YUYV422, 2, width, height) ? 0 : -1;
}

int QVYUV2RGBFFMpeg::YUV2RGB(const unsigned char* yuv, unsigned char* rgba, int width, int height) {
  if (!usable(yuv, rgba, width, height)) return -1;
  return convert(yuv, AV_PIX_FMT_YUYV422, 2, rgba, AV_PIX_FMT_RGBA, 4, width, height) ? 0 : -1;
}
