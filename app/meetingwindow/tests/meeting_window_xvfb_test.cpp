// The meeting window under a real window manager: xdotool's moves, resizes and miniaturising
// reach the controller as "meetingWindow_" notifications, and a window-manager resize below the
// minimum is clamped after the fact (here the 1280 x 800 screen is narrower than the minimum, so
// the screen wins).
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "app/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/foundation/notification_center.h"
#include "app/state/qv_meeting_center.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/window_manager.h"

namespace {

class WindowNames : public QObject {
 public:
  WindowNames() {
    platform::NotificationCenter::defaultCenter().addObserver(this, QString(), {}, [this](const platform::Notification& n) {
      if (!n.name.startsWith(QLatin1String("meetingWindow_"))) return;
      names << n.name;
      objects << n.object.toMap();
    });
  }
  bool saw(const char* name) const { return names.contains(QString::fromLatin1(name)); }
  QStringList names;
  QList<QVariantMap> objects;
};

QString id(platform::Window* w) { return QString::number(w->winId()); }

TEST(MeetingWindowXvfb, WindowManagerMovesResizesAndMiniaturisingArePostedAndResizesClamped) {
  peltrix_test::WindowManager wm;
  ASSERT_TRUE(wm.isReady()) << "openbox is needed (scripts/packages.txt)";
  QVMeetingDelegate::resetSharedInstanceForTests();
  QVMeetingCenter::resetSharedInstanceForTests();
  QVMeetingWindowController::resetSharedForTests();
  ASSERT_TRUE(QVMeetingWindowController::registerMeetingWindowControllerFactory());
  auto* made = qobject_cast<QVMeetingWindowController*>(QVMeetingDelegate::sharedInstance()->mainMeetingWindowController());
  ASSERT_NE(made, nullptr);
  platform::Window* window = made->window();
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return window->isVisible() && window->frameGeometry() != window->geometry(); },
                                      20000));
  WindowNames seen;

  ASSERT_TRUE(peltrix_test::xdotool({"windowmove", id(window), "40", "30"}));
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return seen.saw(QVMeetingWindowNotifNames::windowDidMove); }, 5000));
  EXPECT_TRUE(seen.saw(QVMeetingWindowNotifNames::windowWillMove));
  for (const QVariantMap& object : seen.objects) {
    EXPECT_EQ(object.value(QStringLiteral("windowController")).value<QObject*>(), made);
    EXPECT_EQ(object.value(QStringLiteral("meetingView")).value<QObject*>(), made->contentView());
  }

  seen.names.clear();
  ASSERT_TRUE(peltrix_test::xdotool({"windowsize", id(window), "900", "500"}));
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return seen.saw(QVMeetingWindowNotifNames::windowWillResize); }, 5000));
  // The minimum content (1290.24 wide) does not fit the 1280-wide screen: the screen's width.
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return window->frame().size.width == 1280; }, 5000))
      << window->frame().size.width << " x " << window->frame().size.height;
  EXPECT_GE(window->contentRect().size.height, 500);

  seen.names.clear();
  ASSERT_TRUE(peltrix_test::xdotool({"windowminimize", id(window)}));
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return seen.saw(QVMeetingWindowNotifNames::windowWillMiniaturize); }, 5000));
  window->deminiaturize();
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return seen.saw(QVMeetingWindowNotifNames::windowDidDeminiaturize); }, 5000));

  QVMeetingDelegate::sharedInstance()->removeWindowControllerWithKey(QStringLiteral("MyMeetingWindowControllerKey"));
  QVMeetingWindowController::resetSharedForTests();
  peltrix_test::drainEvents();
}

}  // namespace
