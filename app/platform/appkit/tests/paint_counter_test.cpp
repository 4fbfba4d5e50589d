/*
 * Sends hand-made paint events to widgets while a counter filters the whole application's events,
 * then reads back the text report it writes. Neither widget is shown and no event loop runs here,
 * so the totals come from these rectangles. A second test checks that the application object has
 * no counter among its children when the environment variable is unset.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QWidget>

#include "app/platform/appkit/paint_counter.h"
#include "app/platform/appkit/view.h"

namespace {

bool counterInstalled() {
  for (QObject* child : QCoreApplication::instance()->children()) {
    if (dynamic_cast<platform::PaintCounter*>(child) != nullptr) return true;
  }
  return false;
}

TEST(PaintCounter, CountsPaintsAndPixelsByViewClassOrQtClassAndWritesThemAfterTheirTime) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("paints.txt"));
  platform::PaintCounter counter(path, nullptr);
  QCoreApplication::instance()->installEventFilter(&counter);
  QWidget plain;
  plain.resize(40, 30);
  auto* view = platform::make<platform::View>(platform::Rect{{0, 0}, {50, 50}}, nullptr);
  // The second rectangle lies wholly inside the first and still counts in full: 10 × 20 + 4 × 4 =
  // 216 pixels in 2 paints.
  for (const QRect& r : {QRect(0, 0, 10, 20), QRect(5, 5, 4, 4)}) {
    QPaintEvent e(r);
    QCoreApplication::sendEvent(&plain, &e);
  }
  QPaintEvent e(QRect(0, 0, 3, 3));
  QCoreApplication::sendEvent(view, &e);
  QCoreApplication::instance()->removeEventFilter(&counter);
  counter.write();
  // Deleted before the assertions below, as a failing ASSERT returns at once and would leak it.
  delete view;

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.first().startsWith(QStringLiteral("time ms "))) << lines.first().toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("paint QWidget 2 216")));
  EXPECT_TRUE(lines.contains(QStringLiteral("paint View 1 9")));
}

TEST(PaintCounter, WithoutItsVariableNothingIsInstalled) {
  qunsetenv("PELTRIX_PAINT_COUNTS");
  platform::PaintCounter::installFromEnvironment();
  EXPECT_FALSE(counterInstalled());
}

}  // namespace
