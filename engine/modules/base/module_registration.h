// How a meeting module puts itself behind the room: one RoomModuleRegistration<M> object (a
// static one in the module's *_install.cpp unit) registers M for its session type. The room
// then makes M's process-wide object (Singleton<M>) at the first announcement of that type,
// binds it with ModuleBase::Init, passing M itself as the file-block sink when M is one, hands
// it its feature record, and deletes it when the room ends.
#pragma once

#include <type_traits>

#include "engine/modules/base/module_base.h"
#include "engine/room/room_modules.h"
#include "engine/sdk/singleton.h"

template <class M>
class RoomModuleRegistration {
  static_assert(std::is_base_of_v<ModuleBase, M>, "a meeting module derives from ModuleBase");

 public:
  explicit RoomModuleRegistration(SessType type) : m_type(type) { SetRoomModule(type, &kEntry); }
  ~RoomModuleRegistration() {
    if (GetRoomModule(m_type) == &kEntry) SetRoomModule(m_type, nullptr);
  }
  RoomModuleRegistration(const RoomModuleRegistration&) = delete;
  RoomModuleRegistration& operator=(const RoomModuleRegistration&) = delete;

 private:
  static BOOL Init(IMeetingSession* session, RoomImpl* room) {
    M* module = Singleton<M>::instance();
    IFileBlockSink* sink = nullptr;
    if constexpr (std::is_base_of_v<IFileBlockSink, M>) sink = module;
    return module->Init(session, room, sink);
  }
  static void SetFeature(void* feature) {
    if (M* module = Singleton<M>::existing()) module->SetFeature(feature);
  }
  static void Release() { Singleton<M>::release(); }
  static bool Exists() { return Singleton<M>::existing() != nullptr; }

  static constexpr RoomModuleEntry kEntry{&Init, &SetFeature, &Release, &Exists};
  SessType m_type;
};
