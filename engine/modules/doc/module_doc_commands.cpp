// The local user's document commands: open for upload, a document object for a file on the
// server, whiteboards, pages and animation steps for everyone, rename, save on the server and
// close.
#include "engine/base/log_wrapper.h"
#include "engine/modules/doc/doc_events.h"
#include "engine/modules/doc/module_doc.h"
#include "engine/modules/doc/pd_records.h"
#include "engine/room/user_mgr.h"

namespace {

// The part of path after its last slash (all of it without one).
std::string FilePart(const std::string& path) {
  // "a/b/c.ppt" gives "c.ppt" and "a/b/" gives an empty name. Backslashes do not separate, so a
  // path written with them stays whole.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// To be asked before indexing pages with currentPageIndex: a document without pages has no valid
// index, not even 0.
bool Designates(const RtDocument& doc, int index) {
  return index >= 0 && static_cast<size_t>(index) < doc.pages.size();
}

// A record in a package of its own length plus extra bytes, sent by send when it encodes.
template <class R, class Send>
BOOL EncodeAndSend(R& record, unsigned extra, Send send) {
  // send gets a local package by reference and must not keep it. A record that does not encode is
  // not sent and gives FALSE.
  CDataPackage pkg(static_cast<unsigned>(CPduCodec::RecordLength(record)) + extra);
  if (!record.encode(pkg)) return FALSE;
  return send(pkg);
}

}  // namespace

RtDocument* ModuleDoc::OpenDoc(const std::string& path) {
  LOG_THIS_INFO("ModuleDoc::OpenDoc: fileName=" << path << ", m_fhm.count()=" << m_fhm.count());
  // One upload at a time: a document still held here blocks the next. The pool is tested before
  // useHandle, because the handle becomes the document's id.
  if (m_pDocTranslating || m_fhm.count() <= 0 || path.empty()) return nullptr;
  m_pDocTranslating = new RtDocument;
  m_pDocTranslating->id = m_fhm.useHandle();
  m_pDocTranslating->name = FilePart(path);
  // The uploader owns it: after a failover it is among the documents it announces again.
  m_pDocTranslating->ownerId = MyUserId();
  ApplyFileHandles();
  m_bTranslateEnded = false;
  // Lent to the caller; the module goes on owning it.
  return m_pDocTranslating;
}

RtDocument* ModuleDoc::OpenDoc_server(const std::string& path) {
  LOG_THIS_INFO("ModuleDoc::OpenDoc_server: fileName=" << path << ", m_fhm.count()=" << m_fhm.count());
  if (path.empty()) return nullptr;
  // Only the name is set. The object gets no handle and does not join the module's list, so
  // lookups by id will not find it.
  auto* doc = new RtDocument;
  doc->name = FilePart(path);
  return doc;
}

// Creates nothing locally: it asks the root server, and the result tells only whether the request
// was encoded and taken for sending. once selects the record type; the fields are the same.
BOOL ModuleDoc::CreateWb(const std::string& name, BYTE once) {
  const UserInfo& me = Singleton<UserMgr>::instance()->m_myInfo;
  auto send = [this](CDataPackage& pkg) { return Send2RootSvr(1, pkg, 0); };
  if (once) {
    pdu_pd_wb_once request;
    request.userId = me.llUserID;
    request.userName = me.strUserName;
    request.wbName = name;
    return EncodeAndSend(request, 4, send);
  }
  pdu_pd_wb request;
  request.userId = me.llUserID;
  request.userName = me.strUserName;
  request.wbName = name;
  return EncodeAndSend(request, 4, send);
}

BOOL ModuleDoc::GotoPage(DWORD docId, DWORD pageId, BYTE sync2other) {
  LOG_THIS_INFO("ModuleDoc::GotoPage: docId=" << docId << ", pageId=" << pageId
                                              << ", sync2other=" << static_cast<int>(sync2other));
  RtDocument* doc = QueryDocByFileHandle(docId);
  if (!doc) {
    // An unknown document also ends the current one, and no event is raised.
    m_pCurDoc = nullptr;
    return FALSE;
  }
  const int32_t signedPage = static_cast<int32_t>(pageId);
  // Negative page numbers become page 0, so 0xFFFFFFFF opens the first id.
  const DWORD p = signedPage < 0 ? 0 : pageId;
  // Going one page back (or choosing page 0 again) puts the page left at its first step.
  if (doc == m_pCurDoc && Designates(*doc, doc->currentPageIndex)) {
    RtPage* left = doc->pages[doc->currentPageIndex];
    // Leaving page 3 for page 2 resets page 3, because 3 == 2 + 1; leaving it for page 4 keeps its
    // step for a later return.
    if (left->aniStep > 0 && (left->id == p + 1 || (left->id == 0 && p == 0))) left->aniStep = 0;
  }
  m_curDocId = docId;
  m_curPageId = p;
  // Raised before the previous ids are overwritten, so the application learns both ends of the
  // change.
  DocEvents::PageChanged(m_prevDocId, m_prevPageId, m_curDocId, m_curPageId);
  m_prevDocId = m_curDocId;
  m_prevPageId = m_curPageId;
  // The application may have closed the document meanwhile.
  doc = QueryDocByFileHandle(docId);
  m_pCurDoc = doc;
  if (!doc) return FALSE;
  // Page ids are not list positions, so the position is searched for; without a match the index
  // stays as it was.
  for (size_t i = 0; i < doc->pages.size(); ++i)
    if (doc->pages[i]->id == p) doc->currentPageIndex = static_cast<int32_t>(i);
  const int step = Designates(*doc, doc->currentPageIndex) ? doc->pages[doc->currentPageIndex]->aniStep : 0;
  // NotifyActive reads currentPageIndex, so the index must be set by now. It requests the page
  // content itself, which is why only the other branch does so here.
  if (sync2other)
    NotifyActive(doc);
  else
    RequestCacheData(docId, p, CRPriority{0}, 0);
  DocEvents::GotoPage(docId, p, step);
  return TRUE;
}

void ModuleDoc::NotifyActive(RtDocument* doc) {
  LOG_THIS_INFO("ModuleDoc::NotifyGotoPage: pDoc=" << static_cast<void*>(doc));
  if (!doc || !IsReady() || !Designates(*doc, doc->currentPageIndex)) return;
  const RtPage* page = doc->pages[doc->currentPageIndex];
  const DWORD docId = doc->id, pageId = page->id;
  pdu_pd_command active;
  active.command = PD_CMD_ACTIVE;
  active.docId = docId;
  active.param2 = pageId;
  // Only the low 16 bits of the step travel: 3 stays 3, and -1 would go out as 0xFFFF.
  active.param3 = static_cast<uint32>(page->aniStep) & 0xFFFF;
  if (doc->ownerId == MyUserId()) SetFirstCacheData(docId, pageId);
  RequestCacheData(docId, pageId, CRPriority{0}, 0);
  // Broadcast returns 0 on success, hence the comparison. The outcome is not passed on to the
  // caller.
  EncodeAndSend(active, 0, [this](CDataPackage& pkg) { return Broadcast(m_defChan4All, 1, pkg, 0) == 0; });
}

BOOL ModuleDoc::GotoAnimation(DWORD docId, DWORD pageId, int step, BYTE sync2other) {
  LOG_THIS_INFO("ModuleDoc::GotoAnimation: docId=" << docId << ", pageId=" << pageId << ", step=" << step
                                                   << ", sync2other=" << static_cast<int>(sync2other));
  if (!IsReady()) return FALSE;
  // The local step is set before the command goes out. A page not found here is no error, and the
  // others are still told.
  if (RtPage* page = QueryPageByPageId(docId, pageId)) page->aniStep = step;
  if (!sync2other) return TRUE;
  pdu_pd_command cmd;
  cmd.command = PD_CMD_ANISTEP;
  cmd.docId = docId;
  cmd.param2 = pageId;
  cmd.param3 = static_cast<uint32>(step) & 0xFFFF;
  CDataPackage pkg(16);
  if (!cmd.encode(pkg)) return TRUE;
  return Broadcast(m_defChan4All, 1, pkg, 0) == 0 ? TRUE : FALSE;
}

BOOL ModuleDoc::DocRename(DWORD docId, const std::string& name) {
  LOG_THIS_INFO("ModuleDoc::DocReName: docId = " << docId << ", strNewName = " << name);
  const RtDocument* doc = QueryDocByFileHandle(docId);
  // A name of 1 to 255 bytes passes. An unchanged name gives FALSE and sends nothing.
  if (!IsReady() || name.empty() || name.size() >= 256 || !doc || doc->name == name) return FALSE;
  pdu_pd_change change;
  change.kind = PD_CHANGE_RENAME;
  change.docId = docId;
  change.pageId = 0xFFFFFFFF;
  change.name = name;
  return EncodeAndSend(change, 2,
                       [this](CDataPackage& pkg) { return Broadcast(m_defChan4All, 1, pkg, 1) == 0; });
}

BOOL ModuleDoc::NofityDocSaveOnServer(DWORD docId) {
  if (!IsReady()) {
    LOG_THIS_ERROR("ModuleDoc::NofityDocSaveOnServer: m_pSess == NULL");
    return FALSE;
  }
  // docId is not checked against the local list; the request goes out for any id.
  pdu_pd_command save;
  save.command = PD_CMD_SERVER_SAVE;
  save.docId = docId;
  return EncodeAndSend(save, 0, [this](CDataPackage& pkg) { return Send2RootSvr(1, pkg, 0); });
}

BOOL ModuleDoc::CloseDoc(DWORD docId, BYTE bDelOnServer) {
  LOG_THIS_INFO("ModuleDoc::CloseDoc: docId = " << docId);
  RtDocument* doc = QueryDocByFileHandle(docId);
  if (!doc) return FALSE;
  // Sends the close command only; the document is not taken off the list here.
  return NotifyDocClose(docId, 0, doc, bDelOnServer);
}

BOOL ModuleDoc::NotifyDocClose(DWORD docId, DWORD value, RtDocument* doc, BYTE bDelOnServer) {
  if (!IsReady()) {
    LOG_THIS_ERROR("ModuleDoc::NotifyDocClose: m_pSess == NULL");
    return FALSE;
  }
  // Only the owner cancels its cached pages, and before the command is sent, so a failed broadcast
  // does not bring them back. doc may be null, which skips this step.
  if (doc && doc->ownerId == MyUserId()) CancelCacheData(docId);
  pdu_pd_command close;
  close.command = PD_CMD_CLOSED;
  close.docId = docId;
  close.param2 = value;
  // Any nonzero flag travels as 1.
  close.param3 = bDelOnServer ? 1 : 0;
  CDataPackage pkg(16);
  if (!close.encode(pkg)) {
    LOG_THIS_ERROR("ModuleDoc::NotifyDocClose: pdu.encode");
    return FALSE;
  }
  return Broadcast(m_defChan4All, 1, pkg, 1) == 0 ? TRUE : FALSE;
}
