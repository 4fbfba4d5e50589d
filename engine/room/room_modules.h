// The meeting modules the room binds to the module sessions that the conference announces.
// The modules live above the room, so each registers itself here under the session type it
// serves (from an *_install.cpp unit of its own, as layers that reach down do); the room finds it
// by type, makes it on first use and deletes it when the room ends.
//
// Threads: registration from static initializers or a test's set-up; everything else on the
// engine main thread. Entries are not owned and must outlive their registration.
#pragma once

#include "engine/conference/meeting.h"
#include "engine/conference/meeting_session.h"

class RoomImpl;

struct RoomModuleEntry {
  // Makes the module's process-wide object on first use and binds it to the session
  // (ModuleBase::Init with the room and, for a module that moves files, itself as the
  // file-block sink). 1 when the session took the registration.
  BOOL (*init)(IMeetingSession* session, RoomImpl* room);
  // Hands the module its feature record (module_features.h gives the record of each type).
  void (*setFeature)(void* feature);
  // Deletes the module's object if it exists; the next init makes a new one.
  void (*release)();
  // Whether the module's object exists.
  bool (*exists)();
};

// Session types run from 0 to this bound, exclusive.
constexpr SessType kRoomModuleTypes = 21;

// The module of a session type: the last registration holds; null removes it. Types beyond the
// bound are ignored.
void SetRoomModule(SessType type, const RoomModuleEntry* entry);
const RoomModuleEntry* GetRoomModule(SessType type);
