/*
 * Keeps the open documents by ID and the current document and page, and turns the engine's events
 * into changes of those records and draws on view_. Commands such as DocGotoPage only ask the
 * bridge; the current position moves when OnDocGotoPage arrives. OnDocOpened has to come first for
 * a document, since page and annotation events return early when its ID is unknown. Without a
 * view_ the records are still updated and the draws are skipped. After a rejoin, the first current
 * page to become ready is redrawn by a timer instead of at once.
 */
#include "app/documents/yw_doc_manager.h"

#include <QtCore/QVariantMap>

#include "app/bridge/qv_meeting_manager.h"
#include "app/docmodel/qv_doc_cache_data.h"
#include "app/documents/swf_player_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/qv_document_names.h"

// A macro, so that __func__ and __LINE__ name the caller. The format must be a string literal, as
// it is joined to the prefix, and at least one argument must follow it.
#define QV_DOC_LOG(format, ...) \
  platform::log(QString::asprintf("CorvaneSDK: %s [Line %d] " format, __func__, __LINE__, __VA_ARGS__))

namespace {

// Decimal text of an ID, the key form of both documents_ and a document's pagesMap;
// deleteAllDocumentsWhenMeetingTerminated turns it back into a number.
QString key(uint64_t id) { return QString::number(id); }

}  // namespace

YWDocManager* YWDocManager::shareDocumentManager() {
  static YWDocManager* manager = new YWDocManager();
  return manager;
}

void YWDocManager::install() {
  meetingCollaborators().docManager = shareDocumentManager();
  // The records' ownership tests read the local user's ID from the meeting state.
  ywSetLocalUserIDSource([] { return QVMeetingCenter::sharedInstance()->myUserID(); });
}

YWDocManager::YWDocManager(QVMeetingManager* bridge) : bridge_(bridge) {}

YWDocManager::~YWDocManager() {
  // The timer's callback captures this, so it must not fire once the manager is gone.
  if (redrawTimer_) redrawTimer_->invalidate();
}

// Looks the shared bridge up at each call when the constructor was given none, so a manager can be
// made before that bridge is needed.
QVMeetingManager* YWDocManager::bridge() const { return bridge_ ? bridge_ : QVMeetingManager::sharedInstance(); }

// ---- Queries ---------------------------------------------------------------------------------

YWDocDocumentPtr YWDocManager::getDocument(uint64_t docID) const { return documents_.value(key(docID)); }

YWDocPagePtr YWDocManager::getDocPage(uint64_t docID, uint64_t pageID) const {
  const YWDocDocumentPtr doc = getDocument(docID);
  return doc ? doc->pagesMap.value(key(pageID)) : nullptr;
}

int64_t YWDocManager::getPrevPageNumber() const {
  if (currentDocID_ == 0 || !getDocument(currentDocID_) || currentPageID_ == 0) return -1;
  return static_cast<int64_t>(currentPageID_) - 1;
}

// The next step may stay on the same page: while the player has an animation left, the answer is
// the current page with step set to it. Otherwise step gets the player's negative value and the
// page moves on. With 3 pages, page 1 gives 2, and page 2, the last, gives -1. Without a current
// document step is left unwritten.
int64_t YWDocManager::getNextPageNumber(int* step) const {
  const YWDocDocumentPtr doc = currentDocID_ != 0 ? getDocument(currentDocID_) : nullptr;
  if (!doc) return -1;
  const int next = SwfPlayerManager::shareSwfPlayerManager()->nextAnimation();
  if (step) *step = next;
  if (next >= 0) return static_cast<int64_t>(currentPageID_);
  return static_cast<int64_t>(currentPageID_) < doc->pages.size() - 1 ? static_cast<int64_t>(currentPageID_) + 1 : -1;
}

bool YWDocManager::hasNextPage() const {
  int step = -1;
  return getNextPageNumber(&step) >= 0;
}

bool YWDocManager::canDeleteDocumentByDocID(uint64_t docID) const {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (center->isMyUserRoleOrganizer() || center->isMyUserRoleLecturer()) return true;
  const YWDocDocumentPtr doc = getDocument(docID);
  return (doc ? doc->ownerID : 0) == center->myUserID();
}

bool YWDocManager::getIsSync2Other() const { return QVMeetingCenter::sharedInstance()->isMyUserRoleLecturer(); }

YWDocDocumentPtr YWDocManager::getFirstReceiveDocument() const {
  YWDocDocumentPtr first;
  for (const YWDocDocumentPtr& doc : documents_) {
    // On equal dates the document visited later wins, because of the <=. The result is null when
    // no document is open.
    if (!first || doc->docReceiveDate <= first->docReceiveDate) first = doc;
  }
  return first;
}

// ---- Commands --------------------------------------------------------------------------------

bool YWDocManager::DocGotoPage(uint64_t docID, uint64_t pageID, bool sync2Other) {
  return bridge()->gotoDocumentWithDocumentId(static_cast<uint32_t>(docID), static_cast<uint32_t>(pageID), sync2Other);
}

bool YWDocManager::DocGotoAnimation(uint64_t docID, uint64_t pageID, int step, bool sync2Other) {
  return bridge()->documentGotoAnimationWithDocumentId(static_cast<uint32_t>(docID), static_cast<uint32_t>(pageID), step,
                                                       sync2Other);
}

void YWDocManager::deleteAllDocumentsWhenMeetingTerminated() {
  openWhenCreated_.clear();
  // keys() returns a copy, so the loop stays valid even if closing a document changes documents_
  // while it runs.
  for (const QString& id : documents_.keys()) {
    const uint64_t docID = id.toULongLong();
    if (docID != 0) bridge()->DocClose(static_cast<uint32_t>(docID), true);
  }
}

void YWDocManager::drawPage(const YWDocPagePtr& page, bool reset) {
  if (!view_) return;
  if (view_->memoryWarning()) view_->setMemoryWarning(false);
  view_->drawPage(page, reset);
}

void YWDocManager::redrawCurrentPage() {
  QV_DOC_LOG("docID: %lu, pageID: %lu", static_cast<unsigned long>(currentDocID_), static_cast<unsigned long>(currentPageID_));
  // The rejoin timer may fire after the document has closed; it is then no longer found and
  // nothing is drawn.
  if (!getDocument(currentDocID_)) return;
  drawPage(getDocPage(currentDocID_, currentPageID_), false);
}

void YWDocManager::resetDrawPage(uint64_t docID, uint64_t pageID) {
  const YWDocPagePtr page = getDocPage(docID, pageID);
  if (isCurrent(docID, pageID) && page) drawPage(page, true);
}

// ---- Engine events ---------------------------------------------------------------------------

void YWDocManager::OnDocJoinConfirm(bool ok) {
  QV_DOC_LOG("result = %d", ok ? 1 : 0);
  // The first join of the process draws at once and finds no earlier run's pages in the cache;
  // a rejoin waits for the engine to settle before drawing the page again.
  if (!joinedBefore_) QVDocCacheData::removeAllDocumentData();
  // Takes the old value before the next line sets it: false on the first join, true on each later
  // one. OnDocPageReady clears it once it has scheduled the delayed redraw.
  reconnected_ = joinedBefore_;
  joinedBefore_ = true;
  documents_.clear();
}

// Closes a newly opened document of the local user whose name is waiting for deletion. True means
// the close was accepted, and OnDocOpened then does not record the document. If the close fails,
// the name stays pending and the document is recorded as usual.
bool YWDocManager::checkDeleteDocumentName(const YWDocDocumentPtr& doc) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (doc->ownerID != center->myUserID()) return false;
  QMap<QString, QString>& pending = center->deleteDocumentNameMap();
  if (doc->docName.isEmpty() || pending.isEmpty()) return false;
  auto closeFor = [&](const QString& name) {
    const bool closed = bridge()->closeDocumentWithDocumentId(static_cast<uint32_t>(doc->docID), true);
    if (closed) pending.remove(name);
    return closed;
  };
  // An exact name goes first, so that a looser match cannot use up another pending entry.
  if (pending.contains(doc->docName)) return closeFor(doc->docName);
  for (const QString& name : pending.keys()) {
    if (QVDocumentNamesMatch(doc->docName, name)) return closeFor(name);
  }
  return false;
}

void YWDocManager::OnDocOpened(const YWDocDocumentPtr& doc) {
  QV_DOC_LOG("doc = %s", doc ? qUtf8Printable(QString::number(doc->docID)) : "(null)");
  if (!doc || checkDeleteDocumentName(doc)) return;
  doc->docReceiveDate = QDateTime::currentDateTimeUtc();
  // Recorded before the page request below, because OnDocGotoPage ignores a document that is not
  // in documents_.
  documents_.insert(key(static_cast<uint64_t>(doc->docID)), doc);
  const qsizetype asked = openWhenCreated_.indexOf(doc->docName);
  if (asked < 0 || doc->ownerID != QVMeetingCenter::sharedInstance()->myUserID()) return;
  // Each request serves one document: a second one opened under the same name does not go to its
  // page unless it was asked for again.
  openWhenCreated_.removeAt(asked);
  DocGotoPage(static_cast<uint64_t>(doc->docID), static_cast<uint64_t>(doc->currentPageIndex));
}

void YWDocManager::OnDocClosed(uint32_t docID) {
  QV_DOC_LOG("docID : %lu", static_cast<unsigned long>(docID));
  documents_.remove(key(docID));
  // Closing another document leaves the shown page alone, unless it was the last one held. Zero in
  // both IDs means that nothing is current.
  if (documents_.isEmpty() || currentDocID_ == docID) {
    if (view_) view_->clearLastPageAndAnno();
    currentDocID_ = 0;
    currentPageID_ = 0;
  }
  cleanAnnotationsWhenDocClosed(docID);
}

void YWDocManager::OnDocGotoPage(uint32_t docID, uint32_t pageID, int step) {
  QV_DOC_LOG("docID :%lu, pageID :%lu", static_cast<unsigned long>(docID), static_cast<unsigned long>(pageID));
  const YWDocDocumentPtr doc = getDocument(docID);
  if (!doc) return;
  doc->currentPageIndex = pageID;
  bool changeDoc = false, changePage = false;
  // An old ID is filled in only if that part changed. Going from document 5, page 2 to document 7,
  // page 2 gives oldDocID 5 and isChangeDoc 1, but oldPageID 0 and isChangePage 0.
  uint64_t oldDocID = 0, oldPageID = 0;
  if (currentDocID_ != docID) {
    oldDocID = currentDocID_;
    changeDoc = true;
    currentDocID_ = docID;
  }
  if (currentPageID_ != pageID) {
    oldPageID = currentPageID_;
    changePage = true;
    currentPageID_ = pageID;
  }
  const YWDocPagePtr page = doc->pagesMap.value(key(pageID));
  if (view_ && view_->memoryWarning()) view_->setMemoryWarning(false);
  if (changeDoc) QVMeetingCenter::sharedInstance()->resetDefaults(QStringLiteral("save.doc.pageScale.value"), QStringLiteral("10"));
  if (view_) {
    view_->drawPage(page, true);
    // The step follows the draw, so that it applies to the page just given to the view.
    view_->goToAnimationStep(step);
  }
  if (changeDoc || changePage) postPageChange(docID, pageID, oldDocID, oldPageID, changeDoc, changePage);
}

void YWDocManager::postPageChange(uint64_t docID, uint64_t pageID, uint64_t oldDocID, uint64_t oldPageID, bool changeDoc,
                                  bool changePage) {
  auto text = [](int64_t v) { return QString::number(v); };
  QVariantMap values{{QStringLiteral("docID"), text(static_cast<int64_t>(docID))},
                     {QStringLiteral("pageID"), text(static_cast<int64_t>(pageID))},
                     {QStringLiteral("oldDocID"), text(static_cast<int64_t>(oldDocID))},
                     {QStringLiteral("oldPageID"), text(static_cast<int64_t>(oldPageID))},
                     {QStringLiteral("isChangeDoc"), text(changeDoc ? 1 : 0)},
                     {QStringLiteral("isChangePage"), text(changePage ? 1 : 0)}};
  // The closure gets its own copies and does not capture this, so it does not depend on the
  // manager when it runs. The scale reset comes before the notification, so observers run after
  // it.
  std::function<void()> reset = scaleReset_;
  QVDispatchThreadHelp::callInMainThread([values, changeDoc, reset] {
    if (changeDoc && reset) reset();
    // One notification is posted per move: a change of document takes precedence, and isChangePage
    // in the values tells whether the page number changed too.
    const char* name = changeDoc ? kChangeDocNotification : kChangePageNotification;
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(QString::fromLatin1(name), values, {}, false);
  });
}

void YWDocManager::OnDocGotoAnimation(uint32_t docID, uint32_t pageID, int step) {
  QV_DOC_LOG("docID: %lu, pageID: %lu", static_cast<unsigned long>(docID), static_cast<unsigned long>(pageID));
  const YWDocDocumentPtr doc = getDocument(docID);
  if (!doc) return;
  doc->currentPageIndex = pageID;
  const YWDocPagePtr page = doc->pagesMap.value(key(pageID));
  if (view_ && view_->memoryWarning()) view_->setMemoryWarning(false);
  if (view_) {
    view_->drawPage(page, true);
    view_->goToAnimationStep(step);
  }
}

void YWDocManager::OnDocSavedOnServer(uint32_t docID, bool ok, bool savedByMyself) {
  QV_DOC_LOG("docID: %lu, bSaved: %d, bySelf: %d", static_cast<unsigned long>(docID), ok ? 1 : 0, savedByMyself ? 1 : 0);
}

void YWDocManager::OnDocPageReady(uint32_t docID, const YWDocPagePtr& page) {
  QV_DOC_LOG("docID: %lu, pageID: %lu", static_cast<unsigned long>(docID),
             static_cast<unsigned long>(page ? page->pageID : 0));
  if (!page) return;
  page->docID = docID;
  const uint64_t pageID = page->pageID;
  const YWDocDocumentPtr doc = getDocument(docID);
  if (!doc) return;
  // Told for any page of a known document, not just the current one, so the view can prepare its
  // drawing before a page is shown.
  if (view_) view_->pageDataArrived();
  YWDocPagePtr kept = doc->pagesMap.value(key(pageID));
  if (kept) {
    // The page object in pagesMap is updated in place, so holders of its shared pointer see the
    // new data. A page with an ID not in the map is not added.
    kept->resetInfoByPage(*page);
    kept->aniStep = page->aniStep;
  }
  if (!isCurrent(docID, pageID)) return;
  if (reconnected_) {
    if (redrawTimer_) redrawTimer_->invalidate();
    redrawTimer_ = platform::Timer::timer(kRejoinRedrawDelay, false, [this](platform::Timer&) { redrawCurrentPage(); });
    platform::RunLoop* loop = platform::RunLoop::current();
    // The same timer is added to three modes, so that the redraw also comes while a modal panel
    // runs the loop.
    loop->addTimer(redrawTimer_, QString::fromLatin1(platform::kDefaultRunLoopMode));
    loop->addTimer(redrawTimer_, QString::fromLatin1(platform::kRunLoopCommonModes));
    loop->addTimer(redrawTimer_, QString::fromLatin1(platform::kModalPanelRunLoopMode));
    // Only one redraw is delayed per rejoin; the next current page to become ready is drawn at
    // once.
    reconnected_ = false;
    return;
  }
  drawPage(kept, false);
}

void YWDocManager::OnDocReceiveAnno(uint32_t docID, uint32_t pageID, const YWAnnoBasePtr& anno) {
  QV_DOC_LOG("anno: %s, docID: %lu, pageID: %lu", anno ? qUtf8Printable(ywAnnoKey(anno->annoID)) : "(null)",
             static_cast<unsigned long>(docID), static_cast<unsigned long>(pageID));
  if (!getDocument(docID) || !anno) return;
  const YWDocPagePtr page = getDocPage(docID, pageID);
  // Announced before the page check, so it is also reported for a page the document does not hold.
  OnReceiveAnnotation(anno->annoID, docID, pageID);
  if (!page) return;
  const auto* stepped = anno->type == 16 ? dynamic_cast<const YWAnnoFreePenEx*>(anno.get()) : nullptr;
  if (stepped && (stepped->stepType == 2 || stepped->stepType == 3)) {
    page->insertReceiveAnnotation(anno);
    // For these step types the view gets the annotation now held by the page under that ID, not
    // the received piece. A highlight pen has the whole page redrawn instead of being drawn on
    // top.
    const YWAnnoBasePtr merged = page->annosMap.value(ywAnnoKey(anno->annoID));
    if (!isCurrent(docID, pageID) || !view_) return;
    const auto* pen = dynamic_cast<const YWAnnoFreePen*>(merged.get());
    if (pen && pen->isHighlight) {
      view_->drawPage(page, true);
    } else if (merged) {
      view_->drawAnno(merged, page);
    }
    return;
  }
  page->insertReceiveAnnotation(anno);
  if (isCurrent(docID, pageID) && view_) view_->drawAnno(anno, page);
}

void YWDocManager::OnDocRemoveAnno(uint32_t docID, uint32_t pageID, int64_t annoID) {
  QV_DOC_LOG("annoID : %lld, docID: %lu, pageID: %lu", static_cast<long long>(annoID), static_cast<unsigned long>(docID),
             static_cast<unsigned long>(pageID));
  if (!getDocument(docID)) return;
  const YWDocPagePtr page = getDocPage(docID, pageID);
  bool held = true;
  if (page) {
    // Must be read before the deletion below, which would make it false for an annotation that was
    // there. An unknown ID then causes no redraw; ID 0 skips the test and always counts as held.
    if (annoID != 0) held = page->annosMap.contains(ywAnnoKey(annoID));
    page->deleteRemoveAnnotation(annoID);
  }
  OnRemoveAnnotation(annoID, docID, pageID);
  if (page && held && isCurrent(docID, pageID) && view_) view_->drawPage(page, true);
}
