// Test support of the questions-and-answers module: wire bytes written field by field apart
// from the module's codecs, the outside XML checks, and a fixture that binds the module to a
// recording session under a facade whose question events are written as text lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/include/qa_event.h"
#include "engine/modules/qa/module_qa.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/engine/module_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/python_script.h"
#include "tools/test_conference_server/doc_record_bytes.h"

namespace corvane_test {

using Wire = DocBytes;

constexpr long long kMe = 5000000000;  // an attendee, beyond 32 bits
constexpr long long kHost = 9;
constexpr long long kPanelist = 14;
constexpr long long kAttendee = 7;
constexpr DWORD kQaChannel = 0x505;
constexpr DWORD kMeetingUser = 0x400116;  // RecordingSession's meeting user ID
constexpr DWORD kNow = 1781784000;        // FakeClock's start

// A question body as Part of 0x501, 0x502 and 0x505.
struct QuestionFields {
  uint32_t serial = 17;
  std::string id = "q-1";
  std::string content = "Why?";
  long long owner = kAttendee;
  uint32_t meetingUser = 0x400200;
  uint8_t pushed = 0;
  std::string name = "u7";
  uint32_t time = 1700000000;
  uint8_t published = 0;
  uint8_t tagged = 0;
  long long assignee = 0;
  std::string assigneeName;
};

struct AnswerFields {
  std::string id = "a-1";
  long long owner = kHost;
  std::string name = "u9";
  std::string content = "Because.";
  uint32_t time = 1700000100;
};

inline Wire& PutQuestion(Wire& w, const QuestionFields& q) {
  w.u32(q.serial).s16(q.id).s16(q.content).u64(static_cast<uint64_t>(q.owner)).u32(q.meetingUser).u8(q.pushed);
  w.s16(q.name).u32(q.time).u8(q.published).u8(q.tagged).u64(static_cast<uint64_t>(q.assignee)).s16(q.assigneeName);
  return w;
}

inline Wire& PutAnswer(Wire& w, const AnswerFields& a) {
  return w.s16(a.id).u64(static_cast<uint64_t>(a.owner)).s16(a.name).s16(a.content).u32(a.time);
}

inline std::string QuestionBytes(const QuestionFields& q) {
  Wire w;
  w.head(0x501);
  return PutQuestion(w, q).b;
}

inline std::string AnswerBytes(const QuestionFields& q, const AnswerFields& a, uint16_t type = 0x502) {
  Wire w;
  w.head(type);
  PutQuestion(w, q);
  return PutAnswer(w, a).b;
}

inline std::string CommandBytes(uint8_t command, uint32_t serial, const std::string& id, long long num,
                                const std::string& text) {
  return Wire().head(0x503).u8(command).u32(serial).s16(id).u64(static_cast<uint64_t>(num)).s16(text).b;
}

// xmllint --noout on the text: true when it is well-formed.
inline bool XmlLintAccepts(const std::string& text) {
  char path[] = "/tmp/corvane-qa-xml-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  const int status = std::system(("xmllint --noout " + std::string(path) + " 2>/dev/null").c_str());
  unlink(path);
  return written && status == 0;
}

// Python's xml.etree reads the text and prints every element as one line: its path of tags,
// its attributes in document order as name=value, and its text behind a "|".
inline std::string EtreeView(const std::string& text) {
  static const char kScript[] = R"(import sys, xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.buffer.read())
def walk(e, path):
    p = path + '/' + e.tag
    attrs = ' '.join(k + '=' + v for k, v in e.attrib.items())
    body = (e.text or '').strip()
    print(p, attrs + ('|' + body if body else ''))
    for c in e:
        walk(c, p)
walk(root, '')
)";
  std::string out;
  if (!RunPythonScript(kScript, text, out)) return "(python3 did not run)";
  return out;
}

// The question events as text, in order, each with the thread it came on: "main" for the
// engine main thread, "task" for any other.
class QaEventText : public IQaEvent {
 public:
  explicit QaEventText(std::thread::id main) : m_main(main) {}
  void OnQaJoinConfirm(int result) override { Say("join " + std::to_string(result)); }
  void OnQaSettingUpdate(unsigned char push, unsigned char publish, unsigned char enable) override {
    Say("settings " + std::to_string(push) + std::to_string(publish) + std::to_string(enable));
  }
  void OnQaQuestion(CQaQuestion* q, QA_STATE state) override {
    if (onQuestion) onQuestion(q, state);
    std::string line = "q" + std::to_string(state) + " " + q->strId + " #" + std::to_string(q->dwSerial) + " \"" +
                       q->strContent + "\" pub" + std::to_string(q->bPublished) + " push" +
                       std::to_string(q->bPushed) + " tag" + std::to_string(q->m_bTaggedAudio) + " phase" +
                       std::to_string(q->dwReplyPhase) + " to" + std::to_string(q->llAssigneeId) + ":" +
                       q->strAssigneeName + " answers";
    for (const CQaAnswer* a : q->answers) line += " " + a->strId + "=" + a->strContent;
    line += " same";
    for (LONGLONG u : q->sameQuestionUsers) line += " " + std::to_string(u);
    Say(line);
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lines;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.clear();
  }
  // Called first on every question event, on its thread.
  std::function<void(CQaQuestion*, QA_STATE)> onQuestion;

 private:
  void Say(const std::string& text) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.push_back((std::this_thread::get_id() == m_main ? "main " : "task ") + text);
  }
  std::thread::id m_main;
  std::mutex m_lock;
  std::vector<std::string> m_lines;
};

// The module bound to a recording session under the facade, with the local user kMe (an
// attendee), a host, a panelist and another attendee in the room.
class QaModuleTest : public corvane_test::ModuleFixture {
 protected:
  void SetUp() override {
    MakeFacade();
    facade->SetQaEvent(&events);
    SetLocalUser(kMe);
    AddUser(kMe, 8, "Kim");
    AddUser(kHost, 1);
    AddUser(kPanelist, 4);
    AddUser(kAttendee, 8);
    qa = Singleton<ModuleQa>::instance();
    ASSERT_TRUE(qa->Init(&session, nullptr, nullptr));
  }
  void TearDown() override {
    Singleton<ModuleQa>::release();
    facade->SetQaEvent(nullptr);
    ReleaseFacade();
    set_qa_history_off(0);
    clock.AdvanceMs(100);
    HeartBeat();
  }
  // A registration with the session's default channel and the given settings resource value
  // (none when negative); the session's calls and the events so far are forgotten.
  void Register(long long settings = 7) {
    std::vector<CSimpleResource> resources(1);
    resources[0].m_wType = 0;
    resources[0].m_strDesc = "GEN_SESS_DEF_CHANN_A";
    resources[0].m_dwValue = kQaChannel;
    if (settings >= 0) {
      resources.emplace_back();
      resources[1].m_wType = 12;
      resources[1].m_strDesc = "qa.settings";
      resources[1].m_dwValue = static_cast<uint32>(settings);
    }
    qa->OnRegisterConfirm(0, resources.data(), static_cast<DWORD>(resources.size()), nullptr);
    session.calls.clear();
    events.Clear();
  }
  // A message from another member on the session's channel, handled to its end.
  void Hear(const std::string& bytes, long long from = 0) {
    qa->OnBroadcast(1, from, kQaChannel, reinterpret_cast<const BYTE*>(bytes.data()),
                    static_cast<DWORD>(bytes.size()));
    qa->WaitForTaskThread();
  }
  // A question numbered by the server, as every member gets it.
  void HearQuestion(const QuestionFields& q = QuestionFields()) { Hear(QuestionBytes(q)); }
  static std::string Multicast(const std::string& bytes) {
    return "multicast " + std::to_string(kQaChannel) + " 1 " + bytes + " 1";
  }

  FakeClock clock;
  RecordingSession session;  // outlives the module, which holds it
  QaEventText events{std::this_thread::get_id()};
  ModuleQa* qa = nullptr;
};

}  // namespace corvane_test
