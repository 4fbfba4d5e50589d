/*
 * Parses a YUV4MPEG2 stream into a header and then one picture at a time, pulling bytes from a
 * ByteSource. readHeader has to succeed before readFrame, because the size and chroma layout in
 * header_ decide how many bytes a frame holds. readFrame works in two phases, the FRAME line and
 * then the planes, and frame_got_ tells which one is under way. That state lives in members, so a
 * frame that was broken off continues on the next call.
 */
#include "app/platform/capture/y4m_reader.h"

#include <QtCore/QList>

#include <cstring>
#include <utility>

namespace platform {

int64_t MemoryByteSource::read(char* buffer, int64_t n) {
  const int64_t count = std::min(n, size_ - offset_);
  if (count <= 0) return 0;
  std::memcpy(buffer, data_ + offset_, static_cast<size_t>(count));
  offset_ += count;
  return count;
}

// Odd sizes round up, so the last column keeps its chroma sample: a width of 5 gives 3.
int Y4mHeader::chromaWidth() const {
  switch (chroma) {
    case Chroma::k420:
    case Chroma::k422:
      return (width + 1) / 2;
    case Chroma::k444:
      return width;
    case Chroma::kMono:
      return 0;
  }
  return 0;
}

int Y4mHeader::chromaHeight() const {
  switch (chroma) {
    case Chroma::k420:
      return (height + 1) / 2;
    case Chroma::k422:
    case Chroma::k444:
      return height;
    case Chroma::kMono:
      return 0;
  }
  return 0;
}

// For 5 x 3 in 4:2:0 this is 15 + 2 * 3 * 2 = 27 bytes. Mono adds nothing, its chroma sides being
// 0.
int64_t Y4mHeader::frameBytes() const {
  return int64_t{width} * height + 2 * int64_t{chromaWidth()} * chromaHeight();
}

// Appends up to the line's '\n', which is not kept; kMaxLine + 1 bytes mark a line too long.
int Y4mReader::readLineInto(QByteArray* line) {
  char c = 0;
  // With 256 bytes held one more read is allowed: a '\n' there ends a line of just the permitted
  // length, another byte makes 257 and wholeLine refuses it. Reading single bytes leaves what
  // follows the '\n' in the source for the planes.
  while (line->size() <= kMaxLine) {
    const int64_t got = source_->read(&c, 1);
    if (got <= 0) return int(got < 0 ? -1 : 0);
    if (c == '\n') return 1;
    line->append(c);
  }
  return 1;
}

// Whether readLineInto's answer is a whole line of bounded length; the reason when not.
bool Y4mReader::wholeLine(int got, const QByteArray& line, QString* error) {
  if (got <= 0) {
    // An end before the first byte leaves the error empty, which is how readFrame reports a normal
    // end of stream.
    if (!line.isEmpty()) *error = QStringLiteral("the stream ends inside a line");
    return false;
  }
  if (line.size() > kMaxLine) {
    *error = QStringLiteral("a line is longer than %1 bytes").arg(kMaxLine);
    return false;
  }
  return true;
}

bool Y4mReader::readLine(QByteArray* line, QString* error) {
  line->clear();
  return wholeLine(readLineInto(line), *line, error);
}

namespace {

bool parsePositive(const QByteArray& text, int* value) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v <= 0) return false;
  *value = v;
  return true;
}

}  // namespace

bool Y4mReader::parseParameter(const QByteArray& word, QString* error) {
  // The word must not be empty; readHeader skips the empty words that doubled spaces produce.
  const char tag = word.at(0);
  const QByteArray value = word.mid(1);
  switch (tag) {
    case 'W':
    case 'H': {
      int v = 0;
      if (!parsePositive(value, &v) || v > kMaxSide) {
        *error = QStringLiteral("size %1 is not 1 to %2").arg(QString::fromLatin1(word)).arg(kMaxSide);
        return false;
      }
      (tag == 'W' ? header_.width : header_.height) = v;
      return true;
    }
    case 'F': {
      const QList<QByteArray> parts = value.split(':');
      if (parts.size() != 2 || !parsePositive(parts[0], &header_.rateNum) ||
          !parsePositive(parts[1], &header_.rateDen)) {
        *error = QStringLiteral("frame rate %1 is not n:d").arg(QString::fromLatin1(value));
        return false;
      }
      return true;
    }
    case 'C': {
      if (value.startsWith("420")) {
        header_.chroma = Y4mHeader::Chroma::k420;
      } else if (value == "422") {
        header_.chroma = Y4mHeader::Chroma::k422;
      } else if (value == "444") {
        header_.chroma = Y4mHeader::Chroma::k444;
      } else if (value == "mono") {
        header_.chroma = Y4mHeader::Chroma::kMono;
      } else {
        *error = QStringLiteral("colour space %1 is not taken").arg(QString::fromLatin1(value));
        return false;
      }
      return true;
    }
    default:
      // Interlacing, aspect ratio and extensions do not change the picture's bytes.
      return true;
  }
}

bool Y4mReader::readHeader(QString* error) {
  error->clear();
  QByteArray line;
  if (!readLine(&line, error)) {
    if (error->isEmpty()) *error = QStringLiteral("no stream header");
    return false;
  }
  const QList<QByteArray> words = line.split(' ');
  if (words.isEmpty() || words[0] != "YUV4MPEG2") {
    *error = QStringLiteral("not a YUV4MPEG2 stream");
    return false;
  }
  // Starting from the defaults keeps a second header from inheriting values: without F the rate is
  // 25:1, without C the chroma is 4:2:0.
  header_ = Y4mHeader{};
  for (qsizetype i = 1; i < words.size(); ++i) {
    if (words[i].isEmpty()) continue;
    if (!parseParameter(words[i], error)) return false;
  }
  if (header_.width == 0 || header_.height == 0) {
    *error = QStringLiteral("the header has no width or height");
    return false;
  }
  return true;
}

bool Y4mReader::readFrame(QByteArray* planes, QString* error) {
  error->clear();
  if (frame_got_ < 0) {
    const int got = readLineInto(&frame_line_);
    if (got < 0) return false;  // broken off: the line so far is kept
    // The stored line is emptied before the checks, so a refused line is not prepended to the next
    // one.
    const QByteArray line = std::exchange(frame_line_, QByteArray());
    if (!wholeLine(got, line, error)) return false;
    // FRAME may stand alone or be followed by a space and parameters, which are ignored; FRAMES is
    // refused.
    if (!line.startsWith("FRAME") || (line.size() > 5 && line.at(5) != ' ')) {
      *error = QStringLiteral("a frame does not start with FRAME");
      return false;
    }
    frame_.resize(header_.frameBytes());
    frame_got_ = 0;
  }
  // A source may hand over less than asked, as a pipe does, so reading repeats until the planes
  // are full.
  while (frame_got_ < frame_.size()) {
    const int64_t got = source_->read(frame_.data() + frame_got_, frame_.size() - frame_got_);
    if (got < 0) return false;  // broken off: the planes so far are kept
    if (got == 0) {
      // Back to the line phase: a frame cut short by the end of the stream is not resumed.
      frame_got_ = -1;
      *error = QStringLiteral("the stream ends inside a frame");
      return false;
    }
    frame_got_ += got;
  }
  frame_got_ = -1;
  *planes = std::move(frame_);
  frame_ = QByteArray();
  return true;
}

}  // namespace platform
