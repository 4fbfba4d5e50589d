// Sending and removing one annotation through the document manager; the calling tool changes
// the page and the drawing after the answer.
#include "app/annotation/my_anno_drawing_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/platform/foundation/log.h"

namespace {

// Passes annotation requests to the channel in use, by default this adapter, which forwards to the
// shared YWDocManager. The view's addAnnotation and removeAnnotation stop null records and
// document 0 before the channel is asked, fill in missing IDs and hand the answer back.
// forgetAnnotation is the local half, which the pointer tool calls once a removal was agreed.
class DocumentManagerChannel final : public AnnotationChannel {
 public:
  int64_t addAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID) override {
    return YWDocManager::sharedInstance()->addAnnotation(anno, docID, pageID);
  }
  bool removeAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID) override {
    return YWDocManager::sharedInstance()->removeAnnotation(anno, docID, pageID);
  }
  bool removeAllAnnotation(uint64_t docID, uint64_t pageID) override {
    return YWDocManager::sharedInstance()->removeAllAnnotation(docID, pageID);
  }
  bool canRemoveAnnotation(const YWAnnoBasePtr& anno) override {
    return YWDocManager::sharedInstance()->canRemoveAnnotation(anno);
  }
};

// Only zero IDs are filled: a record with docID 0 sent for document 7 gets 7, while one that
// already has 5 keeps 5.
void fillIDs(YWAnnoBase& anno, uint64_t docID, uint64_t pageID) {
  if (anno.docID == 0) anno.docID = docID;
  if (anno.pageID == 0) anno.pageID = pageID;
}

}  // namespace

AnnotationChannel* AnnotationChannel::documentManager() {
  // Created on the first call and kept until the program ends; callers must not delete it.
  static DocumentManagerChannel channel;
  return &channel;
}

// Returns the new ID, or -1 when nothing was accepted. The ID is not written into the record here;
// the calling tool does that.
int64_t MyAnnoDrawingView::addAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID) {
  if (!anno) return -1;
  fillIDs(*anno, docID, pageID);
  if (docID == 0) return -1;  // nothing was sent: not an ID
  if (anno->ownerID == 0) anno->ownerID = ywLocalUserID();
  const int64_t id = channel()->addAnnotation(anno, docID, pageID);
  if (id != -1) anno->deletePtr = false;
  return id;
}

bool MyAnnoDrawingView::removeAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID) {
  if (!anno) return false;
  fillIDs(*anno, docID, pageID);
  if (docID == 0) return false;
  // ID 0 marks a record that has not been given an ID yet, so there is nothing to ask the channel
  // for.
  if (anno->annoID == 0) {
    platform::log(QStringLiteral("Doc: %1, annoID: %2").arg(docID).arg(anno->annoID));
    return false;
  }
  return channel()->removeAnnotation(anno, docID, pageID);
}

void MyAnnoDrawingView::forgetAnnotation(const YWAnnoBasePtr& anno) {
  // The drawing tool is dropped even without a page; the two page lists need editPage.
  toolsMap.remove(ywAnnoKey(anno->annoID));
  if (!editPage) return;
  const int64_t id = anno->annoID;
  editPage->deleteRemoveAnnotation(id);
  editPage->deleteOwnerRemoveAnnotation(id);
}
