#include "app/camera/colour/qv_yuv2rgb_ffmpeg.h"

#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {

bool usable(const unsigned char* in, const unsigned char* out, int width, int height) {
  return in != nullptr && out != nullptr && width >= 1 && height >= 1 && width % 2 == 0;
}

SwsContext* makeScaler(AVPixelFormat from, AVPixelFormat to, int width, int height) {
  return sws_getContext(width, height, from, width, height, to, SWS_BILINEAR, nullptr, nullptr, nullptr);
}

}  // namespace

int QVYUV2RGBFFMpeg::RGB2YUV(const unsigned char* bgra, unsigned char* yuv, int width, int height) {
  if (!usable(bgra, yuv, width, height)) return -1;
  uint8_t* src[4];
  int src_lines[4];
  av_image_fill_arrays(src, src_lines, bgra, AV_PIX_FMT_BGRA, width, height, 1);
  uint8_t* mid[4];
  int mid_lines[4];
  if (av_image_alloc(mid, mid_lines, width, height, AV_PIX_FMT_YUYV422, 1) < 0) return -1;
  SwsContext* sws = makeScaler(AV_PIX_FMT_BGRA, AV_PIX_FMT_YUYV422, width, height);
  if (sws == nullptr) {
    av_freep(&mid[0]);
    return -1;
  }
  sws_scale(sws, src, src_lines, 0, height, mid, mid_lines);
  sws_freeContext(sws);
  std::memcpy(yuv, mid[0], size_t(width) * height * 2);
  av_freep(&mid[0]);
  return 0;
}

int QVYUV2RGBFFMpeg::YUV2RGB(const unsigned char* yuv, unsigned char* rgba, int width, int height) {
  if (!usable(yuv, rgba, width, height)) return -1;
  uint8_t* src[4];
  int src_lines[4];
  uint8_t* dst[4];
  int dst_lines[4];
  av_image_fill_arrays(src, src_lines, yuv, AV_PIX_FMT_YUYV422, width, height, 1);
  av_image_fill_arrays(dst, dst_lines, rgba, AV_PIX_FMT_RGBA, width, height, 1);
  SwsContext* sws = makeScaler(AV_PIX_FMT_YUYV422, AV_PIX_FMT_RGBA, width, height);
  if (sws == nullptr) return -1;
  sws_scale(sws, src, src_lines, 0, height, dst, dst_lines);
  sws_freeContext(sws);
  return 0;
}
