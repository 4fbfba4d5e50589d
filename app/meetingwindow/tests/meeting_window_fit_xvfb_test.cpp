// The meeting window on the screens people have, under Xvfb with openbox: shown, maximised by
// the window manager and back, its frame stays inside the screen's work area, so the title bar,
// the close button and the lowest tool-bar items can be reached. Screenshots of each state go to
// PELTRIX_FIT_SHOTS (the temporary folder unless set). The program's own server is 1280 x 800;
// the case runs again on a 1920 x 1080 server. The waits are deadlines for a loaded machine.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/tests/meeting_window_fixture.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/window_manager.h"
#include "tests/support/qt/x11_window_state.h"

namespace {

// The title bar's maximise button asks for both maximised states at once.
bool askWindowManagerToMaximise(WId window, bool on) {
  return peltrix_test::askWindowManagerState(window,
                                             on ? peltrix_test::WindowStateAction::kAdd : peltrix_test::WindowStateAction::kRemove,
                                             "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool windowManagerSaysMaximised(WId window) {
  return peltrix_test::windowManagerHolds(window, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
}

// Asks for the state until the window manager holds it: a resize of the window's own that
// openbox takes after the ask ends a maximised state, as on a loaded machine the window's first
// layouts can come late. Asked again every 2 s, as a user presses the button again.
bool reachMaximised(WId window, bool on) {
  QElapsedTimer since;
  since.start();
  return peltrix_test::spinUntil(
      [&] {
        if (windowManagerSaysMaximised(window) == on) return true;
        if (since.elapsed() >= 2000) {
          askWindowManagerToMaximise(window, on);
          since.restart();
        }
        return false;
      },
      60000);
}

// Whether the frame, title bar included, lies inside the screen's work area.
bool fits(platform::Window* w) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  return area.contains(w->frameGeometry());
}

std::string describe(platform::Window* w) {
  const QRect f = w->frameGeometry();
  const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
  return QStringLiteral("frame %1,%2 %3x%4 in %5x%6").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
      .arg(a.width()).arg(a.height()).toStdString();
}

// The screen as the user sees it, once the window's content shows on it (its middle is no
// longer the black of an unpainted window).
void screenshot(platform::Window* w, const QString& name) {
  const QPoint middle = w->geometry().center();
  EXPECT_TRUE(peltrix_test::spinUntil(
      [&] {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return screen.valid(middle) && screen.pixelColor(middle) != QColor(Qt::black);
      },
      30000))
      << name.toStdString() << " never painted";
  const QString folder = qEnvironmentVariable("PELTRIX_FIT_SHOTS", QDir::tempPath());
  QDir().mkpath(folder);
  QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), folder + "/" + name + ".png"});
}

void fitCase() {
  peltrix_test::WindowManager wm;
  ASSERT_TRUE(wm.isReady()) << "openbox is needed (scripts/packages.txt)";
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
  QVMeetingWindowController* made = meeting_window_test::freshMeetingWindowController();
  ASSERT_NE(made, nullptr);
  platform::Window* window = made->window();
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return window->isVisible() && window->frameGeometry() != window->geometry(); },
                                      20000));
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return fits(window); }, 20000)) << "shown: " << describe(window);
  screenshot(window, "meeting_window_" + size);

  ASSERT_TRUE(askWindowManagerToMaximise(window->winId(), true));
  EXPECT_TRUE(reachMaximised(window->winId(), true)) << "never maximised";
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return fits(window); }, 20000)) << "maximised: " << describe(window);
  screenshot(window, "meeting_window_" + size + "_maximised");

  ASSERT_TRUE(askWindowManagerToMaximise(window->winId(), false));
  EXPECT_TRUE(reachMaximised(window->winId(), false)) << "never restored";
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return fits(window); }, 20000)) << "restored: " << describe(window);

  QVMeetingDelegate::sharedInstance()->removeWindowControllerWithKey(QStringLiteral("MyMeetingWindowControllerKey"));
  QVMeetingWindowController::resetSharedForTests();
  peltrix_test::drainEvents();
}

TEST(MeetingWindowFitXvfb, TheFrameStaysInsideTheWorkAreaShownAndMaximised) {
  fitCase();
  if (qEnvironmentVariableIsSet("PELTRIX_FIT_CHILD")) return;
  // The same on a 1920 x 1080 screen, in a server of its own.
  QProcessEnvironment env;
  env.insert("PELTRIX_FIT_CHILD", "1");
  env.insert("PELTRIX_XVFB_SCREENS", "-screen 0 1920x1080x24");
  QByteArray output;
  EXPECT_TRUE(peltrix_test::passesOnOwnServer("MeetingWindowFitXvfb.TheFrameStaysInsideTheWorkAreaShownAndMaximised",
                                              env, &output))
      << output.constData();
}

}  // namespace
