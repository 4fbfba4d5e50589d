#include "app/camera/qv_camera_window_controller.h"

#include <QtCore/QPointer>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/class_registry.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/windowbase/qv_meeting_window.h"

using platform::Rect;

QVCameraViewController::~QVCameraViewController() {
  platform::log(QStringLiteral("%1 is dealloc").arg(QStringLiteral("QVCameraViewController")));
  if (auto* panel = qobject_cast<QVMeetingCameraView*>(view())) panel->closeCameraPreviewLayer();
}

std::shared_ptr<QVCameraWindowController> QVCameraWindowController::createCameraWindowController() {
  auto controller = std::make_shared<QVCameraWindowController>();
  if (!controller->initWithWindowClass(QStringLiteral("QVMeetingWindow"), defualtRect())) return nullptr;
  return controller;
}

void QVCameraWindowController::registerFactory() {
  QVMeetingDelegate::sharedInstance()->registerWindowControllerFactory(
      QString::fromLatin1(kCameraWindowControllerKey),
      []() -> QVMeetingDelegate::WindowControllerRef { return createCameraWindowController(); });
}

QVCameraWindowController::~QVCameraWindowController() {
  platform::log(QStringLiteral("%1 is dealloc").arg(QStringLiteral("QVCameraWindowController")));
  if (window() != nullptr) window()->setDelegate(nullptr);
  setViewController(nullptr);
  setContentView(nullptr);
}

bool QVCameraWindowController::initWithWindowClass(const QString& windowClassName, const Rect& frame) {
  registerMeetingWindowClass();
  const Rect content = frame.size.width <= 0 || frame.size.height <= 0 ? defualtRect() : frame;
  platform::Window* w = platform::ClassRegistry::makeWindow(
      windowClassName, content,
      platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskClosable | platform::kWindowStyleMaskMiniaturizable,
      platform::kBackingStoreBuffered, true);
  if (w == nullptr) return false;
  w->setOpaque(false);
  w->setAlphaValue(1.0);
  w->setLevel(1);
  initWithWindow(w);
  w->setDelegate(this);
  awakeFromNib(w);
  QVDispatchThreadHelp::callInMainThread([this] { windowDidLoad(); }, true);
  w->center();
  return true;
}

void QVCameraWindowController::awakeFromNib(platform::Window* w) {
  const platform::Size size = w->contentRect().size;
  auto* panel = platform::make<QVMeetingCameraView>(Rect(0, 0, size.width, size.height));
  w->setContentView(panel);
  panel->setAutoresizesSubviews(true);
  panel->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  auto* controller = new QVCameraViewController();
  controller->setView(panel);
  setContentView(panel);
  const platform::Color colour = panel->titleContainer()->rectFill();
  if (auto* meetingWindow = qobject_cast<QVMeetingWindow*>(w))
    meetingWindow->setBackgroundColor(colour);
  else
    w->setBackgroundColor(colour);
  setViewController(controller);
  // Return and Escape reach the panel from the start.
  w->makeFirstResponder(panel);
}

void QVCameraWindowController::windowDidLoad() {
  MyMeetingWindowController::windowDidLoad();
  if (window() != nullptr) buttons_ = platform::TitleBarButtons::of(window());
}

void QVCameraWindowController::windowWillClose(const platform::Notification& n) {
  QPointer<QVCameraWindowController> self(this);
  if (QVMeetingCameraView* view = panel()) {
    view->closeCameraPreviewLayer();
    if (!view->isCallWindowClose) {
      // Closed by its close button: as Cancel, once; the flag keeps Cancel from closing again.
      view->isCallWindowClose = true;
      view->cancelButtonDidPressed(QVariant::fromValue<QObject*>(view->cancelButton()));
    }
  }
  if (self.isNull()) return;
  callSuperWillClose(n);
  setViewController(nullptr);
  setContentView(nullptr);
  buttons_ = {};
  // A later turn: the window finishes closing while the controller still lives.
  auto cleanUp = [self](platform::Timer&) {
    if (self.isNull()) return;
    if (platform::Window* w = self->window()) w->setDelegate(nullptr);
    const QString key = QString::fromLatin1(kCameraWindowControllerKey);
    QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
    if (coordinator->hasWindowController(key) && coordinator->getWindowControllerWithKey(key) == self.data())
      coordinator->removeWindowControllerWithKey(key);
  };
  platform::RunLoop::main()->addTimer(platform::Timer::timer(0, false, cleanUp),
                                      QString::fromLatin1(platform::kDefaultRunLoopMode));
}

std::optional<platform::Size> QVCameraWindowController::windowWillResize(platform::Window* w, const platform::Size&) {
  return w->frameRectForContentRect(defualtRect()).size;
}
