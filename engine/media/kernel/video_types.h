// The records the whole video path shares: pixel format codes, the capture request and the
// H.264 codec parameters; the frame description and the frame receiver are public
// (engine/include/video_data_sink.h), for the application's camera code.
#pragma once

#include <cstdint>

#include "engine/include/video_data_sink.h"

enum UCPixFmt : int32_t {
  UCPIXFMT_NONE = -1,
  UCPIXFMT_BGR24 = 0,    // packed, rows bottom-up
  UCPIXFMT_RGBA = 1,     // packed, rows bottom-up
  UCPIXFMT_BGRA = 2,     // packed (the camera's frames)
  UCPIXFMT_RGB565 = 3,
  UCPIXFMT_BGR555 = 4,   // little-endian
  UCPIXFMT_YUYV = 6,
  UCPIXFMT_UYVY = 10,
  UCPIXFMT_YUV411P = 11,
  UCPIXFMT_I420 = 12,
  UCPIXFMT_YV12 = 16,    // planes Y, V, U
  UCPIXFMT_NV21 = 21,
  UCPIXFMT_NV12 = 22,
  UCPIXFMT_RGB24 = 23,
  UCPIXFMT_H264_SPSPPS = 2000,  // already encoded by the capture source
  UCPIXFMT_H264_KEY = 2001,
  UCPIXFMT_H264_FRAME = 2002,
};

struct VideoCaptureParam : VideoParam {
  int32_t Fps = 0;
};

struct UcVideoCodecParam {
  int32_t cx = 320;
  int32_t cy = 240;
  int32_t m_iKeyInterval = 300;
  int32_t m_iMinKeyInterval = 150;
  int32_t m_iFps = 20;
  int32_t m_iInColorFormat = 0;
  int32_t m_iOuColorFormat = 0;
  int32_t m_iQP = 0;
  int32_t bitrate = 0;
  int32_t m_iReserved1 = 0;
  int32_t m_iWide = 0;
  int32_t m_iReserved2 = 0;
  int32_t m_iReserved3 = 0;
};

static_assert(sizeof(VideoParam) == 32);
static_assert(sizeof(VideoCaptureParam) == 36);
static_assert(sizeof(UcVideoCodecParam) == 52);
