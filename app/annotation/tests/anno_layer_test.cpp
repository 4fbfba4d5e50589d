// The layer's drawing side offscreen: view sizes by scale, the cache image (alpha, page shown
// twice, truncation, the redraw after a live resize), strokes arriving in steps, and every kind
// drawn at two scales.
#include <gtest/gtest.h>

#include "app/annotation/tests/anno_fixture.h"
#include "app/annotation/tools/drawing_shape_tools.h"
#include "tests/support/qt/golden.h"

namespace {

using anno_test::record;
using anno_test::step;
using platform::Point;

class AnnoLayer : public anno_test::AnnoTest {};

}  // namespace

TEST_F(AnnoLayer, PointerAndPenEndViewsTakeTheirSizeFromTheScale) {
  struct Case {
    double scale;
    double pointer, tip;
  } cases[] = {{0.5, 16, 32}, {1.0, 32, 32}, {2.0, 64, 64}};
  for (const Case& c : cases) {
    layer->scale = c.scale;
    auto pointer = record<YWAnnoPointEx>(9, 5);
    pointer->point = QPointF(100, 100);
    layer->drawAnno(pointer, page);
    // Type 1 begins a stroke and places its tip view, which is found by the stroke's ID as text.
    layer->drawAnno(step(40, 1, {QPointF(50, 50)}), page);
    ASSERT_TRUE(layer->pointerView);
    EXPECT_EQ(layer->pointerView->frame().size, platform::Size(c.pointer, c.pointer)) << c.scale;
    EXPECT_FALSE(layer->pointerView->isHidden());
    platform::View* tip = layer->viewWithIdentifier(QStringLiteral("40"));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->frame().size, platform::Size(c.tip, c.tip)) << c.scale;
    // The last step takes the tip away even when it brings no points.
    layer->drawAnno(step(40, 3, {}), page);
    EXPECT_EQ(layer->viewWithIdentifier(QStringLiteral("40")), nullptr);
  }
  auto mine = record<YWAnnoPointEx>(9, 6);
  // User 7 is the local user. The pointer view is hidden but not destroyed.
  mine->ownerID = 7;
  layer->drawAnno(mine, page);
  EXPECT_TRUE(layer->pointerView->isHidden());  // the local user's own pointer
}

TEST_F(AnnoLayer, AHighlighterPaintsAtHalfAlphaAndShowingThePageTwiceChangesNothing) {
  auto highlight = record<YWAnnoFreePen>(2, 1);
  highlight->points = {QPointF(100, 100), QPointF(300, 100)};
  highlight->lineSize = 12;
  highlight->isHighlight = true;
  highlight->lineColor = Qt::black;
  auto ink = record<YWAnnoFreePen>(2, 2);
  ink->points = {QPointF(100, 200), QPointF(300, 200)};
  ink->lineSize = 12;
  ink->lineColor = Qt::black;
  page->insertReceiveAnnotation(highlight);
  page->insertReceiveAnnotation(ink);
  for (int shown = 0; shown < 2; ++shown) {
    layer->drawPage(page, 0);
    // Half of 255 is about 128. If the second showing painted over the first, the alpha would rise
    // to about 191.
    EXPECT_NEAR(qAlpha(cache().pixel(200, 100)), 128, 1) << shown;
    EXPECT_EQ(qAlpha(cache().pixel(200, 200)), 255) << shown;
  }
}

TEST_F(AnnoLayer, StrokesArrivingInStepsGrowAsOnePathWithATipUntilTheirEnd) {
  auto first = step(40, 1, {QPointF(100, 100), QPointF(110, 100)});
  layer->drawAnno(first, page);
  // drawAnno leaves the page's records alone, so the test inserts each step itself, as the later
  // ones need a record to grow.
  page->insertReceiveAnnotation(first);
  platform::View* tip = layer->viewWithIdentifier(QStringLiteral("40"));
  ASSERT_NE(tip, nullptr);
  // A repeated first step reuses the tip; a further step of an unknown stroke places none.
  layer->drawAnno(step(40, 1, {QPointF(100, 100), QPointF(110, 100)}), page);
  EXPECT_EQ(layer->viewWithIdentifier(QStringLiteral("40")), tip);
  layer->drawAnno(step(41, 2, {QPointF(300, 300)}), page);
  EXPECT_EQ(layer->viewWithIdentifier(QStringLiteral("41")), nullptr);
  // The engine's next batch does not repeat 110: the joint is drawn all the same.
  page->insertReceiveAnnotation(step(40, 2, {QPointF(120, 100), QPointF(130, 100)}));
  layer->drawAnno(page->annosMap.value("40"), page);
  // The tip's own point (4, 4) lies on the newest point of the stroke: page (130, 100) is (130,
  // 500) in a view 600 high.
  EXPECT_EQ(tip->frame().origin, Point(130 - 4, 500 - 4));
  const QImage live = paint();
  // Pixel 115 lies between 110, where the first batch ended, and 120, where the second began, so
  // ink there proves the joint.
  EXPECT_GT(qAlpha(live.pixel(115, 100)), 0);
  EXPECT_EQ(qAlpha(cache().pixel(115, 100)), 0);  // not baked yet
  page->insertReceiveAnnotation(step(40, 3, {QPointF(140, 100)}));
  layer->drawAnno(page->annosMap.value("40"), page);
  EXPECT_EQ(layer->viewWithIdentifier(QStringLiteral("40")), nullptr);
  // The last step moves the whole stroke into the cache image, joints included, and ends its life
  // as a live stroke.
  EXPECT_GT(qAlpha(cache().pixel(115, 100)), 200);
  EXPECT_GT(qAlpha(cache().pixel(135, 100)), 200);
  EXPECT_FALSE(layer->liveStrokes.contains("40"));
}

TEST_F(AnnoLayer, AStrokeStillArrivingIsRebuiltByARedrawAll) {
  // The steps go into the page without drawAnno, so only the redraw can have built the live stroke
  // checked below.
  page->insertReceiveAnnotation(step(40, 1, {QPointF(100, 100), QPointF(110, 100)}, true));
  page->insertReceiveAnnotation(step(40, 2, {QPointF(120, 100), QPointF(130, 100)}, true));
  layer->resetDrawDocPageAnnotions();
  ASSERT_TRUE(layer->liveStrokes.contains("40"));
  // One path at half alpha: the joint is not darker than the rest.
  const QImage live = paint();
  // Drawn as two half transparent pieces, the stroke would overlap at 110 and be darker there than
  // at 125.
  EXPECT_EQ(live.pixel(110, 100), live.pixel(125, 100));
}

TEST_F(AnnoLayer, PagePointsAreTruncatedBeforeTheyAreScaled) {
  auto line = record<YWAnnoLine>(7, 3);
  line->startPoint = QPointF(10.9, 20.9);
  line->endPoint = QPointF(-0.5, 3.2);
  line->lineSize = 2;
  layer->drawAnno(line, page);
  // Tools are kept under the annotation's ID as text.
  auto* tool = dynamic_cast<DrawingLineTool*>(layer->toolsMap.value("3").get());
  ASSERT_NE(tool, nullptr);
  // 20.9 is cut to 20, and 600 − 20 = 580; rounding would have given 579.
  EXPECT_EQ(tool->startPoint, Point(10, 580));
  // Cutting goes towards zero: -0.5 becomes 0, where a floor would give -1. 3.2 becomes 3, and 600
  // − 3 = 597.
  EXPECT_EQ(tool->endPoint, Point(0, 597));
}

TEST_F(AnnoLayer, AfterALiveResizeTheAnnotationsComeBackAtTheNewSizeAHundredthLater) {
  auto rect = record<YWAnnoRect>(6, 4);
  rect->rect = QRectF(10, 10, 50, 50);
  rect->lineSize = 4;
  page->insertReceiveAnnotation(rect);
  layer->resetDrawDocPageAnnotions();
  layer->setFrame(platform::Rect(0, 0, 400, 300));
  layer->viewDidEndLiveResize();
  EXPECT_EQ(layer->cacheImage()->size(), QSizeF(800, 600));  // stretched until the redraw
  // One millisecond short of the delay, so even a drained main loop must not redraw yet; the 2 ms
  // further down bring the total to 11.
  clock.advanceMs(9);
  drain();
  EXPECT_EQ(layer->cacheImage()->size(), QSizeF(800, 600));
  advance(2, 1);
  EXPECT_EQ(layer->cacheImage()->size(), QSizeF(400, 300));
  // Page y counts from the top, so the rectangle's corner stays at row 10 although the view is now
  // half as high.
  EXPECT_GT(qAlpha(cache().pixel(10, 10)), 0);
}

TEST_F(AnnoLayer, TheScreenRedrawReadsNoRecord) {
  auto rect = record<YWAnnoRect>(6, 4);
  rect->rect = QRectF(10, 10, 50, 50);
  rect->lineSize = 4;
  page->insertReceiveAnnotation(rect);
  layer->resetDrawDocPageAnnotions();
  const QImage before = paint();
  // The records are emptied without telling the layer, so a drawRect that read them would paint a
  // different picture.
  page->annos.clear();
  page->annosMap.clear();
  EXPECT_EQ(paint(), before);
}

TEST_F(AnnoLayer, EveryKindAtHalfOneAndTwiceThePageScale) {
  auto pen = record<YWAnnoFreePen>(2, 1);
  pen->points = {QPointF(20, 40), QPointF(60, 90), QPointF(100, 50), QPointF(140, 100)};
  pen->lineSize = 3;
  pen->lineColor = QColor(0xD9, 0x3A, 0x3A);
  auto light = record<YWAnnoFreePen>(2, 2);
  light->points = {QPointF(20, 130), QPointF(160, 130)};
  light->lineSize = 12;
  light->isHighlight = true;
  light->lineColor = QColor(255, 210, 0);
  auto line = record<YWAnnoLine>(7, 3);
  line->startPoint = QPointF(180, 30);
  line->endPoint = QPointF(300, 90);
  line->lineSize = 2;
  line->lineColor = Qt::black;
  auto arrow = record<YWAnnoLineEx>(8, 4);
  arrow->startPoint = QPointF(180, 120);
  arrow->endPoint = QPointF(300, 150);
  arrow->lineSize = 2;
  arrow->lineType = 2;
  arrow->lineColor = QColor(0x1F, 0x6F, 0xEB);
  auto rect = record<YWAnnoRect>(6, 5);
  rect->rect = QRectF(20, 160, 120, 60);
  rect->lineSize = 3;
  rect->lineColor = QColor(0, 153, 0);
  auto circle = record<YWAnnoCircle>(5, 6);
  circle->rect = QRectF(180, 170, 120, 50);
  circle->lineSize = 3;
  circle->lineColor = QColor(153, 102, 0);
  auto text = record<YWAnnoText>(4, 7);
  text->text = QStringLiteral("注释 Notes");
  text->fontSize = 14;
  text->rect = QRectF(20, 240, 120, 20);
  text->textColor = Qt::black;
  // Insertion order is painting order, so changing this list can change the golden images wherever
  // two kinds overlap.
  for (const YWAnnoBasePtr& a : std::initializer_list<YWAnnoBasePtr>{pen, light, line, arrow, rect, circle, text}) {
    page->insertReceiveAnnotation(a);
  }
  for (double scale : {0.5, 1.0, 2.0}) {
    layer->scale = scale;
    // A new scale alone leaves the cache image as it was; the redraw brings the shapes to the new
    // size.
    layer->resetDrawDocPageAnnotions();
    // Multiplying by 10 keeps the dot out of the names, which end in 5, 10 and 20.
    expectMatchesGolden(paint(), QStringLiteral("layer_kinds_%1").arg(scale * 10));
  }
}
