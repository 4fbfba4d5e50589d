// The coordinator's alerts over the real alert window: colours, buttons and their codes, the
// default window before and after the join, modal and sheet returns, and no window at all.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/application.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/foundation/run_loop.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/windows/alert_window_controller.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_screens.h"

namespace {

using platform::Color;
using platform::Rect;
using platform::Window;

// Drives the coordinator's alert methods against real windows and checks the colours, the
// completion codes and which window carries the alert. Each test starts from reset center and
// delegate singletons, and those that need a window register a plain one under the key by which
// the coordinator finds it. A sheet returns to the test at once, so its view is read from
// attachedSheet and closed from the test body. A modal show blocks, so whileModal has to plant the
// closing work beforehand.
class TestWindowController : public platform::WindowController {
  Q_OBJECT
 public:
  TestWindowController() {
    initWithWindow(platform::make<Window>(Rect(100, 100, 600, 400)));
    window()->setContentView(platform::make<platform::View>(Rect(0, 0, 600, 400)));
  }
};

// Gives null both for no window and for a window whose content is some other view, so one
// ASSERT_NE in the caller covers both.
QVMeetingAlertView* viewOf(Window* alert_window) {
  return alert_window != nullptr ? qobject_cast<QVMeetingAlertView*>(alert_window->contentView()) : nullptr;
}

// Work inside the next modal run.
void whileModal(std::function<void()> work) {
  // The timer is added for the modal panel mode alone, so it waits until a modal loop runs, then
  // fires once without delay. Call this before the blocking show, and let the work close the
  // alert, since the show does not return until then.
  platform::RunLoop::main()->addTimer(
      platform::Timer::timer(0, false, [work = std::move(work)](platform::Timer&) { work(); }),
      QString::fromLatin1(platform::kModalPanelRunLoopMode));
}

class MeetingAlerts : public ::testing::Test {
 protected:
  void SetUp() override {
    QVMeetingCenter::resetSharedInstanceForTests();
    QVMeetingDelegate::resetSharedInstanceForTests();
  }
  void TearDown() override {
    // The reverse of SetUp: the delegate goes before the center. The drain comes last because the
    // controllers are released through deleteLater, which needs the event loop.
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    peltrix_test::drainEvents();
  }
  static QVMeetingDelegate* coordinator() { return QVMeetingDelegate::sharedInstance(); }
  // A shown window registered under `key`.
  Window* registerWindow(const QString& key) {
    // This only stores the factory; the controller is obtained by the lookup that follows. The raw
    // window pointer handed back belongs to that controller, so it must not be used after the
    // coordinator is reset.
    coordinator()->registerWindowControllerFactory(key, [] {
      return QVMeetingDelegate::WindowControllerRef(new TestWindowController(),
                                                    [](platform::WindowController* c) { c->deleteLater(); });
    });
    Window* w = coordinator()->getWindowControllerWithKey(key)->window();
    w->makeKeyAndOrderFront();
    peltrix_test::drainEvents();
    return w;
  }

  // As a member it exists before SetUp and outlasts TearDown. The test windows, at 100, 100 and
  // 600 by 400, lie wholly within its 1440 by 900.
  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
};

TEST_F(MeetingAlerts, TheThreeFormsColourTheirTextsAndASheetReturnsAtOnce) {
  Window* login = registerWindow(QStringLiteral("MyLoginWindowControllerKey"));
  // The divisor must be a floating-point number: 195 / 255 in integers would be 0, where 195 /
  // 255.0 is about 0.765.
  const Color red = Color::colorWithDeviceRed(195 / 255.0, 42 / 255.0, 50 / 255.0, 1);
  const Color blue = Color::colorWithDeviceRed(128 / 255.0, 147 / 255.0, 208 / 255.0, 1);
  using Show = void (QVMeetingDelegate::*)(const QString&, const QString&, const QStringList&,
                                           const QVMeetingDelegate::AlertCompletion&, Window*, bool);
  struct Case {
    Show show;
    // When this is true the colour after it is ignored, and the text is compared with that of an
    // untouched alert view.
    bool message_default;
    Color message;
    bool informative_default;
    Color informative;
  };
  for (const Case& c : {Case{&QVMeetingDelegate::showWindowAlertSheetMessage, true, {}, true, {}},
                        Case{&QVMeetingDelegate::showWindowAlertSheetWarning, true, {}, false, blue},
                        Case{&QVMeetingDelegate::showWindowAlertSheetErrored, false, red, false, red}}) {
    // Supplies the default colours, so the test need not spell them out. No window takes this
    // view, hence the delete by hand once both colours are copied.
    const QVMeetingAlertView* plain = QVMeetingAlertView::alertView(Rect(0, 0, 480, 150), "m", "i", "OK");
    const Color default_message = plain->messageView()->textColor();
    const Color default_informative = plain->informativeView()->textColor();
    delete plain;
    QList<qint64> codes;
    (coordinator()->*c.show)(QStringLiteral("更新失败"), QStringLiteral("请稍后再试"), {QStringLiteral("确定")},
                             [&](qint64 code) { codes << code; }, login, true);
    EXPECT_TRUE(codes.isEmpty());  // a sheet: the operation returned before any close
    QVMeetingAlertView* view = viewOf(login->attachedSheet());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->messageView()->textColor(), c.message_default ? default_message : c.message);
    EXPECT_EQ(view->informativeView()->textColor(), c.informative_default ? default_informative : c.informative);
    view->defaultButtonDidPressed();
    // Checked before the drain: the completion has to run within the press itself, and once only.
    EXPECT_EQ(codes, QList<qint64>{-1000});
    peltrix_test::drainEvents();
    EXPECT_EQ(QVAlertWindowController::registeredCount(), 0);
  }
}

TEST_F(MeetingAlerts, AModalAlertReturnsOnceClosedWithTheCodeOfWhatClosedIt) {
  Window* login = registerWindow(QStringLiteral("MyLoginWindowControllerKey"));
  enum Press { kDefault, kAlternate, kOther, kEscape, kReturn };
  struct Case {
    Press press;
    // The buttons count down from -1000 in the order of their titles. Return gives the default
    // button's code, and Escape gives 0, which belongs to no button.
    qint64 code;
  };
  for (const Case& c : {Case{kDefault, -1000}, Case{kAlternate, -1001}, Case{kOther, -1002}, Case{kEscape, 0},
                        Case{kReturn, -1000}}) {
    QList<qint64> codes;
    QStringList shown;
    whileModal([&] {
      // The show hands out no window while it blocks, so the alert is taken from the application.
      Window* alert = platform::Application::shared()->modalWindow();
      QVMeetingAlertView* view = viewOf(alert);
      ASSERT_NE(view, nullptr);
      for (MyStateButton* b : {view->defaultButton(), view->alternateButton(), view->otherButton()}) {
        // A missing or hidden button is noted as a dash, so it shows up in the comparison of
        // titles below.
        shown << (b != nullptr && !b->isHidden() ? b->title() : QStringLiteral("-"));
      }
      switch (c.press) {
        case kDefault: view->defaultButton()->performClick(); break;
        case kAlternate: view->alternateButton()->performClick(); break;
        case kOther: view->otherButton()->performClick(); break;
        case kEscape: QTest::keyClick(alert, Qt::Key_Escape); break;
        case kReturn: QTest::keyClick(alert, Qt::Key_Return); break;
      }
    });
    // Four titles: the fourth is dropped.
    coordinator()->showMainWindowAlertModelMessage(QStringLiteral("结束会议"), QStringLiteral("是否结束？"),
                                                   {"A", "B", "C", "D"}, [&](qint64 code) { codes << code; });
    EXPECT_EQ(codes, QList<qint64>{c.code}) << int(c.press);  // already run when the show returned
    EXPECT_EQ(shown, (QStringList{"A", "B", "C"}));
  }
  EXPECT_TRUE(login->isVisible());
}

TEST_F(MeetingAlerts, TheDefaultWindowIsTheLoginWindowBeforeTheJoinAndTheMeetingWindowAfter) {
  Window* login = registerWindow(QStringLiteral("MyLoginWindowControllerKey"));
  Window* meeting = registerWindow(QStringLiteral("MyMeetingWindowControllerKey"));
  // The meeting window is already registered and was brought to the front last, yet the login
  // window is chosen: neither fact counts as a join.
  EXPECT_EQ(coordinator()->defualtModalWindow(), login);
  coordinator()->showMainWindowAlertSheetMessage("a", "b", {}, nullptr);
  ASSERT_NE(login->attachedSheet(), nullptr);
  // No titles: the panel's own single button, reported as the default one.
  QList<qint64> codes;
  // The completion given was null, so this press also checks that closing works without one.
  viewOf(login->attachedSheet())->defaultButtonDidPressed();
  peltrix_test::drainEvents();

  // A user ID in the center is what makes the coordinator treat the meeting as joined; no window
  // changes here.
  QVMeetingCenter::sharedInstance()->setMyUserID(42);
  EXPECT_EQ(coordinator()->defualtModalWindow(), meeting);
  coordinator()->showMainWindowAlertSheetMessage("a", "b", {"OK"}, [&](qint64 code) { codes << code; });
  // The first sheet was closed and drained above, so a sheet found here could only be the new
  // alert on the wrong window.
  EXPECT_EQ(login->attachedSheet(), nullptr);
  ASSERT_NE(meeting->attachedSheet(), nullptr);
  QTest::keyClick(meeting->attachedSheet(), Qt::Key_Escape);
  EXPECT_EQ(codes, QList<qint64>{0});
}

// A question whose cause went is taken off: the open alert of that message closes as its close
// box would, once; another message's stays.
TEST_F(MeetingAlerts, AnOpenAlertIsClosedByItsMessage) {
  Window* meeting = registerWindow(QStringLiteral("MyMeetingWindowControllerKey"));
  QVMeetingCenter::sharedInstance()->setMyUserID(42);
  QList<qint64> codes;
  coordinator()->showMainWindowAlertSheetMessage("问题", "", {"打开", "暂不打开"}, [&](qint64 code) { codes << code; });
  ASSERT_NE(meeting->attachedSheet(), nullptr);
  coordinator()->closeMainWindowAlerts(QStringLiteral("另一个"));
  EXPECT_NE(meeting->attachedSheet(), nullptr);
  EXPECT_TRUE(codes.isEmpty());
  coordinator()->closeMainWindowAlerts(QStringLiteral("问题"));
  EXPECT_EQ(codes, QList<qint64>{0});
  // The sheet is gone as soon as the call returns; only the count of registered controllers is
  // checked after a drain.
  EXPECT_EQ(meeting->attachedSheet(), nullptr);
  peltrix_test::drainEvents();
  EXPECT_EQ(QVAlertWindowController::registeredCount(), 0);
  // With no alert of that message left, a second call does nothing, and the list still holds its
  // single 0.
  coordinator()->closeMainWindowAlerts(QStringLiteral("问题"));
  EXPECT_EQ(codes, QList<qint64>{0});
}

TEST_F(MeetingAlerts, WithNoWindowAtAllTheAlertIsMadeNotShownAndTheCompletionNeverRuns) {
  int calls = 0;
  EXPECT_EQ(coordinator()->defualtModalWindow(), nullptr);  // no login window registered
  // The modal form is used on purpose: with a window it would block here, as nothing is planted to
  // close it.
  coordinator()->showMainWindowAlertModelMessage("连接失败", "网络错误", {"确认"}, [&](qint64) { ++calls; });
  EXPECT_EQ(platform::Application::shared()->modalDepth(), 0);
  // Gives a completion that was merely postponed the chance to run before the count is checked.
  peltrix_test::drainEvents();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(QVAlertWindowController::registeredCount(), 0);
}

}  // namespace

#include "alerts_test.moc"
