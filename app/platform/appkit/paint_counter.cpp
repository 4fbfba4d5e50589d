/*
 * Counts paint and update-request events through an application-wide event filter and writes the
 * running totals out as text. installFromEnvironment makes the counter a child of the application
 * object, and its timer and the quit signal both call write. eventFilter adds to totals_ and write
 * reads them, so between ticks the file lags behind the tallies.
 */
#include "app/platform/appkit/paint_counter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QWidget>

#include "app/platform/appkit/view.h"

namespace platform {

namespace {

QString widgetName(const QObject* object) {
  if (const auto* view = qobject_cast<const View*>(object)) return view->className();
  return QString::fromLatin1(object->metaObject()->className());
}

}  // namespace

void PaintCounter::installFromEnvironment() {
  static bool installed = false;
  const QString path = qEnvironmentVariable("PELTRIX_PAINT_COUNTS");
  // A call made before the application object exists leaves installed false, so a later call can
  // still install.
  if (installed || path.isEmpty() || QCoreApplication::instance() == nullptr) return;
  installed = true;
  auto* counter = new PaintCounter(path, QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(counter);
  auto* timer = new QTimer(counter);
  connect(timer, &QTimer::timeout, counter, [counter] { counter->write(); });
  timer->start(2000);
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, counter, [counter] { counter->write(); });
}

PaintCounter::PaintCounter(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {
  started_.start();
}

bool PaintCounter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    const QRect r = static_cast<QPaintEvent*>(event)->region().boundingRect();
    Tally& t = totals_[QStringLiteral("paint ") + widgetName(watched)];
    ++t.count;
    // The bounding rectangle is counted, not the region's exact area: two 10 by 10 patches in
    // opposite corners of a 100 by 100 widget add 10000 pixels.
    t.pixels += qint64{r.width()} * r.height();
  } else if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() &&
             static_cast<QWidget*>(watched)->isWindow()) {
    Tally& t = totals_[QStringLiteral("frame ") + widgetName(watched)];
    ++t.count;
    t.pixels += qint64{static_cast<QWidget*>(watched)->width()} * static_cast<QWidget*>(watched)->height();
  }
  return QObject::eventFilter(watched, event);
}

void PaintCounter::write() const {
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return;
  // The time of the totals, so that two readings give rates whatever the file's age.
  file.write(QStringLiteral("time ms %1 0\n").arg(started_.elapsed()).toUtf8());
  for (auto it = totals_.cbegin(); it != totals_.cend(); ++it) {
    file.write(QStringLiteral("%1 %2 %3\n").arg(it.key()).arg(it.value().count).arg(it.value().pixels).toUtf8());
  }
  // QSaveFile replaces the target at commit, so a reader does not meet a half-written file.
  file.commit();
}

}  // namespace platform
