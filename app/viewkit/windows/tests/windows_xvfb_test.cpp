#include <gtest/gtest.h>

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include <functional>
#include <memory>

#include "app/platform/appkit/window.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/windows/alert_window_controller.h"
#include "app/viewkit/windows/tests/windows_fixtures.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/window_manager.h"

namespace {

using windows_fixtures::after;
using windows_fixtures::parentWindow;
using windows_fixtures::TestPanel;

// Counts the close events a watched object gets (and lets them through).
class CloseEvents : public QObject {
 public:
  int seen = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Close) ++seen;
    return false;
  }
};

// Presses Alt+F4, openbox's close of the focused window, until `closed` answers true. Should the
// focused window get the key itself (openbox's binding was not in place for the server's first
// key, which tests/support/qt/xvfb_run.sh now types before openbox starts), the key is pressed
// again; a key openbox took is never pressed twice, as a second close would reach the window the
// first one left focused.
bool closeByManager(const std::function<bool()>& closed) {
  struct KeyReachedUs : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4) seen = true;
      return false;
    }
  } reached;
  qApp->installEventFilter(&reached);
  bool done = false;
  for (int attempt = 0; attempt < 5 && !done; ++attempt) {
    reached.seen = false;
    if (!peltrix_test::xdotool({"key", "alt+F4"})) break;
    peltrix_test::spinUntil([&] { return closed() || reached.seen; });
    done = closed();
  }
  qApp->removeEventFilter(&reached);
  return done;
}

// Given the focus by the window manager, and framed by it. The manager may keep the focus on the
// window a closing alert hands it back to, so a shown window asks for it until it has it; and
// Qt now and then never hears a new window's frame extents, so a focused window that stays
// unframed for two seconds counts as managed too (the focus is the manager's doing).
bool managed(platform::Window* w) {
  const bool focused = peltrix_test::spinUntil(
      [w] {
        if (!w->isVisible()) return false;
        if (w->isActiveWindow()) return true;
        w->activateWindow();
        return false;
      },
      20000);
  if (!focused) {
    ADD_FAILURE() << "visible " << w->isVisible() << ", active " << w->isActiveWindow();
    return false;
  }
  peltrix_test::spinUntil([w] { return w->frameGeometry() != w->geometry(); }, 2000);
  return true;
}

TEST(WindowsXvfb, TheWindowManagersCloseIsRefusedByAModalAlertAndEndsASheetWithItsReturnCode) {
  peltrix_test::WindowManager wm;
  ASSERT_TRUE(wm.isReady()) << "openbox is needed (scripts/packages.txt)";
  std::unique_ptr<platform::Window> parent = parentWindow();
  ASSERT_TRUE(managed(parent.get()));

  // Alt+F4 is openbox's close of the focused window.
  QPointer<QVAlertWindowController> alert = QVAlertWindowController::alertWithMessageText(
      QStringLiteral("Leave the meeting?"), QString(), QStringLiteral("Leave"), QStringLiteral("Stay"), QString());
  QPointer<QVMeetingAlertView> view = alert->alertView();
  bool open_after_close = false;
  after(0.05, [&] {
    ASSERT_TRUE(managed(alert->window()));
    // The window manager's close reaches the window as a close event: once it was handled,
    // the alert has had its say.
    CloseEvents closes;
    alert->window()->installEventFilter(&closes);
    ASSERT_TRUE(closeByManager([&] { return closes.seen > 0; }));
    peltrix_test::drainEvents();
    alert->window()->removeEventFilter(&closes);
    open_after_close = alert->window()->isVisible();
    view->defaultButton()->performClick();
  });
  alert->doModal(parent.get());
  EXPECT_TRUE(open_after_close);
  ASSERT_FALSE(view.isNull());
  EXPECT_EQ(view->responesCode(), -1000);

  TestPanel panel;
  QList<qint64> codes;
  ASSERT_EQ(panel.doSheet(parent.get(), [&](qint64 code) { codes << code; }), 1);
  panel.setReturnCode(3);
  ASSERT_TRUE(managed(panel.window()));
  EXPECT_TRUE(closeByManager([&] { return !codes.isEmpty(); }));
  EXPECT_EQ(codes, (QList<qint64>{3}));
  EXPECT_EQ(parent->attachedSheet(), nullptr);
  EXPECT_FALSE(panel.window()->isVisible());
}

}  // namespace

#include "moc_windows_fixtures.cpp"
