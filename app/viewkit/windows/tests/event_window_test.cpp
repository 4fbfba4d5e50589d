/*
 * Checks QVEventWindow from outside by recording who gets what. Events go in either straight
 * through sendEvent or as Qt test input; Target logs what reaches the view, Controllers logs what
 * it was asked and gives a fixed answer, and comparing the two logs shows the routing. The window,
 * full-screen and close delegates are tested in the same record-then-compare way, while the
 * idle-cursor test steps a fake clock. The user default and the mouse location override outlive a
 * window, so the tests that set them clear them again at their end.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/platform/appkit/class_registry.h"
#include "app/platform/appkit/cursor.h"
#include "app/platform/appkit/event.h"
#include "app/platform/appkit/view.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/viewkit/windows/event_window.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;

// Lists compared as text (Qt's comparison of two empty lists trips the sanitizer).
QString types(const QList<int>& list) {
  QStringList out;
  for (int t : list) out << QString::number(t);
  return out.join(',');
}

// The window is made by class name through the registry and the caller owns it. If the object made
// were of another class, qobject_cast would give null instead of a wrongly typed pointer.
std::unique_ptr<QVEventWindow> makeEventWindow(const Rect& content = Rect(100, 100, 300, 200)) {
  platform::Window* w = platform::ClassRegistry::makeWindow(QStringLiteral("QVEventWindow"), content, 15,
                                                            platform::kBackingStoreBuffered, true);
  return std::unique_ptr<QVEventWindow>(qobject_cast<QVEventWindow*>(w));
}

// The view every routed event is aimed at: it logs what the standard dispatch brought it.
class Target : public platform::View {
  Q_OBJECT
 public:
  // Type numbers in arrival order; sendAll empties the list before each round.
  QList<int> reached;
  void note(const Event* e) { reached << int(e->type); }
  void mouseDown(const Event* e) override { note(e); }
  void mouseUp(const Event* e) override { note(e); }
  void rightMouseDown(const Event* e) override { note(e); }
  void rightMouseUp(const Event* e) override { note(e); }
  void mouseMoved(const Event* e) override { note(e); }
  // The only drag handler here. The routing test expects types 6, 7 and 27 in the log, so every
  // button's drag has to end in this method.
  void mouseDragged(const Event* e) override { note(e); }
  void mouseEntered(const Event* e) override { note(e); }
  void mouseExited(const Event* e) override { note(e); }
  void scrollWheel(const Event* e) override { note(e); }
  void keyDown(const Event* e) override { note(e); }
  void keyUp(const Event* e) override { note(e); }
  void flagsChanged(const Event* e) override { note(e); }
  // The routing test makes this view first responder so that key events have a place to land, and
  // a view that declined the role could not get them.
  bool acceptsFirstResponder() const override { return true; }
  bool acceptsFirstMouse(const Event*) const override { return true; }
};

// Answers every message with one value; `implemented` false leaves them all unimplemented.
class Controllers : public QVMeetingWindowMouseEventDelegate, public QVMeetingWindowKeyEventDelegate {
 public:
  bool answer = true;
  bool implemented = true;
  QList<int> asked;
  // All the delegate methods funnel through here. An empty optional stands for a message the
  // delegate does not implement, and it leaves no trace in the log; YES and NO are both logged
  // before the answer is given.
  std::optional<bool> take(const Event* e) {
    if (!implemented) return std::nullopt;
    asked << int(e->type);
    return answer;
  }
  std::optional<bool> theMouseDown(const Event* e) override { return take(e); }
  std::optional<bool> theMouseUp(const Event* e) override { return take(e); }
  std::optional<bool> theRightMouseDown(const Event* e) override { return take(e); }
  std::optional<bool> theRightMouseUp(const Event* e) override { return take(e); }
  std::optional<bool> theMouseMove(const Event* e) override { return take(e); }
  std::optional<bool> theMouseDragged(const Event* e) override { return take(e); }
  std::optional<bool> theRightMouseDragged(const Event* e) override { return take(e); }
  std::optional<bool> theMouseEntered(const Event* e) override { return take(e); }
  std::optional<bool> theMouseExited(const Event* e) override { return take(e); }
  std::optional<bool> theScrollWheel(const Event* e) override { return take(e); }
  std::optional<bool> theKeyDown(const Event* e) override { return take(e); }
  std::optional<bool> theKeyUp(const Event* e) override { return take(e); }
  std::optional<bool> theFlagsChanged(const Event* e) override { return take(e); }
};

// Sends types 1 to 27 once per case. A type answered with YES must be missing from the view's log,
// while NO or a missing implementation must leave the standard dispatch as it is.
TEST(QVEventWindow, EveryEventTypeGoesToItsControllerFirstAndOnOnlyWhenNotTaken) {
  auto window = makeEventWindow();
  auto* target = platform::make<Target>(Rect(0, 0, 300, 200), window->contentView());
  window->makeKeyAndOrderFront();
  window->makeFirstResponder(target);
  Controllers controllers;
  window->setMouseController(&controllers);
  // Setting the controller is not enough: the two keys-off cases expect types 10 to 12 to pass it
  // by until handleKeyEvents is called.
  window->setKeyController(&controllers);  // not switched on yet

  // Kept in ascending order, which is the order sendAll uses, because the controllers' log is
  // compared without sorting.
  const QList<int> mouse_types = {1, 2, 3, 4, 5, 6, 7, 8, 9, 22};
  const QList<int> key_types = {10, 11, 12};
  auto sendAll = [&] {
    controllers.asked.clear();
    target->reached.clear();
    for (int type = 1; type <= 27; ++type) {
      Event e;
      e.type = EventType(type);
      // The event is built by hand and gets no position, so its window and the view it hits are
      // named directly.
      e.window = window.get();
      e.hitView = target;
      window->sendEvent(&e);
    }
  };
  QList<int> all;
  for (int type = 1; type <= 27; ++type) all << type;
  QList<int> untargeted;
  // 13 to 21 and 23 to 27 are the types neither controller is ever asked about; 22 is skipped
  // because it belongs to mouse_types.
  for (int type = 13; type <= 21; ++type) untargeted << type;
  untargeted << 23 << 24 << 25 << 26 << 27;
  // The standard dispatch brings the view what it handles of the rest.
  auto delivered = [&](const QList<int>& through) {
    // Keeps only the types that Target can log. From untargeted just 27 survives, so the case with
    // YES and keys on expects "27", and the one with YES and keys off expects "10,11,12,27".
    QList<int> out;
    for (int t : through) {
      // 27, the other button's drag, arrives as a drag.
      if (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 22, 27}.contains(t)) out << t;
    }
    return out;
  };

  struct Case {
    const char* name;
    bool implemented, answer, keys_on;
    QList<int> asked, reached;
  };
  // The order matters: keys_on switches key handling on and nothing in the loop switches it off
  // again, so the keys-off cases have to come first.
  const Case cases[] = {
      {"answers YES, keys off", true, true, false, mouse_types, delivered(key_types + untargeted)},
      {"answers NO, keys off", true, false, false, mouse_types, delivered(all)},
      {"not implemented", false, true, true, {}, delivered(all)},
      {"answers YES, keys on", true, true, true, QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 22},
       delivered(untargeted)},
  };
  for (const Case& c : cases) {
    controllers.implemented = c.implemented;
    controllers.answer = c.answer;
    if (c.keys_on) window->handleKeyEvents(&controllers);
    sendAll();
    EXPECT_EQ(types(controllers.asked), types(c.asked)) << c.name;
    // Arrival order at the view is left open, but sorting keeps duplicates, so an event delivered
    // twice still fails the comparison.
    std::sort(target->reached.begin(), target->reached.end());
    EXPECT_EQ(types(target->reached), types(c.reached)) << c.name;
  }
  EXPECT_TRUE(window->isHandleKeyEvents());
  EXPECT_EQ(window->keyController(), &controllers);
}

TEST(QVEventWindow, ASwallowedPressNeitherActivatesNorDragsTheWindow) {
  auto window = makeEventWindow();
  auto other = makeEventWindow(Rect(500, 100, 100, 100));
  window->makeKeyAndOrderFront();
  // Fronted last, so this window is key. Should the swallowed press activate the first window,
  // this one would lose that status, which is what the check below looks for.
  other->makeKeyAndOrderFront();
  Controllers controllers;
  window->setMouseController(&controllers);
  platform::View* background = window->contentView();
  QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(50, 50));
  // Press and release are each offered to the controller, and both are swallowed.
  EXPECT_EQ(types(controllers.asked), "1,2");
  EXPECT_TRUE(other->isKeyWindow());
  EXPECT_EQ(window->backgroundMovesStarted(), 0);
  controllers.answer = false;
  QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(50, 50));  // activates only
  // The window is key by now, so this press starts a move. The click before it only activated the
  // window, which is why the count is 1 and not 2.
  QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(window->backgroundMovesStarted(), 1);  // the press reached the background
}

// A window delegate that is a responder has keyDown: and keyUp:; a plain one has neither.
class ResponderDelegate : public QObject, public platform::WindowDelegate, public platform::Responder {
 public:
  QStringList keys;
  void keyDown(const Event*) override { keys << "down"; }
  void keyUp(const Event*) override { keys << "up"; }
};

TEST(QVEventWindow, KeysGoToTheWindowDelegateOnlyWithTheUserDefaultAndTheSwitchOn) {
  auto window = makeEventWindow();
  window->makeKeyAndOrderFront();
  // With the window itself as first responder, no view takes the key press before the window
  // handles it.
  window->makeFirstResponder(window.get());
  ResponderDelegate delegate;
  window->setDelegate(&delegate);
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  auto press = [&] {
    QTest::keyClick(window.get(), Qt::Key_A);
  };
  struct Case {
    bool user_default, switch_on;
    QStringList keys;
  };
  // Each condition is tried alone first and must give no calls; only both together bring the
  // delegate a down and an up.
  for (const Case& c : {Case{false, true, {}}, Case{true, false, {}}, Case{true, true, {"down", "up"}}}) {
    delegate.keys.clear();
    defaults.setBool(c.user_default, QString::fromLatin1(kHandleKeyEventsDefault));
    window->setHandleKeyEvents(c.switch_on);
    press();
    EXPECT_EQ(delegate.keys, c.keys) << c.user_default << c.switch_on;
  }
  // The delegate is declared after the window and so is destroyed first; detaching it keeps the
  // window from holding a dead pointer.
  window->setDelegate(nullptr);
  // The standard defaults are shared by the whole process, so a value left here would carry over
  // into later tests.
  defaults.removeObjectForKey(QString::fromLatin1(kHandleKeyEventsDefault));
}

// Fills both delegate roles with a single log, so that the order of the two calls can be compared.
class FullScreenTold : public QObject, public QVFullScreenWindowDelegate, public platform::WindowDelegate {
 public:
  QStringList log;
  bool toggleFullScreen(QObject*, platform::Window* w) override {
    // The state is read during the call: "full 0" proves that the window has not switched yet.
    log << QStringLiteral("told, full %1").arg(w->inFullScreen());
    return true;
  }
  void windowWillEnterFullScreen(const platform::Notification&) override { log << "will enter"; }
};

TEST(QVEventWindow, TheFullScreenDelegateIsToldBeforeTheToggleWhichRunsWithoutOneToo) {
  auto window = makeEventWindow();
  window->makeKeyAndOrderFront();
  FullScreenTold told;
  window->setFullDelegate(&told);
  window->setDelegate(&told);
  window->toggleFullScreen(nullptr);
  // Only the first two entries count, so whatever is logged later in the transition does not
  // matter.
  EXPECT_EQ(told.log.mid(0, 2), (QStringList{"told, full 0", "will enter"}));
  peltrix_test::drainEvents();
  EXPECT_TRUE(window->inFullScreen());
  window->setDelegate(nullptr);
  {
    FullScreenTold gone;
    window->setFullDelegate(&gone);
  }  // weak: a delegate that went away is not called
  // With no full-screen delegate left the toggle must still run, here back out of full screen.
  window->toggleFullScreen(nullptr);
  peltrix_test::drainEvents();
  EXPECT_FALSE(window->inFullScreen());
}

TEST(QVEventWindow, AnIdleCursorInsideTheFrameHidesAfterTwoSecondsAndMotionRestartsTheDelay) {
  // Declared before the window, so the fake time is in place when the window is built and outlasts
  // it.
  peltrix_test::FakePlatformClock clock;
  auto window = makeEventWindow(Rect(100, 100, 300, 200));
  window->setAcceptsMouseMovedEvents(true);
  window->setWillHideMouse(true);
  window->makeKeyAndOrderFront();
  peltrix_test::drainEvents();
  // Goes in steps of 100 ms and drains after each, so work posted by a timer runs near its due
  // time instead of after one big jump; advance(1900) takes 19 steps.
  auto advance = [&](double ms) {
    for (double done = 0; done < ms; done += 100) {
      clock.advanceMs(100);
      peltrix_test::drainEvents();
    }
  };
  // Each call ends at 30, 30, so the next one begins with a real change of position.
  auto move = [&] {
    QTest::mouseMove(window.get(), QPoint(20, 20));
    QTest::mouseMove(window.get(), QPoint(30, 30));
  };
  // The content spans x from 100 to 400, so 150 lies inside and the 50 used further down lies
  // outside.
  Event::setMouseLocationOverride(Point{150, 150});  // inside the frame
  move();
  advance(1900);
  EXPECT_FALSE(platform::Cursor::isHidden());
  move();  // restarts the delay
  advance(1900);
  EXPECT_FALSE(platform::Cursor::isHidden());
  // 3800 ms have passed since the first motion but only 1900 since the second, so the cursor was
  // still shown; these 200 bring the idle time to 2100 and past the limit.
  advance(200);
  EXPECT_TRUE(platform::Cursor::isHidden());
  move();  // shows it again
  EXPECT_FALSE(platform::Cursor::isHidden());
  // Set after the motion, when the delay is already running, so the later resting place is what
  // keeps the cursor visible.
  Event::setMouseLocationOverride(Point{50, 50});  // resting outside the frame
  advance(2500);
  EXPECT_FALSE(platform::Cursor::isHidden());
  // The position is inside again and the wait is long enough, so only the switch can keep the
  // cursor shown.
  window->setWillHideMouse(false);
  Event::setMouseLocationOverride(Point{150, 150});
  move();
  advance(2500);
  EXPECT_FALSE(platform::Cursor::isHidden());
  Event::setMouseLocationOverride(std::nullopt);
}

class CloseTold : public QVMeetingWindowCloseDelegate {
 public:
  int told = 0;
  bool willCloseWindow(platform::Window*) override {
    ++told;
    return true;
  }
};

// Runs both initialisers, with and without a screen, through the same checks, so a default set in
// just one of them shows up.
TEST(QVEventWindow, BothInitialisersGiveOneStateAndTheCloseNoticeIsToldOnce) {
  const Rect content(40, 50, 320, 240);
  auto a = std::make_unique<QVEventWindow>();
  a->initWithContentRect(content, 3, platform::kBackingStoreBuffered, true);
  auto b = std::make_unique<QVEventWindow>();
  const platform::Screen screen = *platform::Screen::mainScreen();
  b->initWithContentRect(content, 3, platform::kBackingStoreBuffered, true, &screen);
  for (QVEventWindow* w : {a.get(), b.get()}) {
    EXPECT_EQ(w->initialFrame(), content);
    EXPECT_EQ(w->styleMask(), 3u);
    EXPECT_TRUE(w->hasShadow());
    EXPECT_TRUE(w->isMovableByWindowBackground());
    EXPECT_FALSE(w->willHideMouse());
    EXPECT_FALSE(w->notifiedClosing());
    EXPECT_FALSE(w->notifiedFrameChanged());
    EXPECT_EQ(w->fullDelegate(), nullptr);
    EXPECT_EQ(w->mouseController(), nullptr);
    EXPECT_TRUE(w->canBecomeKeyWindow() && w->canBecomeMainWindow() && w->acceptsFirstResponder());
  }
  // A plain AppKit window without a title bar refuses to become key; this class must accept
  // whatever its style.
  auto borderless = std::make_unique<QVEventWindow>();
  borderless->initWithContentRect(content, platform::kWindowStyleMaskBorderless);
  EXPECT_TRUE(borderless->canBecomeKeyWindow());

  CloseTold told;
  a->setCloseDelegate(&told);
  // The notice is delivered by hand, twice, without closing anything. The flag, false after
  // initialising, is set by then, and the delegate must have heard of it once.
  a->windowWillClose({});
  a->windowWillClose({});
  EXPECT_EQ(told.told, 1);
  EXPECT_TRUE(a->notifiedClosing());
}

}  // namespace

#include "event_window_test.moc"
