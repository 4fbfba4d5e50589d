// The local user's annotations: stamped with the local user and a fresh identifier, kept on the
// module's page and multicast (floating-point kinds followed by their integer twins); pen
// strokes in steps, sent in batches; single removes and page clears.
#include <cfloat>
#include <climits>
#include <cmath>
#include <type_traits>

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"
#include "engine/modules/doc/anno_records.h"
#include "engine/modules/doc/module_doc.h"

namespace {

constexpr DATAFLAG kAnnoFlag = 262;
constexpr DWORD kPointerGapMs = 50;
// Batches are counted after a step's points are appended, so one may run over: 12 waiting points
// plus a step of 5 go out as 17. Fewer than the limit wait for the idle timer or the end of the
// stroke.
constexpr size_t kPenExBatch = 15;
constexpr size_t kPenFBatch = 255;

// Both counters outlive the module object, so a module made later in the same process still
// numbers past the last identifier. The two sequences are independent and may produce equal
// values.
long long s_addId = 0;     // the last identifier of an add or a page clear
long long s_deleteId = 0;  // the last identifier of a single remove

// A float as a 32-bit integer, truncated toward zero; held at the integer range's ends, NaN 0.
int32_t ToInt(float v) {
  // NaN has to be caught first: it fails both comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(v)) return 0;
  // As a float this constant rounds up to 2147483648, so the test catches exactly the values that
  // no longer fit; the next float below it, 2147483520, is still cast.
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Carries over identifier, page and owner, so both records stand for one annotation and an eraser
// naming that identifier fits either. The fields of the kind itself are left to the caller, who
// also owns the result.
template <class To, class From>
To* Twin(const From& from) {
  auto* to = new To;
  to->m_id = from.id();
  to->docId = from.docId;
  to->pageId = from.pageId;
  to->ownerId = from.ownerId;
  return to;
}

template <class R, class F>
void ConvertRect(R& to, const F& from) {
  to.left = ToInt(from.left);
  to.top = ToInt(from.top);
  to.right = ToInt(from.right);
  to.bottom = ToInt(from.bottom);
}

// The page copy of a stroke: the page's annotation of its identifier, when of the stroke's kind.
template <class Pen>
Pen* PageCopy(RtPage& page, long long id) {
  // Searched anew at each step instead of keeping a pointer, because the page owns the annotation
  // and it may have gone between two steps.
  for (RtAnnoBase* a : page.annos)
    if (a->id() == id) return static_cast<Pen*>(a->GetInterface(Pen::kType));
  return nullptr;
}

const char* Label(const RtAnnoFreepenEx&) {
  return "FreepenEx ======== id(";
}
const char* Label(const RtAnnoFreepenF&) {
  return "FreepenF ======== id(";
}

}  // namespace

// The low 32 bits of the user id form the upper half and the tick count the lower: user 5 at tick
// 1000 gives 5 * 4294967296 + 1000 = 21474837480.
long long ModuleDoc::NextId(long long& last) {
  long long id = static_cast<long long>(static_cast<unsigned long long>(MyUserId()) << 32) |
                 static_cast<long long>(get_tick_count());
  // Several identifiers within one millisecond must still differ: past the last one of the same
  // user, never back onto it (a bump of one alone gives the third of a millisecond the first's).
  const bool sameUser = (static_cast<unsigned long long>(id) >> 32) ==
                        (static_cast<unsigned long long>(last) >> 32);
  // Three calls at tick 1000 end in 1000, 1001 and 1002. A tick count that has wrapped to a small
  // value also lands here and goes on counting from the last identifier.
  if (sameUser && id <= last) id = last + 1;
  last = id;
  return id;
}

long long ModuleDoc::newId() {
  return NextId(s_addId);
}

long long ModuleDoc::newDeleteId() {
  return NextId(s_deleteId);
}

// The document is looked up by docId, but the page by anno->pageId; the page argument is not read.
// For a whole annotation the owner and the new identifier are written into the caller's object
// before the copy is made, so the caller can use that object for a later remove.
BOOL ModuleDoc::AddAnnotation(DWORD docId, DWORD, RtAnnoBase* anno) {
  if (!anno) return 0;
  RtDocument* doc = QueryDocByFileHandle(docId);
  if (!doc) return 0;
  RtPage* page = nullptr;
  for (RtPage* p : doc->pages)
    if (p->id == anno->pageId && !page) page = p;
  if (!page) return 0;
  anno->ownerId = MyUserId();
  const RtAnnoType kind = anno->type();
  // The casts below use the result of GetInterface without another test, so an object that does
  // not provide the kind it reports has to be refused here.
  if (!anno->GetInterface(kind)) return 0;
  // Nothing is kept or queued for a module that cannot send.
  if (!IsReady()) {
    LOG_THIS_ERROR("ModuleDoc::doSendAnno: m_pSess == NULL");
    return 0;
  }
  switch (kind) {
    case RtAnnoType_Freepen: {
      auto* pen = static_cast<RtAnnoFreepen*>(anno->GetInterface(kind));
      if (pen->points.empty()) return 0;
      // Drops the top byte of the colour, in the caller's object as well: 0xFF102030 becomes
      // 0x00102030.
      pen->color &= 0x00FFFFFFu;
      break;
    }
    // Stroke steps leave here and never reach the stamping below: one identifier, given at the
    // first step, must hold for the whole stroke.
    case RtAnnoType_FreepenEx:
      return AddStep(*page, *static_cast<RtAnnoFreepenEx*>(anno->GetInterface(kind)), m_pStepPenEx,
                     kPenExBatch);
    case RtAnnoType_FreepenF:
      return AddStep(*page, *static_cast<RtAnnoFreepenF*>(anno->GetInterface(kind)), m_pStepPenF, kPenFBatch);
    case RtAnnoType_Pointer:
    case RtAnnoType_Cleaner:
    case RtAnnoType_Text:
    case RtAnnoType_Circle:
    case RtAnnoType_Rect:
    case RtAnnoType_Line:
    case RtAnnoType_LineEx:
    case RtAnnoType_PointerEx:
    case RtAnnoType_PointerF:
    case RtAnnoType_TextF:
    case RtAnnoType_RectF:
    case RtAnnoType_LineF:
      break;
    // A kind added to the list above also needs an entry in the label table of StoreAndSend, which
    // is indexed by kind and has null gaps.
    default:
      LOG_THIS_INFO("KnownType ======== id(" << anno->id() << ")");
      return 0;
  }
  anno->m_id = newId();
  if (kind == RtAnnoType_PointerEx || kind == RtAnnoType_PointerF) {
    // Pointer marks go out at most every 50 ms.
    const DWORD now = get_tick_count();
    // The unsigned difference stays right when the tick count wraps. After a mark at 1000, one at
    // 1050 is refused and one at 1051 goes out; a refused mark is neither stored nor sent.
    if (now - m_lastPointerTick <= kPointerGapMs) return 0;
    m_lastPointerTick = now;
    anno->m_id = newId();
  }
  StoreAndSend(*page, anno);
  return 1;
}

void ModuleDoc::StoreAndSend(RtPage& page, RtAnnoBase* anno) {
  static constexpr const char* kLabels[] = {nullptr, "Pointer", "Freepen", "Clearer",   "Text",  "Circle",
                                            "Rect",  "Line",    "LineEx",  "PointerEx", nullptr, nullptr,
                                            nullptr, nullptr,   nullptr,   nullptr,     nullptr, "PointerF",
                                            nullptr, "TextF",   "RectF",   "LineF"};
  LOG_THIS_INFO(kLabels[anno->type()] << " ======== id(" << anno->id() << ")");
  // The page gets its own copy, since anno remains the caller's. It is stored whatever becomes of
  // the sending, whose result is not looked at.
  page.appendAnno(anno->copy());
  NotifyAnnoAdd(anno);
}

BOOL ModuleDoc::NotifyAnnoAdd(RtAnnoBase* anno) {
  if (!IsReady()) {
    LOG_THIS_ERROR("ModuleDoc::doSendAnno: m_pSess == NULL");
    return FALSE;
  }
  // Stamped for annotations of every kind, so the delay of the next pen batch counts from the last
  // annotation sent, not just from the last batch.
  m_lastAnnoTick = get_tick_count();
  CDataPackage* pkg = nullptr;
  if (encode(anno, pkg)) Multicast(pkg, kAnnoFlag, 0);
  // The twin is tried even when the original did not encode, and neither outcome changes the
  // result.
  if (RtAnnoBase* twin = CvtFloatAnnotation(anno)) {
    CDataPackage* twinPkg = nullptr;
    if (encode(twin, twinPkg)) Multicast(twinPkg, kAnnoFlag, 0);
    delete twin;
  }
  return TRUE;
}

RtAnnoBase* ModuleDoc::CvtFloatAnnotation(RtAnnoBase* anno) {
  if (!anno) return nullptr;
  switch (anno->type()) {
    case RtAnnoType_PointerF: {
      auto* from = static_cast<RtAnnoPointerF*>(anno->GetInterface(RtAnnoType_PointerF));
      if (!from) return nullptr;
      auto* to = Twin<RtAnnoPointerEx>(*from);
      to->point = {ToInt(from->point.x), ToInt(from->point.y)};
      to->pointType = from->pointType;
      return to;
    }
    case RtAnnoType_FreepenF: {
      auto* from = static_cast<RtAnnoFreepenF*>(anno->GetInterface(RtAnnoType_FreepenF));
      if (!from || from->points.empty()) return nullptr;
      auto* to = Twin<RtAnnoFreepenEx>(*from);
      to->points.reserve(from->points.size());
      // Points convert one for one, so (10.9, -3.7) becomes (10, -3) and close neighbours may
      // coincide. The delay of a floating-point batch is not copied.
      for (const POINT_F& p : from->points) to->points.push_back({ToInt(p.x), ToInt(p.y)});
      to->color = from->color;
      to->lineSize = from->lineSize;
      to->highlight = from->highlight;
      to->stepType = from->stepType;
      return to;
    }
    case RtAnnoType_TextF: {
      auto* from = static_cast<RtAnnoTextF*>(anno->GetInterface(RtAnnoType_TextF));
      if (!from) return nullptr;
      auto* to = Twin<RtAnnoText>(*from);
      to->color = from->color;
      to->fontSize = from->fontSize;
      ConvertRect(to->rect, from->rect);
      to->text = from->text;
      return to;
    }
    case RtAnnoType_RectF: {
      auto* from = static_cast<RtAnnoRectF*>(anno->GetInterface(RtAnnoType_RectF));
      if (!from) return nullptr;
      auto* to = Twin<RtAnnoRect>(*from);
      ConvertRect(to->rect, from->rect);
      to->color = from->color;
      to->lineSize = from->lineSize;
      return to;
    }
    case RtAnnoType_LineF: {
      auto* from = static_cast<RtAnnoLineF*>(anno->GetInterface(RtAnnoType_LineF));
      if (!from) return nullptr;
      auto* to = Twin<RtAnnoLineEx>(*from);
      ConvertRect(to->rect, from->rect);
      to->color = from->color;
      to->lineSize = from->lineSize;
      to->lineType = from->lineType;
      return to;
    }
    default:
      return nullptr;
  }
}

// ---- strokes in steps ----

int ModuleDoc::TakeSendDelay() {
  // Has to run before NotifyAnnoAdd, which stamps the same tick; read afterwards, the delay would
  // come out near 0.
  const DWORD now = get_tick_count();
  const DWORD since = now - m_lastAnnoTick;
  m_lastAnnoTick = now;
  return static_cast<int>(since > 2000 ? 2001 : since);
}

// Expects m_stepLock held and the module ready, as the waiting points are cleared whether or not
// the send succeeds. Identifier and style stay in working for the next batch.
template <class Pen>
void ModuleDoc::SendBatch(Pen& working, Pen& pageCopy, int delay) {
  working.stepType = 2;
  // Thinning comes before the append below, so that the page keeps the same points the others
  // receive.
  if constexpr (std::is_same_v<Pen, RtAnnoFreepenF>) Freepen_Rebuild(&working, delay);
  pageCopy.points.insert(pageCopy.points.end(), working.points.begin(), working.points.end());
  LOG_THIS_INFO(Label(working) << working.id() << ") [m](" << working.points.size() << ")");
  RtAnnoBase* snapshot = working.copy();
  NotifyAnnoAdd(snapshot);
  delete snapshot;
  working.points.clear();
}

// Steps 1, 2 and 3 begin, extend and end a stroke. The working copy holds only points not sent
// yet, while the page copy gathers the whole stroke. The result is 1 even for a step that is
// ignored, such as an extension with no stroke in progress.
template <class Pen>
BOOL ModuleDoc::AddStep(RtPage& page, Pen& step, Pen*& working, size_t batch) {
  switch (step.stepType) {
    case 1: {
      // Leaves before anything is replaced: an empty start gets no identifier, and the log line
      // below needs a first point.
      if (step.points.empty()) return 1;
      CLockObjT<CMutexWrapper> lock(m_stepLock);
      step.m_id = newId();
      delete working;  // a stroke still in progress is abandoned
      working = static_cast<Pen*>(step.copy());
      // Page and module each own a separate copy, so erasing the page's annotation cannot leave
      // working dangling.
      page.appendAnno(working->copy());
      LOG_THIS_INFO(Label(step) << step.id() << ") [b](1) (" << step.points.front().x << ","
                                << step.points.front().y << ")");
      RtAnnoBase* snapshot = working->copy();
      NotifyAnnoAdd(snapshot);
      delete snapshot;
      // The first points are already on the page and sent; left here they would go out again with
      // the next batch.
      working->points.clear();
      if constexpr (std::is_same_v<Pen, RtAnnoFreepenF>) m_lastAnnoTick = get_tick_count();
      return 1;
    }
    case 2: {
      CLockObjT<CMutexWrapper> lock(m_stepLock);
      if (!working) return 1;
      step.m_id = working->id();
      Pen* pageCopy = PageCopy<Pen>(page, working->id());
      // When the page copy has been erased the new points are dropped, but working is kept until
      // the stroke ends or another begins.
      if (!pageCopy || step.points.empty()) return 1;
      working->points.insert(working->points.end(), step.points.begin(), step.points.end());
      if (working->points.size() < batch) {
        // Each short step restarts the second, so the timer fires only after a pause. If a full
        // batch goes out meanwhile, the timer finds no points and does nothing.
        m_stepTimer.Reset();
        m_stepTimer.Schedule(this, CTimeValueWrapper(1, 0), 1);
        return 1;
      }
      SendBatch(*working, *pageCopy, TakeSendDelay());
      return 1;
    }
    case 3: {
      CLockObjT<CMutexWrapper> lock(m_stepLock);
      if (!working) return 1;
      step.m_id = working->id();
      Pen* pageCopy = PageCopy<Pen>(page, working->id());
      if (pageCopy) {
        // Waiting points go first as an ordinary step 2 batch, then the first point of the end
        // step alone as step 3. With 7 waiting and an end step of 3 points, the others get 7
        // points and then 1.
        if (!working->points.empty()) {
          SendBatch(*working, *pageCopy, TakeSendDelay());
        }
        if (!step.points.empty()) {
          pageCopy->points.push_back(step.points.front());
          working->points.assign(1, step.points.front());
          LOG_THIS_INFO(Label(step) << step.id() << ") [e](1) (" << step.points.front().x << ","
                                    << step.points.front().y << ")");
          working->stepType = 3;
          RtAnnoBase* snapshot = working->copy();
          NotifyAnnoAdd(snapshot);
          delete snapshot;
        }
        // The page copy is no longer a step but a whole stroke.
        pageCopy->stepType = 0;
      }
      // Done even without a page copy, so that neither a late timer nor a stray step finds an old
      // stroke.
      delete working;
      working = nullptr;
      return 1;
    }
    default:
      return 1;  // a whole stroke or an unknown step: nothing to do here
  }
}

template <class Pen>
void ModuleDoc::TimerBatch(Pen*& working) {
  if (!working || working->points.empty()) return;
  // The timer has no page at hand, so the page is found through the ids the working copy took from
  // the first step.
  RtPage* page = QueryPageByPageId(working->docId, working->pageId);
  Pen* pageCopy = page ? PageCopy<Pen>(*page, working->id()) : nullptr;
  if (!pageCopy) return;
  // The delay is the idle second itself, not a measured one.
  SendBatch(*working, *pageCopy, 1000);
}

void ModuleDoc::OnTimer(CTimerWrapper*) {
  CLockObjT<CMutexWrapper> lock(m_stepLock);
  // The points wait for a module that can send them.
  if (!IsReady()) return;
  // One timer serves both kinds of pen; a kind with nothing waiting is passed over.
  TimerBatch(m_pStepPenEx);
  TimerBatch(m_pStepPenF);
}

// ---- removes ----

BOOL ModuleDoc::RemoveAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno) {
  // Requires the page to be known, but not that anno is still on it. Neither this method nor
  // NotifyAnnoRemove edits the page's list; they send an eraser.
  if (!anno || !QueryPageByPageId(docId, pageId)) return 0;
  return NotifyAnnoRemove(docId, pageId, anno);
}

BOOL ModuleDoc::NotifyAnnoRemove(DWORD, DWORD, RtAnnoBase* anno) {
  if (!IsReady()) {
    LOG_THIS_ERROR("ModuleDoc::NotifyAnnoRemove: m_pSess == NULL");
    return 0;
  }
  // Document and page are taken from anno, not from the arguments.
  RtAnnoCleaner cleaner;
  cleaner.m_id = newDeleteId();
  cleaner.removedId = anno->id();
  cleaner.docId = anno->docId;
  cleaner.pageId = anno->pageId;
  LOG_THIS_ERROR("ModuleDoc::NotifyAnnoRemove:pAnno->id():" << cleaner.removedId
                                                            << "   pdu.id:" << cleaner.id());
  CDataPackage* pkg = nullptr;
  if (encode(&cleaner, pkg)) Multicast(pkg, kAnnoFlag, 1);
  // 1 tells that the module was ready, not that the record was encoded or sent.
  return 1;
}

BOOL ModuleDoc::RemoveAllAnnotation(DWORD docId, DWORD pageId) {
  if (!QueryPageByPageId(docId, pageId)) return 0;
  return NotifyAnnoRemoveAll(docId, pageId);
}

BOOL ModuleDoc::NotifyAnnoRemoveAll(DWORD docId, DWORD pageId) {
  if (!IsReady()) {
    LOG_THIS_ERROR("ModuleDoc::NotifyAnnoRemoveAll: m_pSess == NULL");
    return 0;
  }
  RtAnnoCleaner cleaner;
  // Numbered in the sequence of the adds, unlike a single remove. removedId keeps its default
  // here, since no one annotation is named.
  cleaner.m_id = newId();
  cleaner.docId = docId;
  cleaner.pageId = pageId;
  CDataPackage* pkg = nullptr;
  if (encode(&cleaner, pkg)) Multicast(pkg, kAnnoFlag, 1);
  return 1;
}
