// corvane: own unit (its file-local names are also those of another unit in its library)
// The document manager's annotation requests: adds and removals go to the engine through the
// bridge, which makes the engine object from the record; the pending tables keyed by document,
// page and annotation are cleared by the engine's echoes. Nothing arms a re-send, so the tables
// hold no entries in practice; their lookups and cancels are kept for the tools that will.
#include "app/bridge/qv_meeting_manager.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/log.h"

namespace {

QString key(uint64_t id) { return QString::number(id); }

}  // namespace

YWDocManager::PageTable* YWDocManager::addAnnotations(uint64_t docID, uint64_t pageID) {
  if (docID == 0) return nullptr;
  return &addAnnotations_[key(docID)][key(pageID)];
}

YWDocManager::PageTable* YWDocManager::removeAnnotations(uint64_t docID, uint64_t pageID) {
  if (docID == 0) return nullptr;
  return &removeAnnotations_[key(docID)][key(pageID)];
}

void YWDocManager::cleanAnnotationsWhenDocClosed(uint64_t docID) {
  if (docID == 0) return;
  addAnnotations_.remove(key(docID));
  removeAnnotations_.remove(key(docID));
}

bool YWDocManager::canAddAnnotation(const YWAnnoBasePtr& anno) const {
  return anno && anno->docID != 0 && getDocument(anno->docID);
}

bool YWDocManager::canRemoveAnnotation(const YWAnnoBasePtr& anno) const {
  if (!canAddAnnotation(anno)) return false;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  return anno->isMine() || center->isMyUserRoleOrganizer() || center->isMyUserRoleLecturer();
}

int64_t YWDocManager::addAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID) {
  PageTable* pending = addAnnotations(docID, pageID);
  if (!pending || !anno) return -1;
  pending->remove(ywAnnoKey(anno->annoID));
  if (!canAddAnnotation(anno)) {
    platform::log(QStringLiteral("MyUser is can't add annotion"));
    return -1;
  }
  const int64_t id = bridge()->addAnnotationRecord(static_cast<uint32_t>(docID), static_cast<uint32_t>(pageID), *anno);
  if (id == -1) return -1;
  anno->annoID = id;
  QVAttendeeStateFile::noteOwnAnnotation(docID, pageID, id, true);
  return id;
}

bool YWDocManager::removeAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID) {
  if (!anno || anno->annoID == 0) return false;
  PageTable* pending = removeAnnotations(docID, pageID);
  if (!pending) return false;
  if (pending->contains(ywAnnoKey(anno->annoID))) return true;
  if (!canRemoveAnnotation(anno)) {
    platform::log(QStringLiteral("MyUser is can't remove annotion"));
    return false;
  }
  if (!bridge()->removeAnnotationRecord(static_cast<uint32_t>(docID), static_cast<uint32_t>(pageID), *anno))
    return false;
  QVAttendeeStateFile::noteOwnAnnotation(docID, pageID, anno->annoID, false);
  return true;
}

bool YWDocManager::removeAllAnnotation(uint64_t docID, uint64_t pageID) {
  PageTable* pending = removeAnnotations(docID, pageID);
  if (!pending) return false;
  if (pending->contains(QStringLiteral("0"))) return true;
  if (!bridge()->removeAllAnnotationWithDocumentId(static_cast<uint32_t>(docID), static_cast<uint32_t>(pageID)))
    return false;
  QVAttendeeStateFile::noteOwnAnnotation(docID, pageID, 0, false);  // 0: the whole page's
  return true;
}

void YWDocManager::OnReceiveAnnotation(int64_t annoID, uint64_t docID, uint64_t pageID) {
  PageTable* pending = addAnnotations(docID, pageID);
  if (pending && annoID != 0) pending->remove(ywAnnoKey(annoID));
}

void YWDocManager::OnRemoveAnnotation(int64_t annoID, uint64_t docID, uint64_t pageID) {
  PageTable* pending = removeAnnotations(docID, pageID);
  if (!pending) return;
  if (annoID != 0) {
    pending->remove(ywAnnoKey(annoID));
  } else {
    pending->clear();
  }
}
