// Chat receive: one public chat message as it arrives (a printed "ems" document with a FONT rich
// text and a two-line text), through ModuleChat::ProcessEmsChat with its text forms and the
// facade's event forward to an empty sink, beside TinyXML parsing the same document (messages a
// second). Goal: at most 1.5 times the parse alone.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>

#include "engine/modules/chat/chat_messages.h"
#include "engine/modules/chat/module_chat.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/thread_manager.h"

namespace {

class QuietChat : public IChatEvent {
 public:
  void OnChatJoinConfirm(unsigned char) override {}
  void OnChatMyselfEnable(unsigned char) override {}
  void OnChatEmotionIconUpdate(std::string&) override {}
  void OnChatMessage(long long, unsigned int, const std::string&, int, const std::string& text, const std::string&,
                     const std::string&) override {
    benchmark::DoNotOptimize(text.data());
  }
  void OnChatCensor(long long) override {}
  void OnChatCensor(const std::string&) override {}
};

std::string Document() {
  EmsChat m;
  m.sender = "Kim Min-jun";
  m.id = "6f1c2a9e-93b4-4c57-a1d2-0e8f3b7c5d21";
  m.senderId = 5000000000;
  m.senderRole = 8;
  m.group = true;
  m.text = "Good morning everyone,\nthe slides are on page 12.";
  m.richText =
      "<font style=\"font-size:12pt;font-weight:bold;color:rgb(255, 0, 16);font-style:italic;\">Good morning "
      "everyone,<br>the slides are on page 12.</font>";
  return BuildEmsChat(m);
}

QuietChat g_sink;

ModuleChat* Chat() {
  static ModuleChat* chat = [] {
    CThreadManager::Instance();
    const RoomMaker* maker = GetRoomMaker();
    SetRoomMaker(nullptr);
    Singleton<CorvaneImpl>::instance()->SetChatEvent(&g_sink);
    SetRoomMaker(maker);
    CUCRosterInfo info;
    info.m_llUserId = 7;
    info.m_dwRole = 8;
    Singleton<UserMgr>::instance()->AddUser(info);
    return Singleton<ModuleChat>::instance();
  }();
  return chat;
}

void BM_ChatReceive_Ours(benchmark::State& state) {
  ModuleChat* chat = Chat();
  const std::string doc = Document();
  for (auto _ : state) chat->ProcessEmsChat(false, 7, 0x404, doc);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChatReceive_Ours);

void BM_ChatReceive_Peer(benchmark::State& state) {
  const std::string doc = Document();
  for (auto _ : state) {
    TiXmlDocument parsed;
    parsed.Parse(doc.c_str(), nullptr, TIXML_ENCODING_UTF8);
    benchmark::DoNotOptimize(parsed.FirstChildElement());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChatReceive_Peer);

}  // namespace

BENCHMARK_MAIN();
