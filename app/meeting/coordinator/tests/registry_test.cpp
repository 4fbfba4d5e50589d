// The window-controller registry, with test factories on a fake 1440 x 900 screen.
#include <gtest/gtest.h>

#include <QtCore/QMap>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/log_lines.h"

namespace {

using platform::Rect;

// A window controller with two views of different sizes: the window's content view and the 10 x 10
// view of its view controller. A test can therefore tell from the width which one the registry
// handed out.
class PanelController : public platform::WindowController {
  Q_OBJECT
 public:
  explicit PanelController(const Rect& content) {
    initWithWindow(platform::make<platform::Window>(content));
    window()->setContentView(platform::make<platform::View>(Rect(0, 0, content.size.width, content.size.height)));
    controller_.setView(platform::make<platform::View>(Rect(0, 0, 10, 10)));
  }
  // Q_INVOKABLE makes this callable by name through the meta-object, so a caller need not know
  // PanelController. The pointer is valid only as long as the panel, which holds the controller by
  // value.
  Q_INVOKABLE platform::ViewController* viewController() { return &controller_; }

 private:
  platform::ViewController controller_;
};

// Every registry key gets a factory that builds a PanelController and counts the call in made, so
// a test can tell a controller that was kept from one made again. The coordinator is a shared
// instance, hence the reset before and after each test.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    QVMeetingDelegate::resetSharedInstanceForTests();
    for (const QString& key : QVMeetingDelegate::registryKeys()) {
      // The key is captured by value because the factory runs later, on the first request, when
      // the loop variable is gone.
      registry()->registerWindowControllerFactory(key, [this, key] {
        ++made[key];
        // The sharing control window gets its own size, so its expected place differs from the
        // other panels' in both size and rule.
        const Rect content = key == QLatin1String("MyASStreamWindowControllerKey") ? Rect(0, 0, 200, 100)
                                                                                     : Rect(0, 0, 400, 300);
        return QVMeetingDelegate::WindowControllerRef(new PanelController(content),
                                                      [](platform::WindowController* c) { c->deleteLater(); });
      });
    }
  }
  // The factories capture this fixture, so the coordinator holding them is dropped before the
  // fixture goes. The panels' deleter only posts a deletion, so the events are drained afterwards,
  // while the fake screen still stands.
  void TearDown() override {
    QVMeetingDelegate::resetSharedInstanceForTests();
    peltrix_test::drainEvents();
  }
  static QVMeetingDelegate* registry() { return QVMeetingDelegate::sharedInstance(); }
  // Counts with hasWindowController(), which makes nothing, so counting does not change what is
  // counted.
  int registered() const {
    int count = 0;
    for (const QString& key : QVMeetingDelegate::registryKeys()) count += registry()->hasWindowController(key) ? 1 : 0;
    return count;
  }

  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
  // Factory runs by key. An empty map means that no factory has run at all, and reading with
  // value() adds no entry.
  QMap<QString, int> made;
};

TEST_F(Registry, TheNineteenKeysInTheirOrder) {
  const QStringList& keys = QVMeetingDelegate::registryKeys();
  ASSERT_EQ(keys.size(), 19);
  EXPECT_EQ(keys.first(), QStringLiteral("MyChatWindowControllerKey"));
  EXPECT_EQ(keys[3], QStringLiteral("MyMeetingWindowControllerKey"));
  EXPECT_EQ(keys[17], QStringLiteral("MyASStreamWindowControllerKey"));
  EXPECT_EQ(keys.last(), QStringLiteral("MyShareDataWindowControllerKey"));
  // The key list is closed: a key outside it is refused with false, even with a usable factory.
  EXPECT_FALSE(registry()->registerWindowControllerFactory(QStringLiteral("MyOtherWindowControllerKey"), [] {
    return QVMeetingDelegate::WindowControllerRef();
  }));
}

TEST_F(Registry, TheFirstRequestMakesCentresAndKeepsTheController) {
  platform::View* view = registry()->chatView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(registry()->chatView(), view);
  EXPECT_EQ(made.value(QStringLiteral("MyChatWindowControllerKey")), 1);
  platform::WindowController* chat = registry()->chatWindowController();
  EXPECT_EQ(chat->window()->contentView(), view);
  EXPECT_FALSE(chat->window()->isVisible());  // made, not shown
  // Across the middle, a third of the free height above.
  EXPECT_EQ(chat->window()->frame().origin.x, 520);
  // The origin is the bottom left corner. Across: (1440 - 400) / 2 = 520. Upwards: the free height
  // is 900 - 300 = 600, of which 200 stays above and 400 below.
  EXPECT_EQ(chat->window()->frame().origin.y, 400);
  ASSERT_NE(registry()->chatViewController(), nullptr);
  EXPECT_EQ(registry()->chatViewController()->view()->frame().size.width, 10);
  // Moved by the user, it is not placed again.
  chat->window()->setFrameOrigin({10, 20});
  // Only the repeated request matters here: if it placed the window again, x would be back at 520.
  registry()->chatWindowController();
  EXPECT_EQ(chat->window()->frame().origin.x, 10);
}

TEST_F(Registry, TheSharingControlWindowGoesToTheTopRight) {
  platform::WindowController* share = registry()->asstreamWindowController();
  ASSERT_NE(share, nullptr);
  // The 200 x 100 window ends at x 1380 and y 820, which leaves 60 to the right edge and 80 to the
  // top of the 1440 x 900 screen.
  EXPECT_EQ(share->window()->frame().origin.x, 1180);
  EXPECT_EQ(share->window()->frame().origin.y, 720);
}

TEST_F(Registry, AClosedPanelsKeyIsRemovedAndTheNextShowMakesANewOne) {
  registry()->showAboutWindowViewController(true);
  platform::WindowController* first = registry()->aboutWindowController();
  EXPECT_TRUE(first->window()->isVisible());
  // Moved away from the default place, so that 520 further down shows the old position is not
  // carried over to the new panel.
  first->window()->setFrameOrigin({0, 0});
  registry()->removeWindowControllerWithKey(QStringLiteral("MyAboutWindowControllerKey"));
  EXPECT_FALSE(registry()->hasWindowController(QStringLiteral("MyAboutWindowControllerKey")));
  registry()->removeWindowControllerWithKey(QStringLiteral("MyAboutWindowControllerKey"));  // not there: nothing
  registry()->showAboutWindowViewController(false);
  platform::WindowController* second = registry()->aboutWindowController();
  EXPECT_EQ(made.value(QStringLiteral("MyAboutWindowControllerKey")), 2);
  EXPECT_TRUE(second->window()->isVisible());
  // Only the addresses are compared. After its key is removed, first must not be dereferenced,
  // since the registry no longer keeps that panel.
  EXPECT_NE(second, first);
  // Placed again at its creation (its content rectangle: a shown window's frame has the margins
  // of the window manager's frame).
  EXPECT_EQ(second->window()->contentRect().origin.x, 520);
}

TEST_F(Registry, TheShowArgumentIsIgnored) {
  registry()->showCameraWindowViewController(true);
  EXPECT_TRUE(registry()->cameraWindowController()->window()->isVisible());
  registry()->cameraWindowController()->window()->orderOut();
  // Passing false after orderOut() still brings the window back, and the count of 1 shows that it
  // is the same hidden window and not a new one.
  registry()->showCameraWindowViewController(false);
  EXPECT_TRUE(registry()->cameraWindowController()->window()->isVisible());
  EXPECT_EQ(made.value(QStringLiteral("MyCameraWindowControllerKey")), 1);
}

TEST_F(Registry, KeysThatAnswerNothing) {
  EXPECT_EQ(registry()->getWindowControllerWithKey(QString()), nullptr);
  EXPECT_EQ(registry()->getWindowControllerWithKey(QStringLiteral("")), nullptr);
  // Keys are matched whole: this one lacks only the final "Key" and still finds nothing.
  EXPECT_EQ(registry()->getWindowControllerWithKey(QStringLiteral("MyChatWindowController")), nullptr);
  EXPECT_EQ(registry()->viewWithKey(QStringLiteral("NoSuchKey")), nullptr);
  registry()->showWindowWithKey(QStringLiteral("NoSuchKey"));
  EXPECT_FALSE(registry()->hasWindowController(QString()));
  EXPECT_EQ(registered(), 0);
  EXPECT_TRUE(made.isEmpty());
  // A key without a factory, or a factory answering nil, registers nothing and asks again.
  registry()->registerWindowControllerFactory(QStringLiteral("MyLeaveWindowControllerKey"), nullptr);
  // Registering nullptr replaced the factory from SetUp(), which would otherwise have made a panel
  // here.
  EXPECT_EQ(registry()->leaveWindowController(), nullptr);
  int asked = 0;
  registry()->registerWindowControllerFactory(QStringLiteral("MyLeaveWindowControllerKey"), [&] {
    ++asked;
    return QVMeetingDelegate::WindowControllerRef();
  });
  EXPECT_EQ(registry()->leaveView(), nullptr);
  EXPECT_EQ(registry()->leaveViewController(), nullptr);
  registry()->showLeaveWindowViewController(true);
  // The view, the view controller and the show request each ran the factory once: a null result is
  // not remembered, so the next request tries again.
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(registered(), 0);
}

TEST_F(Registry, HasWindowControllerNeverCreates) {
  EXPECT_FALSE(registry()->hasWindowController(QStringLiteral("MyLeaveWindowControllerKey")));
  // Asked twice, because a first query that created the controller as a side effect would show up
  // in the second answer.
  EXPECT_FALSE(registry()->hasWindowController(QStringLiteral("MyLeaveWindowControllerKey")));
  EXPECT_TRUE(made.isEmpty());
}

// Showing depends on the controller set with setMeetingWindowController(), not on the registry
// entry. Before that, a show request neither runs the factory nor reveals a controller already
// made through mainMeetingWindowController().
TEST_F(Registry, TheMeetingWindowShowsOnlyOnceItsPropertyIsSet) {
  registry()->showMeetingWindowViewController(true);
  EXPECT_TRUE(made.isEmpty());
  platform::WindowController* meeting = registry()->mainMeetingWindowController();
  EXPECT_EQ(made.value(QStringLiteral("MyMeetingWindowControllerKey")), 1);
  registry()->showMeetingWindowViewController(true);
  EXPECT_FALSE(meeting->window()->isVisible());
  registry()->setMeetingWindowController(meeting);
  registry()->showMeetingWindowViewController(false);
  EXPECT_TRUE(meeting->window()->isVisible());
}

TEST_F(Registry, TerminationLogsAndHandsOver) {
  peltrix_test::LogLines log;
  QVariant sender;
  registry()->setTerminateHandler([&](const QVariant& s) { sender = s; });
  registry()->invokeTerminateApplictaion(QVariant(QStringLiteral("menu")));
  // The whole list is compared, so this must be the only line logged since log was created, with
  // the spelling exactly as the coordinator writes it.
  EXPECT_EQ(log.lines(), QStringList{"invoke Terminate Applictaion!"});
  EXPECT_EQ(sender.toString(), QStringLiteral("menu"));
}

}  // namespace

#include "registry_test.moc"
