/*
 * Appends one text line per drawn frame to an unbuffered file, so a line can be read as soon as it
 * is written. The open file is the only switch: while file_ is null, frameDrawn() returns before
 * it computes a thumbnail.
 */
#include "app/multimedia/qv_media_frame_log.h"

#include <QtCore/QFile>

#include "app/platform/foundation/clock.h"

QVMediaFrameLog& QVMediaFrameLog::shared() {
  static QVMediaFrameLog log;
  return log;
}

QVMediaFrameLog::QVMediaFrameLog() { openForTests(qEnvironmentVariable("PELTRIX_TEST_MEDIA_LOG")); }

void QVMediaFrameLog::openForTests(const QString& path) {
  file_.reset();
  if (path.isEmpty()) return;
  file_ = std::make_unique<QFile>(path);
  // A file that can't be opened is dropped, which leaves logging off without an error.
  if (!file_->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) file_.reset();
}

QByteArray QVMediaFrameLog::thumbnail(const QByteArray& yuyv, int width, int height) {
  QByteArray out(kColumns * kRows, '\0');
  const int quarter = height / 4;
  // Too small a picture or too short a buffer yields all zeros. The size limits also give each
  // cell at least one pixel, so the division below can't be by zero.
  if (width < kColumns || quarter < kRows || yuyv.size() < qsizetype(width) * height * 2) return out;
  const auto* bytes = reinterpret_cast<const uchar*>(yuyv.constData());
  for (int row = 0; row < kRows; ++row) {
    // For 1280 x 720 the quarter is 180 lines, so a cell covers 15 lines by 64 pixels. Computing
    // both edges from the index leaves no gaps when sizes don't divide evenly.
    const int y0 = row * quarter / kRows, y1 = (row + 1) * quarter / kRows;
    for (int column = 0; column < kColumns; ++column) {
      const int x0 = column * width / kColumns, x1 = (column + 1) * width / kColumns;
      qint64 sum = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += bytes[(qsizetype(y) * width + x) * 2];
      out[row * kColumns + column] = char(sum / (qint64(y1 - y0) * (x1 - x0)));
    }
  }
  return out;
}

void QVMediaFrameLog::frameDrawn(const YWVideoFrame& frame) {
  if (!file_) return;
  const int w = int(frame.width), h = int(frame.height);
  const QByteArray line = QByteArray::number(platform::Clock::wallUs()) + ' ' + QByteArray::number(w) + 'x' +
                          QByteArray::number(h) + ' ' + thumbnail(frame.yuvData, w, h).toHex() + '\n';
  file_->write(line);
}
