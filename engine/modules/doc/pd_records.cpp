/*
 * Converts between the session's documents and pages and their wire records. To announce a
 * document, encode copies its fields and, through From, those of each page into records, adds up
 * their sizes and writes them all into one package, document first. On the receiving side
 * PeekRecordType tells which record has come, and To fills a page from its decoded record. Page
 * content is not copied in either direction.
 */
#include "engine/modules/doc/pd_records.h"

#include <vector>

void pdu_pd_page::From(const RtPage& page) {
  name = page.name;
  imageBitCount = static_cast<uint8>(page.imageBitCount);
  width = static_cast<uint16>(page.width);
  height = static_cast<uint16>(page.height);
  pageId = page.id;
  thumbData = page.thumbData;
  fullText = page.fullTextData;
  title = page.titleText;
  link = page.linkUrlText;
  aniConfig = page.aniConfig;
  aniStep = static_cast<uint32>(page.aniStep);
}

void pdu_pd_page::To(RtPage& page) const {
  page.name = name;
  page.imageBitCount = static_cast<signed char>(imageBitCount);
  page.width = static_cast<int16_t>(width);
  page.height = static_cast<int16_t>(height);
  page.id = pageId;
  page.thumbData = thumbData;
  page.fullTextData = fullText;
  page.titleText = title;
  page.linkUrlText = link;
  page.aniConfig = aniConfig;
  page.aniStep = static_cast<int32_t>(aniStep);
}

bool encode(RtDocument* doc, CDataPackage*& out) {
  if (!doc) return false;
  // Receivers read the page count signed.
  if (doc->pages.size() > 0x7FFF) return false;
  pdu_pd_doc record;
  record.handle = record.docId = doc->id;
  record.docType = static_cast<uint32>(doc->type);
  record.pageCount = static_cast<int16_t>(doc->pages.size());
  record.name = doc->name;
  record.owner = static_cast<uint64>(doc->ownerId);
  record.savedOnServer = doc->savedOnServer;
  std::vector<pdu_pd_page> pages;
  pages.reserve(doc->pages.size());
  // An upper estimate: a 7-byte name and one page with 10 bytes of text give 7 + 125 + 58 = 190.
  size_t size = record.name.size() + 125;
  for (const RtPage* page : doc->pages) {
    pages.emplace_back();
    pages.back().From(*page);
    size += pages.back().GetLength();
  }
  if (size > UINT32_MAX) return false;
  auto* pkg = new CDataPackage(static_cast<unsigned>(size), nullptr, CDataPackage::DUPLICATED);
  bool good = record.encode(*pkg) != 0;
  for (size_t i = 0; good && i < pages.size(); ++i) good = pages[i].encode(*pkg) != 0;
  if (!good) {
    pkg->DestroyPackage();
    return false;
  }
  out = pkg;
  return true;
}

bool PeekRecordType(const CDataPackage& pkg, uint16& type) {
  unsigned char bytes[2];
  unsigned got = 0;
  if (pkg.Peek(bytes, 2, 1, &got) != 0 || got != 2) return false;
  // The low byte comes first: bytes 1 and 2 give 1 + 2 * 256 = 513, a document.
  type = static_cast<uint16>(bytes[0] | bytes[1] << 8);
  return true;
}
