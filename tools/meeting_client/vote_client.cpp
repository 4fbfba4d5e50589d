// vote_client: one whole engine (the facade, its room on a direct meeting facade, and the vote
// module the room binds) in one process, driven by a line protocol, so that the vote meeting
// tests can hold meetings of several engines. Commands arrive on standard input, one a line; each
// is answered "ok <command> <result>"; every vote event goes to standard output as
// "vote <event>" (vote_event_text.h).
//
//   join <host:port> <meeting ID> <user ID> <name> <role> [password]
//   the vote, card and round commands of vote_commands.h
//   quit
//
// Threads: everything on the main thread, which pumps the engine between reads.
#include <memory>
#include <sstream>
#include <string>

#include "engine/conference/meeting.h"
#include "engine/room/room_impl.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/thread_manager.h"
#include "tools/meeting_client/command_loop.h"
#include "tools/meeting_client/vote_commands.h"
#include "tools/meeting_client/vote_event_text.h"

namespace {

using corvane_test::Out;

class Client {
 public:
  ~Client() { Close(); }

  // Handles one command line; false: quit.
  bool Command(const std::string& line) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (cmd == "quit") {
      Out("ok quit 0");
      return false;
    }
    if (cmd == "join") {
      std::string server, meeting, name, password;
      long long user = 0;
      int role = 8;
      in >> server >> meeting >> user >> name >> role >> password;
      Out("ok join " + std::to_string(Join(server, meeting, user, name, role, password)));
      return true;
    }
    std::string answer = "ok " + cmd + " -1";
    if (m_facade) corvane_test::VoteCommand(m_facade, line, answer);
    Out(answer);
    return true;
  }

 private:
  // The facade with the room made here, on a direct meeting facade, with votes switched on.
  int Join(const std::string& server, const std::string& meetingId, long long user, const std::string& name,
           int role, const std::string& password) {
    if (m_facade) return -1;
    const RoomMaker* maker = GetRoomMaker();
    SetRoomMaker(nullptr);
    m_facade = Singleton<CorvaneImpl>::instance();
    SetRoomMaker(maker);
    m_meeting = CreateMeeting(1, 0);
    if (!m_meeting) return -2;
    m_room = std::make_unique<RoomImpl>(*m_facade, m_meeting);
    m_facade->SetRoomPort(m_room.get());
    m_facade->SetVoteEvent(&m_events);
    Config* config = Singleton<Config>::instance();
    config->m_bVoteEnable = 1;
    config->m_initParam.strAlbAddress = "http://" + server;
    config->m_initParam.strConfId = meetingId;
    config->m_initParam.strConfPassword = password;
    config->m_initParam.llUserId = user;
    config->m_myRoster.m_llUserId = static_cast<uint64>(user);
    config->m_myRoster.m_strUserName = name;
    config->m_myRoster.m_dwRole = static_cast<DWORD>(role);
    return m_facade->Join() ? 0 : 1;
  }

  void Close() {
    if (!m_facade) return;
    m_facade->SetVoteEvent(nullptr);
    m_facade->SetRoomPort(nullptr);
    m_room.reset();
    if (m_meeting) DestroyMeeting(m_meeting, 0);
    m_meeting = nullptr;
    Singleton<CorvaneImpl>::release();
    m_facade = nullptr;
  }

  CorvaneImpl* m_facade = nullptr;
  IMeeting* m_meeting = nullptr;
  std::unique_ptr<RoomImpl> m_room;
  corvane_test::VoteEventText m_events{[](const std::string& line) { Out("vote " + line); }};
};

}  // namespace

int main() {
  CThreadManager::Instance();
  auto client = std::make_unique<Client>();
  corvane_test::RunCommandLoop([&](const std::string& line) { return client->Command(line); });
  client.reset();
  corvane_test::SettleBeforeExit();
  return 0;
}
