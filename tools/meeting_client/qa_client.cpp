// qa_client: one whole engine (the facade, its room on a direct meeting facade, and the
// questions-and-answers and lottery modules the room binds) in one process, driven by a line
// protocol, so that the question meeting tests can hold meetings of several engines. Commands
// arrive on standard input, one a line; each is answered "ok <command> <result>"; every event
// goes to standard output as a line:
//   qa join <ready> | qa settings <push><publish><enable>
//   qa q<state> <id> #<serial> by <owner>:<name> pub<0|1> push<0|1> answers [<id>@<owner>=<text>]...
//      same [<user>]...  (received data comes on the module's task thread, the listing after a
//      registration on the main thread; both are written out by the main thread, in order)
//   lottery <type> <users> | publicmsg <text>
//
//   join <host:port> <meeting ID> <user ID> <name> <role> [password]
//   ask <text>                        a question: "ok ask <result>"
//   answer <question ID> <text>
//   publish <question ID> <0|1> | push <question ID> | delete <question ID> | same <question ID>
//   lottery begin | lottery end <users> | lottery cancel
//   quit
//
// Threads: commands on the main thread, which pumps the engine between reads.

#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/conference/meeting.h"
#include "engine/include/qa_event.h"
#include "engine/include/room_event.h"
#include "engine/room/room_impl.h"
#include "engine/room/tests/room_event_text.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tools/meeting_client/command_loop.h"

namespace {

using corvane_test::Out;

// Question events as lines, kept until the main thread writes them.
class QaEvents : public IQaEvent {
 public:
  void OnQaJoinConfirm(int result) override { Add("qa join " + std::to_string(result)); }
  void OnQaSettingUpdate(unsigned char push, unsigned char publish, unsigned char enable) override {
    Add("qa settings " + std::to_string(push) + std::to_string(publish) + std::to_string(enable));
  }
  void OnQaQuestion(CQaQuestion* q, QA_STATE state) override {
    std::string line = "qa q" + std::to_string(state) + " " + q->strId + " #" + std::to_string(q->dwSerial) +
                       " by " + std::to_string(q->llOwnerId) + ":" + q->strOwnerName + " pub" +
                       std::to_string(q->bPublished) + " push" + std::to_string(q->bPushed) + " answers";
    for (const CQaAnswer* a : q->answers)
      line += " " + a->strId + "@" + std::to_string(a->llOwnerId) + "=" + a->strContent;
    line += " same";
    for (LONGLONG user : q->sameQuestionUsers) line += " " + std::to_string(user);
    Add(line);
  }
  // On the main thread: writes what came.
  void Flush() {
    std::vector<std::string> lines;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      lines.swap(m_lines);
    }
    for (const std::string& line : lines) Out(line);
  }

 private:
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.push_back(line);
  }
  std::mutex m_lock;
  std::vector<std::string> m_lines;
};

std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in >> std::ws, rest);
  return rest;
}

class Client {
 public:
  ~Client() { Close(); }

  // Handles one command line; false: quit.
  bool Command(const std::string& line) {
    m_qa.Flush();
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    std::string result = "-1";
    auto answer = [&](BOOL rv) { result = std::to_string(rv); };
    if (cmd == "quit") {
      Close();
      Out("ok quit 0");
      return false;
    }
    if (cmd == "join") {
      std::string server, meetingId, name, password;
      long long user = 0;
      int role = 0;
      in >> server >> meetingId >> user >> name >> role >> password;
      result = std::to_string(Join(server, meetingId, user, name, role, password));
    } else if (!m_facade) {
      result = "-1";
    } else if (cmd == "ask") {
      answer(m_facade->QaAddQuestion(Rest(in)));
    } else if (cmd == "answer") {
      std::string id;
      in >> id;
      answer(m_facade->QaAddAnswer(id, Rest(in)));
    } else if (cmd == "publish") {
      std::string id;
      int on = 0;
      in >> id >> on;
      answer(m_facade->QaPublish(id, on ? 1 : 0));
    } else if (cmd == "push") {
      std::string id;
      in >> id;
      answer(m_facade->QaPush2Panelist(id));
    } else if (cmd == "delete") {
      std::string id;
      in >> id;
      answer(m_facade->QaDeleteQuestion(id));
    } else if (cmd == "same") {
      std::string id;
      in >> id;
      answer(m_facade->QaAddSameQuestion(id));
    } else if (cmd == "lottery") {
      std::string what;
      in >> what;
      if (what == "begin") answer(m_facade->LotteryBegin());
      if (what == "end") answer(m_facade->LotteryEnd(Rest(in)));
      if (what == "cancel") answer(m_facade->LotteryCancel());
    }
    Out("ok " + cmd + " " + result);
    return true;
  }

  void Turn() { m_qa.Flush(); }

 private:
  int Join(const std::string& server, const std::string& meetingId, long long user, const std::string& name,
           int role, const std::string& password) {
    if (m_facade) return -1;
    // The facade with the room made here, on a direct meeting facade.
    const RoomMaker* maker = GetRoomMaker();
    SetRoomMaker(nullptr);
    m_facade = Singleton<CorvaneImpl>::instance();
    SetRoomMaker(maker);
    m_meeting = CreateMeeting(1, 0);
    if (!m_meeting) return -2;
    m_room = std::make_unique<RoomImpl>(*m_facade, m_meeting);
    m_facade->SetRoomPort(m_room.get());
    m_facade->SetQaEvent(&m_qa);
    m_facade->SetRoomEvent(&m_roomEvents);
    Config* config = Singleton<Config>::instance();
    // The meeting's configuration enables both features.
    config->m_bQaEnable = 1;
    config->m_bBroadcastEnable = 1;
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
    m_facade->SetQaEvent(nullptr);
    m_facade->SetRoomEvent(nullptr);
    m_facade->SetRoomPort(nullptr);
    m_room.reset();
    if (m_meeting) DestroyMeeting(m_meeting, 0);
    m_meeting = nullptr;
    Singleton<CorvaneImpl>::release();
    m_facade = nullptr;
    m_qa.Flush();
  }

  CorvaneImpl* m_facade = nullptr;
  IMeeting* m_meeting = nullptr;
  std::unique_ptr<RoomImpl> m_room;
  QaEvents m_qa;
  // The room's events; the test reads the lottery and public-message lines.
  corvane_test::RoomEventText m_roomEvents{[](const std::string& line) {
    if (line.compare(0, 8, "lottery ") == 0 || line.compare(0, 10, "publicmsg ") == 0) Out(line);
  }};
};

}  // namespace

int main() {
  CThreadManager::Instance();
  auto client = std::make_unique<Client>();
  corvane_test::RunCommandLoop([&](const std::string& line) { return client->Command(line); },
                               [&] { client->Turn(); });
  client.reset();
  corvane_test::SettleBeforeExit();
  return 0;
}
