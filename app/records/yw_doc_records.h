// The application's records of documents, pages and annotations, as the document manager keeps
// them. A document and an annotation remember the engine object they were made from or for as
// an opaque handle of the bridge (app/records/engine_handles.h); nothing here reads it. Plain
// values shared through std::shared_ptr; one thread at a time (the main thread). The bridge hands
// these on, so this header sits below it (scripts/layers.txt).
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

#include "app/records/engine_handles.h"

class YWAnnoBase {
 public:
  virtual ~YWAnnoBase() = default;
  int64_t annoID = 0;
  int32_t annoType = 0;
  YWEngineAnnotation annoPtr = YWEngineAnnotation::none;
  bool addBySelf() const { return addBySelf_; }
  void setAddBySelf(bool bySelf) { addBySelf_ = bySelf; }

 private:
  bool addBySelf_ = false;
};

class YWDocPage {
 public:
  uint32_t docID = 0;
  uint32_t pageID = 0;
  double width = 0;
  double height = 0;
  QString pageName;
  QString titleText;
  QString fullText;
  int32_t animationSteps = 0;
  QList<std::shared_ptr<YWAnnoBase>> annotations;
};

class YWDocDocument {
 public:
  uint32_t docID = 0;
  int64_t ownerID = 0;
  bool savedOnServer = false;
  int32_t currentPageIndex = 0;
  QString docName;
  int32_t docType = 0;
  YWEngineDocument documentPtr = YWEngineDocument::none;
  QList<std::shared_ptr<YWDocPage>> pages;
  QMap<uint32_t, std::shared_ptr<YWDocPage>> pagesByID;
  QDateTime receiveDate;  // stamped by the document manager
};

using YWAnnoBasePtr = std::shared_ptr<YWAnnoBase>;
using YWDocPagePtr = std::shared_ptr<YWDocPage>;
using YWDocDocumentPtr = std::shared_ptr<YWDocDocument>;
