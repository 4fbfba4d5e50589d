#include "app/startup/documents_wiring.h"

#include "app/bridge/yw_doc_converter.h"
#include "app/documents/qv_multi_media_document.h"
#include "app/documents/yw_doc_manager.h"
#include "app/documents/yw_opengl_doc_view.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/meeting_region_views.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/foundation/notification_center.h"

namespace {

// Shows the panel while the manager has a document on show; page changes and closes say when.
void followCurrentDocument(QVMultiMediaDocument* panel) {
  auto update = [panel = QPointer<QVMultiMediaDocument>(panel)](const platform::Notification&) {
    if (panel) panel->setHidden(YWDocManager::shareDocumentManager()->currentDocID() == 0);
  };
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {YWDocManager::kChangeDocNotification, YWDocManager::kChangePageNotification,
                           "broadcastManager:didCloseDocument:", "broadcastManager:didSlideToPage:ofDoc:step:"}) {
    center.addObserver(panel, QString::fromLatin1(name), {}, update);
  }
  update({});
}

}  // namespace

void installDocumentsWiring() {
  YWDocManager::install();
  YWDocConverter::install();
  YWOpenGLDocView::setForbidRenderHook([] {
    auto* view = qobject_cast<QVMeetingWindowView2*>(QVMeetingDelegate::sharedInstance()->meetingView());
    if (view == nullptr || !view->isForbidRenderSwf()) return false;
    view->setIsForbidRenderSwf(false);
    return true;
  });
  QVMeetingWindowController::setTerminateAllHook(
      [] { YWDocManager::shareDocumentManager()->deleteAllDocumentsWhenMeetingTerminated(); });
  QVMeetingRegionFactory factory = QVMeetingRegionFactory::installed();
  const auto container = factory.makeMultiMediaView ? factory.makeMultiMediaView
                                                    : QVMeetingRegionFactory::defaults().makeMultiMediaView;
  factory.makeMultiMediaView = [container](const platform::Rect& frame) {
    QVRegionView<QVMultiMediaHooks> region = container(frame);
    auto* panel = platform::make<QVMultiMediaDocument>(platform::Rect(0, 0, frame.size.width, frame.size.height), region.view);
    panel->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
    followCurrentDocument(panel);
    return region;
  };
  QVMeetingRegionFactory::install(factory);
}
