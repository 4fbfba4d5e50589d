// Test support of the document module: wire bytes built independently of the module's codecs,
// and a fixture that binds the module to a recording session under a facade whose document
// events are written as text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/modules/doc/module_doc.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/engine/module_fixture.h"
#include "tests/support/fake_clock.h"
#include "tools/meeting_client/doc_event_text.h"
#include "tools/test_conference_server/doc_record_bytes.h"

namespace corvane_test {

using Wire = DocBytes;

// The written bytes of a package and frees it.
inline std::string Take(CDataPackage* pkg) {
  if (!pkg) return "(none)";
  std::string bytes = pkg->FlattenPackage();
  pkg->DestroyPackage();
  return bytes;
}

constexpr long long kMe = 5000000000;  // beyond 32 bits: owners travel as their low half
constexpr long long kLee = 7;          // an attendee
constexpr long long kHost = 9;
constexpr DWORD kDocChannel = 0x303;

// The module bound to a recording session under a facade of its own (no room), with the local
// user kMe; every document event is a line in events.
class DocModuleTest : public corvane_test::ModuleFixture {
 protected:
  void SetUp() override {
    MakeFacade();
    facade->SetDocEvent(&sink);
    SetLocalUser(kMe);
    AddUser(kMe, 8, "Kim");
    AddUser(kLee, 8);
    AddUser(kHost, 1);
    doc = Singleton<ModuleDoc>::instance();
    ASSERT_TRUE(doc->Init(&session, nullptr, doc));
  }
  void TearDown() override {
    Singleton<ModuleDoc>::release();
    facade->SetDocEvent(nullptr);
    ReleaseFacade();
    clock.AdvanceMs(100);
    HeartBeat();
  }
  // A registration result with the session's default channel; the session's calls and the
  // events so far are forgotten unless keep.
  void Register(int result = 0, bool keep = false) {
    CSimpleResource channel = DefaultChannel(kDocChannel);
    doc->OnRegisterConfirm(result, &channel, 1, &session);
    if (keep) return;
    session.calls.clear();
    events.clear();
  }
  // The session dropped the module and the room binds it again: not ready until the next
  // registration result.
  void Reconnect() {
    doc->OnUnRegister(0);
    ASSERT_TRUE(doc->Init(&session, nullptr, doc));
  }
  // A record from another member on the session's channel.
  void Hear(const std::string& bytes, long long from = kLee) {
    doc->OnBroadcast(1, from, kDocChannel, reinterpret_cast<const BYTE*>(bytes.data()),
                     static_cast<DWORD>(bytes.size()));
  }
  // The session's calls that begin with prefix.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : session.calls)
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }
  // The multicast of bytes as the recording session writes it.
  static std::string Multicast(const std::string& bytes, int flag, int mark) {
    return "multicast " + std::to_string(kDocChannel) + " " + std::to_string(flag) + " " + bytes + " " +
           std::to_string(mark);
  }
  // A document record of owner with pages of the given IDs (empty texts).
  static std::string DocRecord(uint32_t id, long long owner, const std::vector<uint32_t>& pages,
                               const std::string& name = "talk.ppt") {
    Wire w;
    w.head(513)
        .u32(id)
        .u32(0)
        .u16(static_cast<uint16_t>(pages.size()))
        .s16(name)
        .u64(static_cast<uint64_t>(owner));
    w.u32(id).u8(0);
    for (uint32_t p : pages) w.page(p, "p" + std::to_string(p), 800, 600);
    return w.b;
  }
  static std::string Command(uint8_t code, uint32_t docId, uint32_t p2, uint32_t p3) {
    return Wire().head(515).u8(code).u32(docId).u32(p2).u32(p3).b;
  }

  FakeClock clock;
  RecordingSession session;  // outlives the module, which holds it
  std::vector<std::string> events;
  DocEventText sink{[this](const std::string& line) { events.push_back(line); }};
  ModuleDoc* doc = nullptr;
};

}  // namespace corvane_test
