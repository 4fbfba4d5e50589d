// ModuleFixture: the set-up the meeting modules' tests share. The module under test is bound to
// a recording session rather than a room, under the facade singleton made while no room maker
// is set (so it makes no room of its own); the user table holds the users the test adds. The
// engine's thread manager is up before the fixture's SetUp runs. Engine main thread, one test at
// a time: the facade, the user table and the modules are process-wide singletons.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/room_port.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/thread_manager.h"

namespace corvane_test {

// What make() gives, made while no room maker is set; the maker is set again afterwards.
template <class Make>
auto MadeWithoutRoomMaker(Make make) {
  const RoomMaker* maker = GetRoomMaker();
  SetRoomMaker(nullptr);
  auto made = make();
  SetRoomMaker(maker);
  return made;
}

// The session's default channel, as a registration result names it.
inline CSimpleResource DefaultChannel(DWORD channel) {
  CSimpleResource resource;
  resource.m_wType = 0;
  resource.m_strDesc = "GEN_SESS_DEF_CHANN_A";
  resource.m_dwValue = channel;
  return resource;
}

class ModuleFixture : public ::testing::Test {
 protected:
  ModuleFixture() { CThreadManager::Instance(); }

  // Makes facade, the facade singleton without a room.
  void MakeFacade() {
    facade = MadeWithoutRoomMaker([] { return Singleton<CorvaneImpl>::instance(); });
  }
  // Releases the facade and the user table (the module's sinks must be unset first).
  void ReleaseFacade() {
    facade = nullptr;
    Singleton<CorvaneImpl>::release();
    Singleton<UserMgr>::release();
  }
  // The local user's ID (and name, when given) in the user table.
  static void SetLocalUser(long long id, const std::string& name = std::string()) {
    UserMgr* users = Singleton<UserMgr>::instance();
    users->m_myInfo.llUserID = id;
    if (!name.empty()) users->m_myInfo.strUserName = name;
  }
  // A user in the table with that role, named "u<id>" unless a name is given.
  static void AddUser(long long id, DWORD role, const std::string& name = std::string()) {
    CUCRosterInfo info;
    info.m_llUserId = static_cast<uint64>(id);
    info.m_strUserName = name.empty() ? "u" + std::to_string(id) : name;
    info.m_dwRole = role;
    Singleton<UserMgr>::instance()->AddUser(info);
  }

  CorvaneImpl* facade = nullptr;
};

}  // namespace corvane_test
