// Puts the room behind the facade: every facade made in a program that links the room gets one.
#include "engine/room/room_impl.h"

namespace {

IRoomPort* MakeRoom(CorvaneImpl& facade) {
  return new RoomImpl(facade);
}

void DestroyRoom(IRoomPort* room) {
  delete static_cast<RoomImpl*>(room);
}

const RoomMaker kRoomMaker{&MakeRoom, &DestroyRoom};

struct Install {
  Install() { SetRoomMaker(&kRoomMaker); }
} g_install;

}  // namespace
