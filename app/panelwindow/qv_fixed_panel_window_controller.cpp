#include "app/panelwindow/qv_fixed_panel_window_controller.h"

#include <QtCore/QPointer>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/class_registry.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/windowbase/qv_meeting_window.h"

using platform::Rect;

namespace {

// A panel window passes the colour on to its header strip; any other window takes it itself.
void setWindowColour(platform::Window* w, const platform::Color& colour) {
  if (auto* meetingWindow = qobject_cast<QVMeetingWindow*>(w))
    meetingWindow->setBackgroundColor(colour);
  else
    w->setBackgroundColor(colour);
}

}  // namespace

QVFixedPanelWindowController::~QVFixedPanelWindowController() {
  if (window() != nullptr) window()->setDelegate(nullptr);
  setViewController(nullptr);
  setContentView(nullptr);
}

quint64 QVFixedPanelWindowController::windowStyle() const {
  return platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskClosable |
         platform::kWindowStyleMaskMiniaturizable;
}

bool QVFixedPanelWindowController::initWithWindowClass(const QString& windowClassName, const Rect& frame) {
  registerMeetingWindowClass();
  const Rect content = frame.size.width <= 0 || frame.size.height <= 0 ? defaultRect() : frame;
  platform::Window* w = platform::ClassRegistry::makeWindow(windowClassName, content, windowStyle(),
                                                            platform::kBackingStoreBuffered, true);
  if (w == nullptr) return false;
  w->setOpaque(false);
  w->setAlphaValue(1.0);
  w->setLevel(windowLevel());
  w->setBackgroundColor(platform::Color::whiteColor());
  initWithWindow(w);
  w->setDelegate(this);
  awakeFromNib(w);
  QVDispatchThreadHelp::callInMainThread([this] { windowDidLoad(); }, true);
  w->center();
  return true;
}

void QVFixedPanelWindowController::awakeFromNib(platform::Window* w) {
  const platform::Size size = w->contentRect().size;
  const Panel panel = makePanel(Rect(0, 0, size.width, size.height));
  w->setContentView(panel.view);
  panel.view->setAutoresizesSubviews(true);
  panel.view->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  panel.controller->setView(panel.view);
  setContentView(panel.view);
  setWindowColour(w, panel.colour);
  setViewController(panel.controller);
  if (panelTakesKeys()) w->makeFirstResponder(panel.view);
}

void QVFixedPanelWindowController::windowDidLoad() {
  MyMeetingWindowController::windowDidLoad();
  if (window() == nullptr) return;
  buttons_ = platform::TitleBarButtons::of(window());
  adjustTitleBarButtons();
}

std::optional<bool> QVFixedPanelWindowController::windowShouldClose(platform::Window*) { return true; }

void QVFixedPanelWindowController::windowWillClose(const platform::Notification& n) {
  QPointer<QVFixedPanelWindowController> self(this);
  panelWillClose();
  if (self.isNull()) return;
  callSuperWillClose(n);
  if (self.isNull()) return;
  setViewController(nullptr);
  setContentView(nullptr);
  buttons_ = {};
  // A later turn: the window finishes closing while the controller still lives.
  auto cleanUp = [self, key = registryKey()](platform::Timer&) {
    if (self.isNull()) return;
    if (platform::Window* w = self->window()) w->setDelegate(nullptr);
    QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
    if (coordinator->hasWindowController(key) && coordinator->getWindowControllerWithKey(key) == self.data())
      coordinator->removeWindowControllerWithKey(key);
  };
  platform::RunLoop::main()->addTimer(platform::Timer::timer(0, false, cleanUp),
                                      QString::fromLatin1(platform::kDefaultRunLoopMode));
}

std::optional<platform::Size> QVFixedPanelWindowController::windowWillResize(platform::Window* w,
                                                                              const platform::Size&) {
  return w->frameRectForContentRect(defaultRect()).size;
}
