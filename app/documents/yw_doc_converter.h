// YWDocConverter and YWAnnoConverter: the engine's documents, pages and annotations (as the
// bridge's opaque handles) into the application's records, and annotations back. The engine's
// document module is not there yet, so nothing can be read from a handle: every conversion
// answers null (none). Main thread.
#pragma once

#include "app/bridge/meeting_collaborators.h"

class YWDocConverter final : public YWDocConverterBase {
 public:
  static YWDocConverter* sharedInstance();
  // Makes the shared instances the bridge's document and annotation converters.
  static void install();

  YWDocDocumentPtr convertFromRtDoc(YWEngineDocument) override { return nullptr; }
  YWDocPagePtr convertFromPage(YWEnginePage, uint32_t) override { return nullptr; }
};

class YWAnnoConverter final : public YWAnnoConverterBase {
 public:
  static YWAnnoConverter* sharedInstance();

  YWAnnoBasePtr convertFromAnnoBase(YWEngineAnnotation) override { return nullptr; }
  YWEngineAnnotation convertFromYWAnnoBase(const YWAnnoBase&) override { return YWEngineAnnotation::none; }
};
