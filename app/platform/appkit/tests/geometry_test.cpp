#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>

#include "tests/support/qt/qt_printers.h"

#include <memory>

#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/graphics_context.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_screens.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;

class FlippedView : public View {
  Q_OBJECT
 public:
  bool isFlipped() const override { return true; }
};

TEST(PlatformGeometry, QtGeometryUnderFlippedAndUnflippedParentsWithHalfPoints) {
  struct Case { bool parent_flipped; Rect frame; QRect qt; };
  const Case cases[] = {
      {false, Rect(10, 20, 30, 40), QRect(10, 140, 30, 40)},  // qt.y = 200 - 20 - 40
      {true, Rect(10, 20, 30, 40), QRect(10, 20, 30, 40)},
      {false, Rect(2.5, 0, 10, 10), QRect(3, 190, 10, 10)},  // origin rounds, size follows the far edge
      {false, Rect(0.4, 0.4, 10.2, 10.2), QRect(0, 189, 11, 11)},
      {true, Rect(1.5, 1.5, 1, 1), QRect(2, 2, 1, 1)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<View> parent(c.parent_flipped ? platform::make<FlippedView>(Rect(0, 0, 100, 200))
                                                  : platform::make<View>(Rect(0, 0, 100, 200)));
    View* child = platform::make<View>(c.frame, parent.get());
    EXPECT_EQ(child->geometry(), c.qt) << c.parent_flipped << " " << platform::stringFromRect(c.frame).toStdString();
    EXPECT_EQ(child->frame(), c.frame);  // the Cocoa frame keeps its fractions
  }
}

TEST(PlatformGeometry, ConversionsBetweenNestedViewsWindowAndTwoScreens) {
  peltrix_test::FakeScreens screens({peltrix_test::fakeScreen(0, 0, 1440, 900), peltrix_test::fakeScreen(1440, 100, 1024, 768, 2)});
  auto window = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(100, 200, 400, 300)));
  View* content = window->contentView();
  View* unflipped = platform::make<View>(Rect(50, 60, 200, 100), content);
  View* flipped = platform::make<FlippedView>(Rect(10, 20, 100, 50), unflipped);
  View* inner = platform::make<View>(Rect(5, 5, 20, 10), flipped);
  struct Case { const View* from; const View* to; Point p; Point want; };
  const Case cases[] = {
      {unflipped, nullptr, {0, 0}, {50, 60}},
      {flipped, nullptr, {0, 0}, {60, 130}},      // its top left: unflipped y 20 + 50 = 70, +60
      {flipped, nullptr, {0, 50}, {60, 80}},      // its bottom left
      {inner, nullptr, {0, 0}, {65, 115}},        // bottom left of inner: flipped y 5 + 10 = 15 from the top
      {inner, flipped, {0, 0}, {5, 15}},
      {nullptr, inner, {65, 115}, {0, 0}},
      {flipped, unflipped, {100, 50}, {110, 20}},
      {unflipped, flipped, {10, 70}, {0, 0}},
  };
  for (const Case& c : cases) {
    const Point got = c.from != nullptr ? c.from->convertPointToView(c.p, c.to) : c.to->convertPointFromView(c.p, nullptr);
    EXPECT_EQ(got, c.want) << platform::stringFromPoint(c.p).toStdString() << " -> "
                           << platform::stringFromPoint(got).toStdString();
  }
  // Rectangles convert by their corners; frame versus bounds: a moved bounds origin shifts content.
  EXPECT_EQ(inner->convertRectToView(inner->bounds(), nullptr), Rect(65, 115, 20, 10));
  unflipped->setBoundsOrigin(Point{10, 10});
  EXPECT_EQ(unflipped->convertPointToView(Point{10, 10}, nullptr), (Point{50, 60}));
  EXPECT_EQ(flipped->geometry().topLeft(), QPoint(0, 40));  // Qt follows: 100 - (20 - 10) - 50, x 10 - 10
  unflipped->setBoundsOrigin(Point{0, 0});
  // Screen: the window's content origin in Cocoa screen space, the primary screen's bottom left.
  EXPECT_EQ(inner->convertPointToScreen(Point{0, 0}), (Point{165, 315}));
  EXPECT_EQ(window->convertPointFromScreen(Point{165, 315}), (Point{65, 115}));
  ASSERT_TRUE(window->screen().has_value());
  EXPECT_EQ(window->screen()->index(), 0);
  window->setFrameOrigin(Point{1600, 300});
  ASSERT_TRUE(window->screen().has_value());
  EXPECT_EQ(window->screen()->index(), 1);
  EXPECT_EQ(window->backingScaleFactor(), 2);
}

TEST(PlatformGeometry, ViewsInAPlainWidgetOfAWindowConvertThroughTheWidgetsPlace) {
  // A page of widgets inside the content view: its views' window points include the page's place.
  auto window = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(100, 200, 400, 300)));
  auto* page = new QWidget(window->contentView());
  page->setGeometry(180, 20, 200, 250);  // Qt: 20 from the top, so its bottom is 30 above the window's
  View* root = platform::make<FlippedView>(Rect(0, 0, 200, 250), page);
  View* button = platform::make<View>(Rect(10, 26, 120, 28), root);
  EXPECT_EQ(root->convertPointToView(Point{0, 0}, nullptr), (Point{180, 280}));
  EXPECT_EQ(button->convertPointToView(Point{0, 0}, nullptr), (Point{190, 226}));  // 280 - 26 - 28
  EXPECT_EQ(button->convertPointFromView(Point{190, 226}, nullptr), (Point{0, 0}));
  EXPECT_EQ(root->convertPointFromView(Point{200, 270}, nullptr), (Point{20, 10}));
  // Outside any window the root's frame is the window space, as before.
  std::unique_ptr<QWidget> loose(new QWidget());
  loose->resize(200, 250);
  View* alone = platform::make<View>(Rect(5, 5, 50, 50), loose.get());
  EXPECT_EQ(alone->convertPointToView(Point{0, 0}, nullptr), (Point{5, 5}));
}

TEST(PlatformGeometry, AGrowingUnflippedParentKeepsABottomPinnedChildAtTheBottom) {
  std::unique_ptr<View> parent(platform::make<View>(Rect(0, 0, 200, 100)));
  View* pinned = platform::make<View>(Rect(10, 0, 50, 20), parent.get());
  View* top = platform::make<View>(Rect(10, 70, 50, 30), parent.get());
  top->setAutoresizingMask(platform::kViewMinYMargin);  // the flexible bottom margin keeps it at the top
  View* fill = platform::make<View>(Rect(0, 0, 200, 100), parent.get());
  fill->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);  // 18
  parent->setFrameSize(Size{300, 160});
  EXPECT_EQ(pinned->frame(), Rect(10, 0, 50, 20));
  EXPECT_EQ(pinned->geometry(), QRect(10, 140, 50, 20));  // still at the bottom in Qt's terms
  EXPECT_EQ(top->frame(), Rect(10, 130, 50, 30));
  EXPECT_EQ(top->geometry(), QRect(10, 0, 50, 30));
  EXPECT_EQ(fill->frame(), Rect(0, 0, 300, 160));
}

// An independent statement of the rule: per axis, the flexible parts grow in proportion to
// their lengths (evenly when all are 0); the parts that are not flexible keep their lengths.
Rect referenceAutoresize(Rect f, unsigned mask, Size old_super, Size new_super) {
  auto axis = [](double origin, double length, double old_total, double new_total, bool a, bool b, bool c,
                 double* out_origin, double* out_length) {
    double parts[3] = {origin, length, old_total - origin - length};
    const bool flex[3] = {a, b, c};
    double flexible_total = 0;
    int flexible = 0;
    for (int i = 0; i < 3; ++i) {
      if (flex[i]) { flexible_total += parts[i]; ++flexible; }
    }
    const double delta = new_total - old_total;
    if (flexible > 0) {
      for (int i = 0; i < 3; ++i) {
        if (flex[i]) parts[i] += flexible_total > 0 ? delta * parts[i] / flexible_total : delta / flexible;
      }
    }
    *out_origin = parts[0];
    *out_length = parts[1];
  };
  Rect r;
  axis(f.origin.x, f.size.width, old_super.width, new_super.width, mask & 1, mask & 2, mask & 4, &r.origin.x, &r.size.width);
  axis(f.origin.y, f.size.height, old_super.height, new_super.height, mask & 8, mask & 16, mask & 32, &r.origin.y,
       &r.size.height);
  return r;
}

TEST(PlatformGeometry, AllSixtyFourAutoresizingMasksFollowTheRule) {
  const Rect start(20, 10, 60, 30);
  for (unsigned mask = 0; mask < 64; ++mask) {
    for (const Size& to : {Size{300, 150}, Size{150, 40}, Size{200, 100}}) {
      std::unique_ptr<View> parent(platform::make<View>(Rect(0, 0, 200, 100)));
      View* child = platform::make<View>(start, parent.get());
      child->setAutoresizingMask(mask);
      parent->setFrameSize(to);
      const Rect want = referenceAutoresize(start, mask, Size{200, 100}, to);
      EXPECT_NEAR(child->frame().origin.x, want.origin.x, 1e-9) << mask;
      EXPECT_NEAR(child->frame().origin.y, want.origin.y, 1e-9) << mask;
      EXPECT_NEAR(child->frame().size.width, want.size.width, 1e-9) << mask;
      EXPECT_NEAR(child->frame().size.height, want.size.height, 1e-9) << mask;
    }
  }
  // The far margin kept and the near one flexible (mask 1): the view stays at the right edge.
  EXPECT_EQ(platform::autoresizedFrame(start, 1, Size{200, 100}, Size{300, 100}), Rect(120, 10, 60, 30));
  // All three flexible with zero lengths share the change equally.
  EXPECT_EQ(platform::autoresizedFrame(Rect(0, 0, 0, 0), 63, Size{0, 0}, Size{30, 60}), Rect(10, 20, 10, 20));
}

// Four levels, flipped and not, with scrolled bounds: the visible part is each superview's bounds
// taken into the view's space through the window, intersected; nothing visible gives the zero rect.
TEST(PlatformGeometry, VisibleRectOfNestedFlippedAndScrolledViews) {
  struct Case { bool flipped[4]; Point scroll; Rect leaf; };
  const Case cases[] = {
      {{false, false, false, false}, Point{0, 0}, Rect(5, 5, 30, 30)},
      {{true, false, true, false}, Point{0, 37}, Rect(-8, 20, 50, 60)},
      {{false, true, true, true}, Point{12, -15}, Rect(70, -30, 40, 90)},
      {{true, true, false, true}, Point{0, 500}, Rect(0, 0, 40, 40)},  // scrolled past: nothing shows
  };
  for (const Case& c : cases) {
    const auto make = [&](int level, const Rect& frame, View* super) -> View* {
      return c.flipped[level] ? static_cast<View*>(platform::make<FlippedView>(frame, super))
                              : platform::make<View>(frame, super);
    };
    std::unique_ptr<View> root(make(0, Rect(0, 0, 200, 150), nullptr));
    View* clip = make(1, Rect(10, 15, 120, 100), root.get());
    clip->setBoundsOrigin(c.scroll);
    View* row = make(2, Rect(-20, 30, 160, 45), clip);
    View* leaf = make(3, c.leaf, row);
    Rect want = leaf->bounds();
    for (View* v = leaf; v->superview() != nullptr; v = v->superview()) {
      want = platform::intersectionRect(want, leaf->convertRectFromView(v->superview()->bounds(), v->superview()));
    }
    if (platform::isEmptyRect(want)) want = Rect();
    const Rect got = leaf->visibleRect();
    const auto at = &c - cases;
    EXPECT_EQ(platform::isEmptyRect(got), at == 3) << at;
    EXPECT_NEAR(got.origin.x, want.origin.x, 1e-9) << at;
    EXPECT_NEAR(got.origin.y, want.origin.y, 1e-9) << at;
    EXPECT_NEAR(got.size.width, want.size.width, 1e-9) << at;
    EXPECT_NEAR(got.size.height, want.size.height, 1e-9) << at;
  }
}

TEST(PlatformGeometry, VisibleRectHitTestAndFrameChangeNotifications) {
  std::unique_ptr<View> parent(platform::make<View>(Rect(0, 0, 100, 100)));
  View* child = platform::make<View>(Rect(80, -10, 40, 40), parent.get());
  EXPECT_EQ(child->visibleRect(), Rect(0, 10, 20, 30));
  EXPECT_EQ(parent->hitTest(Point{90, 5}), child);
  EXPECT_EQ(parent->hitTest(Point{10, 50}), parent.get());
  EXPECT_EQ(parent->hitTest(Point{150, 50}), nullptr);
  child->setHidden(true);
  EXPECT_TRUE(child->isHidden());
  EXPECT_EQ(parent->hitTest(Point{90, 5}), parent.get());
  int posts = 0;
  QObject observer;
  platform::NotificationCenter::defaultCenter().addObserver(&observer, QString::fromLatin1(platform::kViewFrameDidChangeNotification),
                                                            QVariant::fromValue<QObject*>(child),
                                                            [&](const platform::Notification&) { ++posts; });
  child->setFrame(Rect(0, 0, 1, 1));
  EXPECT_EQ(posts, 0);
  child->setPostsFrameChangedNotifications(true);
  child->setFrame(Rect(0, 0, 2, 2));
  child->setFrame(Rect(0, 0, 2, 2));  // unchanged: no post
  EXPECT_EQ(posts, 1);
}

class HookedView : public View {
  Q_OBJECT
 public:
  QStringList log;
  void initWithFrame(const Rect& frame) override {
    View::initWithFrame(frame);
    log << QStringLiteral("init as %1").arg(className());
  }
  void viewWillMoveToWindow(platform::Window* w) override { log << (w ? "will move to window" : "will leave window"); }
  void viewDidMoveToWindow() override { log << "did move to window"; }
  void viewDidMoveToSuperview() override { log << "did move to superview"; }
  void viewDidHide() override { log << "hide"; }
  void viewDidUnhide() override { log << "unhide"; }
};

TEST(PlatformGeometry, TwoPhaseCreationAndTheViewHooks) {
  auto window = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(0, 0, 100, 100)));
  HookedView* view = platform::make<HookedView>(Rect(0, 0, 10, 10));
  EXPECT_EQ(view->log, (QStringList{"init as HookedView"}));
  window->contentView()->addSubview(view);
  view->setHidden(true);
  view->setHidden(false);
  view->removeFromSuperview();
  EXPECT_EQ(view->log, (QStringList{"init as HookedView", "will move to window", "did move to superview",
                                    "did move to window", "hide", "unhide", "will leave window",
                                    "did move to superview", "did move to window"}));
  delete view;
}

TEST(PlatformGeometry, LayerStandInStacksByZPositionAndFadesOnlyBelowOne) {
  std::unique_ptr<View> parent(platform::make<View>(Rect(0, 0, 100, 100)));
  View* a = platform::make<View>(Rect(0, 0, 100, 100), parent.get());
  View* b = platform::make<View>(Rect(0, 0, 100, 100), parent.get());
  a->setWantsLayer(true);
  a->layer()->setBackgroundColor(Qt::red);
  b->setWantsLayer(true);
  b->layer()->setBackgroundColor(Qt::blue);
  parent->setAttribute(Qt::WA_DontShowOnScreen);
  parent->show();
  EXPECT_EQ(parent->grab().toImage().pixelColor(50, 50), QColor(Qt::blue));
  a->layer()->setZPosition(1);
  EXPECT_EQ(parent->grab().toImage().pixelColor(50, 50), QColor(Qt::red));
  a->setAlphaValue(0.5);
  EXPECT_NE(a->graphicsEffect(), nullptr);
  a->setAlphaValue(1);
  EXPECT_EQ(a->graphicsEffect(), nullptr);
}

// A view with nothing of its own to draw now.
class NothingToDraw : public View {
 public:
  bool drawsContent() const override { return false; }
  void drawRect(const Rect&) override { ++draws; }
  int draws = 0;
};

// Such a view takes no painter, yet its subviews are painted, and a layer background given to
// it is filled (and its drawRect is called again).
TEST(PlatformGeometry, AViewWithNothingToDrawStillShowsItsSubviewsAndLayer) {
  std::unique_ptr<View> parent(platform::make<View>(Rect(0, 0, 100, 100)));
  parent->setWantsLayer(true);
  parent->layer()->setBackgroundColor(Qt::white);
  auto* holder = platform::make<NothingToDraw>(Rect(0, 0, 100, 100), parent.get());
  View* child = platform::make<View>(Rect(0, 0, 40, 40), holder);  // bottom left: unflipped
  child->setWantsLayer(true);
  child->layer()->setBackgroundColor(Qt::red);
  parent->setAttribute(Qt::WA_DontShowOnScreen);
  parent->show();
  QImage image = parent->grab().toImage();
  EXPECT_EQ(image.pixelColor(20, 80), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(80, 20), QColor(Qt::white));
  EXPECT_EQ(holder->draws, 0);
  holder->setWantsLayer(true);
  holder->layer()->setBackgroundColor(Qt::blue);
  image = parent->grab().toImage();
  EXPECT_EQ(image.pixelColor(20, 80), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(80, 20), QColor(Qt::blue));
  EXPECT_GE(holder->draws, 1);
}

// Runs twice: at scale 1 and, as a case about "@2x", at QT_SCALE_FACTOR=2 (suffix .scale2).
TEST(PlatformGeometry, PicturesFollowTheScaleFactorAt2x) {
  const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
  ASSERT_TRUE(scale == 1 || scale == 2) << scale;
  std::unique_ptr<View> view(platform::make<View>(Rect(0, 0, 40, 20)));
  view->setWantsLayer(true);
  view->layer()->setBackgroundColor(Qt::green);
  view->setAttribute(Qt::WA_DontShowOnScreen);
  view->show();
  const QImage image = view->grab().toImage();
  EXPECT_EQ(image.size(), QSize(40, 20) * scale);
  EXPECT_EQ(view->geometry().size(), QSize(40, 20));  // Cocoa points stay points
  EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::green));
}

// A red bar right of its bounds space's origin and just above it.
class BarView : public View {
 public:
  void drawRect(const Rect&) override {
    platform::GraphicsContext::current()->fillRect(Rect(0, 0, 15, 5), Qt::red);
  }
};

// The bounds rotation turns what the view draws about its bounds space's origin, here the
// view's centre: a quarter turn counter-clockwise stands the bar up left of the centre.
TEST(PlatformGeometry, TheBoundsRotationTurnsTheDrawingAboutTheBoundsOrigin) {
  std::unique_ptr<BarView> view(platform::make<BarView>(Rect(0, 0, 40, 40)));
  view->setBounds(Rect(-20, -20, 40, 40));
  view->setAttribute(Qt::WA_DontShowOnScreen);
  view->show();
  const auto red = [&](int x, int y) { return view->grab().toImage().pixelColor(x, y) == QColor(Qt::red); };
  // Unturned: columns 20..34, rows 15..19 (y grows downward on the widget).
  EXPECT_TRUE(red(30, 17));
  EXPECT_FALSE(red(17, 10));
  view->setBoundsRotation(90);
  EXPECT_EQ(view->boundsRotation(), 90);
  // Turned: columns 15..19, rows 5..19.
  EXPECT_TRUE(red(17, 10));
  EXPECT_FALSE(red(30, 17));
  view->setBoundsRotation(-90);  // clockwise: down, right of the centre
  EXPECT_TRUE(red(22, 30));
  EXPECT_FALSE(red(17, 10));
}

}  // namespace

#include "geometry_test.moc"
