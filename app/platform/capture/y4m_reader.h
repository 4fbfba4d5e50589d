// Y4mReader: the bounded reader of YUV4MPEG2 streams that the test cameras play. It takes
// planar 4:2:0, 4:2:2, 4:4:4 and mono pictures up to 4096 x 4096, header and frame lines up to
// 256 bytes; anything else is refused with a reason. Bytes come from a ByteSource the caller
// owns. One thread at a time.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

namespace platform {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `n` bytes into `buffer`: the count read, 0 at the end, -1 on an error or a stop.
  virtual int64_t read(char* buffer, int64_t n) = 0;
};

// A ByteSource over memory (fuzzing, tests). Does not own the bytes.
class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const char* data, int64_t size) : data_(data), size_(size) {}
  int64_t read(char* buffer, int64_t n) override;

 private:
  const char* data_;
  int64_t size_;
  int64_t offset_ = 0;
};

struct Y4mHeader {
  enum class Chroma { k420, k422, k444, kMono };
  int width = 0;
  int height = 0;
  int rateNum = 25;
  int rateDen = 1;
  Chroma chroma = Chroma::k420;
  int64_t frameBytes() const;  // the planes of one picture
  int chromaWidth() const;     // 0 for mono
  int chromaHeight() const;
};

class Y4mReader {
 public:
  static constexpr int kMaxSide = 4096;
  static constexpr int kMaxLine = 256;

  explicit Y4mReader(ByteSource* source) : source_(source) {}
  // The stream header; false with the reason in `error`.
  bool readHeader(QString* error);
  const Y4mHeader& header() const { return header_; }
  // The next picture's planes (Y, then Cb and Cr unless mono) into `planes`. False at the end
  // of the stream (error empty) or on a malformed frame (error set). A read the source breaks
  // off (-1: a stopped capture of a FIFO) keeps what came of the frame, and the next call goes
  // on from there, so the stream stays in step for the next capture.
  bool readFrame(QByteArray* planes, QString* error);

 private:
  // 1 a line, 0 the end, -1 a broken-off read (the line so far stays in `line`).
  int readLineInto(QByteArray* line);
  static bool wholeLine(int got, const QByteArray& line, QString* error);
  bool readLine(QByteArray* line, QString* error);
  bool parseParameter(const QByteArray& word, QString* error);

  ByteSource* source_;
  Y4mHeader header_;
  // The frame being read: its line so far, then its planes and how many bytes of them came.
  QByteArray frame_line_;
  QByteArray frame_;
  int64_t frame_got_ = -1;  // -1 while the line is read
};

}  // namespace platform
