#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <cmath>
#include <limits>
#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/views/qv_view.h"
#include "tests/support/qt/event_helpers.h"

namespace {

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;
using platform::Responder;
using platform::Size;

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class LayoutCountingView : public QVView {
  Q_OBJECT
 public:
  int layouts = 0;
  int installs = 0;
  void layoutAllSubviews() override { ++layouts; }
  void installAllSubviews() override {
    if (isInit()) return;
    QVView::installAllSubviews();
    setIsInit(true);
    ++installs;
    platform::make<platform::View>(Rect(0, 0, 5, 5), this);
  }
};

TEST(QVView, GeometryGuardsRefuseNonFiniteValuesAndFrameSizeLaysOutEvenWhenRefused) {
  std::unique_ptr<LayoutCountingView> view(platform::make<LayoutCountingView>(Rect(1, 2, 30, 40)));
  view->setBounds(Rect(0, 0, 30, 40));
  struct Case {
    const char* name;
    std::function<void()> refused;
    int layouts;  // layouts the refused call runs
  } cases[] = {
      {"setFrame", [&] { view->setFrame(Rect(kInfinity, 0, 10, 10)); }, 0},
      {"setFrame far edge", [&] { view->setFrame(Rect(0, 0, kInfinity, 10)); }, 0},
      {"setFrameSize", [&] { view->setFrameSize(Size{kNotANumber, 10}); }, 1},
      {"setFrameOrigin", [&] { view->setFrameOrigin(Point{0, -kInfinity}); }, 0},
      {"setBounds", [&] { view->setBounds(Rect(0, kNotANumber, 10, 10)); }, 0},
      {"setBoundsSize", [&] { view->setBoundsSize(Size{10, kInfinity}); }, 0},
      {"setBoundsOrigin", [&] { view->setBoundsOrigin(Point{kNotANumber, 0}); }, 0},
      {"setBoundsRotation", [&] { view->setBoundsRotation(kNotANumber); }, 0},
  };
  for (const Case& c : cases) {
    const int before = view->layouts;
    c.refused();
    EXPECT_EQ(view->frame(), Rect(1, 2, 30, 40)) << c.name;
    EXPECT_EQ(view->bounds(), Rect(0, 0, 30, 40)) << c.name;
    EXPECT_EQ(view->boundsRotation(), 0) << c.name;
    EXPECT_EQ(view->layouts - before, c.layouts) << c.name;
  }
  const int before = view->layouts;
  view->setFrameSize(Size{50, 60});
  view->setFrameSize(Size{50, 60});  // the same size lays out again
  EXPECT_EQ(view->layouts - before, 2);
  view->setFrame(Rect(0, 0, 70, 80));
  EXPECT_EQ(view->layouts - before, 3);
  view->setBoundsRotation(30);
  EXPECT_EQ(view->boundsRotation(), 30);
}

TEST(QVView, BuildStepsRunOnceAndMouseSwitchesAndFlippedRects) {
  std::unique_ptr<LayoutCountingView> view(platform::make<LayoutCountingView>(Rect(0, 0, 100, 100)));
  EXPECT_EQ(view->installs, 0);  // QVView's initialiser runs no build step
  EXPECT_TRUE(view->isMouseEnabled());
  EXPECT_TRUE(view->wantsLayer());
  view->installAllSubviews();
  view->installAllSubviews();
  EXPECT_EQ(view->installs, 1);
  EXPECT_EQ(view->subviews().size(), 1u);
  view->setIsMouseEnabled(false);
  EXPECT_FALSE(view->wantsLayer());
  view->setIsMouseEnabled(true);
  EXPECT_TRUE(view->wantsLayer());
  view->setBounds(Rect(5, 7, 100, 100));  // the bounds origin is not read
  EXPECT_EQ(view->flippedSubviewRectWithFrameRect(Rect(10, 20, 30, 40)), Rect(10, 40, 30, 40));
}

// Records which handler reached it, and whether the event was nil.
class Recorder : public platform::View {
  Q_OBJECT
 public:
  QStringList log;
  void note(const char* name, const Event* e) { log << QString::fromLatin1(name) + (e == nullptr ? " nil" : ""); }
  void mouseDown(const Event* e) override { note("mouseDown", e); }
  void rightMouseDown(const Event* e) override { note("rightMouseDown", e); }
  void otherMouseDown(const Event* e) override { note("otherMouseDown", e); }
  void mouseUp(const Event* e) override { note("mouseUp", e); }
  void rightMouseUp(const Event* e) override { note("rightMouseUp", e); }
  void otherMouseUp(const Event* e) override { note("otherMouseUp", e); }
  void mouseMoved(const Event* e) override { note("mouseMoved", e); }
  void mouseDragged(const Event* e) override { note("mouseDragged", e); }
  void rightMouseDragged(const Event* e) override { note("rightMouseDragged", e); }
  void otherMouseDragged(const Event* e) override { note("otherMouseDragged", e); }
  void scrollWheel(const Event* e) override { note("scrollWheel", e); }
  void mouseEntered(const Event* e) override { note("mouseEntered", e); }
  void mouseExited(const Event* e) override { note("mouseExited", e); }
};

using Handler = void (Responder::*)(const Event*);
struct Named {
  const char* name;
  Handler handler;
};
const Named kHandlers[] = {
    {"mouseDown", &Responder::mouseDown},       {"rightMouseDown", &Responder::rightMouseDown},
    {"otherMouseDown", &Responder::otherMouseDown}, {"mouseUp", &Responder::mouseUp},
    {"rightMouseUp", &Responder::rightMouseUp}, {"otherMouseUp", &Responder::otherMouseUp},
    {"mouseMoved", &Responder::mouseMoved},     {"mouseDragged", &Responder::mouseDragged},
    {"rightMouseDragged", &Responder::rightMouseDragged}, {"otherMouseDragged", &Responder::otherMouseDragged},
    {"scrollWheel", &Responder::scrollWheel},   {"mouseEntered", &Responder::mouseEntered},
    {"mouseExited", &Responder::mouseExited},
};

TEST(QVView, EveryMouseEventIsRoutedBySwitchesTargetAndNilEvent) {
  enum Who { kNobody, kNext, kTarget };
  struct Case {
    bool enabled, redirect, target_alive, nil_event;
    Who who;
  } cases[] = {
      {true, true, true, false, kTarget},   {true, true, true, true, kTarget},
      {true, true, false, false, kNext},    {true, true, false, true, kNext},  // the superclass passes nil on
      {true, false, true, false, kNext},    {true, false, true, true, kNext},
      {false, true, true, false, kNext},    {false, true, true, true, kNobody},
      {false, false, true, false, kNext},   {false, false, true, true, kNobody},
  };
  const Event event;
  for (const Case& c : cases) {
    for (const Named& h : kHandlers) {
      std::unique_ptr<Recorder> next(platform::make<Recorder>(Rect(0, 0, 100, 100)));
      auto* view = platform::make<QVView>(Rect(0, 0, 50, 50), next.get());
      auto target = std::unique_ptr<Recorder>(platform::make<Recorder>(Rect(0, 0, 10, 10)));
      view->setIsMouseEnabled(c.enabled);
      view->setIsCallNextResponder(c.redirect);
      view->setCallNextResponder(target.get());
      if (!c.target_alive) target.reset();
      (view->*h.handler)(c.nil_event ? nullptr : &event);
      const QString expected = QString::fromLatin1(h.name) + (c.nil_event ? " nil" : "");
      const QStringList none;
      const QStringList one{expected};
      EXPECT_EQ(next->log, c.who == kNext ? one : none)
          << h.name << " enabled " << c.enabled << " redirect " << c.redirect << " alive " << c.target_alive
          << " nil " << c.nil_event;
      if (target) {
        EXPECT_EQ(target->log, c.who == kTarget ? one : none) << h.name;
      }
    }
  }
}

TEST(QVView, AcceptsFirstMouseByRedirectionOrMouseHandling) {
  std::unique_ptr<QVView> view(platform::make<QVView>(Rect(0, 0, 10, 10)));
  std::unique_ptr<Recorder> target(platform::make<Recorder>(Rect(0, 0, 10, 10)));
  struct Case {
    bool enabled, redirect, target;
    bool accepts;
  } cases[] = {{true, false, false, true}, {false, false, false, false}, {false, true, true, true},
               {true, true, false, true},  {false, true, false, false}};
  for (const Case& c : cases) {
    view->setIsMouseEnabled(c.enabled);
    view->setIsCallNextResponder(c.redirect);
    view->setCallNextResponder(c.target ? target.get() : nullptr);
    EXPECT_EQ(view->acceptsFirstMouse(nullptr), c.accepts) << c.enabled << c.redirect << c.target;
  }
}

TEST(QVView, HoverAndScrollAreDroppedWhileAnotherWindowIsActive) {
  auto* app = platform::Application::shared();
  auto ours = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(0, 0, 200, 200)));
  auto other = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(300, 0, 200, 200)));
  Recorder* parent = platform::make<Recorder>(Rect(0, 0, 200, 200), ours->contentView());
  auto* view = platform::make<QVView>(Rect(0, 0, 50, 50), parent);
  view->setIsTestWindowActive(true);
  ours->orderFront();
  other->makeKeyAndOrderFront();
  app->setKeyWindow(other.get());
  const Event event;
  for (const Named& h : kHandlers) (view->*h.handler)(&event);
  EXPECT_FALSE(parent->log.contains("mouseMoved"));
  EXPECT_FALSE(parent->log.contains("scrollWheel"));
  EXPECT_FALSE(parent->log.contains("mouseEntered"));
  EXPECT_TRUE(parent->log.contains("mouseExited"));
  EXPECT_TRUE(parent->log.contains("mouseDown"));
  EXPECT_EQ(parent->log.size(), 10);

  parent->log.clear();
  app->setKeyWindow(ours.get());
  view->mouseMoved(&event);
  view->scrollWheel(&event);
  EXPECT_EQ(parent->log, (QStringList{"mouseMoved", "scrollWheel"}));

  // Without a window the test fails as well.
  std::unique_ptr<QVView> loose(platform::make<QVView>(Rect(0, 0, 5, 5)));
  loose->setIsTestWindowActive(true);
  EXPECT_FALSE(loose->canActionMouseEvents());
  loose->setIsTestWindowActive(false);
  EXPECT_TRUE(loose->canActionMouseEvents());
}

class SizeDelegate : public MyContentDelegate {
 public:
  std::vector<Rect> calls;
  bool contentViewLayoutAllSubviews(MyContentView*, const Rect& bounds) override {
    calls.push_back(bounds);
    return true;
  }
};

TEST(MyContentView, TellsItsSizeDelegateOncePerFrameSizeWithTheNewBounds) {
  std::unique_ptr<MyContentView> view(platform::make<MyContentView>(Rect(0, 0, 10, 10)));
  view->setFrameSize(Size{20, 30});  // nobody to tell
  SizeDelegate delegate;
  view->setSizeDelegate(&delegate);
  view->setFrameSize(Size{40, 50});
  ASSERT_EQ(delegate.calls.size(), 1u);
  EXPECT_EQ(delegate.calls[0], Rect(0, 0, 40, 50));
  view->setFrameSize(Size{kNotANumber, 5});  // refused, still laid out with the old bounds
  ASSERT_EQ(delegate.calls.size(), 2u);
  EXPECT_EQ(delegate.calls[1], Rect(0, 0, 40, 50));
  view->setFrame(Rect(kInfinity, 0, 1, 1));
  EXPECT_EQ(delegate.calls.size(), 2u);
  MyContentDelegate silent;  // lacks the operation
  view->setSizeDelegate(&silent);
  view->setFrameSize(Size{60, 60});
  EXPECT_EQ(view->frame().size, (Size{60, 60}));
}

}  // namespace

#include "view_test.moc"
