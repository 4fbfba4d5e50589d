#include "app/documents/yw_doc_manager.h"

YWDocManager* YWDocManager::shareDocumentManager() {
  static YWDocManager* manager = new YWDocManager();
  return manager;
}

void YWDocManager::install() { meetingCollaborators().docManager = shareDocumentManager(); }
