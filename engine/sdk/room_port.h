// IRoomPort: what the facade asks of the room. The room (a higher layer) implements it and
// hands itself to CorvaneImpl::SetRoomPort; until then the operations that need it answer
// failure. IModuleHooks: the same for the few module calls the event forwarders make. Both
// are called on the engine main thread; the facade does not own them.
#pragma once

#include "engine/include/user_info.h"

class CorvaneImpl;
class IRoomControl;
class PrvgStrategy;

class IRoomPort {
 public:
  // The room's join and leave; their outcomes come back as room events.
  virtual BOOL JoinRoom() = 0;
  virtual BOOL LeaveRoom(BOOL bClosed) = 0;
  // Stores and sends the local user's whole status word; TRUE when it was sent.
  virtual BOOL SetMyStatus(DWORD status) = 0;
  // The status word last stored, ahead of the local user's record, which takes it only when
  // the server's echo comes back.
  virtual DWORD MyStatus() const = 0;
  // The local user's record (never null while the room exists) and any user's, or null.
  virtual UserInfo* MyUserInfo() = 0;
  virtual UserInfo* QueryUserById(LONGLONG userId) = 0;
  // Pushes a roll call's start (0) or one user's answer to the meeting's web page.
  virtual BOOL PushRollCallContent(LONGLONG userId) = 0;
  // The privilege strategy in use, a member of the room.
  virtual PrvgStrategy* Privileges() = 0;
  // Asks the server to change a user's name and user data; FALSE for a user not in the list.
  virtual BOOL UpdateUser(LONGLONG userId, const std::string& name, const std::string& userData) = 0;
  // The local user answers the roll call: the deadline stops, then the answer goes out.
  virtual BOOL RollcallAck() = 0;
  // The room's controls and services; null while the room offers none.
  virtual IRoomControl* Control() { return nullptr; }

 protected:
  ~IRoomPort() = default;
};

// The room layer installs its maker here (from a static initializer); every facade made
// afterwards makes its room with it and destroys that room first when it is destroyed.
struct RoomMaker {
  IRoomPort* (*make)(CorvaneImpl& facade);
  void (*destroy)(IRoomPort* room);
};
void SetRoomMaker(const RoomMaker* maker);
const RoomMaker* GetRoomMaker();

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

// The hooks every facade made afterwards starts with (installed from a static initializer by the
// modules that have them; SetModuleHooks still replaces them per facade). Null: none.
void SetDefaultModuleHooks(IModuleHooks* hooks);
IModuleHooks* GetDefaultModuleHooks();
