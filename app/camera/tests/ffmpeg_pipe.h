// ffmpegPipe: runs ffmpeg with the arguments, the input on its standard input, and answers its
// standard output (empty when it failed). The independent converter the tests hold ours against.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <algorithm>
#include <cstdlib>

namespace camera_test {

inline QByteArray ffmpegPipe(const QStringList& args, const QByteArray& input = {}) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", QStringList{"-v", "error"} + args);
  if (!ffmpeg.waitForStarted(60000)) return {};
  ffmpeg.write(input);
  ffmpeg.closeWriteChannel();
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
  return ffmpeg.readAllStandardOutput();
}

// One testsrc2 frame as packed 4:2:2.
inline QByteArray testFrameYUYV(int width, int height) {
  return ffmpegPipe({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1x%2").arg(width).arg(height), "-frames:v",
                     "1", "-f", "rawvideo", "-pix_fmt", "yuyv422", "-"});
}

// The 4:2:2 bytes as ffmpeg converts them to 24-bit R, G, B.
inline QByteArray rgb24Of(const QByteArray& yuyv, int width, int height) {
  return ffmpegPipe({"-f", "rawvideo", "-pix_fmt", "yuyv422", "-s", QStringLiteral("%1x%2").arg(width).arg(height), "-i",
                     "-", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                    yuyv);
}

// How far video drawn in software may be from ffmpeg's conversion of the same frame: libyuv's row
// conversion is within 2 levels of BT.601's exact values (blue; 1 for red and green) and ffmpeg's
// within 3, in opposite directions at places of the test frame.
constexpr int kSoftwareVideoLevels = 4;

// The largest channel difference between a picture and 24-bit R, G, B bytes of its size.
inline int worstDifference(const QImage& picture, const QByteArray& rgb) {
  const QImage p = picture.convertToFormat(QImage::Format_RGB888);
  if (rgb.size() != qsizetype(p.width()) * p.height() * 3) return 999;
  int worst = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width() * 3; ++x)
      worst = std::max(worst, std::abs(int(p.constScanLine(y)[x]) - int(uchar(rgb[y * p.width() * 3 + x]))));
  return worst;
}

}  // namespace camera_test
