// The document callbacks. The bridge has already let the document manager apply each event; the
// coordinator only tells the views, with the identifiers as decimal text (64-bit IDs read signed).
#include "app/meeting/coordinator/callback_support.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"

using qv_callbacks::flag;
using qv_callbacks::post;
using qv_callbacks::text;

namespace {
// The same 64 bits are reinterpreted as signed: 42 stays "42", while 18446744073709551615 becomes
// "-1". Code that compares these texts with an ID must convert it the same way.
QString id(uint64_t value) { return text(static_cast<int64_t>(value)); }
}  // namespace

void QVMeetingDelegate::didReceiveDocModuleInitResult(QVMeetingManager*, bool result) {
  // Recorded at once, before the notification is queued, so observers of the notification find the
  // meeting center already updated.
  QVMeetingCenter::sharedInstance()->setModuleInitDocument(result);
  queue([result] { post(QVNotif::broadcastManager_didReceiveDocModuleInitResult_, {{QStringLiteral("result"), flag(result)}}); });
}

void QVMeetingDelegate::didOpenDocument(QVMeetingManager*, const YWDocDocumentPtr& document) {
  // The callbacks' lambdas capture their values by copy and never this, because the arguments may
  // be gone when the queued work runs.
  queue([document] {
    QVariantMap object;
    // A null document is still announced, with an empty map, so observers must allow for a missing
    // docID.
    if (document) {
      object.insert(QStringLiteral("docID"), id(document->docID));
      qv_callbacks::putText(object, QStringLiteral("docName"), document->docName);
    }
    post(QVNotif::broadcastManager_didOpenDocument_, object);
  });
}

void QVMeetingDelegate::didCloseDocument(QVMeetingManager*, uint64_t docID) {
  queue([docID] { post(QVNotif::broadcastManager_didCloseDocument_, {{QStringLiteral("docID"), id(docID)}}); });
}

// The page comes before the document in the parameters, and both are uint64_t, so the compiler
// would not notice a swap; the map's keys are what tell them apart for observers.
void QVMeetingDelegate::didSlideToPage(QVMeetingManager*, uint64_t pageID, uint64_t docID, int step) {
  queue([pageID, docID, step] {
    post(QVNotif::broadcastManager_didSlideToPage_ofDoc_step_,
         {{QStringLiteral("docID"), id(docID)}, {QStringLiteral("pageID"), id(pageID)}, {QStringLiteral("step"), text(step)}});
  });
}

// Carries the same three entries as didSlideToPage; only the notification's name tells an
// animation step from a page change.
void QVMeetingDelegate::didGotoAnimation(QVMeetingManager*, uint64_t pageID, uint64_t docID, int step) {
  queue([pageID, docID, step] {
    post(QVNotif::broadcastManager_didGotoAnimation_ofDoc_step_,
         {{QStringLiteral("docID"), id(docID)}, {QStringLiteral("pageID"), id(pageID)}, {QStringLiteral("step"), text(step)}});
  });
}

void QVMeetingDelegate::didReceiveAnno(QVMeetingManager*, const YWAnnoBasePtr& anno, uint64_t pageID, uint64_t docID) {
  queue([anno, pageID, docID] {
    QVariantMap object{{QStringLiteral("docID"), id(docID)}, {QStringLiteral("pageID"), id(pageID)}};
    // Left out for a null annotation, while the document and page are still reported.
    if (anno) object.insert(QStringLiteral("annoID"), text(anno->annoID));
    post(QVNotif::broadcastManager_didReceiveAnno_onPage_ofDoc_, object);
  });
}

// The annotation ID is already signed here and goes to text directly, so it reads the same as the
// annoID sent by didReceiveAnno.
void QVMeetingDelegate::didRemoveAnno(QVMeetingManager*, int64_t annoID, uint64_t pageID, uint64_t docID) {
  queue([annoID, pageID, docID] {
    post(QVNotif::broadcastManager_didRemoveAnno_onPage_ofDoc_,
         {{QStringLiteral("docID"), id(docID)}, {QStringLiteral("pageID"), id(pageID)}, {QStringLiteral("annoID"), text(annoID)}});
  });
}

void QVMeetingDelegate::didFinishLoadingPage(QVMeetingManager*, const YWDocPagePtr& page, uint64_t docID) {
  queue([page, docID] {
    QVariantMap object{{QStringLiteral("docID"), id(docID)}};
    // Without a page, observers get the docID alone.
    if (page) object.insert(QStringLiteral("pageID"), id(page->pageID));
    post(QVNotif::broadcastManager_didFinishLoadingPage_ofDoc_, object);
  });
}

// saved and bySelf are neighbouring bools that a caller could swap unnoticed; each travels under
// its own key, and a failed save is announced too, with savedOnServer carrying the false value.
void QVMeetingDelegate::docSavedOnServer(QVMeetingManager*, uint64_t docID, bool saved, bool bySelf) {
  queue([docID, saved, bySelf] {
    post(QVNotif::broadcastManager_doc_savedOnServer_bySelf_,
         {{QStringLiteral("docID"), id(docID)}, {QStringLiteral("savedOnServer"), flag(saved)},
          {QStringLiteral("bySelf"), flag(bySelf)}});
  });
}
