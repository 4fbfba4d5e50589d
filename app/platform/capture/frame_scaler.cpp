/*
 * Converts one camera picture to BGRA at the target size. toBGRA works out plane pointers, row
 * lengths and the bytes needed for raw formats, then calls scale; MJPEG goes through decodeMJPEG,
 * which takes the layout from the decoded frame and ends in the same scale. The scaler context and
 * decoder stay in members and are reused by later pictures.
 */
#include "app/platform/capture/frame_scaler.h"

#include "app/platform/capture/codec_library.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace platform {

FrameScaler::~FrameScaler() {
  sws_freeContext(sws_);
  // Only an MJPEG frame, with the codec library found, made a context or a packet.
  if (mjpeg_ != nullptr) codec_->avcodec_free_context(&mjpeg_);
  av_frame_free(&frame_);
  if (packet_ != nullptr) codec_->av_packet_free(&packet_);
}

PixelBufferRef FrameScaler::scale(int av_format, const uint8_t* const planes[4], const int strides[4], int width,
                                  int height, int target_width, int target_height) {
  // Returns the same context while sizes and format are unchanged, else frees it and makes
  // another, so the result must replace sws_.
  sws_ = sws_getCachedContext(sws_, width, height, static_cast<AVPixelFormat>(av_format), target_width, target_height,
                              AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (sws_ == nullptr) return nullptr;
  PixelBufferRef out = PixelBuffer::create(target_width, target_height, kPixelFormat32BGRA);
  if (!out) return nullptr;
  uint8_t* dst[4] = {out->baseAddress(), nullptr, nullptr, nullptr};
  const int dst_strides[4] = {out->bytesPerRow(), 0, 0, 0};
  sws_scale(sws_, planes, strides, 0, height, dst, dst_strides);
  return out;
}

PixelBufferRef FrameScaler::decodeMJPEG(const uint8_t* data, size_t size, int target_width, int target_height) {
  if (mjpeg_ == nullptr) {
    codec_ = CodecLibrary::get();
    if (codec_ == nullptr) return nullptr;
    const AVCodec* codec = codec_->avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (codec == nullptr) return nullptr;
    mjpeg_ = codec_->avcodec_alloc_context3(codec);
    if (mjpeg_ == nullptr || codec_->avcodec_open2(mjpeg_, codec, nullptr) < 0) {
      // Also sets mjpeg_ back to null, so the next picture tries the set-up again.
      codec_->avcodec_free_context(&mjpeg_);
      return nullptr;
    }
    frame_ = av_frame_alloc();
    packet_ = codec_->av_packet_alloc();
  }
  // Catches a failed frame or packet allocation on later calls too, since a set mjpeg_ skips the
  // set-up. The packet's size is an int, hence the upper bound.
  if (frame_ == nullptr || packet_ == nullptr || size > size_t{INT32_MAX}) return nullptr;
  // The packet only borrows the caller's bytes; the unref below clears its fields without freeing
  // them.
  packet_->data = const_cast<uint8_t*>(data);
  packet_->size = static_cast<int>(size);
  const int sent = codec_->avcodec_send_packet(mjpeg_, packet_);
  codec_->av_packet_unref(packet_);
  if (sent < 0 || codec_->avcodec_receive_frame(mjpeg_, frame_) < 0) return nullptr;
  PixelBufferRef out = scale(frame_->format, frame_->data, frame_->linesize, frame_->width, frame_->height,
                             target_width, target_height);
  av_frame_unref(frame_);
  return out;
}

PixelBufferRef FrameScaler::toBGRA(Format format, const uint8_t* data, size_t size, int width, int height,
                                   int bytes_per_line, int target_width, int target_height) {
  if (data == nullptr || width <= 0 || height <= 0 || target_width <= 0 || target_height <= 0) return nullptr;
  if (format == Format::kMJPEG) return decodeMJPEG(data, size, target_width, target_height);
  // Chroma sizes round up, so a width of 5 has 3 chroma samples a row.
  const int cw = (width + 1) / 2;
  const int ch = (height + 1) / 2;
  const uint8_t* planes[4] = {data, nullptr, nullptr, nullptr};
  int strides[4] = {0, 0, 0, 0};
  size_t needed = 0;
  int av = AV_PIX_FMT_NONE;
  switch (format) {
    case Format::kYUYV:
      strides[0] = bytes_per_line > 0 ? bytes_per_line : width * 2;
      needed = size_t(strides[0]) * height;
      av = AV_PIX_FMT_YUYV422;
      break;
    case Format::kNV12:
      strides[0] = strides[1] = bytes_per_line > 0 ? bytes_per_line : width;
      // The chroma rows start after the padded luma rows: 720 x 576 with rows of 768 bytes puts
      // them at 442368 and needs 663552 bytes in all.
      planes[1] = data + size_t(strides[0]) * height;
      needed = size_t(strides[0]) * height + size_t(strides[1]) * ch;
      av = AV_PIX_FMT_NV12;
      break;
    case Format::kYUV420P:
    case Format::kYUV422P:
    case Format::kYUV444P: {
      // 4:2:0 halves chroma both ways, 4:2:2 only across, 4:4:4 not at all. For 640 x 480 in 4:2:0
      // the planes start at 0, 307200 and 384000, and 460800 bytes are needed. Rows are taken as
      // packed, whatever bytes_per_line says.
      const int pw = format == Format::kYUV444P ? width : cw;
      const int ph = format == Format::kYUV420P ? ch : height;
      strides[0] = width;
      strides[1] = strides[2] = pw;
      planes[1] = data + size_t(width) * height;
      planes[2] = planes[1] + size_t(pw) * ph;
      needed = size_t(width) * height + 2 * size_t(pw) * ph;
      av = format == Format::kYUV420P ? AV_PIX_FMT_YUV420P
           : format == Format::kYUV422P ? AV_PIX_FMT_YUV422P
                                        : AV_PIX_FMT_YUV444P;
      break;
    }
    case Format::kGray:
      strides[0] = width;
      needed = size_t(width) * height;
      av = AV_PIX_FMT_GRAY8;
      break;
    case Format::kMJPEG:
      break;
  }
  // The plane pointers above were only computed; this check comes before anything reads through
  // them.
  if (size < needed) return nullptr;
  return scale(av, planes, strides, width, height, target_width, target_height);
}

}  // namespace platform
