// The operations whose callee (the room or a meeting module) comes with a later layer: each
// answers failure and says once in the log what is missing.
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
