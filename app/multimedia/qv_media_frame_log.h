// QVMediaFrameLog: the test switch PELTRIX_TEST_MEDIA_LOG=FILE. Each media frame the media page
// draws adds one line to FILE: the log clock's time of day in microseconds, the frame's size and
// a 20 x 12 thumbnail of the luma of its top quarter (where test pictures carry their frame
// marks), as 240 two-digit hex values, row by row from the top:
//   1766190000123456 1280x720 10eb10...
// Without the variable nothing is written. Main thread only.
#pragma once

#include <QtCore/QByteArray>

#include <memory>

#include "app/camera/yw_video_frame.h"

class QFile;

class QVMediaFrameLog {
 public:
  static constexpr int kColumns = 20;
  static constexpr int kRows = 12;

  static QVMediaFrameLog& shared();
  // Tests: writes to `path` from now on (empty: stops).
  void openForTests(const QString& path);
  void frameDrawn(const YWVideoFrame& frame);
  // The thumbnail of a packed 4:2:2 picture's top quarter (kColumns x kRows averages of Y).
  static QByteArray thumbnail(const QByteArray& yuyv, int width, int height);

 private:
  QVMediaFrameLog();
  std::unique_ptr<QFile> file_;
};
