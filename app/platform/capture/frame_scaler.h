// FrameScaler: a camera picture into a new BGRA pixel buffer of the session's size, through
// libswscale (MJPEG decoded by libavcodec first). A picture larger than the target is scaled
// down; too few bytes, a bad size or a picture the decoder refuses give null. Keeps its scaler
// and decoder between pictures: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/platform/drawing/bitmap_context.h"

struct SwsContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace platform {

struct CodecLibrary;

class FrameScaler {
 public:
  enum class Format { kYUYV, kNV12, kMJPEG, kYUV420P, kYUV422P, kYUV444P, kGray };

  FrameScaler() = default;
  ~FrameScaler();
  FrameScaler(const FrameScaler&) = delete;
  FrameScaler& operator=(const FrameScaler&) = delete;

  // `bytes_per_line` is the luma (or packed) row length; 0 means packed rows without padding.
  // Planar formats hold their planes one after another.
  PixelBufferRef toBGRA(Format format, const uint8_t* data, size_t size, int width, int height, int bytes_per_line,
                        int target_width, int target_height);

 private:
  PixelBufferRef scale(int av_format, const uint8_t* const planes[4], const int strides[4], int width, int height,
                       int target_width, int target_height);
  PixelBufferRef decodeMJPEG(const uint8_t* data, size_t size, int target_width, int target_height);

  SwsContext* sws_ = nullptr;
  const CodecLibrary* codec_ = nullptr;  // found at the first MJPEG frame
  AVCodecContext* mjpeg_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
};

}  // namespace platform
