// The bridge tests' common ground: a manager of its own over the fake engine, on the fake
// platform clock, and a delegate and controller that write down what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/bridge/qv_meeting_manager.h"
#include "tests/support/engine/fake_routine.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace bridge_test {

// Keeps null and empty apart: a null QString prints as (nil), an empty one as nothing, so an
// expected line shows which of the two arrived.
inline std::string text(const QString& value) { return value.isNull() ? "(nil)" : value.toStdString(); }
// A null pointer gives (nil) alone. Otherwise ID 7, name Ann, role 2, type 0 and null data give "7
// Ann role 2 type 0 data (nil)".
inline std::string user(const YWUserInfoPtr& u) {
  if (!u) return "(nil)";
  return std::to_string(u->userID) + " " + text(u->userName) + " role " + std::to_string(u->role) + " type " +
         std::to_string(u->userType) + " data " + text(u->strUserData);
}

// Turns each callback into one text line, so a test can compare a whole sequence at once. The
// manager argument is dropped, so lines from two managers would look alike. Bools print as 0 or 1.
class RecordingDelegate : public QObject, public YWBroadcastDelegate {
 public:
  std::vector<std::string> events;
  // Runs parallel to events: threads[i] is the thread that delivered events[i]. Clear both
  // together, or the indexes drift apart.
  std::vector<std::thread::id> threads;
  // Optional hook for acting from inside the connect callback; left empty, it is skipped.
  std::function<void()> onConnect;

  void note(const std::string& line) {
    events.push_back(line);
    threads.push_back(std::this_thread::get_id());
  }
  void didReceiveBroadcastConnectResult(QVMeetingManager*, uint64_t code) override {
    // Noted before the hook runs, so whatever the hook sets off is listed after the connect line.
    note("connect " + std::to_string(code));
    if (onConnect) onConnect();
  }
  void didReceiveBroadcastJoinResult(QVMeetingManager*, int64_t r, int64_t id, bool f) override {
    note("join " + std::to_string(r) + " " + std::to_string(id) + " " + std::to_string(f));
  }
  void didSelfLeaveBroadcastFor(QVMeetingManager*, int64_t r) override { note("leave " + std::to_string(r)); }
  void broadcastManagerWillStartReconnect(QVMeetingManager*) override { note("reconnect"); }
  void didSetLocked(QVMeetingManager*, bool l) override { note("locked " + std::to_string(l)); }
  void didSetStatus(QVMeetingManager*, int64_t s) override { note("status " + std::to_string(s)); }
  void didSetRecordingStatus(QVMeetingManager*, int64_t s) override { note("recording " + std::to_string(s)); }
  void didReceiveBroadcastInfoKey(QVMeetingManager*, const QString& k, int64_t v) override {
    note("info " + text(k) + " " + std::to_string(v));
  }
  void didReceiveOtherUser(QVMeetingManager*, const YWUserInfoPtr& u) override { note("user " + user(u)); }
  void didUpdateUserInfo(QVMeetingManager*, const YWUserInfoPtr& u, int64_t f) override {
    note("update " + user(u) + " flag " + std::to_string(f));
  }
  void didLoseOtherUser(QVMeetingManager*, int64_t id) override { note("lost " + std::to_string(id)); }
  void broadcastMessage(QVMeetingManager*, const QString& m) override { note("message " + text(m)); }
  void checkinRequestCountingDownFrom(QVMeetingManager*, int64_t s) override { note("checkin " + std::to_string(s)); }
  void checkinRequestResponsedUser(QVMeetingManager*, int64_t id) override { note("checked " + std::to_string(id)); }
  void handUpUser(QVMeetingManager*, int64_t id, const QString& d) override {
    note("handup " + std::to_string(id) + " " + text(d));
  }
  void handDownUser(QVMeetingManager*, int64_t id) override { note("handdown " + std::to_string(id)); }
  void phoneServiceStatus(QVMeetingManager*, bool on) override { note("phone " + std::to_string(on)); }
  void OnRoomPhoneCallingStatus(QVMeetingManager*, const QString& n, int32_t r, int32_t s) override {
    note("calling " + text(n) + " " + std::to_string(r) + " " + std::to_string(s));
  }
  void querySettingsInfoKey(QVMeetingManager*, const QString& k, int32_t v) override {
    note("query " + text(k) + " " + std::to_string(v));
  }
  // The quotes tell this overload from the integer one: the number 5 ends in 5, the string in '5'.
  // The save pair below does the same.
  void querySettingsInfoKey(QVMeetingManager*, const QString& k, const QString& v) override {
    note("query " + text(k) + " '" + text(v) + "'");
  }
  void saveSettingsInfoKey(QVMeetingManager*, const QString& k, int32_t v) override {
    note("save " + text(k) + " " + std::to_string(v));
  }
  void saveSettingsInfoKey(QVMeetingManager*, const QString& k, const QString& v) override {
    note("save " + text(k) + " '" + text(v) + "'");
  }
  void upgradedAppDownLoadUrl(QVMeetingManager*, const QString& u) override { note("upgrade " + text(u)); }
  // The uint8_t is promoted to int here, so level 3 prints as the digit 3 and not as a control
  // character.
  void networkStatus(QVMeetingManager*, uint8_t l) override { note("network " + std::to_string(l)); }
  void bytesSend(QVMeetingManager*, uint32_t s, uint32_t r) override {
    note("bandwidth " + std::to_string(s) + " " + std::to_string(r));
  }
  void lotteryType(QVMeetingManager*, int64_t t, const QString& n) override {
    note("lottery " + std::to_string(t) + " " + text(n));
  }
  void didPushUserList2WebChange(QVMeetingManager*, bool on) override { note("weblist " + std::to_string(on)); }
  void didPushUserQuantity2WebChange(QVMeetingManager*, bool on) override {
    note("webquantity " + std::to_string(on));
  }
};

// A delegate object of the other modules (their events come later).
class ModuleDelegate : public QObject,
                       public YWBroadcastChatDelegate,
                       public YWBroadcastASStreamDelegate,
                       public YWBroadcastAudioDelegate,
                       public YWBroadcastVideoDelegate,
                       public YWBroadcastLodDelegate,
                       public YWBroadcastDocumentDelegate,
                       public YWBroadcastQuestionDelegate,
                       public YWBroadcastInvestigationDelegate {};

// Keeps a list separate from the delegate's, so the order between a delegate event and a
// controller event can't be read from the two.
class RecordingController : public RoomDelegate {
 public:
  std::vector<std::string> events;
  void OnInit(QVMeetingManager*, bool s) override { events.push_back("OnInit " + std::to_string(s)); }
  void OnRoomJoin(QVMeetingManager*, int r, int64_t id, bool f) override {
    events.push_back("OnRoomJoin " + std::to_string(r) + " " + std::to_string(id) + " " + std::to_string(f));
  }
  void OnRoomLeave(QVMeetingManager*, int r) override { events.push_back("OnRoomLeave " + std::to_string(r)); }
  // Reads the state during the call and keeps only its text; the pointer must not be null.
  void OnRoomPublish(QVMeetingManager*, const STATE* s) override {
    events.push_back("OnRoomPublish " + std::to_string(*s));
  }
  void OnRoomUserJoin(QVMeetingManager*, UserInfo* u) override {
    events.push_back("OnRoomUserJoin " + std::to_string(u->llUserID));
  }
  void OnRoomSendLog(QVMeetingManager*) override { events.push_back("OnRoomSendLog"); }
  void OnRoomWebLayoutChange(QVMeetingManager*, int l) override {
    events.push_back("OnRoomWebLayoutChange " + std::to_string(l));
  }
  void OnSettingSet(QVMeetingManager*, const std::string& k, const std::string& v) override {
    events.push_back("OnSettingSet " + k + " " + v);
  }
};

// One engine wrapper and the call the fake records for it.
struct WrapperCase {
  // Must begin with the slot number: checkWrappers reads it with atoi, which stops at the first
  // non-digit, and then compares the entire text with the recorded call.
  const char* call;
  // Widened to long long so that wrappers with different integer results fit one table.
  std::function<long long(QVMeetingManager&)> run;
};

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.bind(); }
  void TearDown() override {
    // The manager goes first, so its destructor still runs with the engine bound. A derived
    // TearDown must finish with the manager before calling this one.
    manager.reset();
    engine.unbind();
  }
  // Dereferences the routine, so one must exist by then; checkWrappers uses this only after
  // connecting.
  fake_engine::FakeRoutine& fake() { return *engine.routine(); }
  // Connects with a launch code and forgets the calls made so far.
  void connect() {
    fake_engine::FakeEngine::shared();
    // A failed ASSERT leaves only this helper: the calls are not cleared and the calling test
    // carries on.
    ASSERT_FALSE(manager->connectBroadcastWithLaunchCode(QStringLiteral("code")));  // Init answers 0
    fake().clearCalls();
  }
  // One heartbeat period on the fake clock, then the events it made due.
  void tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      // Draining after every step delivers one beat's events before time moves again. tick(3) is
      // three beats of 10 ms, not one jump of 30 ms.
      clock.advanceMs(10);
      peltrix_test::drainEvents();
    }
  }

  // Each wrapper answers 0 and calls nothing without an engine object; with one, it makes its
  // one call and passes the engine's answer (0, then 1) back.
  void checkWrappers(const std::vector<WrapperCase>& cases) {
    for (const WrapperCase& c : cases) EXPECT_EQ(c.run(*manager), 0) << c.call;
    // Answering 0 is not enough: no wrapper may have created an engine object on the way. Hence
    // checkWrappers needs a manager that has not connected yet.
    EXPECT_EQ(engine.instancesMade, 0);
    connect();
    for (const WrapperCase& c : cases) {
      SCOPED_TRACE(c.call);
      const int slot = std::atoi(c.call);
      // A 0 alone would look the same as the answer given without an engine; the 1 proves that the
      // result is passed through.
      for (long long answer : {0LL, 1LL}) {
        fake().answer(slot, answer);
        fake().clearCalls();
        EXPECT_EQ(c.run(*manager), answer);
        // Compares the complete list, so a second call or a changed argument fails too.
        EXPECT_EQ(fake().callTexts(), std::vector<std::string>{c.call});
      }
    }
  }

  // Declared before the manager, so it is built first and destroyed last.
  peltrix_test::FakePlatformClock clock;
  // One engine shared by all fixtures in the process, which is why SetUp and TearDown bind and
  // unbind it.
  fake_engine::FakeEngine& engine = fake_engine::FakeEngine::shared();
  // Built with the fixture, thus before SetUp binds the engine, and null once TearDown has run.
  std::unique_ptr<QVMeetingManager> manager = std::make_unique<QVMeetingManager>();
};

}  // namespace bridge_test
