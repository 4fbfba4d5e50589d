// The document module's life: registration and what it triggers (the handle pool, the
// server-saved documents, the failover decision and the waiting page content), unregistration,
// the document list, the cache callbacks and the feature record.
#include "engine/modules/doc/module_doc.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/modules/doc/anno_records.h"
#include "engine/modules/doc/doc_events.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/singleton.h"

namespace {

constexpr int kFailoverResult = 0x1000;
constexpr uint16 kServerSavedDocType = 25;

}  // namespace

ModuleDoc::ModuleDoc() {
  LOG_THIS_INFO("ModuleDoc::ModuleDoc()");
}

ModuleDoc::~ModuleDoc() {
  m_stepTimer.Cancel();
  RemoveAllDoc();
  delete m_pDocTranslating;
  m_pDocTranslating = nullptr;
  for (CacheFaileoverData& entry : m_failoverData)
    if (entry.data) entry.data->DestroyPackage();
  m_failoverData.clear();
  delete m_pStepPenEx;
  delete m_pStepPenF;
}

long long ModuleDoc::MyUserId() {
  return Singleton<UserMgr>::instance()->m_myInfo.llUserID;
}

// ---- registration ----

void ModuleDoc::OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count,
                                  IFileBlock* fileBlock) {
  ModuleBase::OnRegisterConfirm(result, resources, count, fileBlock);
  const BYTE ready = IsReady();
  const BYTE failover = (result & kFailoverResult) != 0 ? 1 : 0;
  LOG_THIS_INFO("ModuleDoc::OnRegisterConfirm, isReady = "
                << static_cast<int>(ready) << ", server failover = " << static_cast<int>(failover));
  if (ready) {
    ApplyFileHandles();
    ProcessFailover(failover);
    int saved = 0;
    for (const CSimpleResource& r : m_resMgr.resources) saved += r.m_wType == kServerSavedDocType;
    if (saved > 0) {
      LOG_THIS_INFO("ModuleDoc::OnRegisterConfirm: GetServerSavedDocCount=" << saved);
    } else {
      for (const auto& [id, value] : m_feature.savedOnServer) AddServerSavedDocs(m_resMgr, value, id);
    }
    ResendWaitingPages();
  }
  DocEvents::JoinConfirm(ready);
}

void ModuleDoc::ApplyFileHandles() {
  if (!IsReady()) return;
  const int32_t have = m_fhm.count();
  for (int32_t i = have; i < m_fhm.m_poolSize; ++i) {
    pdu_pd_apply ask;
    CDataPackage pkg(7);
    if (!ask.encode(pkg)) continue;
    if (!Send2RootSvr(1, pkg, 0)) LOG_THIS_WARN("ModuleDoc::ApplyFileHandles: Broadcast");
  }
}

bool AddServerSavedDocs(ResourceMgr& resources, const std::string& value, const std::string& id) {
  CUpdateResource update;
  update.m_dwUpdateType = UT_ADD;
  update.m_resource.m_wType = kServerSavedDocType;
  update.m_resource.m_strDesc = id;
  update.m_resource.m_llId = 0;
  update.m_resource.m_dwValue = 0xFFFFFFFF;
  update.m_resource.m_strValue = value;
  if (!resources.session) return false;
  if (resources.session->UpdateResource(1, &update) != 0) return false;
  resources.resources.Append(update.m_resource);
  return true;
}

void ModuleDoc::OnUnRegister(int reason) {
  m_curDocId = m_curPageId = 0xFFFFFFFF;
  DocEvents::PageChanged(m_prevDocId, m_prevPageId, m_curDocId, m_curPageId);
  m_prevDocId = m_prevPageId = 0xFFFFFFFF;
  ModuleBase::OnUnRegister(reason);
  m_pCurDoc = nullptr;
}

void ModuleDoc::OnUpdateResource(DWORD count, CUpdateResource* updates) {
  ModuleBase::OnUpdateResource(count, updates);
}

void ModuleDoc::OnUnicast(DATAFLAG, LONGLONG senderId, const BYTE* data, DWORD length) {
  if (!data) return;
  CDataPackage record(length, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, length);
  ReciveDocData(record, senderId, 0);
}

void ModuleDoc::OnBroadcast(DATAFLAG, LONGLONG senderId, DWORD, const BYTE* data, DWORD length) {
  if (!data) return;
  CDataPackage record(length, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, length);
  ReciveDocData(record, senderId, 0);
}

// ---- failover ----

void ModuleDoc::ProcessFailover(BYTE failover) {
  LOG_THIS_INFO("ModuleDoc::ProcessFailover: server failover = " << static_cast<int>(failover));
  std::vector<RtDocument*> mine, others;
  GetDocByOwner(MyUserId(), mine, others);
  for (RtDocument* doc : mine) {
    ResetFileHandleOwner(doc->id, 1, failover);
    if (m_pDocTranslating) ResetFileHandleOwner(m_pDocTranslating->id, 1, failover);
    if (!failover) continue;
    LOG_THIS_INFO("ModuleDoc::ProcessFailover: bFailover doc id = " << doc->id);
    CDataPackage* pkg = nullptr;
    if (encode(doc, pkg)) Multicast(pkg, 1, 0);
    DocEvents::Opened(doc);
    for (RtPage* page : doc->pages) {
      DocEvents::PageReady(doc->id, page);
      for (RtAnnoBase* anno : page->annos) {
        // A stroke whose end never came goes out whole.
        if (auto* pen = static_cast<RtAnnoFreepenEx*>(anno->GetInterface(RtAnnoType_FreepenEx)))
          pen->stepType = 0;
        CDataPackage* annoPkg = nullptr;
        if (encode(anno, annoPkg)) Multicast(annoPkg, 1, 0);
        DocEvents::ReceiveAnno(doc->id, page->id, anno);
      }
    }
    if (m_pCurDoc && m_pCurDoc->id == doc->id && m_pCurDoc->currentPageIndex >= 0 &&
        static_cast<size_t>(m_pCurDoc->currentPageIndex) < m_pCurDoc->pages.size()) {
      LOG_THIS_INFO("ModuleDoc::ProcessFailover: activated doc, doc id = "
                    << m_pCurDoc->id << ", page id = " << m_pCurDoc->pages[m_pCurDoc->currentPageIndex]->id);
      NotifyActive(m_pCurDoc);
    }
  }
  for (RtDocument* doc : others) ResetFileHandleOwner(doc->id, 0, 0xFFFFFFFF);
  // The others' documents come back from their owners; without a failover every document comes
  // back only as a document record.
  DropDocs(failover ? others : m_docs);
  if (m_pDocTranslating && m_bTranslateEnded) {
    for (CacheFaileoverData& entry : m_failoverData)
      if (entry.data) entry.data->DestroyPackage();
    m_failoverData.clear();
    // The end of the upload says itself whether its announcement is still owed.
    DocTranslateEnd(m_pDocTranslating->id, 1);
    return;
  }
  m_bTranslateEnded = false;
}

void ModuleDoc::DropDocs(const std::vector<RtDocument*>& which) {
  // An upload whose announcement is owed stays: its end announces it again.
  std::vector<RtDocument*> gone;  // which may be m_docs itself
  for (RtDocument* doc : which)
    if (doc != m_pDocTranslating) gone.push_back(doc);
  if (gone.empty()) return;
  std::vector<RtDocument*> kept;
  for (RtDocument* doc : m_docs)
    if (std::find(gone.begin(), gone.end(), doc) == gone.end()) kept.push_back(doc);
  m_docs = kept;
  // The application hears of each before it goes, and may drop what it holds of it.
  for (RtDocument* doc : gone) DocEvents::Closed(doc->id);
  for (RtDocument* doc : gone) {
    if (m_pCurDoc == doc) m_pCurDoc = nullptr;
    delete doc;
  }
}

void ModuleDoc::ResendWaitingPages() {
  std::vector<CacheFaileoverData> waiting;
  waiting.swap(m_failoverData);
  for (CacheFaileoverData& entry : waiting) {
    RtPage* page = QueryPageByPageId(entry.docId, entry.pageId);
    if (!page && m_pDocTranslating && m_pDocTranslating->id == entry.docId) {
      for (RtPage* p : m_pDocTranslating->pages)
        if (p->id == entry.pageId) page = p;
    }
    if (!page) {
      // Its document is gone: nothing is left to send it for.
      entry.data->DestroyPackage();
      continue;
    }
    if (SendCacheData(entry.docId, entry.pageId, entry.data->FlattenPackage(), 1)) {
      page->dataSent = true;
      entry.data->DestroyPackage();
      continue;
    }
    LOG_THIS_WARN("ModuleDoc::OnRegisterConfirm Send cache faileover : resend page data err");
    m_failoverData.push_back(entry);  // kept for the next registration
  }
}

// ---- the document list ----

void ModuleDoc::AddDoc(RtDocument* doc) {
  if (doc) m_docs.push_back(doc);
}

void ModuleDoc::RemoveDoc(DWORD id) {
  auto it = std::find_if(m_docs.begin(), m_docs.end(), [id](const RtDocument* d) { return d->id == id; });
  if (it == m_docs.end()) return;
  RtDocument* doc = *it;
  m_docs.erase(it);
  ForgetUpload(doc);
  delete doc;
}

void ModuleDoc::ForgetUpload(const RtDocument* doc) {
  if (doc != m_pDocTranslating) return;
  m_pDocTranslating = nullptr;
  m_bTranslateEnded = false;
}

void ModuleDoc::RemoveAllDoc() {
  std::vector<RtDocument*> all;
  all.swap(m_docs);
  m_pCurDoc = nullptr;
  for (RtDocument* doc : all) {
    ForgetUpload(doc);
    delete doc;
  }
}

RtDocument* ModuleDoc::QueryDocByFileHandle(DWORD id) const {
  for (RtDocument* doc : m_docs)
    if (doc->id == id) return doc;
  return nullptr;
}

RtPage* ModuleDoc::QueryPageByPageId(DWORD docId, DWORD pageId) const {
  RtDocument* doc = QueryDocByFileHandle(docId);
  if (!doc) return nullptr;
  for (RtPage* page : doc->pages)
    if (page->id == pageId) return page;
  return nullptr;
}

void ModuleDoc::GetDocByOwner(LONGLONG owner, std::vector<RtDocument*>& mine,
                              std::vector<RtDocument*>& others) const {
  for (RtDocument* doc : m_docs) (doc->ownerId == owner ? mine : others).push_back(doc);
}

// ---- the cache and the feature record ----

void ModuleDoc::OnSendCacheData(DWORD docId, DWORD pageId, int nReason) {
  LOG_THIS_INFO("ModuleDoc::OnSendCacheData, doc id = " << docId << ", page id = " << pageId
                                                        << ", nReason = " << nReason);
}

void ModuleDoc::OnRequestCacheData(DWORD docId, DWORD pageId, const BYTE* data, DWORD dataLen) {
  LOG_THIS_INFO("ModuleDoc::OnRequestCacheData: docId = " << docId << ", pageId = " << pageId
                                                          << ", dataLen = " << dataLen);
  RtPage* page = QueryPageByPageId(docId, pageId);
  if (!page || !page->pageData.empty()) return;
  if (data && dataLen) page->pageData.assign(reinterpret_cast<const char*>(data), dataLen);
  DocEvents::PageReady(docId, page);
}

void ModuleDoc::SetFeature(void* record) {
  auto* feature = static_cast<DocFeature*>(record);
  if (!feature || feature == &m_feature) return;
  m_feature = *feature;
}

BOOL ModuleDoc::Multicast(CDataPackage* pkg, DATAFLAG flag, BOOL mark) {
  if (!pkg) return FALSE;
  const int rv = Broadcast(m_defChan4All, flag, *pkg, mark);
  pkg->DestroyPackage();
  return rv == 0 ? TRUE : FALSE;
}
