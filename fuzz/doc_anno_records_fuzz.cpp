// The document session's records from another attendee: arbitrary bytes as one message. An
// annotation record that decodes whole must encode again (unless its text is beyond what a
// string may carry), decode whole from that encoding and give the same annotation (a pen's
// colour word as it travels); whatever the bytes, the module that receives them (holding document 1 with
// pages 1 and 2, with annotations) must neither fault nor leak.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/modules/doc/anno_records.h"
#include "engine/modules/doc/module_doc.h"
#include "engine/modules/doc/pd_records.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/thread_manager.h"
#include "tools/meeting_client/doc_event_text.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

CDataPackage Window(const std::string& bytes) {
  return CDataPackage(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(bytes.size()));
}

std::unique_ptr<RtAnnoBase> ForRecord(uint16 type) {
  if (type == PDU_TYPE_ANNO_CLEANER) return std::make_unique<RtAnnoCleaner>();
  if (type == PDU_TYPE_ANNO_POINTER) return std::make_unique<RtAnnoPointer>();
  return std::unique_ptr<RtAnnoBase>(NewAnnoForRecord(type));
}

void RoundTrip(const std::string& input) {
  CDataPackage in = Window(input);
  uint16 type = 0;
  if (!PeekRecordType(in, type)) return;
  std::unique_ptr<RtAnnoBase> anno = ForRecord(type);
  if (!anno || !decode(anno.get(), in)) return;
  // What comes back: a pen's colour word keeps its low 24 bits and says only whether the stroke
  // is a highlighter.
  std::unique_ptr<RtAnnoBase> expected(anno->copy());
  if (auto* pen = static_cast<RtAnnoFreepen*>(expected->GetInterface(RtAnnoType_Freepen)))
    pen->color = (pen->color & 0xFFFFFFu) | (pen->highlight ? 0u : 0x01000000u);
  if (auto* pen = static_cast<RtAnnoFreepenF*>(expected->GetInterface(RtAnnoType_FreepenF)))
    pen->color = (pen->color & 0xFFFFFFu) | (pen->highlight ? 0u : 0x01000000u);
  const std::string first = corvane_test::AnnoText(expected.get());
  CDataPackage* out = nullptr;
  if (!encode(anno.get(), out)) {
    auto* text = static_cast<RtAnnoText*>(anno->GetInterface(RtAnnoType_Text));
    auto* textF = static_cast<RtAnnoTextF*>(anno->GetInterface(RtAnnoType_TextF));
    Check((text && text->text.size() >= 0x7FFF) || (textF && textF->text.size() >= 0x7FFF));
    return;
  }
  const std::string bytes = out->FlattenPackage();
  out->DestroyPackage();
  CDataPackage again = Window(bytes);
  std::unique_ptr<RtAnnoBase> back = ForRecord(type);
  Check(decode(back.get(), again));
  Check(again.GetPackageLength() == 0);
  Check(corvane_test::AnnoText(back.get()) == first);
}

std::string Record(const RtAnnoBase& anno) {
  CDataPackage* pkg = nullptr;
  std::unique_ptr<RtAnnoBase> copy(anno.copy());
  Check(encode(copy.get(), pkg));
  std::string bytes = pkg->FlattenPackage();
  pkg->DestroyPackage();
  return bytes;
}

void Hear(ModuleDoc& doc, const std::string& bytes, long long from) {
  doc.OnBroadcast(1, from, 0x303, reinterpret_cast<const BYTE*>(bytes.data()),
                  static_cast<DWORD>(bytes.size()));
}

// A module holding document 1 (pages 1 and 2) with a rectangle, a text and a stroke in steps on
// page 1, then the input from a host and from an attendee.
void Receive(const std::string& input) {
  UserMgr* users = Singleton<UserMgr>::instance();
  users->m_myInfo.llUserID = 5;
  CUCRosterInfo host;
  host.m_llUserId = 9;
  host.m_dwRole = 1;
  users->AddUser(host);
  auto* doc = new ModuleDoc;
  RtDocument record;
  record.id = 1;
  record.ownerId = 7;
  for (uint32 id : {1u, 2u}) {
    auto* page = new RtPage;
    page->id = id;
    record.pages.push_back(page);
  }
  CDataPackage* pkg = nullptr;
  Check(encode(&record, pkg));
  Hear(*doc, pkg->FlattenPackage(), 7);
  pkg->DestroyPackage();
  RtAnnoRect rect;
  rect.m_id = 10;
  rect.docId = rect.pageId = 1;
  RtAnnoText text;
  text.m_id = 11;
  text.docId = text.pageId = 1;
  RtAnnoFreepenEx pen;
  pen.m_id = 12;
  pen.docId = pen.pageId = 1;
  pen.stepType = 1;
  pen.points = {{1, 1}};
  for (const RtAnnoBase* a :
       {static_cast<RtAnnoBase*>(&rect), static_cast<RtAnnoBase*>(&text), static_cast<RtAnnoBase*>(&pen)})
    Hear(*doc, Record(*a), 7);
  Hear(*doc, input, 9);
  Hear(*doc, input, 8);
  Check(doc->GetDocCount() <= 2);
  delete doc;
  Singleton<UserMgr>::release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  CThreadManager::Instance();
  const std::string input(reinterpret_cast<const char*>(data), size);
  RoundTrip(input);
  Receive(input);
  return 0;
}
