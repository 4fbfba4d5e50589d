/*
 * Turns an H.264 file, read whole into memory, into 32-bit pictures, one per call to next().
 * open() must have returned an empty string before next() or restart() is used, since both work on
 * the codec and parser it creates. next() moves at_ through bytes_, passing parsed access units to
 * the decoder until a frame comes out, and convert() takes that frame through packed_ into
 * pixels_. Each success overwrites pixels_ and adds one to done_, which restart() leaves alone.
 */
#include "tests/e2e/support/tiles_streams.h"

#include <libyuv/convert_from.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <fstream>
#include <iterator>

#include "app/camera/colour/qv_yuyv_to_rgb32.h"

TileStream::~TileStream() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  if (parser_ != nullptr) av_parser_close(parser_);
  avcodec_free_context(&codec_);
}

std::string TileStream::open(const std::string& path) {
  const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (h264 == nullptr) return "no H.264 decoder";
  std::ifstream in(path, std::ios::binary);
  bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (bytes_.empty()) return "cannot read " + path;
  codec_ = avcodec_alloc_context3(h264);
  if (codec_ != nullptr) codec_->thread_count = 1;
  parser_ = av_parser_init(AV_CODEC_ID_H264);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (codec_ == nullptr || parser_ == nullptr || packet_ == nullptr || frame_ == nullptr ||
      avcodec_open2(codec_, h264, nullptr) < 0)
    return "cannot open a decoder";
  return {};
}

// The picture in frame_: the engine's repacking, then the view's conversion.
bool TileStream::convert(int width, int height) {
  const AVFrame* f = frame_;
  if (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P) return false;
  // YUY2 takes two bytes a pixel, so a 640 x 360 picture needs 460800 bytes at a stride of 1280.
  packed_.resize(size_t(f->width) * f->height * 2);
  if (libyuv::I420ToYUY2(f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2], f->linesize[2],
                         packed_.data(), f->width * 2, f->width, f->height) != 0)
    return false;
  pixels_.resize(size_t(width) * height);
  return QVYUYVToRGB32Scaled(packed_.data(), f->width, f->height, pixels_.data(), width, width, height) == 0;
}

void TileStream::restart() {
  at_ = 0;
  avcodec_flush_buffers(codec_);
  // The old parser may hold part of an access unit from before the rewind; a new one keeps those
  // bytes from being joined to the stream's start.
  av_parser_close(parser_);
  parser_ = av_parser_init(AV_CODEC_ID_H264);
}

bool TileStream::next(int width, int height) {
  for (;;) {
    const int got = avcodec_receive_frame(codec_, frame_);
    if (got == 0) {
      if (!convert(width, height)) return false;
      ++done_;
      return true;
    }
    // EAGAIN means only that the decoder wants more input; any other code, end of stream included,
    // ends the loop.
    if (got != AVERROR(EAGAIN)) return false;
    if (at_ >= bytes_.size()) return false;
    uint8_t* data = nullptr;
    int size = 0;
    const int used = av_parser_parse2(parser_, codec_, &data, &size, bytes_.data() + at_,
                                      int(bytes_.size() - at_), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (used < 0) return false;
    at_ += size_t(used);
    // The parser holds the last access unit until it sees the next one: the end flushes it.
    if (size == 0 && at_ >= bytes_.size())
      av_parser_parse2(parser_, codec_, &data, &size, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (size == 0) continue;
    packet_->data = data;
    packet_->size = size;
    if (avcodec_send_packet(codec_, packet_) < 0) return false;
  }
}
