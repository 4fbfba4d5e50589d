// YWDocConverter and YWAnnoConverter, the engine side: the engine's documents, pages and
// annotations (document_records.h) into the application's records, and records back into new
// engine objects owned by the caller. Converting a page writes its four contents into the page
// cache through the page record. Engine objects handed in are only read. Stateless; main thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <string>
#include <vector>

#include "app/bridge/meeting_collaborators.h"

// The engine's objects (engine/include/document_records.h, seen by the bridge's units only).
class RtAnnoBase;
class RtDocument;
class RtPage;

class YWAnnoConverter final : public YWAnnoConverterBase {
 public:
  static YWAnnoConverter* sharedInstance();

  YWAnnoBasePtr convertFromAnnoBase(YWEngineAnnotation anno) override;
  YWEngineAnnotation convertFromYWAnnoBase(const YWAnnoBase& anno) override;

  // Null for no annotation and for kinds without a record (17-21 among them).
  static YWAnnoBasePtr fromEngine(const RtAnnoBase* anno);
  // A new engine annotation the caller owns; null for codes without a converter.
  static RtAnnoBase* toEngine(const YWAnnoBase* anno);
};

class YWDocConverter final : public YWDocConverterBase {
 public:
  static YWDocConverter* sharedInstance();
  // Makes the shared instances the bridge's document and annotation converters.
  static void install();

  YWDocDocumentPtr convertFromRtDoc(YWEngineDocument doc) override;
  YWDocPagePtr convertFromPage(YWEnginePage page, uint32_t docID) override;

  static YWDocDocumentPtr fromEngine(RtDocument* doc);
  static YWDocPagePtr fromEngine(const RtPage* page, uint64_t docID);
  // Record to engine: new objects owned by the caller (a document owns its pages, a page its
  // annotations).
  static RtDocument* toEngine(const YWDocDocument* doc);
  static RtPage* toEngine(const YWDocPage* page, uint32_t docID);

  static int64_t covertFromRtType(int32_t type);
  // UTF-8 over the whole length; else Latin-1 up to the first zero byte.
  static QString convertFromString(const std::string& bytes);
  // UTF-8 bytes; empty for a null or empty string.
  static std::string convertFromNSString(const QString& text);
  // The bytes as UTF-8 text, re-encoded; empty when they are not valid UTF-8.
  static std::string convertFromNSData(const QByteArray& data);
};
