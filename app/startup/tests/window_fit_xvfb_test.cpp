// Every window of the coordinator's registry on the screens people have, under Xvfb with
// openbox, over the program's own wiring: shown, its whole frame, title bar included, lies inside
// the screen's work area, and the login window's form stays above its footer. The program's own
// server is 1280 x 800; the case runs again on a 1280 x 720 server and on a 1920 x 1080 one at
// QT_SCALE_FACTOR=2 (960 x 540 points), each in a server of its own. With PELTRIX_FIT_SHOTS set,
// a picture of each window goes there. The waits are deadlines for a loaded machine.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractScrollArea>

#include "app/entry/qv_login_window_controller.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/coordinator/window_registry.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/shell/shell_collaborators.h"
#include "app/startup/qv_application_main.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/window_manager.h"

// After Qt: Xlib's macros must not reach Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Four CARDINALs of a property (the frame's left, right, top, bottom; the work area's x, y,
// width, height); empty when it is not set.
QList<long> cardinals(Display* display, ::Window window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  QList<long> values;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && format == 32 && count == 4) {
    const auto* longs = reinterpret_cast<const long*>(data);
    values = {longs[0], longs[1], longs[2], longs[3]};
  }
  if (data != nullptr) XFree(data);
  return values;
}

// What the window manager shows of the window and where it may: the frame (title bar and
// borders from its _NET_FRAME_EXTENTS) and the work area, in the root's pixels, as X has them;
// the frame is empty until the window manager has framed the window.
struct Placement {
  QRect frame, area;
};

Placement placementOf(const QWidget* w) {
  Placement p;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return p;
  const ::Window root = DefaultRootWindow(display), id = static_cast<::Window>(w->winId());
  const QList<long> extents = cardinals(display, id, "_NET_FRAME_EXTENTS");
  const QList<long> area = cardinals(display, root, "_NET_WORKAREA");
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  ::Window child = 0;
  if (extents.size() == 4 && XGetWindowAttributes(display, id, &attributes) != 0 &&
      XTranslateCoordinates(display, id, root, 0, 0, &x, &y, &child) != 0) {
    p.frame = QRect(int(x - extents[0]), int(y - extents[2]), int(attributes.width + extents[0] + extents[1]),
                    int(attributes.height + extents[2] + extents[3]));
  }
  p.area = area.size() == 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]))
                            : QRect(0, 0, DisplayWidth(display, DefaultScreen(display)),
                                    DisplayHeight(display, DefaultScreen(display)));
  XCloseDisplay(display);
  return p;
}

std::string describe(const QWidget* w) {
  const Placement p = placementOf(w);
  return QStringLiteral("frame %1,%2 %3x%4 in %5x%6 pixels").arg(p.frame.x()).arg(p.frame.y()).arg(p.frame.width())
      .arg(p.frame.height()).arg(p.area.width()).arg(p.area.height()).toStdString();
}

// Framed by the window manager (its title bar counts) and wholly inside the work area.
bool framedInside(const QWidget* w) {
  if (!w->isVisible()) return false;
  const Placement p = placementOf(w);
  return !p.frame.isEmpty() && p.area.contains(p.frame);
}

// A widget's rectangle in its window, y downward.
QRect inWindow(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

// The shown widgets that stick out of the widget they stand in, which cuts them off (what a
// scroll view holds is left out: it scrolls).
QStringList cutOff(const QWidget* window) {
  QStringList cut;
  for (const QWidget* child : window->findChildren<QWidget*>()) {
    const QWidget* parent = child->parentWidget();
    if (parent == nullptr || !child->isVisibleTo(window) || child->size().isEmpty()) continue;
    bool scrolled = false;
    for (const QWidget* up = parent; up != nullptr && !scrolled; up = up->parentWidget())
      scrolled = qobject_cast<const QAbstractScrollArea*>(up) != nullptr || qobject_cast<const platform::ClipView*>(up) != nullptr;
    if (scrolled || QRect(QPoint(0, 0), parent->size()).contains(child->geometry())) continue;
    const QRect g = child->geometry();
    cut << QStringLiteral("%1 %2,%3 %4x%5 in %6 %7x%8")
               .arg(QString::fromLatin1(child->metaObject()->className())).arg(g.x()).arg(g.y()).arg(g.width())
               .arg(g.height()).arg(QString::fromLatin1(parent->metaObject()->className())).arg(parent->width())
               .arg(parent->height());
  }
  return cut;
}

void shoot(const QWidget* w, const QString& name) {
  const QString folder = qEnvironmentVariable("PELTRIX_FIT_SHOTS");
  if (folder.isEmpty()) return;
  // Once exposed, the window has painted what it shows by the end of the events that follow.
  peltrix_test::spinUntil([&] { return w->windowHandle() != nullptr && w->windowHandle()->isExposed(); }, 30000);
  peltrix_test::drainEvents();
  QDir().mkpath(folder);
  QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), folder + "/" + name + ".png"});
}

void fitCase() {
  peltrix_test::WindowManager wm;
  ASSERT_TRUE(wm.isReady()) << "openbox is needed (scripts/packages.txt)";
  QVMeetingCenter::resetSharedInstanceForTests();
  QVMeetingDelegate::resetSharedInstanceForTests();
  installApplicationWiring(nullptr);
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const QString where = QStringLiteral("%1x%2@%3").arg(screen.width()).arg(screen.height())
                            .arg(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")));
  for (const QString& key : WindowRegistry::registryKeys()) {
    // The meeting window has a test of its own (app/meetingwindow).
    if (key == QLatin1String("MyMeetingWindowControllerKey")) continue;
    SCOPED_TRACE(key.toStdString() + " on " + where.toStdString());
    platform::WindowController* controller = coordinator->getWindowControllerWithKey(key);
    ASSERT_NE(controller, nullptr);
    platform::Window* window = controller->window();
    ASSERT_NE(window, nullptr);
    window->makeKeyAndOrderFront();
    EXPECT_TRUE(peltrix_test::spinUntil([&] { return framedInside(window); }, 20000)) << describe(window);
    EXPECT_EQ(cutOff(window), QStringList());
    if (key == QLatin1String(kLoginWindowControllerKey)) {
      auto* login = qobject_cast<QVLoginWindowController*>(controller);
      ASSERT_NE(login, nullptr);
      QVMeetingLoginBaseView* base = login->loginBaseView();
      const QRect button = inWindow(base->loginView()->loginButton());
      const QRect footer = inWindow(base->groupLabel());
      EXPECT_LT(button.bottom(), footer.top()) << "the form runs into the footer";
      EXPECT_TRUE(QRect(QPoint(0, 0), window->size()).contains(inWindow(base->settingButton())));
    }
    shoot(window, key + "_" + where);
    window->orderOut();
    coordinator->removeWindowControllerWithKey(key);
    peltrix_test::drainEvents();
  }
  QVShellCollaborators::setShared(nullptr);
  QVMeetingDelegate::resetSharedInstanceForTests();
  QVMeetingCenter::resetSharedInstanceForTests();
  QVMeetingWindowController::resetSharedForTests();
  peltrix_test::drainEvents();
}

TEST(WindowFitXvfb, EveryWindowOfTheRegistryFitsTheScreenItOpensOn) {
  fitCase();
  if (qEnvironmentVariableIsSet("PELTRIX_FIT_CHILD")) return;
  struct Screen {
    const char* screens;
    const char* scale;
  };
  for (const Screen& s : {Screen{"-screen 0 1280x720x24", "1"}, Screen{"-screen 0 1920x1080x24", "2"}}) {
    SCOPED_TRACE(s.screens);
    QProcessEnvironment env;
    env.insert("PELTRIX_FIT_CHILD", "1");
    env.insert("PELTRIX_XVFB_SCREENS", s.screens);
    env.insert("QT_SCALE_FACTOR", s.scale);
    QByteArray output;
    EXPECT_TRUE(peltrix_test::passesOnOwnServer("WindowFitXvfb.EveryWindowOfTheRegistryFitsTheScreenItOpensOn", env,
                                                &output))
        << output.constData();
  }
}

}  // namespace
