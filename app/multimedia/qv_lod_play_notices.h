// QVLodPlayNotices: the multimedia area's answers to the media module around play. After each
// join it asks for media pictures of up to 1280 x 720 at 30 frames a second (the meeting's
// configuration still caps them; the engine starts at 320 x 240). When a start fails, the client
// that sent it (the media manager's player item) shows the warning "<name> 播放失败"; the
// others stay silent. Belongs to the area that makes it (its QObject child); main thread only.
#pragma once

#include <QtCore/QObject>

class QVLodPlayNotices : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPlayWidth = 1280;
  static constexpr int kPlayHeight = 720;
  static constexpr int kPlayFps = 30;

  explicit QVLodPlayNotices(QObject* owner);
  ~QVLodPlayNotices() override;

 private:
  void failed(const QString& id);
};
