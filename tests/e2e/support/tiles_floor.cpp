// tiles_floor WIDTH HEIGHT FRAMES STREAM.h264...: the work below which no client can show these
// streams as the tiles do, for the sixteen-tile measurement's floor. Each Annex B H.264 stream
// is decoded by libavcodec on one thread (as `ffmpeg -threads 1` does), the streams' frames
// taken in turn, as they arrive in a meeting; each picture is then repacked 4:2:0 -> packed
// YCbCr 4:2:2 with libyuv (the engine's frame format, the same call as the engine's), and
// converted and scaled to WIDTH x HEIGHT 32-bit pixels with the video views' own conversion.
// Nothing is drawn or shown. FRAMES pictures of each stream; prints "frames N" (all streams'),
// status 1 with a message when a stream cannot be read or decoded.
#include <libyuv/convert_from.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/camera/colour/qv_yuyv_to_rgb32.h"

namespace {

struct Stream {
  std::vector<uint8_t> bytes;
  size_t at = 0;
  AVCodecContext* codec = nullptr;
  AVCodecParserContext* parser = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int done = 0;
  std::vector<uint8_t> packed;
  std::vector<uint32_t> pixels;

  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (parser != nullptr) av_parser_close(parser);
    avcodec_free_context(&codec);
  }
};

int fail(const std::string& why) {
  std::fprintf(stderr, "tiles_floor: %s\n", why.c_str());
  return 1;
}

// The picture in `s.frame`: the engine's repacking, then the view's conversion.
bool show(Stream& s, int width, int height) {
  const AVFrame* f = s.frame;
  if (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P) return false;
  s.packed.resize(size_t(f->width) * f->height * 2);
  if (libyuv::I420ToYUY2(f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2], f->linesize[2],
                         s.packed.data(), f->width * 2, f->width, f->height) != 0)
    return false;
  s.pixels.resize(size_t(width) * height);
  return QVYUYVToRGB32Scaled(s.packed.data(), f->width, f->height, s.pixels.data(), width, width, height) == 0;
}

// Decodes until one more picture of `s` is shown; false at the stream's end or on an error.
bool next(Stream& s, int width, int height) {
  for (;;) {
    const int got = avcodec_receive_frame(s.codec, s.frame);
    if (got == 0) return show(s, width, height);
    if (got != AVERROR(EAGAIN)) return false;
    if (s.at >= s.bytes.size()) return false;
    uint8_t* data = nullptr;
    int size = 0;
    const int used = av_parser_parse2(s.parser, s.codec, &data, &size, s.bytes.data() + s.at,
                                      int(s.bytes.size() - s.at), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (used < 0) return false;
    s.at += size_t(used);
    // The parser holds the last access unit until it sees the next one: the end flushes it.
    if (size == 0 && s.at >= s.bytes.size())
      av_parser_parse2(s.parser, s.codec, &data, &size, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (size == 0) continue;
    s.packet->data = data;
    s.packet->size = size;
    if (avcodec_send_packet(s.codec, s.packet) < 0) return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return fail("usage: tiles_floor WIDTH HEIGHT FRAMES STREAM.h264...");
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), frames = std::atoi(argv[3]);
  if (width < 1 || height < 1 || width > 4096 || height > 4096 || frames < 1) return fail("bad sizes or frames");
  const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (h264 == nullptr) return fail("no H.264 decoder");
  std::vector<Stream> streams(size_t(argc - 4));
  for (size_t k = 0; k < streams.size(); ++k) {
    Stream& s = streams[k];
    std::ifstream in(argv[4 + k], std::ios::binary);
    s.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (s.bytes.empty()) return fail(std::string("cannot read ") + argv[4 + k]);
    s.codec = avcodec_alloc_context3(h264);
    s.codec->thread_count = 1;
    s.parser = av_parser_init(AV_CODEC_ID_H264);
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (s.codec == nullptr || s.parser == nullptr || s.packet == nullptr || s.frame == nullptr ||
        avcodec_open2(s.codec, h264, nullptr) < 0)
      return fail("cannot open a decoder");
  }
  long total = 0;
  for (int n = 0; n < frames; ++n) {
    for (Stream& s : streams) {
      if (!next(s, width, height)) return fail("a stream ended or failed after " + std::to_string(s.done) + " frames");
      ++s.done;
      ++total;
    }
  }
  std::printf("frames %ld\n", total);
  return 0;
}
