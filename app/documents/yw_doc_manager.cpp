#include "app/documents/yw_doc_manager.h"

#include "app/documents/model/yw_anno_records.h"
#include "app/meeting/state/qv_meeting_center.h"

YWDocManager* YWDocManager::shareDocumentManager() {
  static YWDocManager* manager = new YWDocManager();
  return manager;
}

void YWDocManager::install() {
  meetingCollaborators().docManager = shareDocumentManager();
  // The records' ownership tests read the local user's ID from the meeting state.
  ywSetLocalUserIDSource([] { return QVMeetingCenter::sharedInstance()->myUserID(); });
}
