// The bridge's own conversions between the engine's document pointers and their opaque handles
// (engine_handles.h). Bridge only.
#pragma once

#include "app/records/engine_handles.h"
#include "engine/include/document_records.h"

inline YWEngineDocument handleOf(RtDocument* doc) { return static_cast<YWEngineDocument>(reinterpret_cast<std::uintptr_t>(doc)); }
inline YWEnginePage handleOf(RtPage* page) { return static_cast<YWEnginePage>(reinterpret_cast<std::uintptr_t>(page)); }
inline YWEngineAnnotation handleOf(RtAnnoBase* anno) {
  return static_cast<YWEngineAnnotation>(reinterpret_cast<std::uintptr_t>(anno));
}
inline RtAnnoBase* engineAnnotationOf(YWEngineAnnotation anno) {
  return reinterpret_cast<RtAnnoBase*>(static_cast<std::uintptr_t>(anno));
}
