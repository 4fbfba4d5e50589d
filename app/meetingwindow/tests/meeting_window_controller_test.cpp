// The meeting window controller: the one window made through the coordinator's registry, its
// settings and content, the window notifications with their dictionaries (queued, never inside
// the delegate call), and the resize clamp.
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <memory>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_view_controller.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/foundation/notification_center.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/fake_screens.h"

namespace {

using platform::Rect;
using platform::Size;

// The meetingWindow_ posts as "name key,key,... | extra" with the object's keys sorted.
class WindowPostLog : public QObject {
 public:
  // Observes with an empty name, which delivers notifications of all names; the prefix test inside
  // picks out the window's own.
  WindowPostLog() {
    platform::NotificationCenter::defaultCenter().addObserver(this, QString(), {}, [this](const platform::Notification& n) {
      if (!n.name.startsWith(QLatin1String("meetingWindow_"))) return;
      const QVariantMap object = n.object.toMap();
      // A QVariantMap keeps its keys in order, so the key list reads the same however the
      // dictionary was filled.
      QString line = n.name + " " + QStringList(object.keys()).join(QLatin1Char(','));
      for (const char* extra : {"frameSize", "newFrame"}) {
        if (object.contains(QLatin1String(extra))) line += " | " + object.value(QLatin1String(extra)).toString();
      }
      // Marks a post that carries userInfo. As no expected line has the mark, the comparisons also
      // prove that the data travels in the object alone.
      if (!n.userInfo.isEmpty()) line += " +userInfo";
      lines << line;
      // Grows in step with lines, so an index means the same post in both. Clear the two together.
      objects << object;
    });
  }
  QStringList lines;
  QList<QVariantMap> objects;
};

class MeetingWindowControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The singletons outlive a test, so they are reset before the factory is registered. Otherwise
    // a window from an earlier test could be found instead of a new one.
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    QVMeetingWindowController::resetSharedForTests();
    ASSERT_TRUE(QVMeetingWindowController::registerMeetingWindowControllerFactory());
  }
  void TearDown() override {
    QVMeetingWindowController::resetSharedForTests();
    QVMeetingDelegate::resetSharedInstanceForTests();
    // Runs what is still queued after the singletons are gone, so that late posts do not reach the
    // next test's log.
    peltrix_test::drainEvents();
  }
  static QVMeetingWindowController* controller() {
    // Asking for the main controller makes the window if the registry has none yet; later calls
    // give the same object. The result is null if the registered controller is of another class.
    return qobject_cast<QVMeetingWindowController*>(QVMeetingDelegate::sharedInstance()->mainMeetingWindowController());
  }
  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1920, 1080)}};
  peltrix_test::FakePlatformClock clock;
  WindowPostLog log;
};

TEST_F(MeetingWindowControllerTest, RegistryMakesOneCentredUnshownWindowWithItsLayoutAndController) {
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  QVMeetingWindowController* made = controller();
  ASSERT_NE(made, nullptr);
  // A second request must not build a second window. The shared accessor below has to name the
  // same object, as two controllers would split the meeting's state.
  EXPECT_EQ(controller(), made);
  EXPECT_EQ(QVMeetingWindowController::shareMeetingWindowController().get(), made);
  platform::Window* window = made->window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->className(), QStringLiteral("QVEventWindow"));
  EXPECT_EQ(window->styleMask(), 15u);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->isOpaque());
  EXPECT_EQ(window->delegate(), made);
  EXPECT_TRUE(window->acceptsMouseMovedEvents());
  EXPECT_EQ(made->eventWindow()->fullDelegate(), made);
  EXPECT_EQ(made->eventWindow()->mouseController(), made);
  const Rect content = window->contentRect();
  // The size the registry asks for, which is also the smallest content size in the resize test. It
  // differs from the 1280 x 800 given for an empty rectangle.
  EXPECT_DOUBLE_EQ(content.size.width, 1290.24);
  EXPECT_DOUBLE_EQ(content.size.height, 756);
  // Centred across the screen.
  EXPECT_NEAR(window->frame().origin.x + window->frame().size.width / 2, 960, 1);

  QVMeetingWindowView2* view = made->contentView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(window->contentView(), view);
  EXPECT_EQ(coordinator->meetingView(), view);
  EXPECT_EQ(view->autoresizingMask(), 18u);
  EXPECT_TRUE(view->isInit());
  // The right column is 396 wide and ends at the content's right edge, so it starts at 1290.24 -
  // 396 = 894.24.
  EXPECT_EQ(view->rightContainer()->frame().origin.x, 1290.24 - 396);
  auto* viewController = qobject_cast<QVMeetingViewController*>(coordinator->meetingViewController());
  ASSERT_NE(viewController, nullptr);
  EXPECT_EQ(viewController, made->meetingViewController());
  // The coordinator routes its events to it.
  EXPECT_EQ(dynamic_cast<QVMeetingViewEvents*>(coordinator->meetingViewController()), viewController);
  EXPECT_EQ(viewController->meetingView(), view);
  EXPECT_EQ(viewController->windowController(), made);
  EXPECT_TRUE(viewController->isCallViewDidLoad());
  ASSERT_NE(made->windowCloseButton(), nullptr);
  EXPECT_EQ(made->windowCloseButton()->type(), platform::kWindowCloseButton);
  ASSERT_NE(made->windowMiniaturizeButton(), nullptr);
  ASSERT_NE(made->windowZoomButton(), nullptr);
}

TEST_F(MeetingWindowControllerTest, WithoutARegisteredWindowTheMeetingViewIsLeftOutAndNothingIsMade) {
  // A controller the registry did not make: its posts neither name a meeting view nor ask the
  // registry to make one (which, inside the registry's own factory, would make it twice).
  QVMeetingWindowController plain;
  ASSERT_TRUE(plain.initWithWindowClass(QStringLiteral("QVEventWindow"), Rect()));
  // An empty notification is enough: the controller names itself in the post and does not need the
  // sender.
  plain.windowWillMiniaturize({});
  plain.windowWillResize(plain.window(), Size(2000, 2000));
  peltrix_test::drainEvents();
  // Checked after the queue has run, since building the dictionary is the moment at which a
  // careless lookup would make the registered window.
  EXPECT_FALSE(QVMeetingDelegate::sharedInstance()->hasWindowController(QStringLiteral("MyMeetingWindowControllerKey")));
  // Stops the test here if the count is wrong, because the lines below index into the list.
  ASSERT_EQ(log.lines.size(), 2);
  EXPECT_EQ(log.lines[0], QStringLiteral("meetingWindow_windowWillMiniaturize: windowController"));
  // Only the start is compared. The clamped size after the bar depends on the screen and is
  // checked in the resize test.
  EXPECT_TRUE(log.lines[1].startsWith(QStringLiteral("meetingWindow_windowWillResize: frameSize,windowController | ")));
}

TEST_F(MeetingWindowControllerTest, AnEmptyRectangleGivesTheDefaultContent) {
  QVMeetingWindowController plain;
  ASSERT_TRUE(plain.initWithWindowClass(QStringLiteral("QVEventWindow"), Rect()));
  EXPECT_EQ(plain.window()->contentRect().size, Size(1280, 800));
  EXPECT_EQ(plain.contentView()->frame(), Rect(0, 0, 1280, 800));
  QVMeetingWindowController unknown;
  // An unknown window class is reported by the return value, so a caller has to check it before
  // using the window.
  EXPECT_FALSE(unknown.initWithWindowClass(QStringLiteral("NoSuchWindow"), Rect()));
}

TEST_F(MeetingWindowControllerTest, NotificationsCarryTheirDictionaryAndComeAfterTheDelegateCall) {
  QVMeetingWindowController* made = controller();
  platform::Window* window = made->window();
  // Made by hand and passed straight to the delegate methods, so each post can be traced to one
  // call and no real window move is needed.
  platform::Notification n{QStringLiteral("NSWindowDidMoveNotification"), QVariant::fromValue<QObject*>(window), {}};

  // Not visible: moves and screen changes post nothing; miniaturising posts anyway.
  made->windowWillMove(n);
  made->windowDidMove(n);
  made->windowDidChangeScreen(n);
  made->windowWillMiniaturize(n);
  // Still empty before the drain: the one post that is allowed waits in the queue and does not run
  // inside the delegate call.
  EXPECT_TRUE(log.lines.isEmpty());
  peltrix_test::drainEvents();
  EXPECT_EQ(log.lines, QStringList{"meetingWindow_windowWillMiniaturize: meetingView,windowController"});
  log.lines.clear();
  log.objects.clear();

  window->orderFront();
  peltrix_test::drainEvents();
  // Showing the window can cause posts of its own. They are run and thrown away so that the list
  // below holds only the calls made here.
  log.lines.clear();
  log.objects.clear();
  made->windowWillMove(n);
  made->windowDidMove(n);
  made->windowDidDeminiaturize(n);
  made->windowDidChangeScreen(n);
  const Rect standard(0, 0, 1900, 1000);
  // The proposed frame comes back unchanged and is also put in the post as newFrame.
  EXPECT_EQ(made->windowWillUseStandardFrame(window, standard), standard);
  // Answers yes and posts nothing, so the six calls give five lines. They arrive in the order of
  // the calls, and the screen change is the one without a meetingView.
  EXPECT_EQ(made->windowShouldZoom(window, standard), true);
  EXPECT_TRUE(log.lines.isEmpty());
  peltrix_test::drainEvents();
  EXPECT_EQ(log.lines, (QStringList{
                           "meetingWindow_windowWillMove: meetingView,windowController",
                           "meetingWindow_windowDidMove: meetingView,windowController",
                           "meetingWindow_windowDidDeminiaturize: meetingView,windowController",
                           "meetingWindow_windowDidChangeScreen: windowController",
                           "meetingWindow_windowWillUseStandardFrame: meetingView,newFrame,windowController | "
                           "{{0, 0}, {1900, 1000}}",
                       }));
  // The lines above prove only that the keys exist. This checks that they hold this controller and
  // its own content view.
  for (const QVariantMap& object : log.objects) {
    EXPECT_EQ(object.value(QStringLiteral("windowController")).value<QObject*>(), made);
    if (object.contains(QStringLiteral("meetingView"))) {
      EXPECT_EQ(object.value(QStringLiteral("meetingView")).value<QObject*>(), made->contentView());
    }
  }
}

TEST_F(MeetingWindowControllerTest, ResizeIsClampedToTheMinimumAndTheVisibleFrame) {
  QVMeetingWindowController* made = controller();
  platform::Window* window = made->window();
  // The delegate is given frame sizes, so the smallest content size is converted to a frame with
  // its borders before it is compared.
  const Size minimum = window->frameRectForContentRect(Rect(0, 0, 1290.24, 756)).size;
  struct Case {
    QList<platform::ScreenInfo> screens;
    Size proposed, expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Width and height are clamped separately: first up to the minimum, then down to the screen. So
  // 2500 x 1200 becomes 1920 x 1080, and on 1024 x 700 the screen's limit beats the wider minimum.
  // A width that is not a number falls back to the minimum while the height of 2000 is cut to 1080
  // as usual.
  const Case cases[] = {
      {{peltrix_test::fakeScreen(0, 0, 1920, 1080)}, Size(800, 500), minimum},
      {{peltrix_test::fakeScreen(0, 0, 1920, 1080)}, Size(1500, 900), Size(1500, 900)},
      {{peltrix_test::fakeScreen(0, 0, 1920, 1080)}, Size(nan, 2000), Size(minimum.width, 1080)},
      {{peltrix_test::fakeScreen(0, 0, 1920, 1080)}, Size(2500, 1200), Size(1920, 1080)},
      // A screen smaller than the minimum wins.
      {{peltrix_test::fakeScreen(0, 0, 1024, 700)}, Size(800, 500), Size(1024, 700)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.proposed.width << "x" << c.proposed.height);
    // Changes the screen under the same window, so the limit has to be read at each resize and not
    // kept from when the window was made.
    screens.screens_ = c.screens;
    log.lines.clear();
    EXPECT_EQ(made->windowWillResize(window, c.proposed), c.expected);
    peltrix_test::drainEvents();
    // The post carries the size after clamping, not the proposed one, so observers lay out for the
    // size the window will really have.
    EXPECT_EQ(log.lines, QStringList{"meetingWindow_windowWillResize: frameSize,meetingView,windowController | " +
                                     platform::stringFromSize(c.expected)});
  }
}

}  // namespace
