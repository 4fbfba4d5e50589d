// TileStream: one Annex B H.264 stream of the sixteen-tile measurement's floors, decoded by
// libavcodec on the calling thread (as `ffmpeg -threads 1` does); each picture is repacked
// 4:2:0 -> packed YCbCr 4:2:2 with libyuv (the engine's frame format, the same call as the
// engine's) and converted and scaled to the tiles' 32-bit pixels with the video views' own
// conversion. Not thread-safe: one thread per stream object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;

class TileStream {
 public:
  TileStream() = default;
  TileStream(const TileStream&) = delete;
  TileStream& operator=(const TileStream&) = delete;
  ~TileStream();

  // Reads `path` and opens a one-thread decoder; an empty string, or why not.
  std::string open(const std::string& path);
  // Decodes until one more picture is converted to `width` x `height` into pixels(); false at
  // the stream's end or on an error.
  bool next(int width, int height);
  // Back to the stream's start (each repeat of a looped stream begins with its parameter sets
  // and a key picture).
  void restart();
  const std::vector<uint32_t>& pixels() const { return pixels_; }
  int done() const { return done_; }

 private:
  bool convert(int width, int height);

  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
  AVCodecContext* codec_ = nullptr;
  AVCodecParserContext* parser_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int done_ = 0;
  std::vector<uint8_t> packed_;
  std::vector<uint32_t> pixels_;
};
