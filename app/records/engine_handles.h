// Opaque handles on the engine's document objects, for the document records outside the bridge
// that keep one (YWDocDocument, YWAnnoBase in app/documents). Only the bridge turns a handle
// back into the engine's object (engine_handle_casts.h); everyone else just keeps and returns
// it. The engine owns the object; a handle does not keep it alive. Includes nothing, so any
// layer may hold one.
#pragma once

#include <cstdint>

enum class YWEngineDocument : std::uintptr_t { none = 0 };
enum class YWEnginePage : std::uintptr_t { none = 0 };
enum class YWEngineAnnotation : std::uintptr_t { none = 0 };
