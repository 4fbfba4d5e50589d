// The vote session's messages from another client or the server: the first byte of the input
// picks the sender (the server, a host, an attendee), the second the command, the rest is the
// message's XML. Whatever the bytes, the module (holding one vote and a published card) must
// neither fault nor leak; an attendee's administrative command changes nothing; and the votes a
// vote stream yields print to a text that reads back to the same text after one normalising pass.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/modules/vote/module_vote.h"
#include "engine/modules/vote/vote_streams.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fuzz_clock.h"

namespace {

using fuzz_clock::Check;

constexpr long long kHost = 9;
constexpr long long kAttendee = 7;

const uint8_t kCommands[] = {1, 2, 3, 4, 5, 6, 17, 18, 19, 20, 33, 34, 35, 0};

std::string Message(uint8_t command, const std::string& id, const std::string& xml) {
  pdu_vote_data msg(command, id);
  msg.owner = kHost;
  msg.xml = xml;
  CDataPackage pkg(static_cast<unsigned>(msg.GetLength()));
  if (!msg.encode(pkg)) return std::string();
  return pkg.FlattenPackage();
}

std::string Print(const std::string& xml) {
  std::list<CVoteGroup*> groups;
  decode_vote_stream(groups, xml, 0);
  std::string out;
  encode_vote_stream(out, groups, CVoteManager::ACTION_QUESTION);
  for (CVoteGroup* g : groups) delete g;
  return out;
}

// What an attendee must not be able to change.
std::string State(ModuleVote* vote) {
  std::string state = vote->CardCmdId() + "|" + vote->RoundCmdId() + "|";
  vote->VoteExport(state);
  for (const CVoteGroup* g : vote->Votes().Groups())
    state += std::to_string(g->bPublished) + std::to_string(g->bResultPublished) + std::to_string(g->bDeadline) +
             g->strRank;
  return state;
}

struct Setup {
  corvane_test::RecordingSession session;
  ModuleVote* vote = nullptr;
  Setup() {
    fuzz_clock::QuietLog();
    CThreadManager::Instance();
    CUCRosterInfo host;
    host.m_llUserId = kHost;
    host.m_dwRole = 1;
    Singleton<UserMgr>::instance()->AddUser(host);
    CUCRosterInfo attendee;
    attendee.m_llUserId = kAttendee;
    attendee.m_dwRole = 8;
    Singleton<UserMgr>::instance()->AddUser(attendee);
    vote = Singleton<ModuleVote>::instance();
    vote->UseDownload(nullptr);
    vote->Init(&session, nullptr, nullptr);
    CSimpleResource channel;
    channel.m_wType = 0;
    channel.m_strDesc = "GEN_SESS_DEF_CHANN_A";
    channel.m_dwValue = 6;
    vote->OnRegisterConfirm(0, &channel, 1, nullptr);
  }
  void Reset() {
    vote->Votes().Clear();
    CVoteGroup g;
    g.strId = "v1";
    g.vecQuestion.resize(1);
    g.vecQuestion[0].strId = "q1";
    g.vecQuestion[0].strType = "single";
    g.vecQuestion[0].vecAnswer.resize(2);
    g.vecQuestion[0].vecAnswer[0].strId = "a1";
    g.vecQuestion[0].vecAnswer[1].strId = "a2";
    vote->AddGroup(&g, 0);
    vote->CardPublish(1, {{1, "A"}, {2, "B"}}, 10);
    session.calls.clear();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < 2 || size > 16384) return 0;
  setup.Reset();
  const long long sender = data[0] % 3 == 0 ? 0 : data[0] % 3 == 1 ? kHost : kAttendee;
  const uint8_t command = kCommands[data[1] % sizeof(kCommands)];
  const std::string xml(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string before = State(setup.vote);
  const std::string bytes = command ? Message(command, "v1", xml) : xml;
  const bool administrative = command != 4 && command != 19 && command != 35;
  setup.vote->OnBroadcast(1, sender, 6, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  if (sender == kAttendee && command && administrative) Check(State(setup.vote) == before);
  if (command == 1) {
    const std::string once = Print(xml);
    const std::string twice = Print(once);
    Check(Print(twice) == twice);
  }
  return 0;
}
