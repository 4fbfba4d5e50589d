#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/viewkit/views/tests/views_fixtures.h"
#include "app/viewkit/views/triangle_view.h"

namespace {

using platform::BezierPathElement;
using platform::Color;
using platform::Event;
using platform::Point;
using platform::Rect;
using views_fixtures::ShownWindow;

class CountingTriangle : public QVTriangleView {
  Q_OBJECT
 public:
  int infos = 0;
  void drawRectInfo(const Rect&) override { ++infos; }
};

class UpRecorder : public platform::View {
  Q_OBJECT
 public:
  int ups = 0;
  int downs = 0;
  void mouseUp(const Event*) override { ++ups; }
  void mouseDown(const Event*) override { ++downs; }
};

TEST(QVTriangleView, VerticesForEveryDirectionAndNothingBeyondFour) {
  std::unique_ptr<QVTriangleView> view(platform::make<QVTriangleView>(Rect(0, 0, 20, 12)));
  const Rect r = platform::insetRect(view->bounds(), 1, 1);
  struct Case {
    quint64 direction;
    std::vector<Point> vertices;
  } cases[] = {
      {0, {{1, 11}, {19, 11}, {10, 1}}}, {4, {{1, 11}, {19, 11}, {10, 1}}}, {1, {{19, 11}, {19, 1}, {1, 6}}},
      {2, {{1, 11}, {1, 1}, {19, 6}}},   {3, {{1, 1}, {19, 1}, {10, 11}}},
  };
  for (const Case& c : cases) {
    view->setArrowDirection(c.direction);
    const auto path = view->triangleBezierPathInRectangle(r);
    ASSERT_TRUE(path.has_value()) << c.direction;
    ASSERT_EQ(path->elementCount(), 4);
    Point points[3];
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(path->elementAtIndex(i, points), i == 0 ? BezierPathElement::kMoveTo : BezierPathElement::kLineTo);
      EXPECT_EQ(points[0], c.vertices[static_cast<size_t>(i)]) << c.direction << " vertex " << i;
    }
    EXPECT_EQ(path->elementAtIndex(3), BezierPathElement::kClosePath);
  }
  for (quint64 direction : {5u, 6u, 100u}) {
    view->setArrowDirection(direction);
    EXPECT_FALSE(view->triangleBezierPathInRectangle(r).has_value());
  }
}

TEST(QVTriangleView, PaintsOnlyWhenConfiguredAndSkipsTheInfoStepForAnUnknownDirection) {
  ShownWindow shown;
  auto* view = platform::make<CountingTriangle>(Rect(0, 0, 20, 12), shown.content());
  QImage image = views_fixtures::render(view);
  EXPECT_EQ(qAlpha(image.pixel(10, 3)), 0);  // fresh: nothing
  EXPECT_EQ(view->infos, 1);
  view->setIsDrawFill(true);
  view->setRectFill(Color::colorWithDeviceRed(1, 0, 0, 1));
  image = views_fixtures::render(view);
  EXPECT_EQ(image.pixel(10, 3), qRgba(255, 0, 0, 255));  // near the top edge, pointing down
  EXPECT_EQ(qAlpha(image.pixel(2, 9)), 0);              // beside the tip
  view->setState(1);  // no check fill: the normal one
  EXPECT_EQ(views_fixtures::render(view).pixel(10, 3), qRgba(255, 0, 0, 255));
  view->setEnabled(false);  // changes nothing
  EXPECT_EQ(views_fixtures::render(view).pixel(10, 3), qRgba(255, 0, 0, 255));
  view->setArrowDirection(5);
  const int before = view->infos;
  image = views_fixtures::render(view);
  EXPECT_EQ(qAlpha(image.pixel(10, 3)), 0);
  EXPECT_EQ(view->infos, before);
}

TEST(QVTriangleView, StyleFallBacksAndTheDisabledSetIsNeverChosen) {
  std::unique_ptr<QVTriangleView> view(platform::make<QVTriangleView>(Rect(0, 0, 20, 12)));
  view->setRectStrokeWidth(2);
  view->setDownStrokeWidth(0);
  view->setIsMouseDown(true);
  EXPECT_EQ(view->currentStrokeWidth(), 2);
  view->setDownFill(Color::colorWithDeviceWhite(0.3, 1));
  EXPECT_EQ(view->currentFillColor(), Color::colorWithDeviceWhite(0.3, 1));
  view->setState(1);
  EXPECT_TRUE(view->currentFillColor().isNull());  // check beats down; check and normal are nil
  view->setEnabled(false);
  EXPECT_TRUE(view->currentStrokeColor().isNull());
}

TEST(QVTriangleView, PressesFeedBackAndMouseUpsGoOnTwice) {
  ShownWindow shown;
  ShownWindow other(Rect(500, 100, 200, 200));
  shown.window->makeKeyAndOrderFront();
  auto* parent = platform::make<UpRecorder>(Rect(0, 0, 300, 200), shown.content());
  auto* view = platform::make<QVTriangleView>(Rect(10, 10, 20, 12), parent);
  peltrix_test::drainEvents();
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(2, 2));  // outside the triangle, inside the bounds
  EXPECT_TRUE(view->isMouseDown());
  EXPECT_TRUE(view->isMouseEnter());
  QTest::mouseRelease(other.content(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(view->isMouseDown());  // the monitor delivered the release
  EXPECT_EQ(parent->ups, 1);          // and QVView's routing passed it up once
  parent->ups = 0;

  // Mouse handling off: presses and releases go to the next responder, each release twice.
  view->setIsMouseEnabled(false);
  const Event event;
  view->mouseDown(&event);
  view->mouseUp(&event);
  EXPECT_EQ(parent->downs, 1);
  EXPECT_EQ(parent->ups, 2);
  EXPECT_FALSE(view->isMouseDown());
  view->viewDidHide();  // a nil event goes nowhere
  EXPECT_EQ(parent->ups, 2);

  // Redirected: the call-next-responder gets each release twice as well.
  std::unique_ptr<UpRecorder> target(platform::make<UpRecorder>(Rect(0, 0, 5, 5)));
  view->setIsMouseEnabled(true);
  view->setIsCallNextResponder(true);
  view->setCallNextResponder(target.get());
  view->mouseUp(&event);
  EXPECT_EQ(target->ups, 2);
  EXPECT_EQ(parent->ups, 2);
}

}  // namespace

#include "triangle_view_test.moc"
