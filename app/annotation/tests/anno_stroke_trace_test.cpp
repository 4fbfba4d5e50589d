#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <cstdio>

#include "app/annotation/anno_stroke_trace.h"
#include "app/annotation/tests/anno_fixture.h"

namespace {

// The events of what was written, without their times.
QStringList eventsOf(std::FILE* out) {
  std::rewind(out);
  QStringList events;
  char line[128];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    const QStringList words = QString::fromLatin1(line).trimmed().split(QLatin1Char(' '));
    if (words.size() == 4 && words[0] == QLatin1String("anno-trace")) events << words[2] + QLatin1Char(' ') + words[3];
  }
  return events;
}

TEST(AnnoStrokeTrace, CountsEachStrokesPointsAndStampsReceivedStepsAtTheNextPaint) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  AnnoStrokeTrace trace(true, out);
  trace.pressed();
  trace.moved();
  trace.released();
  trace.pressed();  // a new stroke counts from one again
  trace.received(QStringLiteral("7"), 1, 1);
  trace.painted();
  trace.received(QStringLiteral("7"), 2, 15);
  trace.received(QStringLiteral("9"), 1, 1);  // another stroke beside it
  trace.received(QStringLiteral("7"), 2, 15);
  trace.painted();
  trace.painted();  // nothing new: nothing written
  trace.received(QStringLiteral("7"), 3, 1);
  trace.received(QStringLiteral("7"), 1, 1);  // the key again: a stroke of its own
  trace.painted();
  EXPECT_EQ(eventsOf(out), QStringList({"down 1", "drag 2", "up 3", "down 1", "shown1 1", "shown2 16", "shown1 1",
                                        "shown2 31", "shown3 32", "shown1 1"}));
  std::fclose(out);
}

TEST(AnnoStrokeTrace, OffWritesNothing) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  AnnoStrokeTrace trace(false, out);
  trace.pressed();
  trace.received(QStringLiteral("7"), 1, 1);
  trace.painted();
  EXPECT_TRUE(eventsOf(out).isEmpty());
  std::fclose(out);
}

// A highlighter's later steps reach the watching layer as redraws of the whole page (the
// document manager's rule), each a page draw and a redraw-all: they are stamped as received
// steps once, at the paint after them, and a redraw with nothing new stamps nothing.
class AnnoStrokeTraceOnLayer : public anno_test::AnnoTest {};

TEST_F(AnnoStrokeTraceOnLayer, AHighlighterDrawnByPageRedrawsIsStampedStepByStep) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  layer->strokeTrace() = AnnoStrokeTrace(true, out);
  auto redrawPage = [&] {
    layer->drawPage(page, 0);
    layer->resetDrawDocPageAnnotions();
    paint();
  };
  auto begin = anno_test::step(40, 1, {QPointF(100, 100)}, true);
  page->insertReceiveAnnotation(begin);
  layer->drawAnno(begin, page);
  paint();
  QList<QPointF> batch;
  for (int i = 1; i <= 15; ++i) batch << QPointF(100 + i, 100);
  page->insertReceiveAnnotation(anno_test::step(40, 2, batch, true));
  redrawPage();
  redrawPage();  // an undo or a page turn: nothing arrived
  page->insertReceiveAnnotation(anno_test::step(40, 3, {QPointF(120, 100)}, true));
  redrawPage();
  redrawPage();
  EXPECT_EQ(eventsOf(out), QStringList({"shown1 1", "shown2 16", "shown3 17"}));
  std::fclose(out);
}

}  // namespace
