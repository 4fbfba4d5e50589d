// corvane: own unit (its file-local names are also those of another unit in its library)
#include "app/bridge/yw_doc_converter.h"

#include <QtCore/QStringDecoder>

#include "app/bridge/engine_handle_casts.h"
#include "engine/include/document_records.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/docmodel/qv_doc_cache_data.h"
#include "app/docmodel/yw_anno_converter.h"
#include "app/platform/foundation/log.h"

namespace {

using R = YWAnnoConverterRecords;

// Decodes the whole length, zero bytes included, and gives nothing at all if any part is invalid.
// Callers choose the fallback: a null text, Latin-1 or empty bytes.
std::optional<QString> strictUtf8(const std::string& bytes) {
  // Stateless makes a sequence cut off at the end an error; otherwise the decoder would hold it
  // back, waiting for more input.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoding runs when the result is turned into a QString, so hasError has an answer only
  // after this line.
  QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (decoder.hasError()) return std::nullopt;
  return text;
}

QPointF fromEngine(const tagPOINT& p) { return R::convertFromPoint({p.x, p.y}); }
tagPOINT toEngine(QPointF p) {
  const YWIntPoint i = R::convertFromNSPoint(p);
  return tagPOINT{i.x, i.y};
}
QRectF fromEngine(const tagRECT& r) { return R::convertFromRect({r.left, r.top, r.right, r.bottom}); }
tagRECT toEngine(const QRectF& r) {
  const YWIntRect i = R::convertFromNSRect(r);
  return tagRECT{i.left, i.top, i.right, i.bottom};
}

// The type is copied here but has no counterpart in baseToEngine, where the engine class that was
// created decides it.
void baseFromEngine(const RtAnnoBase& e, YWAnnoBase& r) {
  r.type = e.type();
  r.annoID = e.m_id;
  r.pageID = e.pageId;
  r.docID = e.docId;
  r.ownerID = e.ownerId;
}

void baseToEngine(const YWAnnoBase& r, RtAnnoBase& e) {
  e.m_id = r.annoID;
  e.pageId = static_cast<uint32_t>(r.pageID);
  e.docId = static_cast<uint32_t>(r.docID);
  e.ownerId = r.ownerID;
}

// Creates the record and fills the base fields from the engine object. The type comes from
// e.type(), so an extended object passed by its plain class still gives its extended code.
template <class Record, class Engine>
std::shared_ptr<Record> made(const Engine& e) {
  auto r = std::make_shared<Record>();
  baseFromEngine(e, *r);
  return r;
}

// Fills what the plain and the extended pen have in common; the caller adds stepType for the
// extended one.
void penFromEngine(const RtAnnoFreepen& e, YWAnnoFreePen& r) {
  r.lineColor = R::convertFromColor(e.color);
  r.lineSize = e.lineSize;
  r.points.reserve(static_cast<qsizetype>(e.points.size()));
  for (const tagPOINT& p : e.points) r.points.append(fromEngine(p));
  r.isHighlight = e.highlight;
}

void penToEngine(const YWAnnoFreePen& r, RtAnnoFreepen& e) {
  e.lineSize = r.lineSize;
  e.color = R::convertFromNSColor(r.lineColor);
  e.points.reserve(static_cast<std::size_t>(r.points.size()));
  for (const QPointF& p : r.points) e.points.push_back(toEngine(p));
  e.highlight = r.isHighlight;
}

void lineFromEngine(const RtAnnoLine& e, YWAnnoLine& r) {
  // The engine keeps a line's two ends in a rectangle: left and top are the start, right and
  // bottom the end. The rectangle must not be normalised, or the direction is lost: {30, 40, 10,
  // 5} runs from (30, 40) up to (10, 5).
  r.startPoint = QPointF(e.rect.left, e.rect.top);
  r.endPoint = QPointF(e.rect.right, e.rect.bottom);
  r.lineSize = e.lineSize;
  r.lineColor = R::convertFromColor(e.color);
}

void lineToEngine(const YWAnnoLine& r, RtAnnoLine& e) {
  e.lineSize = r.lineSize;
  e.color = R::convertFromNSColor(r.lineColor);
  const tagPOINT start = toEngine(r.startPoint), end = toEngine(r.endPoint);
  e.rect = tagRECT{start.x, start.y, end.x, end.y};
}

// Returns a raw pointer the caller owns. The template argument fixes the kind of annotation, and
// only the base fields are filled.
template <class Engine>
Engine* newEngine(const YWAnnoBase& r) {
  auto* e = new Engine();
  baseToEngine(r, *e);
  return e;
}

// Null when the record's class does not fit its type code; toEngine then creates nothing for it.
template <class Record>
const Record* as(const YWAnnoBase* r) {
  return dynamic_cast<const Record*>(r);
}

// Copies by explicit length, here and in stringOf, so contents with zero bytes pass whole.
QByteArray bytesOf(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
std::string stringOf(const QByteArray& b) { return std::string(b.constData(), static_cast<std::size_t>(b.size())); }

}  // namespace

// ---- Annotations ---------------------------------------------------------------------------------

YWAnnoConverter* YWAnnoConverter::sharedInstance() {
  // Created on first use and never deleted, so the pointer stays valid until the process ends.
  static YWAnnoConverter* converter = new YWAnnoConverter();
  return converter;
}

YWAnnoBasePtr YWAnnoConverter::convertFromAnnoBase(YWEngineAnnotation anno) {
  YWAnnoBasePtr record = fromEngine(engineAnnotationOf(anno));
  // The static fromEngine leaves annoPtr unset, so it is filled here; the page converter does the
  // same for its annotations. The handle refers to the engine's object and does not own it.
  if (record) record->annoPtr = anno;
  return record;
}

// The handle refers to a new object that nothing here releases; the caller owns it.
YWEngineAnnotation YWAnnoConverter::convertFromYWAnnoBase(const YWAnnoBase& anno) { return handleOf(toEngine(&anno)); }

YWAnnoBasePtr YWAnnoConverter::fromEngine(const RtAnnoBase* e) {
  if (e == nullptr) return nullptr;
  auto* any = const_cast<RtAnnoBase*>(e);  // GetInterface is the engine's down-cast; nothing changes
  switch (e->type()) {
    case RtAnnoType_Base: return made<YWAnnoBase>(*e);
    case RtAnnoType_Pointer:
    case RtAnnoType_PointerEx: {
      // The plain interface is asked for in both cases, and the fields shared with the extended
      // kind are read through it. Null means the object does not offer it, and no record is made.
      const auto* p = static_cast<const RtAnnoPointer*>(any->GetInterface(RtAnnoType_Pointer));
      if (p == nullptr) return nullptr;
      std::shared_ptr<YWAnnoPoint> r;
      if (e->type() == RtAnnoType_PointerEx) {
        auto ex = made<YWAnnoPointEx>(*p);
        // The down-cast is valid only because type() was tested just above.
        ex->pointType = static_cast<const RtAnnoPointerEx*>(p)->pointType;
        r = ex;
      } else {
        r = made<YWAnnoPoint>(*p);
      }
      // The leading colons are needed: inside the class, the member fromEngine hides the file's
      // own point and rectangle helpers.
      r->point = ::fromEngine(p->point);
      return r;
    }
    case RtAnnoType_Freepen:
    case RtAnnoType_FreepenEx: {
      const auto* p = static_cast<const RtAnnoFreepen*>(any->GetInterface(RtAnnoType_Freepen));
      if (p == nullptr) return nullptr;
      std::shared_ptr<YWAnnoFreePen> r;
      if (e->type() == RtAnnoType_FreepenEx) {
        auto ex = made<YWAnnoFreePenEx>(*p);
        // Keeps the low byte, so 0x102 becomes 2.
        ex->stepType = static_cast<uint8_t>(static_cast<const RtAnnoFreepenEx*>(p)->stepType & 0xFF);
        r = ex;
      } else {
        r = made<YWAnnoFreePen>(*p);
      }
      penFromEngine(*p, *r);
      return r;
    }
    case RtAnnoType_Cleaner: {
      const auto* c = static_cast<const RtAnnoCleaner*>(any->GetInterface(RtAnnoType_Cleaner));
      if (c == nullptr) return nullptr;
      auto r = made<YWAnnoCleaner>(*c);
      r->removedAnnoID = c->removedId;
      return r;
    }
    case RtAnnoType_Text: {
      const auto* t = static_cast<const RtAnnoText*>(any->GetInterface(RtAnnoType_Text));
      if (t == nullptr) return nullptr;
      auto r = made<YWAnnoText>(*t);
      // Text that is not UTF-8 becomes null, without the Latin-1 fallback that page names get. The
      // annotation itself is still returned.
      r->text = strictUtf8(t->text).value_or(QString());
      r->textColor = R::convertFromColor(t->color);
      r->fontSize = t->fontSize;
      r->rect = ::fromEngine(t->rect);
      // Taken straight from the engine's rectangle, without the conversion that rect goes through.
      // On the way back only rect is read, so changing point alone does not move the text.
      r->point = QPointF(t->rect.left, t->rect.top);
      return r;
    }
    case RtAnnoType_Circle:
    case RtAnnoType_Rect: {
      const bool circle = e->type() == RtAnnoType_Circle;
      // The two engine classes are read separately, but the circle's record derives from the
      // rectangle's, so the shared fields are copied to locals and written once below.
      std::shared_ptr<YWAnnoRect> r;
      tagRECT rect;
      uint32_t color = 0;
      uint8_t size = 0;
      if (circle) {
        const auto* c = static_cast<const RtAnnoCircle*>(any->GetInterface(RtAnnoType_Circle));
        if (c == nullptr) return nullptr;
        r = made<YWAnnoCircle>(*c);
        rect = c->rect, color = c->color, size = c->lineSize;
      } else {
        const auto* c = static_cast<const RtAnnoRect*>(any->GetInterface(RtAnnoType_Rect));
        if (c == nullptr) return nullptr;
        r = made<YWAnnoRect>(*c);
        rect = c->rect, color = c->color, size = c->lineSize;
      }
      r->rect = ::fromEngine(rect);
      r->lineColor = R::convertFromColor(color);
      r->lineSize = size;
      return r;
    }
    case RtAnnoType_Line:
    case RtAnnoType_LineEx: {
      const auto* l = static_cast<const RtAnnoLine*>(any->GetInterface(RtAnnoType_Line));
      if (l == nullptr) return nullptr;
      std::shared_ptr<YWAnnoLine> r;
      if (e->type() == RtAnnoType_LineEx) {
        auto ex = made<YWAnnoLineEx>(*l);
        ex->lineType = static_cast<const RtAnnoLineEx*>(l)->lineType;
        r = ex;
      } else {
        r = made<YWAnnoLine>(*l);
      }
      lineFromEngine(*l, *r);
      return r;
    }
    default: return nullptr;  // the floating-point kinds have no record
  }
}

RtAnnoBase* YWAnnoConverter::toEngine(const YWAnnoBase* r) {
  if (r == nullptr) return nullptr;
  RtAnnoBase* out = nullptr;
  // The numbers are the codes baseFromEngine stored from type(). Each case other than 0 also
  // checks the record's class, and a mismatch leaves out null. The code picks the engine class: an
  // extended point record with type 1 becomes a plain pointer.
  switch (r->type) {
    case 0: out = newEngine<RtAnnoFreepen>(*r); break;  // the base fields only
    case 1: if (auto* p = as<YWAnnoPoint>(r)) { auto* e = newEngine<RtAnnoPointer>(*r); e->point = ::toEngine(p->point); out = e; } break;
    case 9:
      if (auto* p = as<YWAnnoPointEx>(r)) {
        auto* e = newEngine<RtAnnoPointerEx>(*r);
        e->point = ::toEngine(p->point);
        e->pointType = p->pointType;
        out = e;
      }
      break;
    case 2: if (auto* p = as<YWAnnoFreePen>(r)) { auto* e = newEngine<RtAnnoFreepen>(*r); penToEngine(*p, *e); out = e; } break;
    case 16:
      if (auto* p = as<YWAnnoFreePenEx>(r)) {
        auto* e = newEngine<RtAnnoFreepenEx>(*r);
        penToEngine(*p, *e);
        // Only 1 and 2 pass; any other step type, 0 included, is sent as 3.
        e->stepType = p->stepType == 1 || p->stepType == 2 ? p->stepType : 3;
        out = e;
      }
      break;
    case 7: if (auto* l = as<YWAnnoLine>(r)) { auto* e = newEngine<RtAnnoLine>(*r); lineToEngine(*l, *e); out = e; } break;
    case 8:
      if (auto* l = as<YWAnnoLineEx>(r)) {
        auto* e = newEngine<RtAnnoLineEx>(*r);
        lineToEngine(*l, *e);
        e->lineType = l->lineType;
        out = e;
      }
      break;
    case 5:
    case 6:
      // One test covers both codes, since a circle record is also a rectangle record; the type
      // code alone decides which engine object is made.
      if (auto* b = as<YWAnnoRect>(r)) {
        if (r->type == 5) {
          auto* e = newEngine<RtAnnoCircle>(*r);
          e->lineSize = b->lineSize, e->color = R::convertFromNSColor(b->lineColor), e->rect = ::toEngine(b->rect);
          out = e;
        } else {
          auto* e = newEngine<RtAnnoRect>(*r);
          e->lineSize = b->lineSize, e->color = R::convertFromNSColor(b->lineColor), e->rect = ::toEngine(b->rect);
          out = e;
        }
      }
      break;
    case 4:
      if (auto* t = as<YWAnnoText>(r)) {
        auto* e = newEngine<RtAnnoText>(*r);
        e->text = t->text.toStdString();
        e->color = R::convertFromNSColor(t->textColor);
        e->fontSize = t->fontSize;
        e->rect = ::toEngine(t->rect);
        out = e;
      }
      break;
    case 3: if (auto* c = as<YWAnnoCleaner>(r)) { auto* e = newEngine<RtAnnoCleaner>(*r); e->removedId = c->removedAnnoID; out = e; } break;
    default: break;
  }
  platform::log(QStringLiteral("convertFromYWAnnoBase yw type : %1").arg(r->type));
  // Logged from the new object, so the log shows the kind asked for and the kind made. A missing
  // second line means nothing was created.
  if (out) platform::log(QStringLiteral("convertFromYWAnnoBase type : %1").arg(static_cast<int>(out->type())));
  return out;
}

// ---- Documents and pages -----------------------------------------------------------------------

YWDocConverter* YWDocConverter::sharedInstance() {
  static YWDocConverter* converter = new YWDocConverter();
  return converter;
}

void YWDocConverter::install() {
  meetingCollaborators().docConverter = sharedInstance();
  meetingCollaborators().annoConverter = YWAnnoConverter::sharedInstance();
}

YWDocDocumentPtr YWDocConverter::convertFromRtDoc(YWEngineDocument doc) {
  // The handle is the object's address as an integer, so it must belong to a document that still
  // exists. Zero becomes a null pointer and gives a null record.
  return fromEngine(reinterpret_cast<RtDocument*>(static_cast<std::uintptr_t>(doc)));
}

YWDocPagePtr YWDocConverter::convertFromPage(YWEnginePage page, uint32_t docID) {
  return fromEngine(reinterpret_cast<const RtPage*>(static_cast<std::uintptr_t>(page)), docID);
}

int64_t YWDocConverter::covertFromRtType(int32_t type) {
  // Codes outside the known set become 0: 10 and 16 are kept, 11 is not.
  return (type >= 1 && type <= 10) || type == 16 || type == 32 ? type : 0;
}

QString YWDocConverter::convertFromString(const std::string& bytes) {
  // Empty bytes give an empty text that is not null.
  if (bytes.empty()) return QString("");
  if (auto text = strictUtf8(bytes)) return *text;
  // Latin-1 accepts any byte, so this step cannot fail: the single byte 0xE9, invalid as UTF-8,
  // becomes é.
  return QString::fromLatin1(bytes.c_str());  // up to the first zero byte
}

std::string YWDocConverter::convertFromNSString(const QString& text) { return text.isEmpty() ? std::string() : text.toStdString(); }

std::string YWDocConverter::convertFromNSData(const QByteArray& data) {
  if (data.isEmpty()) return {};
  // Decoding and encoding again serves as the check: invalid bytes give an empty string, not
  // Latin-1 text.
  const auto text = strictUtf8(stringOf(data));
  return text ? convertFromNSString(*text) : std::string();
}

YWDocDocumentPtr YWDocConverter::fromEngine(RtDocument* d) {
  if (d == nullptr) return nullptr;
  auto doc = std::make_shared<YWDocDocument>();
  doc->docID = d->id;
  doc->ownerID = d->ownerId;
  doc->savedOnServer = d->savedOnServer != 0;
  doc->currentPageIndex = d->currentPageIndex;
  // The name up to its first zero byte, and none when it is not UTF-8.
  doc->docName = strictUtf8(std::string(d->name.c_str())).value_or(QString());
  doc->docType = covertFromRtType(d->type);
  doc->documentPtr = handleOf(d);
  const uint32_t count = static_cast<uint32_t>(d->pages.size());
  // Puts the pages in order of ID, taking IDs as positions from 0 to count - 1. With IDs 2, 0 and
  // 5, count is 3: pages 0 and 2 are added in that order and 5 is reported below. Among pages with
  // the same ID the first wins, and a missing ID leaves no gap, so an index in the list can differ
  // from the ID. The map, keyed by the ID as text, finds a page either way.
  for (uint32_t id = 0; id < count; ++id) {
    const RtPage* found = nullptr;
    for (const RtPage* p : d->pages) {
      if (p && p->id == id) {
        found = p;
        break;
      }
    }
    if (!found) continue;
    if (YWDocPagePtr page = fromEngine(found, d->id)) {
      doc->pages.append(page);
      doc->pagesMap.insert(QString::number(id), page);
    }
  }
  for (const RtPage* p : d->pages) {
    if (p && p->id >= count) {
      platform::log(QStringLiteral("WARN YWDocConverter: page %1 of document %2 is not a position (%3 pages); dropped")
                        .arg(p->id).arg(d->id).arg(count));
    }
  }
  return doc;
}

YWDocPagePtr YWDocConverter::fromEngine(const RtPage* p, uint64_t docID) {
  if (p == nullptr) return nullptr;
  auto page = std::make_shared<YWDocPage>();
  // Both IDs are set before the cache calls below, which receive only bytes and have just the
  // record to tell them which page those belong to.
  page->docID = docID;
  page->pageID = p->id;
  page->pageWidth = p->width;
  page->pageHeight = p->height;
  page->cachePageData(bytesOf(p->pageData));
  page->cacheAniCfgData(bytesOf(p->aniConfig));
  // Widened through int64_t to keep the sign: -1 becomes all ones in 64 bits, and the cast to
  // int32_t in toEngine gives -1 again.
  page->aniStep = static_cast<uint64_t>(static_cast<int64_t>(p->aniStep));
  page->currentAniStep = 0;
  page->cacheThumbData(bytesOf(p->thumbData));
  page->cacheFullTextData(bytesOf(p->fullTextData));
  page->pageName = convertFromString(p->name);
  page->titleText = convertFromString(p->titleText);
  page->linkUrlText = convertFromString(p->linkUrlText);
  for (const RtAnnoBase* a : p->annos) {
    YWAnnoBasePtr record = YWAnnoConverter::fromEngine(a);
    // Kinds without a record are left out, so the page record can hold fewer annotations than the
    // engine's page.
    if (!record) continue;
    record->annoPtr = handleOf(const_cast<RtAnnoBase*>(a));
    page->annos.append(record);
    // With a repeated ID the list keeps both records but the map only the later one, and toEngine
    // sends only what the map holds.
    page->annosMap.insert(ywAnnoKey(record->annoID), record);
  }
  page->imageBitCount = p->imageBitCount;
  return page;
}

RtDocument* YWDocConverter::toEngine(const YWDocDocument* r) {
  if (r == nullptr) return nullptr;
  auto* d = new RtDocument();
  d->id = static_cast<uint32_t>(r->docID);
  d->ownerId = r->ownerID;
  d->savedOnServer = r->savedOnServer ? 1 : 0;
  for (const YWDocPagePtr& page : r->pages) {
    // A null page passes 0 and a null pointer, for which toEngine returns null, so it is skipped.
    // The new document owns the pages added here.
    if (RtPage* p = toEngine(page.get(), static_cast<uint32_t>(page ? page->docID : 0))) d->pages.push_back(p);
  }
  // The record names its current page by ID, the engine by position in its list. With pages 0 and
  // 2 and a current page of 2, the engine gets 1. Without a match the new document keeps its
  // initial index.
  for (std::size_t i = 0; i < d->pages.size(); ++i) {
    if (d->pages[i]->id == static_cast<uint64_t>(r->currentPageIndex)) {
      d->currentPageIndex = static_cast<int32_t>(i);
      break;
    }
  }
  return d;
}

RtPage* YWDocConverter::toEngine(const YWDocPage* g, uint32_t docID) {
  if (g == nullptr) return nullptr;
  // A docID of 0 means the page's own is used. The value serves only the cache lookups below.
  const uint64_t doc = docID != 0 ? docID : g->docID;
  auto* p = new RtPage();
  p->id = static_cast<uint32_t>(g->pageID);
  p->width = static_cast<int16_t>(g->pageWidth);
  p->height = static_cast<int16_t>(g->pageHeight);
  p->name = convertFromNSString(g->pageName);
  p->titleText = convertFromNSString(g->titleText);
  p->aniStep = static_cast<int32_t>(g->aniStep);
  // Contents are bytes, carried unchanged (SWF data is not text).
  QVDocCacheData* cache = QVDocCacheData::shareDocumentCache();
  auto content = [&](const QByteArray& memory, QVDocCacheData::Part part) {
    // Bytes held by the record win, and the cache is asked only when there are none. Content that
    // is empty on purpose is therefore replaced by whatever the cache has for that page.
    return stringOf(!memory.isEmpty() ? memory : cache->dataWithDocID(part, doc, g->pageID));
  };
  p->pageData = content(g->pageData, QVDocCacheData::Part::pageData);
  p->aniConfig = content(g->aniCfg, QVDocCacheData::Part::aniConfig);
  p->thumbData = content(g->thumbData, QVDocCacheData::Part::thumbData);
  p->fullTextData = content(g->fullTextData, QVDocCacheData::Part::fullTextData);
  for (const YWAnnoBasePtr& a : g->annos) {
    // The map decides which annotations count. Of two records with ID 7 only the one in the map is
    // sent, and a record taken out of the map but still in the list is left out.
    if (!a || g->annosMap.value(ywAnnoKey(a->annoID)) != a) continue;
    // The new page takes over the annotation. Null, for a record without a converter, is not
    // appended.
    if (RtAnnoBase* e = YWAnnoConverter::toEngine(a.get())) p->appendAnno(e);
  }
  p->imageBitCount = static_cast<int8_t>(g->imageBitCount);
  return p;
}

// ---- The manager's annotation requests ----------------------------------------------------------

int64_t QVMeetingManager::addAnnotationRecord(uint32_t docId, uint32_t pageId, const YWAnnoBase& annotation) {
  // The temporary engine object is freed on every path out. The record passed in is const and
  // keeps its old ID, so the caller must take the new one from the return value.
  std::unique_ptr<RtAnnoBase> anno(YWAnnoConverter::toEngine(&annotation));
  // -1 stands both for a record that cannot be converted and for a refusal by the engine.
  if (!anno) return -1;
  // The engine keeps a copy and writes the new ID into the object handed in.
  if (!DocAddAnnotation(docId, pageId, anno.get())) return -1;
  return anno->m_id;
}

bool QVMeetingManager::removeAnnotationRecord(uint32_t docId, uint32_t pageId, const YWAnnoBase& annotation) {
  std::unique_ptr<RtAnnoBase> anno(YWAnnoConverter::toEngine(&annotation));
  // A record that cannot be converted counts as removed, and the engine is not asked;
  // addAnnotationRecord reports the same case as a failure.
  if (!anno) return true;
  return DocRemoveAnnotation(docId, pageId, anno.get());
}
