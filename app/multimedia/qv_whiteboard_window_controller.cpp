#include "app/multimedia/qv_whiteboard_window_controller.h"

#include <QtCore/QPointer>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/multimedia/qv_meeting_whiteboard_view.h"
#include "app/platform/appkit/class_registry.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/windowbase/qv_meeting_window.h"

using platform::Rect;

namespace {

void logDealloc(const char* name) { platform::log(QStringLiteral("%1 is dealloc").arg(QLatin1String(name))); }

}  // namespace

QVWhiteboardViewController::~QVWhiteboardViewController() { logDealloc("QVWhiteboardViewController"); }

std::shared_ptr<QVWhiteboardWindowController> QVWhiteboardWindowController::createWhiteboardWindowController() {
  auto controller = std::make_shared<QVWhiteboardWindowController>();
  if (!controller->initWithWindowClass(QStringLiteral("QVMeetingWindow"), defualtRect())) return nullptr;
  return controller;
}

void QVWhiteboardWindowController::registerFactory() {
  QVMeetingDelegate::sharedInstance()->registerWindowControllerFactory(QString::fromLatin1(kWhiteboardWindowControllerKey), [] {
    return QVMeetingDelegate::WindowControllerRef(createWhiteboardWindowController());
  });
}

QVWhiteboardWindowController::~QVWhiteboardWindowController() {
  logDealloc("QVWhiteboardWindowController");
  if (window() != nullptr) window()->setDelegate(nullptr);
  setViewController(nullptr);
  setContentView(nullptr);
}

bool QVWhiteboardWindowController::initWithWindowClass(const QString& windowClassName, const Rect& frame) {
  registerMeetingWindowClass();
  const Rect content = frame.size.width <= 0 || frame.size.height <= 0 ? defualtRect() : frame;
  const quint64 style =
      platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskClosable | platform::kWindowStyleMaskMiniaturizable;
  platform::Window* w =
      platform::ClassRegistry::makeWindow(windowClassName, content, style, platform::kBackingStoreBuffered, true);
  if (w == nullptr) return false;
  w->setOpaque(false);
  w->setAlphaValue(1.0);
  w->setLevel(1);
  w->setBackgroundColor(platform::Color::whiteColor());
  initWithWindow(w);
  w->setDelegate(this);
  awakeFromNib(w);
  QVDispatchThreadHelp::callInMainThread([this] { windowDidLoad(); }, true);
  w->center();
  return true;
}

void QVWhiteboardWindowController::awakeFromNib(platform::Window* w) {
  const platform::Size size = w->contentRect().size;
  auto* panel = platform::make<QVMeetingWhiteboardView>(Rect(0, 0, size.width, size.height));
  w->setContentView(panel);
  panel->setAutoresizesSubviews(true);
  panel->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  auto* controller = new QVWhiteboardViewController();
  controller->setView(panel);
  setContentView(panel);
  const platform::Color colour = panel->titleContainer()->rectFill();
  if (auto* meetingWindow = qobject_cast<QVMeetingWindow*>(w))
    meetingWindow->setBackgroundColor(colour);
  else
    w->setBackgroundColor(colour);
  setViewController(controller);
  w->makeFirstResponder(panel);
}

void QVWhiteboardWindowController::windowDidLoad() {
  MyMeetingWindowController::windowDidLoad();
  if (window() != nullptr) buttons_ = platform::TitleBarButtons::of(window());
}

std::optional<bool> QVWhiteboardWindowController::windowShouldClose(platform::Window*) { return true; }

void QVWhiteboardWindowController::windowWillClose(const platform::Notification& n) {
  QPointer<QVWhiteboardWindowController> self(this);
  callSuperWillClose(n);
  if (self.isNull()) return;
  setViewController(nullptr);
  setContentView(nullptr);
  buttons_ = {};
  // A later turn: the window finishes closing while the controller still lives.
  auto cleanUp = [self](platform::Timer&) {
    if (self.isNull()) return;
    if (platform::Window* w = self->window()) w->setDelegate(nullptr);
    const QString key = QString::fromLatin1(kWhiteboardWindowControllerKey);
    QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
    if (coordinator->hasWindowController(key) && coordinator->getWindowControllerWithKey(key) == self.data())
      coordinator->removeWindowControllerWithKey(key);
  };
  platform::RunLoop::main()->addTimer(platform::Timer::timer(0, false, cleanUp),
                                      QString::fromLatin1(platform::kDefaultRunLoopMode));
}

std::optional<platform::Size> QVWhiteboardWindowController::windowWillResize(platform::Window* w, const platform::Size&) {
  return w->frameRectForContentRect(defualtRect()).size;
}
