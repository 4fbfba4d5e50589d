// The drawn segmented control: segment geometry and hit tests, the press that selects and acts
// at once, the release through the mouse-up monitor, image fitting and the pressed image's
// blend passes against a per-pixel reference.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <algorithm>
#include <cmath>

#include "app/util/qv_core_event_monitor.h"
#include "app/viewkit/views/qv_segmented_control.h"
#include "app/viewkit/views/tests/view_fixtures.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using platform::Event;
using platform::Point;
using platform::Rect;
using platform::Size;

// Records who sent the action. Q_INVOKABLE puts clicked in the meta-object, so it can be called by
// the name given to setAction; Q_OBJECT in a .cpp file is also why the .moc is included at the
// end.
class SegmentTarget : public QObject {
  Q_OBJECT
 public:
  QList<QObject*> senders;
  Q_INVOKABLE void clicked(QObject* sender) { senders << sender; }
};

// Builds a left press to hand straight to mouseDown, bypassing Qt's event delivery. The window may
// be null.
Event clickAt(double x, double y, platform::Window* w) {
  return Event::mouseEventWithType(platform::EventType::LeftMouseDown, Point{x, y}, 0, 1, w, 1, 1, 1);
}

TEST(QVSegmentedControlGeometry, SegmentRectanglesHitTestsAndTheMargin) {
  std::unique_ptr<QVSegmentedControl> c(platform::make<QVSegmentedControl>(Rect(0, 0, 101, 24)));
  c->setSegmentCount(3);
  // A 1-point margin on each side leaves 101 − 2 = 99 points, so three segments of 33 start at 1,
  // 34 and 67.
  EXPECT_EQ(c->itemRectAtIndex(0), Rect(1, 1, 33, 22));
  EXPECT_EQ(c->itemRectAtIndex(1), Rect(34, 1, 33, 22));
  EXPECT_EQ(c->itemRectAtIndex(2), Rect(67, 1, 33, 22));
  EXPECT_EQ(c->itemRectAtIndex(3), Rect());
  EXPECT_EQ(c->hitTestMousePosition(Point{0.5, 10}), -1);  // the 1-point margin
  // A shared edge belongs to the segment on its right: segment 0 ends at 34 and segment 1 begins
  // there.
  EXPECT_EQ(c->hitTestMousePosition(Point{34, 10}), 1);
  c->setFrameSize(Size{100, 24});
  EXPECT_EQ(c->itemRectAtIndex(2), Rect(65, 1, 32, 22));  // floor(98 / 3)
  // Three segments of 32 end at 1 + 96 = 97, while the margin starts at 99.
  EXPECT_EQ(c->hitTestMousePosition(Point{98, 10}), -1);  // the last 2 points belong to no segment
  c->setSegmentCount(1);
  EXPECT_EQ(c->itemRectAtIndex(0), Rect(1, 1, 98, 22));
  c->setSegmentCount(0);
  EXPECT_FALSE(c->itemBezierPathAtIndex(0).has_value());
}

TEST(QVSegmentedControlTracking, APressSelectsAndActsAtOnceAndAReleaseAnywhereEndsIt) {
  auto window = view_test::keyWindow(Rect(0, 0, 200, 100));
  QVSegmentedControl* c = platform::make<QVSegmentedControl>(Rect(0, 0, 101, 24), window->contentView());
  c->setSegmentCount(3);
  // Segment 2 spans x 67 to 100, so the later press at x 80 lands on a disabled segment.
  c->setEnabled(false, 2);
  SegmentTarget target;
  c->setAction("clicked");
  Event press = clickAt(40, 10, window.get());
  c->mouseDown(&press);  // no target: nothing is sent
  EXPECT_EQ(c->selectedSegment(), 1);
  // Ends the first press, so that the next mouseDown starts a fresh one.
  c->mouseUp(&press);
  c->setTarget(&target);
  c->mouseDown(&press);
  EXPECT_EQ(target.senders, (QList<QObject*>{c}));
  EXPECT_EQ(c->indexOfMouseDown(), 1);
  // The control is listed with the monitor only while a press is held; this is how a release
  // outside its own bounds still reaches it.
  EXPECT_TRUE(QVCoreEventMonitor::sharedInstance()->lists().contains(c));
  // The release comes from elsewhere in the window, through the monitor.
  QTest::mouseRelease(window->contentView(), Qt::LeftButton, {}, QPoint(190, 90));
  EXPECT_EQ(c->indexOfMouseDown(), -1);
  EXPECT_FALSE(QVCoreEventMonitor::sharedInstance()->lists().contains(c));

  Event disabled = clickAt(80, 10, window.get());
  c->mouseDown(&disabled);
  EXPECT_EQ(c->indexOfMouseDown(), -1);
  EXPECT_EQ(c->selectedSegment(), 1);
  // The single sender is from the earlier press on segment 1; the disabled segment added none.
  EXPECT_EQ(target.senders.size(), 1);
  c->mouseEntered(&disabled);  // shows until the next move
  EXPECT_EQ(c->indexOfMouseEnter(), 2);
  c->mouseMoved(&disabled);
  EXPECT_EQ(c->indexOfMouseEnter(), -1);
}

TEST(QVSegmentedControlPainting, ImagesAreFittedToTheirSquareBox) {
  // 21 / 16 = 1.3125.
  EXPECT_EQ(QVSegmentedControl::radioOfSize(Size{16, 16}, Size{21, 21}), 1.3125);
  // A zero width cannot give a ratio, so the height alone decides: 5 / 10 = 0.5.
  EXPECT_EQ(QVSegmentedControl::radioOfSize(Size{0, 10}, Size{5, 5}), 0.5);
  platform::View parent;
  parent.initWithFrame(Rect(0, 0, 35, 31));
  QVSegmentedControl* c = platform::make<QVSegmentedControl>(Rect(0, 0, 35, 31), &parent);
  c->setSegmentCount(1);  // box: 33 × 29 less 4 on each side: 25 × 21
  const auto image = view_test::solidImage(16, 16, QColor(255, 0, 0));
  c->setImage(image->imageData, 0);
  const QImage drawn = view_test::render(c);
  QRect red;
  // Collects the bounding box of the purely red pixels; a pixel blended with the background would
  // not count.
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if (drawn.pixel(x, y) == qRgb(255, 0, 0)) red |= QRect(x, y, 1, 1);
  EXPECT_EQ(red.size(), QSize(21, 21));
  EXPECT_EQ(red.topLeft(), QPoint(7, 5));  // x floor(5 + 12.5 − 10.5), y from the top
}

// The reference, from the compositing formulas, for opaque pixels: the hard-light pass copies
// the picture into the empty bitmap, colour dodge blends it with itself, then saturation gives
// the dodged colour the saturation of the picture's own colour.
struct Rgb {
  // Red, green and blue, nominally 0 to 1; setLum can push them outside that range until clipColor
  // pulls them back.
  double c[3];
};

// b is the backdrop and s the source. Black is tested first, so it stays black even under a full
// source, and the second test keeps the division away from zero.
double dodge(double b, double s) {
  if (b == 0) return 0;
  if (s >= 1) return 1;
  return std::min(1.0, b / (1 - s));
}
double lum(const Rgb& x) { return 0.3 * x.c[0] + 0.59 * x.c[1] + 0.11 * x.c[2]; }
// Pulls channels that are out of range towards the luminance, which stays the same. The luminance
// and both extremes are taken before the loop changes the channels. For example {1.2, 0.5, 0.5}
// has luminance 0.71 and becomes about {1, 0.586, 0.586}.
Rgb clipColor(Rgb x) {
  const double l = lum(x);
  const double n = std::min({x.c[0], x.c[1], x.c[2]});
  const double m = std::max({x.c[0], x.c[1], x.c[2]});
  for (double& v : x.c) {
    if (n < 0) v = l + (v - l) * l / (l - n);
    if (m > 1) v = l + (v - l) * (1 - l) / (m - l);
  }
  return x;
}
// The weights in lum add up to 1, so adding d to each channel raises the luminance by exactly d.
Rgb setLum(Rgb x, double l) {
  const double d = l - lum(x);
  for (double& v : x.c) v += d;
  return clipColor(x);
}
double sat(const Rgb& x) { return std::max({x.c[0], x.c[1], x.c[2]}) - std::min({x.c[0], x.c[1], x.c[2]}); }
// Stretches the channels so that the smallest is 0 and the largest is s. The three references
// point into x by rank, so results land in their own channels; the middle one must be computed
// before the extremes are overwritten. With s = 0.4, {0.2, 0.6, 1} becomes {0, 0.2, 0.4}. Equal
// channels all become 0.
Rgb setSat(Rgb x, double s) {
  int idx[3] = {0, 1, 2};
  std::sort(idx, idx + 3, [&](int a, int b) { return x.c[a] < x.c[b]; });
  double& mn = x.c[idx[0]];
  double& md = x.c[idx[1]];
  double& mx = x.c[idx[2]];
  if (mx > mn) {
    md = (md - mn) * s / (mx - mn);
    mx = s;
  } else {
    md = mx = 0;
  }
  mn = 0;
  return x;
}
Rgb reference(QRgb p) {
  const Rgb src{{qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0}};
  Rgb dodged;
  for (int i = 0; i < 3; ++i) dodged.c[i] = dodge(src.c[i], src.c[i]);
  return setLum(setSat(dodged, sat(src)), lum(dodged));
}

TEST(QVSegmentedControlPainting, PressedImageBlendPassesMatchAPerPixelReference) {
  std::unique_ptr<QVSegmentedControl> c(platform::make<QVSegmentedControl>(Rect(0, 0, 60, 24)));
  c->setSegmentCount(2);
  QImage pixels(4, 1, QImage::Format_ARGB32_Premultiplied);
  // The last colour covers the edges of the dodge: 127 gives 127 / 128, just under 1, 128 gives
  // 128 / 127 and is cut to 1, and 255 takes the full-source branch. Black takes the zero branch.
  const QRgb colours[] = {qRgb(40, 80, 120), qRgb(200, 10, 90), qRgb(0, 0, 0), qRgb(127, 128, 255)};
  for (int x = 0; x < 4; ++x) pixels.setPixel(x, 0, colours[x]);
  c->setImage(platform::Image::imageWithCGImage(pixels, QSizeF(4, 1)), 0);
  EXPECT_EQ(c->itemImageAtIndex(0), c->imageForSegment(0));  // no press: unchanged
  // Two segments share 58 points, so x 10 falls in segment 0, the one with the picture.
  const Event press = clickAt(10, 10, nullptr);
  c->mouseDown(&press);
  ASSERT_EQ(c->indexOfMouseDown(), 0);
  const platform::ImageRef made = c->itemImageAtIndex(0);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->size(), QSizeF(4, 1));
  const QImage out = made->representation().convertToFormat(QImage::Format_ARGB32);
  for (int x = 0; x < 4; ++x) {
    const QRgb got = out.pixel(x, 0);
    const Rgb want = reference(colours[x]);
    // The tolerance of 2.5 levels leaves room for 8-bit rounding in the passes, where the
    // reference works in doubles.
    EXPECT_NEAR(qRed(got), want.c[0] * 255, 2.5) << x;
    EXPECT_NEAR(qGreen(got), want.c[1] * 255, 2.5) << x;
    EXPECT_NEAR(qBlue(got), want.c[2] * 255, 2.5) << x;
    EXPECT_EQ(qAlpha(got), 255);
  }
  c->mouseUp(&press);
  EXPECT_EQ(QVSegmentedControl::releaseBitmapContextData(nullptr), -1);
  auto bitmap = QVSegmentedControl::createBitmapContextWithSize(Size{5.7, 2});
  ASSERT_TRUE(bitmap);
  // The fraction of 5.7 is dropped. Five pixels of 4 bytes need 20 bytes, so a row of 32 is
  // padded.
  EXPECT_EQ(bitmap->context->width(), 5);
  EXPECT_EQ(bitmap->context->bytesPerRow(), 32);
  EXPECT_EQ(QVSegmentedControl::releaseBitmapContextData(bitmap.get()), 0);
}

}  // namespace

#include "segmented_control_test.moc"
