// corvane: own unit (its file-local names are also those of another unit in its library)
// What the other attendees and the root server send to the document session: documents with
// their pages, commands, renames, file handles, erasers and annotations.
#include "engine/base/log_wrapper.h"
#include "engine/modules/doc/anno_records.h"
#include "engine/modules/doc/doc_events.h"
#include "engine/modules/doc/module_doc.h"
#include "engine/room/room_impl.h"
#include "engine/room/user_mgr.h"

namespace {

// MayChange tests the role as a bit mask, so 1, 2 and 3 (both bits) all pass there.
constexpr DWORD kRoleHost = 1;
constexpr DWORD kRolePresenter = 2;

// The position of the page with this ID in doc, or -1.
int PageIndex(const RtDocument& doc, DWORD pageId) {
  for (size_t i = 0; i < doc.pages.size(); ++i)
    if (doc.pages[i]->id == pageId) return static_cast<int>(i);
  // ReceiveCommand relies on -1 to leave currentPageIndex as it was when a command names a page
  // the document lacks.
  return -1;
}

// With 3 pages, 0 to 2 pass, while -1 and 3 fail. currentPageIndex is kept apart from the page
// list, so it has to pass this test before it is used to index pages, for instance when the
// document has no pages at all.
bool Designates(const RtDocument& doc, int index) {
  return index >= 0 && static_cast<size_t>(index) < doc.pages.size();
}

// The stored annotation of this ID, when it is of the kind K.
template <class K>
K* Stored(RtPage& page, long long id) {
  // The search ends at the first annotation with the ID, whatever its kind; later ones with the
  // same ID are not tried, so callers must be ready for null.
  for (RtAnnoBase* a : page.annos)
    if (a->id() == id) return static_cast<K*>(a->GetInterface(K::kType));
  return nullptr;
}

bool Holds(const RtPage& page, long long id, RtAnnoType kind) {
  return page.annos.First(id, kind) != nullptr;
}

}  // namespace

// The type is only peeked, so the chosen handler still decodes the record from its header on.
// Types that concern a whole document, and the eraser, return from inside the switch; whatever
// remains is tried as an annotation.
void ModuleDoc::ReciveDocData(CDataPackage& record, long long senderId, unsigned int) {
  uint16 type = 0;
  if (!PeekRecordType(record, type)) return;
  switch (type) {
    case PDU_TYPE_PD_DOC:
      ReceiveDocument(record);
      return;
    case PDU_TYPE_PD_COMMAND:
      ReceiveCommand(record, senderId);
      return;
    case PDU_TYPE_PD_APPLY: {
      pdu_pd_apply grant;
      // Handle 0 is the form of the request, so only a nonzero handle counts as a grant.
      if (grant.decode(record) && grant.handle != 0) m_fhm.saveNewHandle(grant.handle);
      return;
    }
    case PDU_TYPE_PD_CHANGE:
      ReceiveRename(record, senderId);
      return;
    case PDU_TYPE_ANNO_CLEANER:
      ReceiveEraser(record, senderId);
      return;
    default:
      break;
  }
  // 2050 (the plain pointer), 514 alone, 516 and unknown types make no object.
  RtAnnoBase* anno = NewAnnoForRecord(type);
  if (!anno) return;
  if (decode(anno, record)) {
    // The record's owner is only a claim: an attendee's annotation belongs to who sent it, and
    // only the server (sender 0) relays others' annotations with their owner.
    if (senderId != 0) anno->ownerId = senderId;
    ReceiveAnno(anno, anno->docId, anno->pageId);
  } else {
    LOG_THIS_WARN("ModuleDoc::ReciveDocData: incomplete annotation record dropped, type=" << type);
  }
  // ReceiveAnno puts a copy on the page, so the decoded object is freed here whether it was
  // stored, dropped or incomplete.
  delete anno;
}

// The record brings page descriptions without their content. The document is therefore built in
// full, added and reported as opened, and only then is each page's content requested from the
// cache.
void ModuleDoc::ReceiveDocument(CDataPackage& record) {
  pdu_pd_doc head;
  if (!head.decode(record)) {
    LOG_THIS_WARN("ModuleDoc::ReciveDocData : PDU_TYPE_PD_DOC incomplete, dropped");
    return;
  }
  auto* doc = new RtDocument;
  doc->id = head.docId;
  doc->ownerId = static_cast<long long>(head.owner);
  doc->name = head.name;
  doc->type = static_cast<int32_t>(head.docType);
  doc->savedOnServer = head.savedOnServer;
  // The pages the data holds: a count larger than what follows reads no further.
  for (int16_t i = 0; i < head.pageCount && record.GetPackageLength() != 0; ++i) {
    pdu_pd_page page;
    // A page that fails to decode is left out but still uses up one turn of pageCount, so the
    // document can end up with fewer pages than announced. A negative count reads none.
    if (!page.decode(record)) continue;
    auto* p = new RtPage;
    page.To(*p);
    doc->pages.push_back(p);
  }
  LOG_THIS_INFO("ModuleDoc::ReciveDocData : PDU_TYPE_PD_DOC, docId=" << doc->id << " name=" << doc->name
                                                                     << "owner = " << doc->ownerId);
  if (QueryDocByFileHandle(doc->id)) {
    delete doc;  // the first announcement of an ID holds
    return;
  }
  // Adding comes before the event and the requests: the loop below finds each page through the
  // session's documents, and would skip them all if this one were not there yet.
  AddDoc(doc);
  DocEvents::Opened(doc);
  // The content may arrive inside a request (a block the cache holds), and the application may
  // close the document there: each request looks the document up again.
  std::vector<DWORD> pageIds;
  for (const RtPage* p : doc->pages) pageIds.push_back(p->id);
  // Read before the first request, since doc itself must not be touched once requests have begun.
  const DWORD docId = doc->id;
  for (DWORD pageId : pageIds) {
    if (!QueryPageByPageId(docId, pageId)) continue;
    RequestCacheData(docId, pageId, CRPriority{2}, 0);
  }
}

// Both IDs start as 0xFFFFFFFF and are filled in only as far as they are known. For document 7
// with pages 1 and 2, the pair (7, 2) is reported as it is, (7, 9) as 7 and 0xFFFFFFFF, and an
// unknown document as 0xFFFFFFFF twice. The previous pair is updated after the event, which needs
// both the old and the new position; the event also goes out when the two are equal.
void ModuleDoc::ReportPagePosition(DWORD docId, DWORD pageId) {
  m_curDocId = m_curPageId = 0xFFFFFFFF;
  if (RtDocument* doc = QueryDocByFileHandle(docId)) {
    m_curDocId = docId;
    if (PageIndex(*doc, pageId) >= 0) m_curPageId = pageId;
  }
  DocEvents::PageChanged(m_prevDocId, m_prevPageId, m_curDocId, m_curPageId);
  m_prevDocId = m_curDocId;
  m_prevPageId = m_curPageId;
}

// The meaning of the parameters depends on the command: param2 is a page ID or the result of a
// save, and param3 is an animation step or the meeting user ID of whoever asked for the save.
void ModuleDoc::ReceiveCommand(CDataPackage& record, long long senderId) {
  LOG_THIS_INFO("ModuleDoc::ReciveDocData: : PDU_TYPE_PD_COMMAND");
  pdu_pd_command cmd;
  if (!cmd.decode(record)) {
    LOG_THIS_WARN("ModuleDoc::ReciveDocData: incomplete command dropped");
    return;
  }
  const DWORD fh = cmd.docId, bh = cmd.param2;
  // The step is the low 16 bits alone, so 0x00010003 gives step 3. The save response compares the
  // whole of param3 instead.
  const int step = static_cast<int>(cmd.param3 & 0xFFFF);
  switch (cmd.command) {
    case PD_CMD_CLOSED: {
      LOG_THIS_INFO("ModuleDoc::ReciveDocData: PDU_TYPE_PD_COMMAND = PD_CMD_CLOSED, fh" << fh);
      RtDocument* doc = QueryDocByFileHandle(fh);
      if (!doc) return;
      if (!MayChange(senderId, senderId == doc->ownerId, kPrvgDocClose)) {
        LOG_THIS_WARN("ModuleDoc::ReciveDocData: PD_CMD_CLOSED refused, doc " << fh << " from " << senderId);
        return;
      }
      DocEvents::Closed(fh);
      // The pointer is compared and cleared while the document can still be looked up; after
      // RemoveDoc the lookup could no longer tell that it was the current one.
      if (m_pCurDoc == QueryDocByFileHandle(fh)) m_pCurDoc = nullptr;
      RemoveDoc(fh);
      return;
    }
    case PD_CMD_ACTIVE: {
      LOG_THIS_INFO("ModuleDoc::ReciveDocData: : PDU_TYPE_PD_COMMAND = PD_CMD_ACTIVE, fh=" << fh
                                                                                           << ",bh=" << bh);
      ReportPagePosition(fh, bh);
      RtDocument* doc = QueryDocByFileHandle(fh);
      // An unknown document leaves no current document, matching the 0xFFFFFFFF just reported for
      // it.
      m_pCurDoc = doc;
      if (!doc) return;
      const int index = PageIndex(*doc, bh);
      if (index >= 0) doc->currentPageIndex = index;
      // This looks at the page that is current now, which is not always bh. If the document stands
      // at index 1 and bh is unknown, the index stays 1 and that page's content is requested when
      // empty; the lookup of bh below then fails, so no GotoPage follows.
      if (Designates(*doc, doc->currentPageIndex) && doc->pages[doc->currentPageIndex]->pageData.empty())
        RequestCacheData(fh, doc->pages[doc->currentPageIndex]->id, CRPriority{0}, 0);
      // The request may have delivered the content and the application closed the document.
      RtPage* page = QueryPageByPageId(fh, bh);
      if (!page) return;
      page->aniStep = step;
      DocEvents::GotoPage(fh, bh, step);
      return;
    }
    case PD_CMD_ANISTEP: {
      LOG_THIS_INFO("ModuleDoc::ReciveDocData: PD_CMD_ANISTEP, docId=" << fh << ", pageId=" << bh
                                                                       << ", step=" << step);
      ReportPagePosition(fh, bh);
      // A step command chooses the current document only when there is none. If one is set
      // already, it and its page index stay as they are, and only the step of the named page
      // changes.
      if (!m_pCurDoc) {
        m_pCurDoc = QueryDocByFileHandle(fh);
        if (m_pCurDoc) {
          const int index = PageIndex(*m_pCurDoc, bh);
          if (index >= 0) m_pCurDoc->currentPageIndex = index;
        }
      }
      if (RtPage* page = QueryPageByPageId(fh, bh)) {
        page->aniStep = step;
        DocEvents::GotoPage(fh, bh, step);
      }
      return;
    }
    case PD_CMD_SERVER_SAVE_RESP: {
      RtDocument* doc = QueryDocByFileHandle(fh);
      if (!doc) return;
      LOG_THIS_INFO("ModuleDoc::ReciveDocData: PD_CMD_SERVER_SAVE_RESP, docId=" << doc->id
                                                                                << " name=" << doc->name);
      // The result is turned round: 0 on the wire means success and is stored and reported as 1,
      // any other value as 0.
      doc->savedOnServer = bh == 0 ? 1 : 0;
      const DWORD me = m_pSession ? m_pSession->GetUserMeetingID() : 0;
      // The last argument is 1 only for the user who asked. The session is tested again because me
      // is 0 without one, and a param3 of 0 would then match.
      DocEvents::SavedOnServer(fh, bh == 0 ? 1 : 0, m_pSession && cmd.param3 == me ? 1 : 0);
      return;
    }
    default:
      return;  // the save request is the server's; other codes mean nothing here
  }
}

void ModuleDoc::ReceiveRename(CDataPackage& record, long long senderId) {
  pdu_pd_change change;
  if (!change.decode(record) || change.kind != PD_CHANGE_RENAME) return;
  RtDocument* doc = QueryDocByFileHandle(change.docId);
  // Names of 1 to 255 bytes are accepted; an empty one, or one of 256 bytes or more, is dropped
  // before the permission is looked at.
  if (!doc || change.name.empty() || change.name.size() >= 256) return;
  if (!MayChange(senderId, senderId == doc->ownerId, kPrvgDocRename)) {
    LOG_THIS_WARN("ModuleDoc::ReciveDocData: rename refused, doc " << change.docId << " from " << senderId);
    return;
  }
  doc->name = change.name;
  DocEvents::Rename(doc->id, doc->name);
}

// A removedId of 0 means the whole page. The event comes after the page has changed and passes the
// ID on, so a listener can tell a cleared page (0) from a single removal.
void ModuleDoc::ReceiveEraser(CDataPackage& record, long long senderId) {
  RtAnnoCleaner eraser;
  if (!decode(&eraser, record)) return;
  RtPage* page = QueryPageByPageId(eraser.docId, eraser.pageId);
  if (!page) return;
  if (eraser.removedId != 0) {
    // Owners travel as their low 32 bits.
    const RtAnnoBase* a = page->annos.First(eraser.removedId);
    const bool isOwner = a && static_cast<uint32_t>(a->ownerId) == static_cast<uint32_t>(senderId);
    if (a && !MayChange(senderId, isOwner, kPrvgAnnoErase)) {
      LOG_THIS_WARN("ModuleDoc::ReciveDocData: eraser refused, annotation " << eraser.removedId << " from "
                                                                            << senderId);
      return;
    }
    page->removeAnno(eraser.removedId);
  } else {
    // A page as a whole has no owner to compare with, so only the role or the privilege can allow
    // this.
    if (!MayChange(senderId, false, kPrvgAnnoErase)) {
      LOG_THIS_WARN("ModuleDoc::ReciveDocData: page clear refused, page " << eraser.pageId << " from "
                                                                          << senderId);
      return;
    }
    page->removeAnnoAll();
  }
  DocEvents::RemoveAnno(eraser.docId, eraser.pageId, eraser.removedId);
}

// Three ways to be allowed, tried in turn: ownership, a host or presenter bit, and the room's
// privilege strategy. Role 2 passes at the mask (2 & 3 is 2), while role 4 gives 0 there and is
// left to IsGranted. A sender who is not found counts as role 0 and can pass only as owner, and a
// missing room or strategy refuses.
bool ModuleDoc::MayChange(long long senderId, bool isOwner, const char* privilege) const {
  if (isOwner) return true;
  const UserInfo* user = Singleton<UserMgr>::instance()->QueryUserById(senderId);
  const DWORD role = user ? user->dwRole : 0;
  if (role & (kRoleHost | kRolePresenter)) return true;
  PrvgStrategy* strategy = m_pRoom ? m_pRoom->Privileges() : nullptr;
  return role != 0 && strategy && strategy->IsGranted(privilege, role);
}

// Returns 1 when the annotation was announced to the application and 0 when it was dropped. The
// caller keeps anno, since the page receives copies.
BOOL ModuleDoc::ReceiveAnno(RtAnnoBase* anno, DWORD docId, DWORD pageId) {
  if (!anno) return 0;
  RtPage* page = QueryPageByPageId(docId, pageId);
  if (!page) return 0;
  const RtAnnoType kind = anno->type();
  const long long id = anno->id();
  // An integer twin whose floating-point annotation is on the page already.
  struct Rule {
    RtAnnoType kind, other;
    const char* label;
  };
  // With kReplace this makes the result independent of arrival order. If TextF 9 is on the page, a
  // later Text 9 stops here; if Text 9 came first, TextF 9 removes it below and takes its place.
  static constexpr Rule kIgnore[] = {{RtAnnoType_Text, RtAnnoType_TextF, "Text"},
                                     {RtAnnoType_Rect, RtAnnoType_RectF, "Rect"},
                                     {RtAnnoType_Line, RtAnnoType_LineF, "Line"},
                                     {RtAnnoType_LineEx, RtAnnoType_LineF, "Line"},
                                     {RtAnnoType_PointerEx, RtAnnoType_PointerF, "PointEx"},
                                     {RtAnnoType_FreepenEx, RtAnnoType_FreepenF, "FreepenEx"}};
  // A floating-point annotation replaces its integer twin.
  static constexpr Rule kReplace[] = {{RtAnnoType_PointerF, RtAnnoType_PointerEx, "PointF"},
                                      {RtAnnoType_FreepenF, RtAnnoType_FreepenEx, "FreepenF"},
                                      {RtAnnoType_TextF, RtAnnoType_Text, "TextF"},
                                      {RtAnnoType_RectF, RtAnnoType_Rect, "RectF"},
                                      {RtAnnoType_LineF, RtAnnoType_Line, "LineF"}};
  for (const Rule& r : kIgnore) {
    if (r.kind != kind || !Holds(*page, id, r.other)) continue;
    LOG_THIS_INFO(r.label << " (ignore) id(" << id << ")");
    return 0;
  }
  for (const Rule& r : kReplace) {
    if (r.kind != kind || !Holds(*page, id, r.other)) continue;
    LOG_THIS_INFO(r.label << " (replace) id(" << id << ")");
    page->removeAnno(id);
  }
  // Strokes without points are dropped.
  auto* pen = static_cast<RtAnnoFreepen*>(anno->GetInterface(RtAnnoType_Freepen));
  auto* penF = static_cast<RtAnnoFreepenF*>(anno->GetInterface(RtAnnoType_FreepenF));
  if ((pen && pen->points.empty()) || (penF && penF->points.empty())) return 0;
  // Indexed by the value of the kind, so the order must follow RtAnnoType and a null entry marks a
  // value not accepted here. The range is tested first, which keeps the index inside the table.
  static constexpr const char* kLabels[] = {
      nullptr,     "Pointer",   "Freepen",  "Clearer", "Text",  "Circle", "Rect",  "Line",
      "LineEx",    "PointerEx", nullptr,    nullptr,   nullptr, nullptr,  nullptr, nullptr,
      "FreepenEx", "PointerF",  "FreepenF", "TextF",   "RectF", "LineF"};
  const bool known = kind > 0 && kind <= RtAnnoType_LineF && kLabels[kind];
  if (!known) {
    LOG_THIS_INFO("KnownType -------- id(" << id << ")");
    return 0;
  }
  if (kind != RtAnnoType_FreepenEx && kind != RtAnnoType_FreepenF) {
    LOG_THIS_INFO(kLabels[kind] << " -------- id(" << id << ")");
    page->appendAnno(anno->copy());
    DocEvents::ReceiveAnno(docId, pageId, anno);
    return 1;
  }
  // A stroke in steps: the begin (or a whole stroke) is stored, later pieces join it.
  auto* penEx = static_cast<RtAnnoFreepenEx*>(anno->GetInterface(RtAnnoType_FreepenEx));
  if (!penEx && !penF) return 0;
  // The steps are 0 for a whole stroke, 1 for its begin, 2 for a middle piece and 3 for its end.
  const int stepType = penF ? penF->stepType : penEx->stepType;
  const size_t count = penF ? penF->points.size() : penEx->points.size();
  static constexpr const char* kSteps[] = {") [n](", ") [b](1) (", ") [m](", ") [e]("};
  LOG_THIS_INFO(kLabels[kind] << " -------- id(" << id
                              << (stepType >= 0 && stepType <= 3 ? kSteps[stepType] : ") [?](") << count
                              << ")");
  if (stepType == 0 || stepType == 1) {
    page->appendAnno(anno->copy());
  } else if (stepType == 2 || stepType == 3) {
    if (penEx) {
      // A piece whose begin is not on the page is not stored. The end piece sets the stored step
      // type to 0, so a finished stroke looks like one that arrived whole.
      if (auto* stroke = Stored<RtAnnoFreepenEx>(*page, id)) {
        stroke->points.insert(stroke->points.end(), penEx->points.begin(), penEx->points.end());
        if (stepType == 3) stroke->stepType = 0;
      }
    } else if (auto* stroke = Stored<RtAnnoFreepenF>(*page, id)) {
      if (stepType == 2) {
        LOG_THIS_INFO("FreepenF -------- id(" << id << ") delay = " << penF->delay);
        // Only middle pieces are smoothed: one of 12 points adds 101 curve points, one of 2 points
        // adds just those 2. The end piece is added as it came.
        AppendSmoothedCurve(penF->points, stroke->points);
      } else {
        stroke->points.insert(stroke->points.end(), penF->points.begin(), penF->points.end());
        stroke->stepType = 0;
      }
    }
  }
  // Listeners get the piece as received, not the joined stroke, and get it even when no stored
  // stroke was found to join.
  DocEvents::ReceiveAnno(docId, pageId, anno);
  return 1;
}
