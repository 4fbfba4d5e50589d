#include "app/entry/first_paint_mark.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <time.h>

namespace peltrix_entry {
namespace {

class FirstPaintMark : public QObject {
 public:
  FirstPaintMark(QWidget* window, QString file) : QObject(window), file_(std::move(file)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || seen_) return false;
    seen_ = true;
    // The paint event starts the picture; the mark follows once the whole window is drawn.
    QTimer::singleShot(0, this, [this] {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      QFile out(file_);
      if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec));
      }
      deleteLater();
    });
    return false;
  }

 private:
  QString file_;
  bool seen_ = false;
};

}  // namespace

void markFirstPaint(QWidget* window) {
  const QString file = qEnvironmentVariable("PELTRIX_FIRST_PAINT_MARK");
  if (window == nullptr || file.isEmpty()) return;
  window->installEventFilter(new FirstPaintMark(window, file));
}

}  // namespace peltrix_entry
