// YWDocManager: the process's store of the meeting's documents and of the document and page on
// show. The bridge converts every engine document event and calls the handler here before the
// coordinator posts its notification, so views that hear of an event find the records already
// changed. Page moves of the user go to the engine; the current IDs change only when the engine
// reports the move back. The annotation requests and their pending tables are in
// yw_doc_manager_annotations.cpp. Main thread.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/bridge/meeting_collaborators.h"
#include "app/documents/yw_document_view_base.h"

namespace platform {
class Timer;
}

class QVMeetingManager;

class YWDocManager final : public YWDocManagerBase {
 public:
  static constexpr char kChangeDocNotification[] = "docManager:OnDocGotoPage:pageID:step:isChangeDoc";
  static constexpr char kChangePageNotification[] = "docManager:OnDocGotoPage:pageID:step:isChangeDocPage";
  static constexpr double kRejoinRedrawDelay = 3.0;

  static YWDocManager* shareDocumentManager();
  static YWDocManager* sharedInstance() { return shareDocumentManager(); }
  // Makes the shared instance the bridge's document manager and the source of the records'
  // local user ID.
  static void install();

  // Tests: a manager over the given bridge (the shared bridge when null).
  explicit YWDocManager(QVMeetingManager* bridge = nullptr);
  ~YWDocManager() override;

  // ---- State
  bool reconnected() const { return reconnected_; }
  uint64_t currentDocID() const { return currentDocID_; }
  uint64_t currentPageID() const { return currentPageID_; }
  const QHash<QString, YWDocDocumentPtr>& documents() const { return documents_; }
  YWDocumentViewBase* documentView() const { return view_; }
  // Not owned; the document container clears it before the view goes.
  void setDocumentView(YWDocumentViewBase* view) { view_ = view; }
  // The multimedia area's scale selector reset, run when the current document changes.
  void setScaleResetHandler(std::function<void()> handler) { scaleReset_ = std::move(handler); }

  // ---- Queries
  YWDocDocumentPtr getDocument(uint64_t docID) const;
  YWDocPagePtr getDocPage(uint64_t docID, uint64_t pageID) const;
  int64_t getPrevPageNumber() const;
  // The page the next move goes to (the current one while the player has a further step, which
  // is written to *step), or -1.
  int64_t getNextPageNumber(int* step) const;
  bool hasPrevPage() const { return getPrevPageNumber() >= 0; }
  bool hasNextPage() const;
  bool canDeleteDocumentByDocID(uint64_t docID) const;
  bool getIsSync2Other() const;
  YWDocDocumentPtr getFirstReceiveDocument() const;

  // ---- Commands
  bool DocGotoPage(uint64_t docID, uint64_t pageID, bool sync2Other);
  bool DocGotoPage(uint64_t docID, uint64_t pageID) { return DocGotoPage(docID, pageID, getIsSync2Other()); }
  bool DocGotoAnimation(uint64_t docID, uint64_t pageID, int step, bool sync2Other);
  bool DocGotoAnimation(uint64_t docID, uint64_t pageID, int step) {
    return DocGotoAnimation(docID, pageID, step, getIsSync2Other());
  }
  void deleteAllDocumentsWhenMeetingTerminated();
  // A document the local user just created under this name (a whiteboard) opens as soon as the
  // engine reports it: the current document of the local user, and of everyone when the local
  // user presents.
  void openWhenCreated(const QString& name) { openWhenCreated_.append(name); }
  void redrawCurrentPage();
  void resetDrawPage(uint64_t docID, uint64_t pageID);

  // ---- Engine events (from the bridge)
  void OnDocJoinConfirm(bool ok) override;
  void OnDocOpened(const YWDocDocumentPtr& doc) override;
  void OnDocClosed(uint32_t docID) override;
  void OnDocGotoPage(uint32_t docID, uint32_t pageID, int step) override;
  void OnDocGotoAnimation(uint32_t docID, uint32_t pageID, int step) override;
  void OnDocSavedOnServer(uint32_t docID, bool ok, bool savedByMyself) override;
  void OnDocPageReady(uint32_t docID, const YWDocPagePtr& page) override;
  void OnDocReceiveAnno(uint32_t docID, uint32_t pageID, const YWAnnoBasePtr& anno) override;
  void OnDocRemoveAnno(uint32_t docID, uint32_t pageID, int64_t annoID) override;

  // ---- Annotations (yw_doc_manager_annotations.cpp)
  using PageTable = QHash<QString, YWAnnoBasePtr>;  // annotation key -> pending record
  PageTable* addAnnotations(uint64_t docID, uint64_t pageID);
  PageTable* removeAnnotations(uint64_t docID, uint64_t pageID);
  void cleanAnnotationsWhenDocClosed(uint64_t docID);
  bool canAddAnnotation(const YWAnnoBasePtr& anno) const;
  // Also needs the right to erase: the owner, a host or a presenter (peers obey only those).
  bool canRemoveAnnotation(const YWAnnoBasePtr& anno) const;
  // The engine's ID for the annotation (also written into it), or -1.
  int64_t addAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID);
  // True when the removal was sent (or is pending already).
  bool removeAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID);
  bool removeAllAnnotation(uint64_t docID, uint64_t pageID);
  void OnReceiveAnnotation(int64_t annoID, uint64_t docID, uint64_t pageID);
  void OnRemoveAnnotation(int64_t annoID, uint64_t docID, uint64_t pageID);

 private:
  QVMeetingManager* bridge() const;
  bool checkDeleteDocumentName(const YWDocDocumentPtr& doc);
  void drawPage(const YWDocPagePtr& page, bool reset);
  void postPageChange(uint64_t docID, uint64_t pageID, uint64_t oldDocID, uint64_t oldPageID, bool changeDoc,
                      bool changePage);
  bool isCurrent(uint64_t docID, uint64_t pageID) const { return docID == currentDocID_ && pageID == currentPageID_; }

  QVMeetingManager* bridge_;
  bool reconnected_ = false;
  bool joinedBefore_ = false;
  uint64_t currentDocID_ = 0;
  uint64_t currentPageID_ = 0;
  QHash<QString, YWDocDocumentPtr> documents_;
  QStringList openWhenCreated_;
  YWDocumentViewBase* view_ = nullptr;
  std::function<void()> scaleReset_;
  std::shared_ptr<platform::Timer> redrawTimer_;
  QHash<QString, QHash<QString, PageTable>> addAnnotations_, removeAnnotations_;
};
