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

#include "engine/thread/thread_manager.h"
#include "tools/meeting_client/command_loop.h"
#include "tools/meeting_client/direct_engine.h"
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
  // Votes switched on: the room binds the vote module when the session comes.
  int Join(const std::string& server, const std::string& meetingId, long long user, const std::string& name,
           int role, const std::string& password) {
    const int rv = m_engine.Join(server, meetingId, user, name, role, password, [this](CorvaneImpl& f, Config& c) {
      f.SetVoteEvent(&m_events);
      c.m_bVoteEnable = 1;
    });
    m_facade = m_engine.Facade();
    return rv;
  }

  void Close() {
    m_engine.Close([](CorvaneImpl& facade) { facade.SetVoteEvent(nullptr); });
    m_facade = nullptr;
  }

  corvane_test::DirectEngine m_engine;
  CorvaneImpl* m_facade = nullptr;  // the engine's, while joined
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
