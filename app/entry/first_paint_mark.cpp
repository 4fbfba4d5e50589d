#include "app/entry/first_paint_mark.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <time.h>

namespace peltrix_entry {
namespace {

class FirstPaintMark : public QObject {
 public:
  FirstPaintMark(QWidget* window, QString file) : QObject(window), window_(window), file_(std::move(file)) {}

  // Watches the whole application: an opaque content view may take the window's whole picture,
  // so the window itself may see no paint event.
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::Paint || seen_ || !target->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(target);
    if (widget != window_ && !window_->isAncestorOf(widget)) return false;
    seen_ = true;
    // The paint event starts the picture; the mark follows once the whole window is drawn.
    QTimer::singleShot(0, this, [this] {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      QFile out(file_);
      if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec));
      }
      QCoreApplication::instance()->removeEventFilter(this);
      deleteLater();
    });
    return false;
  }

 private:
  QWidget* window_;
  QString file_;
  bool seen_ = false;
};

}  // namespace

void markFirstPaint(QWidget* window) {
  const QString file = qEnvironmentVariable("PELTRIX_FIRST_PAINT_MARK");
  if (window == nullptr || file.isEmpty()) return;
  QCoreApplication::instance()->installEventFilter(new FirstPaintMark(window, file));
}

}  // namespace peltrix_entry
