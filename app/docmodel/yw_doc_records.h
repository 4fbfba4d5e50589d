// The application's records of shared documents and their pages, as the document manager keeps
// them. A page keeps its bulky contents (page data, animation configuration, thumbnail, full
// text) in the page cache (QVDocCacheData) and only their paths and lengths here, unless a cache
// write failed, when the bytes stay in memory. A page's annotations come in two collections, an
// ordered list with a map by annotation key beside it: `annos` (everything shown, in drawing
// order) and `ownerAnnos` (what the local user drew). Records never own engine objects
// (documentPtr, pagePtr are the bridge's opaque handles). Main thread; shared through
// std::shared_ptr. The bridge makes and hands on these, so they sit below it.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

#include "app/docmodel/yw_anno_records.h"
#include "app/records/engine_handles.h"

// Asked first during a page's hit test. Answers true when it decides (then *hit says hit or
// miss), false to leave the record to the geometric test.
class YWHitAnnoDelegate {
 public:
  virtual ~YWHitAnnoDelegate() = default;
  virtual bool hitTestAnno(const YWAnnoBasePtr& anno, QPointF srcPoint, QPointF annoPoint, uint8_t* hit) = 0;
};

class YWDocPage {
 public:
  // The "no page" marker −100, as stored in the unsigned IDs.
  static constexpr uint64_t kNoID = static_cast<uint64_t>(-100);

  uint64_t docID = kNoID;
  uint64_t pageID = kNoID;
  int64_t pageWidth = 0;
  int64_t pageHeight = 0;
  QString pageName;
  QByteArray pageData;  // in memory only when the cache could not keep it
  QString pageDataFilePath;
  uint64_t pageDataFileLength = 0;
  QByteArray thumbData;
  QString thumbDataFilePath;
  uint64_t thumbDataFileLength = 0;
  QByteArray aniCfg;
  QString aniCfgFilePath;
  uint64_t aniCfgFileLength = 0;
  QByteArray fullTextData;
  QString fullTextDataFilePath;
  uint64_t fullTextDataFileLength = 0;
  uint64_t aniStep = 0;
  uint64_t currentAniStep = 0;
  QString titleText;
  QString fullText;
  QString linkUrlText;
  int64_t imageBitCount = 0;
  QList<YWAnnoBasePtr> annos;
  QHash<QString, YWAnnoBasePtr> annosMap;
  QList<YWAnnoBasePtr> ownerAnnos;
  QHash<QString, YWAnnoBasePtr> ownerAnnosMap;
  bool addBySelf = false;
  bool deletePtr = false;
  YWEnginePage pagePtr = YWEnginePage::none;
  // Set by the annotation layer around its own hit search only; not owned.
  YWHitAnnoDelegate* hitDelegate = nullptr;

  // Takes over a newly converted copy of this page: its contents, and its annotations merged in
  // by key (a held key keeps its place, new keys are appended in the other's order).
  void resetInfoByPage(const YWDocPage& other);

  // Write one part to the cache: the path and length are kept; the answer is the cache's. On a
  // failed write the stale file is removed, the bytes stay in memory and a warning is logged.
  bool cachePageData(const QByteArray& data);
  bool cacheAniCfgData(const QByteArray& data);
  bool cacheThumbData(const QByteArray& data);
  bool cacheFullTextData(const QByteArray& data);

  // Hide (false) forgets a part's in-memory bytes; show (true) re-measures the cached file (the
  // page data falls back to the "emptyPageData" resource).
  bool resetPageDataWhenShowOrHide(bool show);
  bool resetAniCfgDataWhenShowOrHide(bool show);
  bool resetThumbDataWhenShowOrHide(bool show);
  bool resetFullTextDataWhenShowOrHide(bool show);
  // The page data to show: the in-memory bytes, else the cache's, else the blank page.
  QByteArray pageDataToShow() const;
  QByteArray aniCfgToShow() const;

  // The annotation drawn last that the point touches (the delegate first, then the geometry).
  YWAnnoBasePtr hitAnnoByPoint(QPointF point, const QPointF* pagePoint) const;
  YWAnnoBasePtr annotationWithType(int64_t type) const;
  YWAnnoBasePtr ownerAnnotationWithType(int64_t type) const;
  void insertReceiveAnnotation(const YWAnnoBasePtr& anno);
  void insertOwnerReceiveAnnotation(const YWAnnoBasePtr& anno);
  // One annotation out of the pair, or all of them for ID 0.
  void deleteRemoveAnnotation(int64_t annoID);
  void deleteOwnerRemoveAnnotation(int64_t annoID);
};

class YWDocDocument {
 public:
  YWDocDocument() : docReceiveDate(QDateTime::currentDateTimeUtc()) {}

  int64_t docID = 0;
  int64_t docType = 0;  // 1-10, 16, 32; anything else 0
  QList<std::shared_ptr<YWDocPage>> pages;         // in page-ID order: position = ID
  QHash<QString, std::shared_ptr<YWDocPage>> pagesMap;  // by the page ID's decimal text
  QString docName;      // null when the engine's bytes were not UTF-8
  int64_t currentPageIndex = 0;
  int64_t ownerID = 0;
  bool savedOnServer = false;
  QDateTime docReceiveDate;
  bool addBySelf = false;
  bool deletePtr = false;
  YWEngineDocument documentPtr = YWEngineDocument::none;  // borrowed

  bool isOwnerDocument() const;
};

using YWDocPagePtr = std::shared_ptr<YWDocPage>;
using YWDocDocumentPtr = std::shared_ptr<YWDocDocument>;
