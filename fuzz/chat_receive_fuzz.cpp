// What the chat module receives: the first byte chooses the way in (0 a broadcast on the panelist
// channel, 1 on the default channel, 2 a broadcast without the chat data bit, 3 a private message,
// 4 the cache from the server, 5 a cache from an attendee), the second the sender (0 the server,
// 1 an attendee, 2 the host, 3 a stranger), the rest is the data. Whatever the bytes: nothing
// faults or leaks; data without the chat bit and a cache from a user raise nothing; a message's
// type follows its way in (cache entries public); censor events come only from the server or
// the host; and the emoji strip leaves no encoded surrogate and changes nothing a second time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/modules/chat/chat_text_forms.h"
#include "engine/modules/chat/module_chat.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fuzz_clock.h"
#include "tools/meeting_client/chat_event_text.h"

namespace {

using fuzz_clock::Check;

constexpr DWORD kAll = 0x404;
constexpr DWORD kPanel = 0x405;
constexpr long long kSenders[] = {0, 7, 9, 99};

struct Seen {
  int messages = 0;
  int censors = 0;
  int wrongType = 0;
  int expectedType = 0;
};

Seen g_seen;

struct Setup {
  corvane_test::RecordingSession session;
  corvane_test::ChatEventText sink{[](const std::string& line) {
    if (line.rfind("chat msg ", 0) == 0) {
      ++g_seen.messages;
      if (line.find(" type=" + std::to_string(g_seen.expectedType) + " ") == std::string::npos) ++g_seen.wrongType;
    } else if (line.rfind("chat censor ", 0) == 0) {
      ++g_seen.censors;
    }
  }};
  ModuleChat* chat = nullptr;

  Setup() {
    fuzz_clock::UseFakeClock();
    CThreadManager::Instance();
    const RoomMaker* maker = GetRoomMaker();
    SetRoomMaker(nullptr);
    Singleton<CorvaneImpl>::instance()->SetChatEvent(&sink);
    SetRoomMaker(maker);
    UserMgr* users = Singleton<UserMgr>::instance();
    users->m_myInfo.llUserID = 5;
    for (auto [id, role] : {std::pair<long long, DWORD>{5, 8}, {7, 8}, {9, 1}}) {
      CUCRosterInfo info;
      info.m_llUserId = static_cast<uint64>(id);
      info.m_dwRole = role;
      users->AddUser(info);
    }
    chat = Singleton<ModuleChat>::instance();
    chat->Init(&session, nullptr, nullptr);
    CSimpleResource channels[2];
    channels[0].m_wType = channels[1].m_wType = 0;
    channels[0].m_strDesc = "GEN_SESS_DEF_CHANN_A";
    channels[0].m_dwValue = kAll;
    channels[1].m_strDesc = "PANELIST";
    channels[1].m_dwValue = kPanel;
    chat->OnRegisterConfirm(0, channels, 2, nullptr);
    session.calls.clear();
  }
};

void CheckStrip(const std::string& text) {
  const std::string once = StripSpecialEmoji(text);
  for (size_t i = 0; i + 1 < once.size(); ++i)
    Check(!(static_cast<unsigned char>(once[i]) == 0xED && (static_cast<unsigned char>(once[i + 1]) & 0xE0) == 0xA0));
  Check(StripSpecialEmoji(once) == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < 2 || size > (1u << 16)) return 0;
  const int way = data[0] % 6;
  const long long sender = kSenders[data[1] % 4];
  const BYTE* body = data + 2;
  const DWORD length = static_cast<DWORD>(size - 2);
  g_seen = Seen();
  static const int kTypes[] = {1, 0, 0, 2, 0, 0};
  g_seen.expectedType = kTypes[way];
  ModuleChat* chat = setup.chat;
  switch (way) {
    case 0:
      chat->OnBroadcast(0x4006, sender, kPanel, body, length);
      break;
    case 1:
      chat->OnBroadcast(0x4006, sender, kAll, body, length);
      break;
    case 2:
      chat->OnBroadcast(0x0006, sender, kAll, body, length);
      break;
    case 3:
      chat->OnUnicast(0x4006, sender, body, length);
      break;
    case 4:
      chat->OnUnicast(0x0001, 0, body, length);
      break;
    default:
      chat->OnUnicast(0x0001, 7, body, length);
      break;
  }
  Check(g_seen.wrongType == 0);
  if (way == 2 || way == 5) Check(g_seen.messages == 0 && g_seen.censors == 0);
  if (way != 4 && (sender == 7 || sender == 99)) Check(g_seen.censors == 0);
  Check(setup.session.calls.empty());  // receiving sends nothing
  CheckStrip(std::string(reinterpret_cast<const char*>(body), length));
  return 0;
}
