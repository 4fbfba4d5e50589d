// platform::PaintCounter: a measuring aid, off unless PELTRIX_PAINT_COUNTS names a file. Then one
// qApp event filter counts every widget's paint events and painted pixels (by the view's class
// name, or the widget's Qt class) and each top-level window's update requests (one per composed
// and flushed frame), and rewrites the file every two seconds and at exit with the totals since
// start, one "kind name count pixels" line each, after a "time ms <elapsed> 0" line. Without the variable nothing is installed and
// nothing is written. Main thread only.
#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace platform {

class PaintCounter final : public QObject {
 public:
  // Installs the counter on qApp when PELTRIX_PAINT_COUNTS is set and not empty; once.
  static void installFromEnvironment();

  struct Tally {
    qint64 count = 0;
    qint64 pixels = 0;
  };
  // The totals since installed, keyed "paint <class>" and "frame <window class>".
  const QHash<QString, Tally>& totals() const { return totals_; }
  explicit PaintCounter(QString path, QObject* parent);
  void write() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString path_;
  QElapsedTimer started_;
  QHash<QString, Tally> totals_;
};

}  // namespace platform
