// meeting_client: one engine in one process, driven by a line protocol, so that tests and
// benchmarks can hold meetings of several engines (the meeting facade, its room and its
// modules are one per process). Commands arrive on standard input, one a line; each is
// answered "ok <command> <result>"; events go to standard output as "ev <event>", the room's
// members after every roster change as "members <id>,<id>,..." (sorted), and a module
// session's events as "sess <type> <event>".
//
//   join <host:port> <meeting ID> <user ID> <name> <role> [password]
//   room <channel> <flag> <mark> <text>       data to a channel of the room
//   to <user ID> <flag> <text>                 data to one user of the room
//   session <type>                             registers in the announced session of a type
//   sess <type> <channel> <flag> <mark> <text> data to a channel of the session
//   sessto <type> <user ID> <flag> <text>      data to one user of the session
//   token <name> <1 set | 0 remove> [desc]     a room token this client is to own
//   userdata <key> <value>
//   lock <0|1> | eject <user ID> | publish <action> | record <action>
//   burst <n> <channel> <size>                n messages of size bytes to a room channel
//   quiet                                     data is counted, not printed
//   count                                     "count <room data> <session data>" received
//   links                                     "links <command link> <data link>": tcp, udp or none
//   handles <type> <n>                         asks the session for n file handles
//   putblock <type> <file> <block> <text>      stores a file block through the session
//   getblock <type> <file> <block> <priority> <direct>   asks for a file block
//   leave | quit
// A session's file blocks: "sess <type> handles <first> <n>", "sess <type> stored <file>
// <block> <result>", and "sess <type> block <file> <block> <length> <FNV-1a of the bytes, hex>".
//
// After a leave indication that it did not ask for (a lost link, a reconnect order) the client
// makes a new facade and joins again with the same launch data ("ev rejoining"); when the
// server's order named another server ("tcp://host:port"), it joins there ("ev moved
// host:port"). Sessions it had registered in are registered again as they are announced.
//
// Threads: everything on the main thread, which pumps the engine between reads.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/conference/arm_conf.h"
#include "engine/conference/meeting.h"
#include "engine/conference/meeting_session.h"
#include "engine/conference/simple_conf_wrapper.h"
#include "engine/conference/tests/meeting_sink_recorder.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tools/meeting_client/command_loop.h"

namespace {

using corvane_test::Out;

std::string S(int64 v) {
  return std::to_string(v);
}

std::string Fnv1a(const BYTE* data, DWORD len) {
  uint32_t h = 2166136261u;
  for (DWORD i = 0; i < len; ++i) h = (h ^ data[i]) * 16777619u;
  char text[9];
  std::snprintf(text, sizeof(text), "%08x", h);
  return text;
}

// A module's view of its session: prints what arrives and counts data.
class ModuleSink final : public IMeetingSessionSink, public IFileBlockSink {
 public:
  explicit ModuleSink(uint16 type) : m_type(type) {}
  void OnRegisterConfirm(int result, const CSimpleResource*, DWORD, IFileBlock* blocks) override {
    fileBlock = blocks;
    Say("register " + S(result));
  }
  void OnUnRegister(int reason) override { Say("unregister " + S(reason)); }
  void OnUpdateResource(DWORD, CUpdateResource*) override {}
  void OnUnicast(DATAFLAG flag, int64 from, const BYTE* data, DWORD len) override {
    Data("unicast " + S(flag) + " " + S(from) + " ", data, len);
  }
  void OnBroadcast(DATAFLAG flag, int64 from, DWORD dest, const BYTE* data, DWORD len) override {
    Data("broadcast " + S(flag) + " " + S(from) + " " + S(dest) + " ", data, len);
  }
  void OnSvrData(DATAFLAG, const BYTE*, DWORD) override {}
  void OnSetUserData(const std::string& k, const std::string& v) override { Say("userdata " + k + "=" + v); }
  void OnSetUserData(const std::string& k, int64 v) override { Say("userdata " + k + "=#" + S(v)); }
  void OnTokenSetConfirm(int r, const std::string& n, const std::string& d, BOOL set) override {
    Say("tokenconfirm " + S(r) + " " + n + " " + d + " " + S(set));
  }
  void OnTokenSetIndication(int64 owner, const std::string& n, const std::string& d, BOOL set) override {
    Say("token " + S(owner) + " " + n + " " + d + " " + S(set));
  }
  void OnSessionNotify(DWORD, void*) override {}
  void OnAllocFileHandle(DWORD first, DWORD n) override { Say("handles " + S(first) + " " + S(n)); }
  void OnSendCacheData(DWORD file, DWORD block, int result) override {
    Say("stored " + S(file) + " " + S(block) + " " + S(result));
  }
  void OnRequestCacheData(DWORD file, DWORD block, const BYTE* data, DWORD len) override {
    Say("block " + S(file) + " " + S(block) + " " + S(len) + " " + Fnv1a(data, len));
  }

  uint64_t received = 0;
  bool quiet = false;
  IFileBlock* fileBlock = nullptr;  // the session's, once registered

 private:
  void Say(const std::string& e) { Out("sess " + S(m_type) + " " + e); }
  // Long data (benchmarks) is counted, not printed.
  void Data(const std::string& head, const BYTE* data, DWORD len) {
    ++received;
    if (quiet || len > 200) return;
    Say(head + std::string(reinterpret_cast<const char*>(data), len));
  }
  uint16 m_type;
};

class Client {
 public:
  Client() {
    m_room.onEvent = [this](const std::string& e) { OnEvent(e); };
  }
  ~Client() { Close(); }

  // Handles one command line; false: quit.
  bool Command(const std::string& line) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    int rv = -1;
    if (cmd == "join") {
      std::string role;
      in >> m_server >> m_meetingId >> m_user >> m_name >> role >> m_password;
      m_role = static_cast<UserRole>(std::atoi(role.c_str()));
      m_leaving = false;
      rv = Join();
    } else if (cmd == "room" && m_meeting) {
      DWORD channel = 0;
      int flag = 0, mark = 0;
      in >> channel >> flag >> mark;
      const std::string text = Rest(in);
      rv = m_meeting->Multicast(channel, static_cast<DATAFLAG>(flag), Bytes(text), Len(text), mark);
    } else if (cmd == "to" && m_meeting) {
      int64 user = 0;
      int flag = 0;
      in >> user >> flag;
      const std::string text = Rest(in);
      rv = m_meeting->Unicast(user, static_cast<DATAFLAG>(flag), Bytes(text), Len(text));
    } else if (cmd == "session") {
      int type = 0;
      in >> type;
      IMeetingSession* session = Session(type);
      if (session) {
        auto& sink = m_modules[static_cast<uint16>(type)];
        if (!sink) sink = std::make_unique<ModuleSink>(static_cast<uint16>(type));
        rv = session->Register(sink.get(), 1, sink.get());
      }
    } else if (cmd == "sess" || cmd == "sessto") {
      int type = 0, flag = 0, mark = 0;
      int64 dest = 0;
      in >> type >> dest >> flag;
      if (cmd == "sess") in >> mark;
      const std::string text = Rest(in);
      if (IMeetingSession* session = Session(type)) {
        rv = cmd == "sess" ? session->Multicast(static_cast<DWORD>(dest), static_cast<DATAFLAG>(flag), Bytes(text),
                                                Len(text), mark)
                           : session->Unicast(dest, static_cast<DATAFLAG>(flag), Bytes(text), Len(text));
      }
    } else if (cmd == "token" && m_meeting) {
      std::string name, desc;
      int set = 0;
      in >> name >> set >> desc;
      rv = m_meeting->SetToken(name, set, desc, 1);
    } else if (cmd == "userdata" && m_meeting) {
      std::string key, value;
      in >> key >> value;
      rv = m_meeting->SetUserData(key, value);
    } else if (cmd == "lock" && m_meeting) {
      int lock = 0;
      in >> lock;
      rv = m_meeting->Lock(lock);
    } else if (cmd == "eject" && m_meeting) {
      int64 user = 0;
      in >> user;
      rv = m_meeting->EjectUser(user);
    } else if ((cmd == "publish" || cmd == "record") && m_meeting) {
      int action = 0;
      in >> action;
      rv = cmd == "publish" ? m_meeting->Publish(static_cast<ActionType>(action), 0)
                            : m_meeting->Record(static_cast<ActionType>(action), 0);
    } else if (cmd == "burst" && m_meeting) {
      int n = 0;
      DWORD channel = 0;
      size_t size = 0;
      in >> n >> channel >> size;
      const std::string text(size, 'b');
      rv = 0;
      // A full link refuses; the engine runs until it takes the message.
      for (int i = 0; i < n && rv == 0; ++i) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((rv = m_meeting->Multicast(channel, 4, Bytes(text), Len(text), 0)) != 0 &&
               std::chrono::steady_clock::now() < end)
          HeartBeat();
      }
    } else if (cmd == "handles" || cmd == "putblock" || cmd == "getblock") {
      int type = 0;
      DWORD n = 0, file = 0, block = 0;
      in >> type;
      auto sink = m_modules.find(static_cast<uint16>(type));
      IFileBlock* blocks = sink == m_modules.end() ? nullptr : sink->second->fileBlock;
      if (cmd == "handles") {
        in >> n;
        if (blocks) rv = blocks->AllocFileHandle(n);
      } else if (cmd == "putblock") {
        in >> file >> block;
        const std::string text = Rest(in);
        if (blocks) rv = blocks->SendCacheData(file, block, text, 0);
      } else {
        int priority = 0, direct = 0;
        in >> file >> block >> priority >> direct;
        if (blocks) rv = blocks->RequestCacheData(file, block, static_cast<CRPriority>(priority), direct);
      }
    } else if (cmd == "quiet") {
      m_quiet = true;
      for (auto& [type, sink] : m_modules) sink->quiet = true;
      rv = 0;
    } else if (cmd == "count") {
      uint64_t session = 0;
      for (auto& [type, sink] : m_modules) session += sink->received;
      Out("count " + std::to_string(m_room.roomData) + " " + std::to_string(session));
      rv = 0;
    } else if (cmd == "links") {
      Out("links " + Links());
      rv = 0;
    } else if (cmd == "leave" && m_meeting) {
      m_leaving = true;
      rv = m_meeting->Leave(0);
    } else if (cmd == "quit") {
      Out("ok quit 0");
      return false;
    }
    Out("ok " + cmd + " " + std::to_string(rv));
    return true;
  }

  // Work between commands: a re-join asked for by the events, and the sessions it had before.
  void Turn() {
    for (auto it = m_again.begin(); it != m_again.end();) {
      IMeetingSession* session = Session(*it);
      if (!session) {
        ++it;
        continue;
      }
      auto& sink = m_modules[*it];
      if (!sink) sink = std::make_unique<ModuleSink>(*it);
      sink->quiet = m_quiet;
      session->Register(sink.get(), 1, sink.get());
      it = m_again.erase(it);
    }
    if (!m_rejoin) return;
    m_rejoin = false;
    Out("ev rejoining");
    // A server order that names a server (as the conference keeps it) takes the client there.
    if (auto* facade = dynamic_cast<CSimpleConfWrapper*>(m_meeting)) {
      auto* conf = static_cast<CArmConf*>(facade->GetConf());
      const std::string order = conf ? conf->GetSetting() : std::string();
      if (const size_t scheme = order.find("://"); scheme != std::string::npos) {
        m_server = order.substr(scheme + 3);
        Out("ev moved " + m_server);
      }
    }
    for (const auto& [type, sink] : m_modules) m_again.insert(type);
    Close();
    Join();
  }

 private:
  class Room : public corvane_test::MeetingSinkRecorder {
   public:
    void OnSessionIndication(SessType type, IMeetingSession* session, BOOL flag) override {
      sessions[type] = session;
      MeetingSinkRecorder::OnSessionIndication(type, session, flag);
    }
    void OnBroadcast(DATAFLAG flag, int64 from, DWORD dest, const BYTE* data, DWORD len) override {
      ++roomData;
      if (!quiet && len <= 200) MeetingSinkRecorder::OnBroadcast(flag, from, dest, data, len);
    }
    void OnUnicast(DATAFLAG flag, int64 from, const BYTE* data, DWORD len) override {
      ++roomData;
      if (!quiet && len <= 200) MeetingSinkRecorder::OnUnicast(flag, from, data, len);
    }
    void OnRoster(DWORD count, CUCRosterUpdate* list) override {
      for (DWORD i = 0; i < count; ++i) {
        const int64 id = static_cast<int64>(list[i].m_roster.m_llUserId);
        if (list[i].m_dwUpdateType == 1)
          members.erase(id);
        else if (list[i].m_dwUpdateType == 0 || list[i].m_dwUpdateType == 2)
          members.insert(id);
      }
      MeetingSinkRecorder::OnRoster(count, list);
    }
    std::map<SessType, IMeetingSession*> sessions;
    std::set<int64> members;
    uint64_t roomData = 0;
    bool quiet = false;
  };

  static const BYTE* Bytes(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }
  static DWORD Len(const std::string& s) { return static_cast<DWORD>(s.size()); }
  // The rest of the line after one space; "#<n>" stands for n bytes of filler.
  static std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (rest.size() > 1 && rest[0] == '#') return std::string(std::strtoul(rest.c_str() + 1, nullptr, 10), 'x');
    return rest;
  }

  IMeetingSession* Session(int type) {
    auto it = m_room.sessions.find(static_cast<SessType>(type));
    return it == m_room.sessions.end() ? nullptr : it->second;
  }

  // What the conference's links run on: "<command link> <data link>".
  std::string Links() const {
    auto* facade = dynamic_cast<CSimpleConfWrapper*>(m_meeting);
    auto* conf = facade ? static_cast<CArmConf*>(facade->GetConf()) : nullptr;
    CArmNet* net = conf ? conf->GetNet() : nullptr;
    auto kind = [net](uint8 bCmd) -> std::string {
      if (!net || !net->GetLink(bCmd)) return "none";
      return net->IsUdp(bCmd) ? "udp" : "tcp";
    };
    return kind(1) + " " + kind(0);
  }

  int Join() {
    m_meeting = CreateMeeting(1, 0);
    if (!m_meeting) return -1;
    m_room.quiet = m_quiet;
    CMeetInitParam param;
    param.m_strConfID = m_meetingId;
    param.m_strConfPassword = m_password;
    param.m_strAlbAddr = "http://" + m_server;
    param.m_llUserID = m_user;
    CUCRosterInfo me;
    me.m_llUserId = static_cast<uint64>(m_user);
    me.m_strUserName = m_name;
    me.m_dwRole = m_role;
    int rv = m_meeting->Init(param, 0, nullptr, me, &m_room);
    return rv ? rv : m_meeting->Join(m_role, 0);
  }

  void Close() {
    if (!m_meeting) return;
    DestroyMeeting(m_meeting, 0);
    m_meeting = nullptr;
    m_room.sessions.clear();
    m_room.members.clear();
    m_modules.clear();
  }

  void OnEvent(const std::string& e) {
    Out("ev " + e);
    if (e.compare(0, 6, "roster") == 0) {
      std::string list;
      for (int64 id : m_room.members) list += (list.empty() ? "" : ",") + S(id);
      Out("members " + list);
    }
    if (e.compare(0, 15, "leaveindication") == 0 && !m_leaving && !m_ejected) m_rejoin = true;
    if (e.compare(0, 5, "eject") == 0) m_ejected = true;
  }

  IMeeting* m_meeting = nullptr;
  Room m_room;
  std::map<uint16, std::unique_ptr<ModuleSink>> m_modules;
  std::set<uint16> m_again;  // sessions to register in again after a re-join
  std::string m_server, m_meetingId, m_name, m_password;
  int64 m_user = 0;
  UserRole m_role = static_cast<UserRole>(8);
  bool m_leaving = false;
  bool m_ejected = false;
  bool m_rejoin = false;
  bool m_quiet = false;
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
