// The document session's root server publishing a converted upload.
#include "tools/test_conference_server/doc_record_bytes.h"
#include "tools/test_conference_server/doc_root_service.h"

namespace corvane_test {

// One new handle serves as the document ID in the record, the store's file number and the return
// value. Three pages give one message with page IDs 0 to 2 and names "1" to "3".
uint32 DocRootService::Publish(const std::string& name, uint64_t owner, uint32 docType,
                               const std::vector<PublishedPage>& pages, FileBlockStore& store) {
  const uint32 id = m_nextHandle++;
  DocBytes record;
  record.head(513).u32(id).u32(docType).u16(static_cast<uint32_t>(pages.size())).s16(name).u64(owner).u32(id).u8(0);
  for (size_t i = 0; i < pages.size(); ++i) {
    const auto page = static_cast<uint32_t>(i);
    // Stored before the record goes out, since a client may request a page once it learns of it.
    store.Put(id, page, pages[i].bytes);
    record.page(page, std::to_string(i + 1), pages[i].widthPt, pages[i].heightPt);
  }
  m_requests.push_back("publish " + std::to_string(id) + " " + name);
  ToSession(record.b);
  return id;
}

}  // namespace corvane_test
