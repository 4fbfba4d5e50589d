// QVVideoDisplayBatch: one redisplay of all the remote video views of a window per 1/60 s.
// Each OpenGL view paced on its own makes one composition of its whole window per view and
// frame (sixteen tiles at 15 fps: up to 240 a second, each a full-window composition and buffer
// swap, which software OpenGL pays in full). Views that ask within one interval are updated
// together, so Qt composes the window once for all of them. A request after a quiet interval
// draws at once. Whether an interval has passed is read on the application's clock; the wait
// itself runs on a Qt timer, so a stopped test clock still draws. While the next turn is due,
// decoded frames wait for it in YWVideoRender's mailbox, and each turn first takes them: the
// main thread wakes once per turn, not once per frame. A turn that drew something keeps the
// next one (frames keep coming); one that found nothing to draw keeps none. One batch per
// top-level window, a child of it; main thread only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <vector>

namespace platform {
class OpenGLView;
}

class QVVideoDisplayBatch : public QObject {
  Q_OBJECT
 public:
  // Redisplays `view` at the next turn of its window's batch.
  static void request(platform::OpenGLView* view);
  // Redisplays its window has made (for tests and measurements).
  int flushes() const { return flushes_; }
  // Those of every window of the process so far (for measurements).
  static quint64 allFlushes();
  // Whether views wait for the next turn (for tests).
  bool waiting() const { return timer_.isActive() || !pending_.empty(); }
  // Whether a turn is due, for which decoded frames wait (for tests).
  bool turnDue() const { return timer_.isActive(); }
  static QVVideoDisplayBatch* of(QWidget* window);
  ~QVVideoDisplayBatch() override;

 private:
  explicit QVVideoDisplayBatch(QWidget* window);
  void add(platform::OpenGLView* view);
  void arm(qint64 wait_ns);
  void flush();

  QTimer timer_;
  std::vector<QPointer<platform::OpenGLView>> pending_;
  qint64 last_flush_ns_ = -1;
  int flushes_ = 0;
  bool turning_ = false;  // the turn takes the waiting frames: their views join it
};
