/*
 * Supplies the whiteboard dialog to the meeting coordinator. registerFactory stores a factory
 * under the dialog's key; calling it creates the window controller, whose makePanel override
 * provides the view, its view controller and the title area. Both destructors log, so the end of
 * each controller's life shows in the log.
 */
#include "app/multimedia/qv_whiteboard_window_controller.h"

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/multimedia/qv_meeting_whiteboard_view.h"
#include "app/platform/foundation/log.h"

using platform::Rect;

namespace {

void logDealloc(const char* name) { platform::log(QStringLiteral("%1 is dealloc").arg(QLatin1String(name))); }

}  // namespace

QVWhiteboardViewController::~QVWhiteboardViewController() { logDealloc("QVWhiteboardViewController"); }

std::shared_ptr<QVWhiteboardWindowController> QVWhiteboardWindowController::createWhiteboardWindowController() {
  return create<QVWhiteboardWindowController>();
}

void QVWhiteboardWindowController::registerFactory() {
  // The lambda captures nothing, so it can be run at any later time and builds a new controller on
  // each call.
  QVMeetingDelegate::sharedInstance()->registerWindowControllerFactory(QString::fromLatin1(kWhiteboardWindowControllerKey), [] {
    return QVMeetingDelegate::WindowControllerRef(createWhiteboardWindowController());
  });
}

QVWhiteboardWindowController::~QVWhiteboardWindowController() { logDealloc("QVWhiteboardWindowController"); }

QVFixedPanelWindowController::Panel QVWhiteboardWindowController::makePanel(const Rect& frame) {
  auto* panel = platform::make<QVMeetingWhiteboardView>(frame);
  return {panel, new QVWhiteboardViewController(), panel->titleContainer()->rectFill()};
}
