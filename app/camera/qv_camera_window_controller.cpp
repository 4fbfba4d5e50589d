/*
 * Connects the settings panel to its window: the factory makes the controller on request,
 * makePanel supplies the view and its controller, and panelWillClose ends the preview and settles
 * whether the choices are undone.
 */
#include "app/camera/qv_camera_window_controller.h"

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/log.h"

using platform::Rect;

QVCameraViewController::~QVCameraViewController() {
  platform::log(QStringLiteral("%1 is dealloc").arg(QStringLiteral("QVCameraViewController")));
  // The cast yields null when the view is missing or of another type, and nothing is stopped then.
  if (auto* panel = qobject_cast<QVMeetingCameraView*>(view())) panel->closeCameraPreviewLayer();
}

std::shared_ptr<QVCameraWindowController> QVCameraWindowController::createCameraWindowController() {
  return create<QVCameraWindowController>();
}

void QVCameraWindowController::registerFactory() {
  QVMeetingDelegate::sharedInstance()->registerWindowControllerFactory(
      QString::fromLatin1(kCameraWindowControllerKey),
      []() -> QVMeetingDelegate::WindowControllerRef { return createCameraWindowController(); });
}

QVCameraWindowController::~QVCameraWindowController() {
  platform::log(QStringLiteral("%1 is dealloc").arg(QStringLiteral("QVCameraWindowController")));
}

QVFixedPanelWindowController::Panel QVCameraWindowController::makePanel(const Rect& frame) {
  auto* panel = platform::make<QVMeetingCameraView>(frame);
  return {panel, new QVCameraViewController(), panel->titleContainer()->rectFill()};
}

void QVCameraWindowController::panelWillClose() {
  // The preview stops first, whichever way the window closes. After Enter the flag is already set,
  // so Cancel does not run and the saved choices stay.
  QVMeetingCameraView* view = panel();
  if (view == nullptr) return;
  view->closeCameraPreviewLayer();
  if (!view->isCallWindowClose) {
    // Closed by its close button: as Cancel, once; the flag keeps Cancel from closing again.
    view->isCallWindowClose = true;
    view->cancelButtonDidPressed(QVariant::fromValue<QObject*>(view->cancelButton()));
  }
}
