/*
 * Moves a page's four bulky parts between memory and the page cache, and keeps each annotation
 * list in step with its map. The public methods are thin wrappers: a Part value selects the fields
 * that cachePart and resetPart work on, and insertInto and deleteFrom take either the shown pair
 * or the owner pair. The display getters read from the stored path, so a part must have been
 * cached, reset with show, or copied from another page before its file can be found.
 */
#include "app/docmodel/yw_doc_records.h"

#include <QtCore/QFile>

#include "app/docmodel/qv_doc_cache_data.h"
#include "app/docmodel/yw_anno_converter.h"
#include "app/platform/drawing/resource_bundle.h"
#include "app/platform/foundation/log.h"

using Part = QVDocCacheData::Part;

namespace {

// Pointers to members, so that one routine can serve all four parts.
struct PartFields {
  QByteArray YWDocPage::*data;
  QString YWDocPage::*path;
  uint64_t YWDocPage::*length;
};

PartFields fieldsOf(Part part) {
  switch (part) {
    case Part::pageData: return {&YWDocPage::pageData, &YWDocPage::pageDataFilePath, &YWDocPage::pageDataFileLength};
    case Part::aniConfig: return {&YWDocPage::aniCfg, &YWDocPage::aniCfgFilePath, &YWDocPage::aniCfgFileLength};
    case Part::thumbData: return {&YWDocPage::thumbData, &YWDocPage::thumbDataFilePath, &YWDocPage::thumbDataFileLength};
    case Part::fullTextData: break;
  }
  // Full text leaves the switch to land here, and so would a new Part value without a case of its
  // own.
  return {&YWDocPage::fullTextData, &YWDocPage::fullTextDataFilePath, &YWDocPage::fullTextDataFileLength};
}

bool cachePart(YWDocPage& page, Part part, const QByteArray& data) {
  const PartFields f = fieldsOf(part);
  QVDocCacheData* cache = QVDocCacheData::shareDocumentCache();
  // Path and length are set before the write, so they describe the data even when the write fails.
  page.*f.path = cache->fileWithDocID(part, page.docID, page.pageID);
  page.*f.length = static_cast<uint64_t>(data.size());
  // writeData refuses null bytes, so null data is stored as an empty file, which also replaces
  // earlier contents.
  const QByteArray bytes = data.isNull() ? QByteArray("") : data;
  if (cache->writeData(part, bytes, page.docID, page.pageID)) return true;
  // An older meeting's file under the same IDs must not show as this page: it goes, and the
  // bytes stay in memory, where the views look first.
  QVDocCacheData::removeDirectoryAtPath(page.*f.path);
  page.*f.data = bytes;
  platform::log(QStringLiteral("WARN YWDocPage: cannot cache part %1 of page %2 of document %3; kept in memory")
                    .arg(static_cast<int>(part)).arg(page.pageID).arg(page.docID));
  return false;
}

QByteArray emptyPageData() {
  const QString path = platform::ResourceBundle::mainBundle().pathForResource(QStringLiteral("emptyPageData"), QString());
  QByteArray bytes;
  if (path.isEmpty() || !platform::ResourceBundle::readFile(path, &bytes)) return QByteArray("");
  return bytes;
}

// Showing only measures: the bytes read here are dropped once their length is known. Hiding leaves
// the path and the cached file alone, so a later show can measure the part again.
bool resetPart(YWDocPage& page, Part part, bool show) {
  const PartFields f = fieldsOf(part);
  if (!show) {
    page.*f.data = QByteArray();
    page.*f.length = 0;
    return true;
  }
  QVDocCacheData* cache = QVDocCacheData::shareDocumentCache();
  QByteArray bytes = cache->dataWithDocID(part, page.docID, page.pageID);
  if ((page.*f.path).isEmpty()) page.*f.path = cache->fileWithDocID(part, page.docID, page.pageID);
  if (bytes.isEmpty() && !(page.*f.data).isEmpty()) bytes = page.*f.data;  // a failed cache write
  if (bytes.isEmpty() && part == Part::pageData) bytes = emptyPageData();
  page.*f.length = static_cast<uint64_t>(bytes.size());
  return true;
}

// The mine test of the page rules.
bool mine(const YWAnnoBasePtr& a) { return a && a->isMine(); }

bool isPointer(int64_t type) { return type == 1 || type == 9; }

YWAnnoBasePtr firstOfType(const QList<YWAnnoBasePtr>& list, int64_t type) {
  for (const YWAnnoBasePtr& a : list) {
    if (a && a->type == type) return a;
  }
  return nullptr;
}

void removeAll(QList<YWAnnoBasePtr>& list, const YWAnnoBasePtr& a) { list.removeAll(a); }

// The three insert branches over one pair; `guard` is the mine test (none for the owner pair).
void insertInto(QList<YWAnnoBasePtr>& list, QHash<QString, YWAnnoBasePtr>& map, const YWAnnoBasePtr& a, bool guard) {
  // ID 0 means "all" to deleteFrom, so a record stored under it could not be removed singly.
  if (!a || a->annoID == 0) return;
  const QString key = ywAnnoKey(a->annoID);
  if (isPointer(a->type)) {
    if (guard && mine(a)) return;  // the local pointer is never shown from here
    // A new pointer replaces every held one of exactly its type, whatever the IDs; types 1 and 9
    // do not displace each other. Each round removes at least one entry, so the loop ends.
    while (!list.isEmpty()) {
      const YWAnnoBasePtr old = firstOfType(list, a->type);
      if (!old) break;
      removeAll(list, old);
      map.remove(ywAnnoKey(old->annoID));
    }
    list.append(a);
    map.insert(key, a);
    return;
  }
  const YWAnnoBasePtr held = map.value(key);
  // A received copy without the addBySelf mark is dropped here; one carrying the mark goes on and
  // may replace the held record.
  if (guard && held && mine(held) && !a->addBySelf()) return;  // our own copy stays
  const auto* step = a->type == 16 ? dynamic_cast<const YWAnnoFreePenEx*>(a.get()) : nullptr;
  // Later steps extend the held record instead of adding another: a begin with 10 points, an add
  // with 5 and an end with 3 leave one stroke of 18. The map needs no update because the object
  // stays the same, but the stroke moves to the end of the list and is drawn last.
  if (step && (step->stepType == 2 || step->stepType == 3)) {
    auto* stroke = dynamic_cast<YWAnnoFreePenEx*>(held.get());
    // The cast gives null both when nothing is held and when the held record is of another class.
    if (!stroke) return;  // a continuation of a stroke the page does not hold
    stroke->points.append(step->points);
    stroke->stepType = step->stepType;
    removeAll(list, held);
    list.append(held);
    return;
  }
  // A replaced record loses its old place and goes to the end of the drawing order.
  if (held) removeAll(list, held);
  list.append(a);
  map.insert(key, a);
}

void deleteFrom(QList<YWAnnoBasePtr>& list, QHash<QString, YWAnnoBasePtr>& map, int64_t annoID) {
  if (annoID == 0) {
    list.clear();
    map.clear();
    return;
  }
  const QString key = ywAnnoKey(annoID);
  // The list is searched by pointer, so list and map must hold the same object under a key. An
  // unknown key changes nothing.
  if (const YWAnnoBasePtr held = map.value(key)) removeAll(list, held);
  map.remove(key);
}

}  // namespace

// Owner annotations, currentAniStep, the add and delete flags, the engine handle and the hit
// delegate stay as they were. Annotations the other page lacks are kept too.
void YWDocPage::resetInfoByPage(const YWDocPage& o) {
  docID = o.docID;
  pageID = o.pageID;
  pageName = o.pageName;
  pageWidth = o.pageWidth;
  pageHeight = o.pageHeight;
  titleText = o.titleText;
  fullText = o.fullText;
  linkUrlText = o.linkUrlText;
  pageData = o.pageData;
  pageDataFilePath = o.pageDataFilePath;
  pageDataFileLength = o.pageDataFileLength;
  thumbData = o.thumbData;
  thumbDataFilePath = o.thumbDataFilePath;
  thumbDataFileLength = o.thumbDataFileLength;
  aniCfg = o.aniCfg;
  aniCfgFilePath = o.aniCfgFilePath;
  aniCfgFileLength = o.aniCfgFileLength;
  aniStep = o.aniStep;
  fullTextData = o.fullTextData;
  fullTextDataFilePath = o.fullTextDataFilePath;
  fullTextDataFileLength = o.fullTextDataFileLength;
  imageBitCount = o.imageBitCount;
  // Merged in the other page's drawing order, each key once.
  QSet<QString> done;
  for (const YWAnnoBasePtr& listed : o.annos) {
    if (!listed) continue;
    const QString key = ywAnnoKey(listed->annoID);
    if (done.contains(key) || !o.annosMap.contains(key)) continue;
    done.insert(key);
    const YWAnnoBasePtr incoming = o.annosMap.value(key);
    const YWAnnoBasePtr held = annosMap.value(key);
    // With A, B, C held and C, D, A incoming, the result is A, B, C, D: A and C are replaced in
    // place, B stays and D is appended.
    const qsizetype at = held ? annos.indexOf(held) : -1;
    if (at >= 0) {
      annos[at] = incoming;
    } else {
      annos.append(incoming);
    }
    annosMap.insert(key, incoming);
  }
}

bool YWDocPage::cachePageData(const QByteArray& data) { return cachePart(*this, Part::pageData, data); }
bool YWDocPage::cacheAniCfgData(const QByteArray& data) { return cachePart(*this, Part::aniConfig, data); }
bool YWDocPage::cacheThumbData(const QByteArray& data) { return cachePart(*this, Part::thumbData, data); }
bool YWDocPage::cacheFullTextData(const QByteArray& data) { return cachePart(*this, Part::fullTextData, data); }
bool YWDocPage::resetPageDataWhenShowOrHide(bool show) { return resetPart(*this, Part::pageData, show); }
bool YWDocPage::resetAniCfgDataWhenShowOrHide(bool show) { return resetPart(*this, Part::aniConfig, show); }
bool YWDocPage::resetThumbDataWhenShowOrHide(bool show) { return resetPart(*this, Part::thumbData, show); }
bool YWDocPage::resetFullTextDataWhenShowOrHide(bool show) { return resetPart(*this, Part::fullTextData, show); }

QByteArray YWDocPage::pageDataToShow() const {
  if (!pageData.isEmpty()) return pageData;
  const QByteArray cached = QVDocCacheData::cacheDataWithContentsOfFile(pageDataFilePath);
  // A zero-length file counts as missing and shows the blank page. The file is read anew on each
  // call while no bytes are in memory.
  return cached.isEmpty() ? emptyPageData() : cached;
}

QByteArray YWDocPage::aniCfgToShow() const {
  if (!aniCfg.isEmpty()) return aniCfg;
  // There is no fallback here, so callers must accept an empty or null answer.
  return QVDocCacheData::cacheDataWithContentsOfFile(aniCfgFilePath);
}

YWAnnoBasePtr YWDocPage::hitAnnoByPoint(QPointF point, const QPointF* pagePoint) const {
  // The loop runs over a copy so that its indexes stay valid if the delegate changes the list;
  // looking each record up in the live map skips those removed meanwhile.
  const QList<YWAnnoBasePtr> copy = annos;
  for (qsizetype i = copy.size() - 1; i >= 0; --i) {
    if (!copy[i]) continue;
    const YWAnnoBasePtr record = annosMap.value(ywAnnoKey(copy[i]->annoID));
    if (!record) continue;
    if (hitDelegate) {
      uint8_t hit = 0;
      // A decided miss goes on to the next record without the geometric test. With a null
      // pagePoint the delegate receives (0,0), and the geometric test always misses.
      if (hitDelegate->hitTestAnno(record, point, pagePoint ? *pagePoint : QPointF(), &hit)) {
        if (hit == 1) return record;
        continue;
      }
    }
    if (YWAnnoConverterRecords::hitTestAnno(record.get(), pagePoint)) return record;
  }
  return nullptr;
}

YWAnnoBasePtr YWDocPage::annotationWithType(int64_t type) const { return firstOfType(annos, type); }
YWAnnoBasePtr YWDocPage::ownerAnnotationWithType(int64_t type) const { return firstOfType(ownerAnnos, type); }
void YWDocPage::insertReceiveAnnotation(const YWAnnoBasePtr& a) { insertInto(annos, annosMap, a, true); }
void YWDocPage::insertOwnerReceiveAnnotation(const YWAnnoBasePtr& a) { insertInto(ownerAnnos, ownerAnnosMap, a, false); }
void YWDocPage::deleteRemoveAnnotation(int64_t annoID) { deleteFrom(annos, annosMap, annoID); }
void YWDocPage::deleteOwnerRemoveAnnotation(int64_t annoID) { deleteFrom(ownerAnnos, ownerAnnosMap, annoID); }

bool YWDocDocument::isOwnerDocument() const {
  const int64_t me = ywLocalUserID();
  // As with annotations, an unknown local ID must not claim documents whose ownerID is still 0.
  return me != 0 && me == ownerID;
}
