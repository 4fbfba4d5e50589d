/*
 * Builds the updater's one shared window and acts as its delegate. The first call of
 * shareWindowController() makes the window by class name, gives it its content view and view
 * controller, and centres it. From then on the controller holds a resize between the default size
 * and the screen, and turns a close into the end of the program when the application delegate
 * agrees.
 */
#include "updater/qv_window_controller.h"

#include <QtCore/QCoreApplication>

#include "app/platform/appkit/class_registry.h"
#include "app/platform/appkit/screen.h"
#include "app/platform/drawing/color.h"
#include "updater/updater_app_delegate.h"
#include "updater/qv_app_window.h"
#include "updater/qv_updater_view.h"
#include "updater/qv_view_controller.h"

using platform::Rect;
using platform::Size;

namespace {
// Titled, closable, miniaturisable: not resizable.
constexpr quint64 kStyleMask = 7;
constexpr qint64 kFloatingLevel = 1;
}  // namespace

QVWindowController* QVWindowController::shareWindowController() {
  static QVWindowController* shared = [] {
    // The class must be registered before initWithWindowClass() asks the registry for it by name.
    // The static's initialiser runs once, so later calls get the same controller.
    platform::registerClass<QVAppWindow>("QVAppWindow");
    auto* controller = new QVWindowController();  // lives until the process ends
    controller->initWithWindowClass(QStringLiteral("QVAppWindow"), defualtRect());
    return controller;
  }();
  return shared;
}

bool QVWindowController::initWithWindowClass(const QString& window_class, const Rect& frame) {
  // A frame without width or height falls back to the default rectangle.
  const Rect content = frame.size.width <= 0 || frame.size.height <= 0 ? defualtRect() : frame;
  platform::Window* window = platform::ClassRegistry::makeWindow(window_class, content, kStyleMask, 2, true);
  if (window == nullptr) return false;
  // Opaque here, over the standard window background: a translucent X11 window without a
  // compositor shows black behind the content.
  window->setBackgroundColor(platform::Color::colorWithDeviceWhite(0.93, 1));
  window->setAlphaValue(1.0);
  window->setLevel(kFloatingLevel);
  window->setTitle(QStringLiteral("Peltrix 更新"));
  // Comes before windowDidLoad(), which takes the title bar buttons from window().
  initWithWindow(window);
  window->setDelegate(this);
  awakeFromNib(window);
  windowDidLoad();
  window->center();
  return true;
}

void QVWindowController::awakeFromNib(platform::Window* window) {
  // Only the size is used: the view sits at the content's origin, and its resizing mask makes it
  // follow the window.
  const Rect content = window->contentRectForFrameRect(window->frame());
  auto* view = platform::make<QVUpdaterView>(Rect(0, 0, content.size.width, content.size.height));
  view->setAutoresizesSubviews(true);
  view->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  window->setContentView(view);
  view_controller_ = new QVViewController();
  view_controller_->setParent(this);
  view_controller_->setView(view);
  view_controller_->setUpdaterView(view);
  content_view_ = view;
}

void QVWindowController::windowDidLoad() {
  platform::WindowController::windowDidLoad();
  buttons_ = platform::TitleBarButtons::of(window());
}

std::optional<bool> QVWindowController::windowShouldClose(platform::Window* window) {
  if (window != nullptr) window->orderOut();
  // The last window: the program ends unless a download is held.
  UpdaterAppDelegate* delegate = UpdaterAppDelegate::shared();
  if (delegate != nullptr && delegate->applicationShouldTerminateAfterLastWindowClosed()) {
    // The delegate finishes its own work before terminate, which may be unset, ends the program.
    delegate->applicationWillTerminate();
    if (delegate->terminate) delegate->terminate();
  }
  return true;
}

std::optional<Size> QVWindowController::windowWillResize(platform::Window* window, const Size& size) {
  Size result = size;
  const Size least = window->frameRectForContentRect(defualtRect()).size;
  result.width = std::max(result.width, least.width);
  result.height = std::max(result.height, least.height);
  // The screen's limit is applied after the minimum and so wins: with a least width of 500 on a
  // screen showing 400, the result is 400. An empty visible frame sets no limit.
  if (const std::optional<platform::Screen> screen = window->screen()) {
    const Rect visible = screen->visibleFrame();
    if (visible.size.width > 0 && visible.size.height > 0) {
      result.width = std::min(result.width, visible.size.width);
      result.height = std::min(result.height, visible.size.height);
    }
  }
  return result;
}
