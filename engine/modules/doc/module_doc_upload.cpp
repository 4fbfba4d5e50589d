// The upload of a converted document: each page's content goes to the file-block cache as it
// arrives, and at the end the document is announced to the others, who fetch the pages from the
// cache. Content the cache does not take waits for the next registration.
#include <string>

#include "engine/base/log_wrapper.h"
#include "engine/modules/doc/doc_events.h"
#include "engine/modules/doc/module_doc.h"
#include "engine/modules/doc/pd_records.h"

namespace {

// The content is written into a package of its own, so the waiting entry needs nothing further
// from the page.
CacheFaileoverData Waiting(DWORD docId, const RtPage& page) {
  const auto size = static_cast<unsigned>(page.pageData.size());
  auto* data = new CDataPackage(size, nullptr, CDataPackage::DUPLICATED);
  data->Write(page.pageData.data(), size);
  return CacheFaileoverData{docId, page.id, data};
}

}  // namespace

BOOL ModuleDoc::DocTranslateBegin(DWORD docId) {
  LOG_THIS_INFO("ModuleDoc::DocTranslateBegin, doc id = " << docId);
  return 1;
}

// Returns 0 only when no document is being converted or the ID is another one's. A page the cache
// refuses still gives 1: it stays in the document with dataSent unset, and DocTranslateEnd tries
// it again.
BOOL ModuleDoc::DocTranslataData(DWORD docId, DWORD pageHandle, DWORD pageWidth, DWORD pageHeight,
                                 int bitCount, std::string& titleText, std::string& fullText,
                                 std::string& aniCfg, std::string& pageComment, std::string& data) {
  LOG_THIS_INFO("ModuleDoc::DocTranslataData, doc id = " << docId << ", page id = " << pageHandle
                                                         << ", data len = " << data.size());
  if (!m_pDocTranslating || m_pDocTranslating->id != docId) return 0;
  auto* page = new RtPage;
  page->id = pageHandle;
  page->width = static_cast<int16_t>(pageWidth);
  page->height = static_cast<int16_t>(pageHeight);
  page->imageBitCount = static_cast<signed char>(bitCount);
  page->titleText = titleText;
  page->fullTextData = fullText;
  page->aniConfig = aniCfg;
  page->linkUrlText = pageComment;
  page->pageData = data;
  // The ID is written as a signed number: 12 becomes "12", and 0xFFFFFFFF becomes "-1".
  page->name = std::to_string(static_cast<int32_t>(pageHandle));
  m_pDocTranslating->pages.push_back(page);
  if (IsReady()) {
    if (SendCacheData(docId, page->id, page->pageData, 1)) {
      LOG_THIS_INFO("ModuleDoc::DocTranslataData, SendCacheData ok, doc id = " << docId);
      page->dataSent = true;
    } else {
      LOG_THIS_WARN("ModuleDoc::DocTranslataData: SendCacheData err, Doc id = " << docId);
    }
  }
  return 1;
}

// On failure the cached content is cancelled and the partly built document deleted. On success the
// document is announced and listed first, then each page is reported and any content still unsent
// is dealt with.
BOOL ModuleDoc::DocTranslateEnd(DWORD docId, BYTE bSuccess) {
  LOG_THIS_INFO("ModuleDoc::DocTranslateEnd, doc id = "
                << docId << ", bSuccess = " << static_cast<int>(bSuccess)
                << ", m_pDocTranslating = " << static_cast<void*>(m_pDocTranslating));
  if (!bSuccess) {
    if (IsReady()) CancelCacheData(docId);
    delete m_pDocTranslating;
    m_pDocTranslating = nullptr;
    return 1;
  }
  if (!m_pDocTranslating) return 0;
  RtDocument* doc = m_pDocTranslating;
  m_bTranslateEnded = true;
  bool announced = false;
  if (IsReady()) {
    CDataPackage* pkg = nullptr;
    if (encode(doc, pkg) && Multicast(pkg, 1, 0)) {
      LOG_THIS_INFO("ModuleDoc::DocTranslateEnd, send new doc ok, doc id = " << docId);
      announced = true;
    } else {
      LOG_THIS_ERROR("ModuleDoc::DocTranslateEnd, send new doc err, id = " << doc->id);
    }
    bool listed = false;
    // The list is searched by pointer, so a document already in it is neither added nor reported
    // as opened a second time.
    for (const RtDocument* d : m_docs) listed = listed || d == doc;
    if (!listed) {
      AddDoc(doc);
      DocEvents::Opened(doc);
    }
  }
  for (RtPage* page : doc->pages) {
    if (IsReady() && !page->pageData.empty()) DocEvents::PageReady(doc->id, page);
    // If the second of three pages was refused on arrival, the first and third are only logged
    // here and the second is sent again. When that fails too, or the session is not ready, its
    // content joins m_failoverData.
    if (page->dataSent) {
      LOG_THIS_INFO(
          "ModuleDoc::DocTranslateEnd, page data was sent, doc id = " << docId << ", page id = " << page->id);
    } else if (IsReady() && SendCacheData(docId, page->id, page->pageData, 1)) {
      LOG_THIS_INFO("ModuleDoc::DocTranslateEnd, page data resend ok, doc id = " << docId << ", page id = "
                                                                                 << page->id);
      page->dataSent = true;
    } else {
      if (IsReady())
        LOG_THIS_WARN("ModuleDoc::DocTranslateEnd: resend page data err, doc id = " << doc->id << "page id = "
                                                                                    << page->id);
      // Kept for the next registration, whoever holds the document then.
      m_failoverData.push_back(Waiting(docId, *page));
    }
  }
  // The pointer is let go without a delete, because the document now belongs to m_docs. Without an
  // announcement, both the pointer and m_bTranslateEnded stay set.
  if (announced) {
    m_pDocTranslating = nullptr;
    m_bTranslateEnded = false;
  }
  return 1;
}
