/*
 * Links the document classes to the meeting window with hooks that look up the window or the
 * manager when called, so no meeting window need exist yet.
 */
#include "app/startup/documents_wiring.h"

#include "app/bridge/yw_doc_converter.h"
#include "app/documents/yw_doc_manager.h"
#include "app/documents/yw_opengl_doc_view.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"

void installDocumentsWiring() {
  YWDocManager::install();
  YWDocConverter::install();
  YWOpenGLDocView::setForbidRenderHook([] {
    auto* view = qobject_cast<QVMeetingWindowView2*>(QVMeetingDelegate::sharedInstance()->meetingView());
    // Asking uses the flag up: the first call after it is set returns true and clears it, and
    // later calls return false.
    if (view == nullptr || !view->isForbidRenderSwf()) return false;
    view->setIsForbidRenderSwf(false);
    return true;
  });
  QVMeetingWindowController::setTerminateAllHook(
      [] { YWDocManager::shareDocumentManager()->deleteAllDocumentsWhenMeetingTerminated(); });
}
