// DirectEngine: the whole engine of a client program of the multi-engine tests (doc_client,
// vote_client): the facade with its room made here on a direct meeting facade, joined to the
// meeting with the configuration a join names, and torn down in the order the room needs.
//
// Threads: the program's main thread, the engine main thread. Header only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/conference/meeting.h"
#include "engine/room/room_impl.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace corvane_test {

class DirectEngine {
 public:
  ~DirectEngine() { Close(nullptr); }

  // 0 when the facade took the join, 1 when it refused it, -1 when joined already, -2 without
  // a meeting facade. prepare sets the program's event sinks and further configuration first.
  int Join(const std::string& server, const std::string& meetingId, long long user, const std::string& name,
           int role, const std::string& password, const std::function<void(CorvaneImpl&, Config&)>& prepare) {
    if (m_facade) return -1;
    const RoomMaker* maker = GetRoomMaker();
    SetRoomMaker(nullptr);
    m_facade = Singleton<CorvaneImpl>::instance();
    SetRoomMaker(maker);
    m_meeting = CreateMeeting(1, 0);
    if (!m_meeting) return -2;
    m_room = std::make_unique<RoomImpl>(*m_facade, m_meeting);
    m_facade->SetRoomPort(m_room.get());
    Config* config = Singleton<Config>::instance();
    if (prepare) prepare(*m_facade, *config);
    config->m_initParam.strAlbAddress = "http://" + server;
    config->m_initParam.strConfId = meetingId;
    config->m_initParam.strConfPassword = password;
    config->m_initParam.llUserId = user;
    config->m_myRoster.m_llUserId = static_cast<uint64>(user);
    config->m_myRoster.m_strUserName = name;
    config->m_myRoster.m_dwRole = static_cast<DWORD>(role);
    return m_facade->Join() ? 0 : 1;
  }

  // unset takes the program's event sinks back before the room goes.
  void Close(const std::function<void(CorvaneImpl&)>& unset) {
    if (!m_facade) return;
    if (unset) unset(*m_facade);
    m_facade->SetRoomPort(nullptr);
    m_room.reset();
    if (m_meeting) DestroyMeeting(m_meeting, 0);
    m_meeting = nullptr;
    Singleton<CorvaneImpl>::release();
    m_facade = nullptr;
  }

  CorvaneImpl* Facade() const { return m_facade; }

 private:
  CorvaneImpl* m_facade = nullptr;
  IMeeting* m_meeting = nullptr;
  std::unique_ptr<RoomImpl> m_room;
};

}  // namespace corvane_test
