/*
 * Sends Qt mouse, motion and key events to windows and views and checks which handler hears them,
 * in what order and with which Cocoa coordinates, key codes and modifier bits. The recording views
 * append an entry to a log from the mouse and key handlers they override, and the tests compare
 * whole logs, so an extra call fails as surely as a lost one. The modal tests queue their work on
 * the main run loop first, because runModalForWindow() does not return until something inside the
 * run ends it.
 */
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>

#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/run_loop.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;
using platform::View;
using platform::Window;

// None of the handlers calls the base class, so an event logged here stops here and does not climb
// to the superview.
class RecordingView : public View {
  Q_OBJECT
 public:
  QStringList log;
  bool first_mouse = false;
  bool accepts_first_responder = false;
  // Set by press and release alone, so after a full click it holds the release point, in the
  // window's space with y growing upward.
  Point last_location;
  void mouseDown(const Event* e) override { log << "down"; last_location = e->locationInWindow; }
  void mouseUp(const Event* e) override { log << "up"; last_location = e->locationInWindow; }
  void mouseDragged(const Event*) override { log << "drag"; }
  void mouseEntered(const Event*) override { log << "entered"; }
  void mouseExited(const Event*) override { log << "exited"; }
  void mouseMoved(const Event*) override { log << "moved"; }
  // The flags are printed in hexadecimal without a prefix: key code 0 with 0x20000 gives "key 0
  // 20000".
  void keyDown(const Event* e) override { log << QStringLiteral("key %1 %2").arg(e->keyCode).arg(e->modifierFlags, 0, 16); }
  bool acceptsFirstMouse(const Event*) const override { return first_mouse; }
  bool acceptsFirstResponder() const override { return accepts_first_responder; }
};

// Stands above other views to catch what they pass on; a release that climbs this far leaves no
// entry, as only mouseDown is logged.
class ParentView : public View {
  Q_OBJECT
 public:
  QStringList log;
  void mouseDown(const Event*) override { log << "parent down"; }
};

std::unique_ptr<Window> makeTitledWindow(const Rect& r) {
  auto w = std::unique_ptr<Window>(platform::make<Window>(r));
  w->setTitle(QStringLiteral("test"));
  return w;
}

TEST(PlatformEvents, ClicksReachTheViewInCocoaWindowSpaceAndUnhandledOnesClimbTheChain) {
  auto window = makeTitledWindow(Rect(0, 0, 300, 200));
  ParentView* parent = platform::make<ParentView>(Rect(0, 0, 300, 200), window->contentView());
  RecordingView* view = platform::make<RecordingView>(Rect(10, 20, 100, 50), parent);
  View* plain = platform::make<View>(Rect(200, 20, 50, 50), parent);
  window->makeKeyAndOrderFront();
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 40));  // 10 from the view's bottom
  EXPECT_EQ(view->log, (QStringList{"down", "up"}));
  // The view is 50 high, so a Qt y of 40 is 10 above its bottom edge; with its origin at (10, 20)
  // that makes x 10 + 5 = 15 and y 20 + 10 = 30.
  EXPECT_EQ(view->last_location, (Point{15, 30}));
  QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(5, 5));
  // A single entry also shows that the earlier click, which RecordingView kept, never came up
  // here.
  EXPECT_EQ(parent->log, (QStringList{"parent down"}));  // passed on by the default handler
}

TEST(PlatformEvents, TheActivatingClickReachesOnlyAViewThatAcceptsFirstMouse) {
  auto front = makeTitledWindow(Rect(0, 0, 200, 200));
  auto back = makeTitledWindow(Rect(300, 0, 200, 200));
  RecordingView* refuses = platform::make<RecordingView>(Rect(0, 0, 100, 200), back->contentView());
  RecordingView* accepts = platform::make<RecordingView>(Rect(100, 0, 100, 200), back->contentView());
  accepts->first_mouse = true;
  back->orderFront();
  front->makeKeyAndOrderFront();
  ASSERT_TRUE(front->isKeyWindow());
  QTest::mouseClick(refuses, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(refuses->log.isEmpty());  // the click only made the window key
  EXPECT_TRUE(back->isKeyWindow());
  QTest::mouseClick(refuses, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(refuses->log, (QStringList{"down", "up"}));
  // Takes key status away from back again, or the next click would not be an activating one and
  // would prove nothing about first_mouse.
  front->makeKeyAndOrderFront();
  QTest::mouseClick(accepts, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(accepts->log, (QStringList{"down", "up"}));
}

// While an alert runs modal, the window beneath it may still be activated by the window manager
// (a window mapped late is given the focus): it must not become key, or the click on the alert's
// button would be taken as the click that activates the alert, and lost.
TEST(PlatformEvents, AWindowBlockedByAModalRunNeverBecomesKeySoTheAlertsClickCounts) {
  platform::Application* app = platform::Application::shared();
  auto beneath = makeTitledWindow(Rect(0, 0, 300, 300));
  auto alert = makeTitledWindow(Rect(50, 50, 200, 100));
  RecordingView* button = platform::make<RecordingView>(Rect(0, 0, 100, 50), alert->contentView());
  beneath->makeKeyAndOrderFront();
  QStringList log;
  // Queued before the run starts and only for the modal panel mode, so the block executes inside
  // runModalForWindow() below, which holds this function until stopModalWithCode(3).
  platform::RunLoop::main()->perform([&] {
    beneath->activateWindow();
    peltrix_test::drainEvents();
    // Sent by hand so that the window's activation handling runs even where activateWindow() has
    // no effect on the test platform.
    QEvent change(QEvent::ActivationChange);
    QCoreApplication::sendEvent(beneath.get(), &change);
    log << (alert->isKeyWindow() ? "alert key" : "alert not key");
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    log << button->log;
    app->stopModalWithCode(3);
  }, {QString::fromLatin1(platform::kModalPanelRunLoopMode)}, 0);
  EXPECT_EQ(app->runModalForWindow(alert.get()), 3);
  EXPECT_EQ(log, (QStringList{"alert key", "down", "up"}));
}

TEST(PlatformEvents, TrackingAreasHearMotionAcrossThemNotAViewAppearingUnderTheCursor) {
  auto window = makeTitledWindow(Rect(0, 0, 300, 200));
  window->makeKeyAndOrderFront();
  RecordingView* view = platform::make<RecordingView>(Rect(100, 50, 100, 100), window->contentView());
  view->addTrackingArea(std::make_shared<platform::TrackingArea>(
      view->bounds(), platform::kTrackingMouseEnteredAndExited | platform::kTrackingActiveAlways, view));
  // Puts the pointer outside the view first, so that the next move is a crossing. In Qt's terms
  // the view covers x 100 to 200 and y 200 - 50 - 100 = 50 to 150.
  QTest::mouseMove(window->contentView(), QPoint(10, 10));
  QTest::mouseMove(window->contentView(), QPoint(150, 100));  // into the view
  QTest::mouseMove(window->contentView(), QPoint(160, 110));  // still inside
  QTest::mouseMove(window->contentView(), QPoint(290, 100));  // out again
  EXPECT_EQ(view->log, (QStringList{"entered", "exited"}));
  // A view that appears under the resting pointer hears nothing.
  RecordingView* late = platform::make<RecordingView>(Rect(250, 50, 50, 100), window->contentView());
  late->addTrackingArea(std::make_shared<platform::TrackingArea>(
      late->bounds(), platform::kTrackingMouseEnteredAndExited | platform::kTrackingMouseMoved |
                          platform::kTrackingActiveAlways, late));
  late->show();
  // Gives an enter event caused by the view's appearance time to arrive, so the empty log means
  // something.
  peltrix_test::drainEvents();
  EXPECT_TRUE(late->log.isEmpty());
  QTest::mouseMove(window->contentView(), QPoint(291, 101));
  EXPECT_EQ(late->log, (QStringList{"entered", "moved"}));
}

TEST(PlatformEvents, KeyCodesAndModifierBitsFollowTheTable) {
  struct Case { int key; Qt::KeyboardModifiers modifiers; quint16 code; quint64 flags; };
  const Case cases[] = {
      {Qt::Key_Return, Qt::NoModifier, 36, 0},
      {Qt::Key_Tab, Qt::NoModifier, 48, 0},
      {Qt::Key_Escape, Qt::NoModifier, 53, 0},
      {Qt::Key_Enter, Qt::KeypadModifier, 76, platform::kNumericPadKeyMask},
      {Qt::Key_Left, Qt::NoModifier, 123, 0},
      {Qt::Key_Right, Qt::NoModifier, 124, 0},
      {Qt::Key_Down, Qt::NoModifier, 125, 0},
      {Qt::Key_Up, Qt::NoModifier, 126, 0},
      {Qt::Key_A, Qt::ShiftModifier, 0, 0x20000},
      {Qt::Key_C, Qt::ControlModifier, 8, 0x40000},
      {Qt::Key_V, Qt::AltModifier, 9, 0x80000},
      {Qt::Key_Q, Qt::MetaModifier, 12, 0x100000},
  };
  auto window = makeTitledWindow(Rect(0, 0, 100, 100));
  RecordingView* view = platform::make<RecordingView>(Rect(0, 0, 100, 100), window->contentView());
  // Has to be set before makeFirstResponder(), since this view refuses first responder status by
  // default.
  view->accepts_first_responder = true;
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(window->makeFirstResponder(view));
  for (const Case& c : cases) {
    EXPECT_EQ(platform::macKeyCodeForQtKey(c.key, c.modifiers & Qt::KeypadModifier), c.code) << c.key;
    EXPECT_EQ(platform::modifierFlagsForQt(c.modifiers), c.flags) << c.key;
    view->log.clear();
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
    QCoreApplication::sendEvent(window->contentView(), &press);  // any view: the first responder hears it
    EXPECT_EQ(view->log, (QStringList{QStringLiteral("key %1 %2").arg(c.code).arg(c.flags, 0, 16)}));
  }
}

// The due times, in seconds: the default-mode work at 0.1 is held back, the inner run opens at
// 0.5, the abort ends it at 2.0, and the stop queued after that comes 1.0 later, at about 3.0, to
// end the outer run with 7.
TEST(PlatformEvents, NestedModalRunsBlockTheirCallerWhileCommonTimersFire) {
  peltrix_test::FakePlatformClock clock;
  platform::Application* app = platform::Application::shared();
  auto outer = makeTitledWindow(Rect(0, 0, 100, 100));
  auto inner = makeTitledWindow(Rect(0, 0, 50, 50));
  QStringList log;
  auto ticks = platform::Timer::timer(0.333, true, [&](platform::Timer&) {
    log << QStringLiteral("tick %1").arg(platform::RunLoop::main()->currentMode());
  });
  platform::RunLoop::main()->addTimer(ticks, QString::fromLatin1(platform::kRunLoopCommonModes));
  platform::performSelectorAfterDelay(nullptr, "x", {}, 0);  // a null target is ignored
  platform::RunLoop::main()->perform([&] { log << "default work"; }, {QString::fromLatin1(platform::kDefaultRunLoopMode)}, 0.1);
  platform::RunLoop::main()->perform([&] {
    app->runModalForWindow(inner.get());
    log << "inner ended";
    platform::RunLoop::main()->perform([&] { app->stopModalWithCode(7); }, {QString::fromLatin1(platform::kModalPanelRunLoopMode)}, 1.0);
  }, {QString::fromLatin1(platform::kModalPanelRunLoopMode)}, 0.5);
  // Due while both runs are open; it ends the inner one, the innermost, and the outer goes on.
  platform::RunLoop::main()->perform([&] { app->abortModal(); }, {QString::fromLatin1(platform::kModalPanelRunLoopMode)}, 2.0);
  // Time has to be moving before the run is entered, because this function does not get control
  // back until the run is over.
  clock.pump(100);
  const qint64 code = app->runModalForWindow(outer.get());
  log << QStringLiteral("outer ended %1").arg(code);
  // Back in the default mode the held work can run at last; its presence is asserted here because
  // indexOf() below gives -1 for a missing entry.
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return log.contains("default work"); }));
  clock.pump(0);
  // The timer repeats and its block refers to the local log, so it must not outlive this function.
  ticks->invalidate();
  // The inner run is ended by the abort (-1001) of the outer timeline; then the outer stops with 7.
  EXPECT_LT(log.indexOf("inner ended"), log.indexOf("outer ended 7")) << log.join(", ").toStdString();
  EXPECT_GT(log.indexOf("default work"), log.indexOf("outer ended 7"));
  EXPECT_TRUE(log.contains(QStringLiteral("tick %1").arg(platform::kModalPanelRunLoopMode)));
  EXPECT_EQ(app->modalWindow(), nullptr);
}

}  // namespace

#include "events_test.moc"
