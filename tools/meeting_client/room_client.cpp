// room_client: one engine with its facade and room in one process, driven by a line protocol
// like meeting_client, so that tests can hold meetings of several engines that use the room's
// controls and services. Commands arrive on standard input, one a line; each is answered
// "ok <command> <result>" (results as the facade gives them: 1 true, 0 false, or a value); the
// application's events go to standard output as "ev <event>" (the forms of RoomEventText, and
// "mic open", "camera close", ... for the audio and video switches), and the room's user list
// after every user joining or leaving as "members <id>,<id>,..." (sorted).
//
// The media stand-in plays a client's audio and video modules by the status word: a switch that
// opens sets the open bit (microphone 0x4, camera 0x8) when the device bit (0x1, 0x2) is set, one
// that closes clears it, and "mute.all" set to 1 closes the microphone of a client that is neither
// host nor presenter. As the application does, the client lowers its hand when the room key
// "handdown.userid" names it. "127.0.0.1" as the join's server is the engine's in-process local server,
// whatever the port: a conference server on the loopback address is reached as "localhost".
//
//   join <host:port> <meeting ID> <user ID> <name> <role> [password]
//   rollcallurl <url>                          the roll-call push address of the meeting
//   mute|unmute|camoff|camon <user ID>         a user's microphone or camera (0: everyone)
//   askfirst <0|1>                             1: another's request to open the microphone or
//                                              camera is only reported ("ev mediarequest"), as an
//                                              application that asks its user has it
//   refuse <user ID> <kind 1|3>                the refusal of that user's request
//   chat <user ID> <0|1> | top <user ID> <0|1> | eject <user ID> <block 0|1> | lock <0|1>
//   grant host|presenter <user ID>
//   call <number> | cancelcall <number>        the telephone service dials a number, or stops
//   handup | handdown <all 0|1>
//   rollcall <seconds> | ack | rollcallover | rollcalling | saveresult | notsign <id,...> | alarm
//   publish <state> | record <state> | publishtime
//   lessonstart | lessonpause | lessonresume | lessontime
//   token get <type> | token release | token detect
//   bcast <buffer 0|1> <text> | setdata <key> <value> | weblayout <code> | music <catalog> | musicend
//   user <user ID>                             "user <id> role=<r> status=<s> order=<o>"
//   status                                      "status <own status word>"
//   setstatus <bits>                           the own status word (decimal or 0x...), sent
//   advance <ms>                               the fake clock (--fake-clock) moves on, in steps
//   hold | release                             the media stand-in keeps its switches waiting, then
//                                              applies them (release answers how many)
//   leave | quit
//
// With --fake-clock the engine's time stands still but for "advance".
//
// Threads: everything on the main thread, which pumps the engine between reads.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/conference/meeting.h"
#include "engine/room/room_impl.h"
#include "engine/room/room_media_hooks.h"
#include "engine/room/tests/room_event_text.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tools/meeting_client/command_loop.h"

namespace {

using corvane_test::Out;

// The room of this process, over a facade that goes to the server named at the join directly.
RoomImpl* g_room = nullptr;

IRoomPort* MakeRoom(CorvaneImpl& facade) {
  g_room = new RoomImpl(facade, CreateMeeting(1, 0));
  return g_room;
}

void DestroyRoom(IRoomPort* port) {
  auto* room = static_cast<RoomImpl*>(port);
  IMeeting* meeting = room->Meeting();
  delete room;
  DestroyMeeting(meeting, 0);
  g_room = nullptr;
}

const RoomMaker kDirectRoom{&MakeRoom, &DestroyRoom};

// The status bits of the devices and their switches.
constexpr DWORD kHasMic = 0x1, kHasCamera = 0x2, kMicOpen = 0x4, kCameraOpen = 0x8;

class Media : public IRoomMediaControl {
 public:
  BOOL MicOpen() override { return Switch("mic open", kHasMic, kMicOpen, true); }
  BOOL MicClose() override { return Switch("mic close", kHasMic, kMicOpen, false); }
  BOOL OpenCamera() override { return Switch("camera open", kHasCamera, kCameraOpen, true); }
  BOOL CloseCamera() override { return Switch("camera close", kHasCamera, kCameraOpen, false); }
  void OnUnRegisterByRoom(int reason) override { Out("ev unregister by room " + std::to_string(reason)); }

  // While held, accepted switches wait; the release applies them in their order, so that a
  // test sees the requester's pending state before the answer. The number released.
  void Hold() { m_held = true; }
  long long Release() {
    m_held = false;
    const std::vector<Held> waiting = std::move(m_waiting);
    m_waiting.clear();
    for (const Held& h : waiting) Apply(h.open, h.on);
    return static_cast<long long>(waiting.size());
  }

 private:
  struct Held {
    DWORD open;
    bool on;
  };

  // Says the switch, then opens (without the device: refuses) or closes in the status word.
  BOOL Switch(const std::string& e, DWORD device, DWORD open, bool on) {
    Out("ev " + e);
    if (!g_room) return FALSE;
    if (on && !(g_room->MyStatus() & device)) return FALSE;
    if (m_held) {
      m_waiting.push_back({open, on});
      return TRUE;
    }
    return Apply(open, on);
  }

  static BOOL Apply(DWORD open, bool on) {
    if (!g_room) return FALSE;
    const DWORD status = g_room->MyStatus();
    const DWORD next = on ? status | open : status & ~open;
    return next == status || g_room->SetMyStatus(next);
  }

  bool m_held = false;
  std::vector<Held> m_waiting;
};

void PrintMembers() {
  std::string list;
  for (const auto& [id, user] : Singleton<UserMgr>::instance()->m_users)
    list += (list.empty() ? "" : ",") + std::to_string(id);
  Out("members " + list);
}

class Client {
 public:
  explicit Client(corvane_test::FakeClock* clock) : m_clock(clock) {
    SetRoomMaker(&kDirectRoom);
    SetRoomMediaControl(&m_media);
    m_facade = std::make_unique<CorvaneImpl>();
    m_facade->SetRoomEvent(&m_events);
    m_facade->SetChatEvent(&m_events);
    m_facade->SetHongbaoEvent(&m_events);
    m_facade->SetMedalPraiseEvent(&m_events);
  }
  ~Client() {
    m_facade.reset();
    SetRoomMediaControl(nullptr);
  }

  // Handles one command line; false: quit.
  bool Command(const std::string& line) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (cmd == "quit") {
      Out("ok quit 0");
      return false;
    }
    const long long rv = Run(cmd, in);
    Out("ok " + cmd + " " + std::to_string(rv));
    return true;
  }

 private:
  long long Run(const std::string& cmd, std::istringstream& in) {
    CorvaneImpl& f = *m_facade;
    Config* config = Singleton<Config>::instance();
    long long a = 0, b = 0;
    std::string word;
    if (cmd == "join") {
      std::string server, meeting, name, password;
      in >> server >> meeting >> a >> name >> b >> password;
      m_userId = a;
      config->m_myRoster.m_llUserId = static_cast<uint64>(a);
      config->m_myRoster.m_strUserName = name;
      config->m_myRoster.m_dwRole = static_cast<uint32>(b);
      config->m_initParam.llUserId = a;
      config->m_initParam.dwUserRole = static_cast<DWORD>(b);
      config->m_initParam.strConfId = meeting;
      config->m_initParam.strConfPassword = password;
      config->m_initParam.strAlbAddress = "http://" + server;
      return f.Join();
    }
    if (cmd == "rollcallurl") {
      in >> config->m_strRollcallUrl;
      return 0;
    }
    if (cmd == "mute" || cmd == "unmute" || cmd == "camoff" || cmd == "camon") {
      in >> a;
      if (cmd == "mute") return f.RoomCloseUserAudio(a);
      if (cmd == "unmute") return f.RoomOpenUserAudio(a);
      return cmd == "camoff" ? f.RoomCloseUserVideo(a) : f.RoomOpenUserVideo(a);
    }
    if (cmd == "askfirst") return in >> a, m_events.askFirst = a != 0 ? 1 : 0;
    if (cmd == "refuse") return in >> a >> b, f.RoomRefuseUserMedia(a, static_cast<int>(b));
    if (cmd == "chat" || cmd == "top" || cmd == "eject") {
      in >> a >> b;
      if (cmd == "chat") return f.ChatEnable(a, b != 0);
      return cmd == "top" ? f.RoomSetUserTopmost(a, b != 0) : f.RoomEjectUser(a, b != 0);
    }
    if (cmd == "lock") return in >> a, f.RoomLock(a != 0);
    if (cmd == "grant") {
      in >> word >> a;
      return word == "host" ? f.RoomGrantHost(a) : f.RoomGrantPresentor(a);
    }
    if (cmd == "call" || cmd == "cancelcall") {
      in >> word;
      return cmd == "call" ? f.RoomCallPhone(word) : f.RoomCancelCalling(word);
    }
    if (cmd == "handup") return f.RoomHandup("hand");
    if (cmd == "handdown") return in >> a, f.RoomHanddown(a != 0);
    if (cmd == "rollcall") return in >> a, f.RoomRollcall(static_cast<int>(a));
    if (cmd == "ack") return f.RoomRollcallAck();
    if (cmd == "rollcallover") return f.RollCallOver();
    if (cmd == "rollcalling") return f.IsRollCalling();
    if (cmd == "saveresult") return f.RoomSaveRollcallResult();
    if (cmd == "notsign") {
      std::set<LONGLONG> users;
      std::string list;
      in >> list;
      for (std::istringstream ids(list); std::getline(ids, word, ',');)
        if (!word.empty()) users.insert(std::atoll(word.c_str()));
      return f.PushNotSignRollcall(users);
    }
    if (cmd == "alarm") return f.RoomClassAlarm();
    if (cmd == "publish") return in >> a, f.RoomPublish(static_cast<STATE>(a));
    if (cmd == "record") return in >> a, f.RoomRecord(static_cast<STATE>(a));
    if (cmd == "publishtime") return f.RoomPublishTime();
    if (cmd == "lessonstart") return f.RoomStartLessonTimer();
    if (cmd == "lessonpause") return f.PauseLessonTimer();
    if (cmd == "lessonresume") return f.ResumeLessonTimer();
    if (cmd == "lessontime") return f.RoomGetLessonTime();
    if (cmd == "token") {
      in >> word >> a;
      if (word == "get") return f.RoomGetToken(static_cast<ROOM_TOKEN>(a));
      return word == "release" ? f.RoomReleaseToken() : f.RoomDetectToken();
    }
    if (cmd == "bcast") {
      in >> a;
      std::string text;
      std::getline(in, text);
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      return f.RoomNotifyBroadcastMsg(text, a != 0);
    }
    if (cmd == "setdata") return in >> word >> a, f.RoomSetData(word, a);
    if (cmd == "weblayout") return in >> a, f.RoomSetWebLayout(static_cast<RT_WEB_LAYOUT>(a));
    if (cmd == "music" || cmd == "musicend") {
      if (!g_room) return -1;
      in >> word;
      cmd == "music" ? g_room->NotifyMuiscBegin(word) : g_room->NotifyMuiscEnd();
      return 0;
    }
    if (cmd == "user") {
      in >> a;
      const UserInfo* user = f.GetUserInfoByID(a);
      if (!user) return -1;
      Out("user " + std::to_string(a) + " role=" + std::to_string(user->dwRole) + " status=" +
          std::to_string(user->dwStatus) + " order=" + std::to_string(user->llOrder));
      return 0;
    }
    if (cmd == "status") return g_room ? static_cast<long long>(g_room->MyStatus()) : -1;
    if (cmd == "setstatus") {
      in >> word;
      char* end = nullptr;
      const unsigned long bits = std::strtoul(word.c_str(), &end, 0);
      if (!g_room || word.empty() || *end != '\0' || bits > 0xFFFFFFFFul) return -1;
      return g_room->SetMyStatus(static_cast<DWORD>(bits));
    }
    if (cmd == "advance") return in >> a, Advance(a);
    if (cmd == "hold") return m_media.Hold(), 1;
    if (cmd == "release") return m_media.Release();
    if (cmd == "leave") return f.Leave(0);
    return -1;
  }

  // Moves the fake clock on in steps, letting every engine thread see each step.
  long long Advance(long long ms) {
    if (!m_clock) return -1;
    std::vector<CThreadWrapper*> threads;
    CThreadManager::Instance()->GetNetworkThreadList(threads);
    for (long long done = 0; done < ms;) {
      const long long step = std::min<long long>(200, ms - done);
      m_clock->AdvanceMs(step);
      done += step;
      for (CThreadWrapper* thread : threads) corvane_test::RunOn(thread, [] {});
      HeartBeat();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      HeartBeat();
    }
    return 0;
  }

  void OnEvent(const std::string& e) {
    Out("ev " + e);
    if (e.compare(0, 9, "userjoin ") == 0 || e.compare(0, 10, "userleave ") == 0) PrintMembers();
    if (e == "data mute.all=1" && !Leads()) m_media.MicClose();
    if (m_userId != 0 && e == "data handdown.userid=" + std::to_string(m_userId)) m_facade->RoomHanddown(false);
  }

  // The own record holds the host (1) or presenter (2) role.
  bool Leads() const {
    const UserInfo* me = m_facade ? m_facade->GetUserInfoByID(m_userId) : nullptr;
    return me && (me->dwRole & 0x3) != 0;
  }

  corvane_test::FakeClock* m_clock;
  long long m_userId = 0;
  Media m_media;
  corvane_test::RoomEventText m_events{[this](const std::string& e) { OnEvent(e); }};
  std::unique_ptr<CorvaneImpl> m_facade;
};

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<corvane_test::FakeClock> clock;
  if (argc > 1 && std::string(argv[1]) == "--fake-clock") clock = std::make_unique<corvane_test::FakeClock>();
  CThreadManager::Instance();
  auto client = std::make_unique<Client>(clock.get());
  corvane_test::RunCommandLoop([&](const std::string& line) { return client->Command(line); });
  client.reset();
  // On the fake clock the released connections' timers need it to move.
  corvane_test::SettleBeforeExit([&] {
    if (clock) clock->AdvanceMs(20);
  });
  return 0;
}
