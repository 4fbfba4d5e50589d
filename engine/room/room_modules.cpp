/*
 * Holds the registrations in a constant-initialized array, so static initializers of other units
 * can fill it whatever their order.
 */
#include "engine/room/room_modules.h"

namespace {

const RoomModuleEntry* g_modules[kRoomModuleTypes] = {};

}  // namespace

void SetRoomModule(SessType type, const RoomModuleEntry* entry) {
  if (type < kRoomModuleTypes) g_modules[type] = entry;
}

const RoomModuleEntry* GetRoomModule(SessType type) {
  return type < kRoomModuleTypes ? g_modules[type] : nullptr;
}
