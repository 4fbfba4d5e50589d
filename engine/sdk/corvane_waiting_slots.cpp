// The operations whose callee is the room, which the engine object makes only where the room
// layer has installed its maker (engine/room/room_install.cpp; the library always holds it, a
// test of the layers below may not): without a room each answers failure and says once in the log
// what is missing.
#include "engine/sdk/corvane_impl.h"
#include "engine/include/corvane.h"

// slot 37
BOOL CorvaneImpl::RoomRollcallAck() {
  if (!m_pRoom) {
    Waiting(__func__, "room");
    return FALSE;
  }
  return m_pRoom->RollcallAck();
}

// slot 43
BOOL CorvaneImpl::RoomRename(LONGLONG userId, const std::string& name, const std::string& userData) {
  if (!m_pRoom) {
    Waiting(__func__, "room");
    return FALSE;
  }
  return m_pRoom->UpdateUser(userId, NameStripSpecialEmoji(name), userData);
}
