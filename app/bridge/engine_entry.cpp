#include "app/bridge/engine_entry.h"

namespace {

const EngineEntry* bound = nullptr;

}  // namespace

const EngineEntry& engineEntry() {
  // Nothing bound: every entry is null and the bridge makes no engine object.
  static const EngineEntry none;
  return bound != nullptr ? *bound : none;
}

void bindEngineEntry(const EngineEntry* entry) { bound = entry; }
