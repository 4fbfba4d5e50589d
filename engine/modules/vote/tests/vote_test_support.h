// Test support of the vote module: wire bytes written independently of the module's encoders, an
// outside check of printed XML (xmllint and python3's xml.etree), and a fixture that binds the
// module to a recording session under a facade whose vote events are written as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/modules/vote/module_vote.h"
#include "engine/modules/vote/vote_streams.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/engine/module_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/python_script.h"
#include "tools/meeting_client/vote_commands.h"
#include "tools/meeting_client/vote_event_text.h"
#include "tools/test_conference_server/doc_record_bytes.h"

namespace corvane_test {

using Wire = DocBytes;

constexpr long long kMe = 5000000000;  // beyond 32 bits
constexpr long long kLee = 7;          // an attendee
constexpr long long kHost = 9;
constexpr long long kPresenter = 10;
constexpr long long kPanelist = 11;
constexpr long long kStranger = 12;  // not in the room's list
constexpr DWORD kVoteChannel = 0x606;

// The configuration and the room's user list as every vote test sees them.
inline void SetLocalIdentity() {
  Config* config = Singleton<Config>::instance();
  config->m_initParam.llSiteId = 42;
  config->m_initParam.strConfId = "c77";
  config->m_myRoster.m_llUserId = static_cast<uint64>(kMe);
  config->m_myRoster.m_strUserName = "Kim";
  UserMgr* users = Singleton<UserMgr>::instance();
  users->m_myInfo.llUserID = kMe;
  users->m_myInfo.strUserName = "Kim";
}

inline void AddRoomUser(long long id, DWORD role, const std::string& name) {
  CUCRosterInfo info;
  info.m_llUserId = static_cast<uint64>(id);
  info.m_strUserName = name;
  info.m_dwRole = role;
  Singleton<UserMgr>::instance()->AddUser(info);
}

// pdu_vote_data as the message table gives it.
inline std::string VoteData(uint8_t command, const std::string& id, long long owner, const std::string& xml) {
  return Wire().head(0x702).u8(command).s16(id).u64(static_cast<uint64_t>(owner)).s16(xml).b;
}

// The text is well-formed for xmllint and python3's xml.etree; script (python, with the parsed
// document as `root`) may check more and prints "ok" when it holds. A vote stream of several
// votes is a sequence of "module" elements: with wrap its declaration is dropped and the rest
// read inside one "stream" element.
inline void ExpectOutsideParsersAccept(const std::string& xml, const std::string& script = "print('ok')",
                                       bool wrap = false) {
  std::string text = xml;
  if (wrap) {
    const size_t end = text.find("?>");
    text = "<stream>" + (end == std::string::npos ? text : text.substr(end + 2)) + "</stream>";
  }
  const std::string program =
      "import sys, subprocess, xml.etree.ElementTree as ET\n"
      "text = sys.stdin.buffer.read()\n"
      "r = subprocess.run(['xmllint', '--noout', '-'], input=text, capture_output=True)\n"
      "if r.returncode:\n"
      "    print('xmllint:', r.stderr.decode())\n"
      "    sys.exit(0)\n"
      "root = ET.fromstring(text)\n" +
      script + "\n";
  std::string out;
  ASSERT_TRUE(RunPythonScript(program, text, out)) << xml;
  EXPECT_EQ("ok\n", out) << xml;
}

// The module bound to a recording session under a facade of its own (no room); every vote
// event is a line in events.
class VoteModuleTest : public corvane_test::ModuleFixture {
 protected:
  void SetUp() override {
    MakeFacade();
    facade->SetVoteEvent(&sink);
    SetLocalIdentity();
    AddRoomUser(kMe, 8, "Kim");
    AddRoomUser(kLee, 8, "Lee");
    AddRoomUser(kHost, 1, "Hana");
    AddRoomUser(kPresenter, 2, "Pia");
    AddRoomUser(kPanelist, 4, "Pan");
    vote = Singleton<ModuleVote>::instance();
    vote->UseDownload(nullptr);
    ASSERT_TRUE(vote->Init(&session, nullptr, nullptr));
  }
  void TearDown() override {
    Singleton<ModuleVote>::release();
    facade->SetVoteEvent(nullptr);
    ReleaseFacade();
    Singleton<Config>::release();
    clock.AdvanceMs(100);
    HeartBeat();
  }
  // A registration result with the session's default channel and the given further resources;
  // the session's calls and the events so far are forgotten.
  void Register(int result = 0, std::vector<CSimpleResource> more = {}) {
    CSimpleResource channel = DefaultChannel(kVoteChannel);
    more.insert(more.begin(), channel);
    vote->OnRegisterConfirm(result, more.data(), static_cast<DWORD>(more.size()), nullptr);
    session.calls.clear();
    events.clear();
  }
  void Hear(const std::string& bytes, long long from = kHost) {
    vote->OnBroadcast(1, from, kVoteChannel, reinterpret_cast<const BYTE*>(bytes.data()),
                      static_cast<DWORD>(bytes.size()));
  }
  static std::string Multicast(const std::string& bytes) {
    return "multicast " + std::to_string(kVoteChannel) + " 1 " + bytes + " 0";
  }
  // The XML of the n-th multicast vote message (its command in *command).
  std::string SentXml(size_t n, int* command = nullptr) const;
  // A vote of two single-choice questions with ids of its own.
  static CVoteGroup TwoQuestions(const std::string& id = "v1");

  FakeClock clock;
  RecordingSession session;  // outlives the module, which holds it
  std::vector<std::string> events;
  VoteEventText sink{[this](const std::string& line) { events.push_back(line); }};
  ModuleVote* vote = nullptr;
};

inline std::string VoteModuleTest::SentXml(size_t n, int* command) const {
  size_t seen = 0;
  for (const std::string& call : session.calls) {
    if (call.compare(0, 10, "multicast ") != 0) continue;
    if (seen++ != n) continue;
    // "multicast <ch> <flag> <bytes> <mark>"
    const size_t start = call.find(' ', call.find(' ', 10) + 1) + 1;
    std::string bytes = call.substr(start, call.size() - start - 2);
    pdu_vote_data msg;
    CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(bytes.size()));
    if (!msg.decode(pkg)) return "(undecodable)";
    if (command) *command = msg.command;
    return msg.xml;
  }
  return "(none)";
}

inline CVoteGroup VoteModuleTest::TwoQuestions(const std::string& id) {
  return MakeTestVote(id, false, 2, 2, "Lunch");
}

}  // namespace corvane_test
