// ModuleDoc: the meeting module of the document session (type 3). It keeps every shared
// document and whiteboard of the meeting with its pages and annotations, takes in what the
// other attendees and the root server send (document records, commands, renames, file handles,
// annotations and erasers), sends the local user's document commands and annotations (pen
// strokes in steps, batched by size or after an idle second), uploads converted documents page
// by page through the file-block cache, and re-announces the local user's documents after a
// server failover. Its events reach the application through the facade's IDocEvent forwarders.
//
// A process-wide singleton (Singleton<ModuleDoc>), made on first use; the room binds it to the
// document session and deletes it when the room ends. It owns its documents (and, through them,
// their pages and annotations), the document being uploaded, the waiting page content and the
// working copies of the strokes in progress.
//
// Decisions beyond the record formats, each tested:
// - Closing and renaming a document are obeyed from its owner, a host or a presenter, or a
//   sender the privilege strategy grants "doc.close" or "doc.rename"; an eraser from the owner of
//   the annotation it names (low 32 bits, as owners travel), a host or a presenter, or with
//   "anno.erase"; clearing a whole page from a host, a presenter or with "anno.erase".
// - An annotation, a stroke step or a removal asked for while the module is not ready fails
//   (0) and changes nothing; nothing is queued. The upload keeps its own resend list.
// - Before documents go at a registration (all of them without failover, the others' after a
//   failover) the application hears OnDocClosed for each, and only then are they freed.
// - Page content the cache did not take (no file block, a refusal) stays listed for the next
//   registration; it is never marked sent.
// - Records that end before all their fields are dropped (a document's pages are read until the
//   data ends); received pen steps of kind 18 with fewer than 3 or more than 256 points join the
//   stroke unsmoothed.
//
// Threads: engine main thread only (session callbacks, the facade's commands, the idle timer).
#pragma once

#include <string>
#include <vector>

#include "engine/base/mutex_wrapper.h"
#include "engine/modules/base/module_base.h"
#include "engine/modules/doc/file_handle_mgr.h"
#include "engine/room/module_features.h"
#include "engine/include/document_records.h"
#include "engine/thread/timer_wrapper.h"

// Page content of an upload that could not be handed to the cache yet; owns data.
struct CacheFaileoverData {
  uint32 docId = 0;
  uint32 pageId = 0;
  CDataPackage* data = nullptr;
};

class ModuleDoc : public ModuleBase, public IFileBlockSink, public CTimerWrapperSink {
 public:
  ModuleDoc();
  ~ModuleDoc() override;

  // ---- session callbacks ----
  void OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count,
                         IFileBlock* fileBlock) override;
  void OnUnRegister(int reason) override;
  void OnUpdateResource(DWORD count, CUpdateResource* updates) override;
  void OnUnicast(DATAFLAG flag, LONGLONG senderId, const BYTE* data, DWORD length) override;
  void OnBroadcast(DATAFLAG flag, LONGLONG senderId, DWORD channel, const BYTE* data, DWORD length) override;
  // The feature record (DocFeature): its map lists the documents saved on the server.
  virtual void SetFeature(void* record);
  // IFileBlockSink
  void OnAllocFileHandle(DWORD, DWORD) override {}
  void OnSendCacheData(DWORD docId, DWORD pageId, int nReason) override;
  void OnRequestCacheData(DWORD docId, DWORD pageId, const BYTE* data, DWORD dataLen) override;
  // The idle second of a stroke in progress has run out.
  void OnTimer(CTimerWrapper* timer) override;

  // ---- document commands ----
  // The document the local user is about to upload (not in the list until its upload ends);
  // null while another upload is under way, without a pooled handle, or for an empty path.
  RtDocument* OpenDoc(const std::string& path);
  // A new document object named after the file part of path, the caller's; null for "".
  RtDocument* OpenDoc_server(const std::string& path);
  BOOL CreateWb(const std::string& name, BYTE once);
  BOOL GotoPage(DWORD docId, DWORD pageId, BYTE sync2other);
  void NotifyActive(RtDocument* doc);
  BOOL GotoAnimation(DWORD docId, DWORD pageId, int step, BYTE sync2other);
  BOOL DocRename(DWORD docId, const std::string& name);
  BOOL SaveToServer(DWORD docId) { return NofityDocSaveOnServer(docId); }
  BOOL NofityDocSaveOnServer(DWORD docId);
  BOOL CloseDoc(DWORD docId, BYTE bDelOnServer);
  BOOL NotifyDocClose(DWORD docId, DWORD value, RtDocument* doc, BYTE bDelOnServer);

  // ---- queries ----
  RtDocument* GetCurrentDoc() const { return m_pCurDoc; }
  DWORD GetDocCount() const { return static_cast<DWORD>(m_docs.size()); }
  // Appends the documents, in list order, to mine (owner equal) or others; neither is emptied.
  void GetDocByOwner(LONGLONG owner, std::vector<RtDocument*>& mine, std::vector<RtDocument*>& others) const;

  // ---- annotations (anno stays the caller's; the module stores copies) ----
  BOOL AddAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno);
  BOOL AddAnnotationEx(DWORD docId, DWORD pageId, RtAnnoBase* anno) {
    return AddAnnotation(docId, pageId, anno);
  }
  BOOL RemoveAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno);
  BOOL RemoveAllAnnotation(DWORD docId, DWORD pageId);
  // Multicasts anno and, for a floating-point kind, its integer twin; 1 when the module was
  // ready to send.
  BOOL NotifyAnnoAdd(RtAnnoBase* anno);
  BOOL NotifyAnnoRemove(DWORD docId, DWORD pageId, RtAnnoBase* anno);
  BOOL NotifyAnnoRemoveAll(DWORD docId, DWORD pageId);
  // The next annotation identifier (adds and page clears), and that of single removes.
  long long newId();
  long long newDeleteId();
  // A new integer twin of a floating-point annotation (the caller's), or null.
  static RtAnnoBase* CvtFloatAnnotation(RtAnnoBase* anno);

  // ---- upload ----
  BOOL DocTranslateBegin(DWORD docId);
  BOOL DocTranslataData(DWORD docId, DWORD pageHandle, DWORD pageWidth, DWORD pageHeight, int bitCount,
                        std::string& titleText, std::string& fullText, std::string& aniCfg,
                        std::string& pageComment, std::string& data);
  BOOL DocTranslateEnd(DWORD docId, BYTE bSuccess);

  // ---- receiving ----
  // One record of another attendee or of the server; senderId is who sent it.
  void ReciveDocData(CDataPackage& record, long long senderId, unsigned int);
  // Stores or reports one received annotation (lent: the caller deletes it); 1 when stored or
  // reported.
  BOOL ReceiveAnno(RtAnnoBase* anno, DWORD docId, DWORD pageId);

  // ---- registration ----
  void ApplyFileHandles();
  void ProcessFailover(BYTE failover);

  // ---- the document list ----
  void AddDoc(RtDocument* doc);
  void RemoveDoc(DWORD id);
  void RemoveAllDoc();
  RtDocument* QueryDocByFileHandle(DWORD id) const;
  RtPage* QueryPageByPageId(DWORD docId, DWORD pageId) const;

  // ---- pen point lists (at most 256 points where the routine says so) ----
  static void Compress_RemoveSamePos(double (*points)[2], int& count);
  static void Compress_RemoveSameDir(double (*points)[2], int& count);
  static void Compress_PointArray(double (*points)[2], int& count, double scale);
  // Lists longer than 256 points are left as they are.
  static void Compress_SmoothPos(double (*points)[2], int& count, double scale);
  // Thins a floating-point batch of 6 points or more and sets its delay (0 to 2000).
  static void Freepen_Rebuild(RtAnnoFreepenF* stroke, int delay);
  // Appends the order-3 B-spline through a received add piece (101 points from its first to its
  // last), or the piece's points unchanged when it has fewer than 3 or more than 256.
  static void AppendSmoothedCurve(const std::vector<POINT_F>& piece, std::vector<POINT_F>& stroke);

  // State, for the tests and the failover path.
  const std::vector<RtDocument*>& Docs() const { return m_docs; }
  FileHandleMgr& Handles() { return m_fhm; }
  const std::vector<CacheFaileoverData>& FailoverData() const { return m_failoverData; }
  RtDocument* Translating() const { return m_pDocTranslating; }
  bool TranslateEnded() const { return m_bTranslateEnded; }
  const DocFeature& Feature() const { return m_feature; }
  RtAnnoFreepenEx* StepPenEx() const { return m_pStepPenEx; }
  RtAnnoFreepenF* StepPenF() const { return m_pStepPenF; }

  // Privilege IDs that let a sender who is neither owner, host nor presenter close or rename a
  // document, or erase annotations.
  static constexpr const char* kPrvgDocClose = "doc.close";
  static constexpr const char* kPrvgDocRename = "doc.rename";
  static constexpr const char* kPrvgAnnoErase = "anno.erase";

 private:
  template <class Pen>
  BOOL AddStep(RtPage& page, Pen& step, Pen*& working, size_t batch);
  template <class Pen>
  void SendBatch(Pen& working, Pen& pageCopy, int delay);
  // The milliseconds since the last send (above 2000 as 2001), which becomes now.
  int TakeSendDelay();
  template <class Pen>
  void TimerBatch(Pen*& working);
  void StoreAndSend(RtPage& page, RtAnnoBase* anno);
  BOOL Multicast(CDataPackage* pkg, DATAFLAG flag, BOOL mark);
  void ResendWaitingPages();
  // Takes the documents out of the list (keeping the others in order), tells the application
  // and frees them.
  void DropDocs(const std::vector<RtDocument*>& gone);
  // A document that is going was the upload's: the upload ends with it.
  void ForgetUpload(const RtDocument* doc);
  void ReceiveDocument(CDataPackage& record);
  void ReceiveCommand(CDataPackage& record, long long senderId);
  void ReceiveRename(CDataPackage& record, long long senderId);
  void ReceiveEraser(CDataPackage& record, long long senderId);
  void ReportPagePosition(DWORD docId, DWORD pageId);
  // Whether sender may change what owner owns: the owner itself, a host or presenter, or a
  // sender the privilege strategy grants privilege.
  bool MayChange(long long senderId, bool isOwner, const char* privilege) const;
  static long long MyUserId();
  static long long NextId(long long& last);

  FileHandleMgr m_fhm;
  RtDocument* m_pCurDoc = nullptr;  // not owned: the document whose page was last activated
  DocFeature m_feature;
  std::vector<RtDocument*> m_docs;  // owned, in the order they were added
  std::vector<CacheFaileoverData> m_failoverData;
  RtDocument* m_pDocTranslating = nullptr;  // owned
  bool m_bTranslateEnded = false;
  DWORD m_lastPointerTick = 0;
  DWORD m_lastAnnoTick = 0;
  RtAnnoFreepenEx* m_pStepPenEx = nullptr;  // owned
  RtAnnoFreepenF* m_pStepPenF = nullptr;    // owned
  CTimerWrapper m_stepTimer;
  CMutexWrapper m_stepLock;
  DWORD m_prevDocId = 0xFFFFFFFF;
  DWORD m_prevPageId = 0xFFFFFFFF;
  DWORD m_curDocId = 0xFFFFFFFF;
  DWORD m_curPageId = 0xFFFFFFFF;
};

// ResourceMgr's publication of one server-saved document (type 25, description id, owner 0,
// value 0xFFFFFFFF, text value) through the module's resource table; true when the session took
// it (it is then listed locally too).
bool AddServerSavedDocs(ResourceMgr& resources, const std::string& value, const std::string& id);
