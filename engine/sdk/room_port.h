// IRoomPort: what the facade asks of the room. The room (a higher layer) implements it and
// hands itself to CorvaneImpl::SetRoomPort; until then the operations that need it answer
// failure. IModuleHooks: the same for the few module calls the event forwarders make. Both
// are called on the engine main thread; the facade does not own them.
#pragma once

#include "engine/sdk/include/user_info.h"

class PrvgStrategy;

class IRoomPort {
 public:
  // The room's join and leave; their outcomes come back as room events.
  virtual BOOL JoinRoom() = 0;
  virtual BOOL LeaveRoom(BOOL bClosed) = 0;
  // Stores and sends the local user's whole status word.
  virtual void SetMyStatus(DWORD status) = 0;
  // The local user's record (never null while the room exists) and any user's, or null.
  virtual UserInfo* MyUserInfo() = 0;
  virtual UserInfo* QueryUserById(LONGLONG userId) = 0;
  virtual void PushRollCallContent(LONGLONG userId) = 0;
  // The privilege strategy in use, a member of the room.
  virtual PrvgStrategy* Privileges() = 0;

 protected:
  ~IRoomPort() = default;
};

class IModuleHooks {
 public:
  // The video module: a key frame now (the facade passes 0), and a user who entered the room.
  virtual void VideoForceKeyFrame(BYTE flag) = 0;
  virtual void VideoWhenUserJoin(UserInfo* user) = 0;
  // The desktop-sharing module: a key frame now.
  virtual void AsForceKey() = 0;

 protected:
  ~IModuleHooks() = default;
};
