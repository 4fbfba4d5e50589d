// Test doubles of the facade's tests: an application room sink that records every setting and
// event it is given and answers queries from a table, and a room port over one local record.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/include/room_event.h"
#include "engine/sdk/prvg_strategy.h"
#include "engine/sdk/room_port.h"
#include "engine/sdk/setting_channel.h"

namespace corvane_test {

// "key=value" for texts, "key#value" for numbers, in the order they came.
class RecordingRoomEvent : public IRoomEvent {
 public:
  std::vector<std::string> settings;
  std::vector<std::string> events;
  std::map<std::string, std::string> textAnswers;
  std::map<std::string, int> intAnswers;

  // The value last reported for key ("" when none), and how often it was reported.
  std::string Setting(const std::string& key) const {
    std::string value;
    for (const std::string& s : settings) {
      if (s.compare(0, key.size() + 1, key + "=") == 0 || s.compare(0, key.size() + 1, key + "#") == 0)
        value = s.substr(key.size() + 1);
    }
    return value;
  }
  size_t Count(const std::string& key) const {
    size_t n = 0;
    for (const std::string& s : settings)
      n += s.compare(0, key.size() + 1, key + "=") == 0 || s.compare(0, key.size() + 1, key + "#") == 0;
    return n;
  }

  void OnInit(unsigned char success) override { events.push_back("OnInit(" + std::to_string(success) + ")"); }
  void OnRoomJoin(JoinResult, long long, unsigned char) override {}
  void OnRoomLeave(LeaveReason) override {}
  void OnRoomReconnecting() override {}
  void OnRoomLock(unsigned char locked) override {
    events.push_back("OnRoomLock(" + std::to_string(locked) + ")");
  }
  void OnRoomPublish(const STATE& state) override {
    events.push_back("OnRoomPublish(" + std::to_string(state) + ")");
  }
  void OnRoomRecord(const STATE&, const std::string&, const std::string&) override {}
  void OnRoomData(const std::string&, long long) override {}
  void OnRoomUserJoin(UserInfo* user) override {
    events.push_back("OnRoomUserJoin(" + std::to_string(user->llUserID) + ")");
  }
  void OnRoomUserUpdate(UserInfo*, UserUpdateFlag) override {}
  void OnRoomUserLeave(long long) override {}
  void OnRoomBroadcastMsg(const std::string&) override {}
  void OnRoomRollcall(int) override {}
  void OnRoomRollcallAck(long long userId) override {
    events.push_back("OnRoomRollcallAck(" + std::to_string(userId) + ")");
  }
  void OnRoomHandup(long long userId, const std::string& data) override {
    events.push_back("OnRoomHandup(" + std::to_string(userId) + "," + data + ")");
  }
  void OnRoomHanddown(long long) override {}
  int OnSettingQuery(const std::string& key, int& value) override {
    auto it = intAnswers.find(key);
    if (it == intAnswers.end()) return 0;
    value = it->second;
    return 1;
  }
  unsigned char OnSettingQuery(const std::string& key, std::string& value) override {
    auto it = textAnswers.find(key);
    if (it == textAnswers.end()) return 0;
    value = it->second;
    return 1;
  }
  void OnSettingSet(const std::string& key, int value) override {
    settings.push_back(key + "#" + std::to_string(value));
  }
  void OnSettingSet(const std::string& key, const std::string& value) override {
    settings.push_back(key + "=" + value);
  }
  void OnUpgradeNotify(const std::string& url) override { events.push_back("OnUpgradeNotify(" + url + ")"); }
  void OnNetworkReport(unsigned char) override {}
  void OnLottery(unsigned char, const std::string&) override {}
  void OnRoomWebLayoutChange(RT_WEB_LAYOUT) override {}
  void OnRoomWebHasUserQuantity(unsigned char) override {}
  void OnRoomWebHasUserlist(unsigned char) override {}
  void OnLessonTimerPaused(unsigned char) override {}
  void OnRoomLessonTimerStart(unsigned int) override {}
  void OnRoomRollcallAddNotify() override {}
  void OnSetRecordRemindInfo(unsigned char, unsigned char, unsigned int) override {}
  void OnRoomClassAlarm(unsigned int) override {}
};

// The same recorder as the engine's setting channel, for parts tested without the facade.
class RecordingChannel : public ISettingChannel {
 public:
  RecordingChannel() { SetCurrentSettingChannel(this); }
  ~RecordingChannel() { SetCurrentSettingChannel(nullptr); }
  void SettingSet(const std::string& key, int value) override { sink.OnSettingSet(key, value); }
  void SettingSet(const std::string& key, const std::string& value) override {
    sink.OnSettingSet(key, value);
  }
  int SettingQuery(const std::string& key, int& value) override { return sink.OnSettingQuery(key, value); }
  BOOL SettingQuery(const std::string& key, std::string& value) override {
    return sink.OnSettingQuery(key, value);
  }
  RecordingRoomEvent sink;
};

class RecordingPrivileges : public PrvgStrategySink {
 public:
  void OnPriChanged(long long mask) override { masks.push_back(mask); }
  std::vector<long long> masks;
};

// A room with the local user only.
class FakeRoom : public IRoomPort, public PrvgStrategySink {
 public:
  FakeRoom() { me.llUserID = 5; }
  BOOL JoinRoom() override { return ++joins, TRUE; }
  BOOL LeaveRoom(BOOL closed) override { return leaves.push_back(closed), TRUE; }
  // The record takes the word at once unless the test holds the server's echo back.
  BOOL SetMyStatus(DWORD status) override {
    sent = status;
    if (echoes) me.dwStatus = status;
    statuses.push_back(status);
    return TRUE;
  }
  DWORD MyStatus() const override { return sent; }
  UserInfo* MyUserInfo() override { return &me; }
  UserInfo* QueryUserById(LONGLONG id) override { return id == me.llUserID ? &me : nullptr; }
  BOOL PushRollCallContent(LONGLONG userId) override { return rollCalls.push_back(userId), TRUE; }
  PrvgStrategy* Privileges() override { return &strategy; }
  BOOL UpdateUser(LONGLONG, const std::string&, const std::string&) override { return FALSE; }
  BOOL RollcallAck() override { return FALSE; }
  void OnPriChanged(long long mask) override { me.llPriviledge = mask; }

  UserInfo me;
  DWORD sent = 0;
  bool echoes = true;
  int joins = 0;
  std::vector<BOOL> leaves;
  std::vector<DWORD> statuses;
  std::vector<LONGLONG> rollCalls;
  PrvgStrategy strategy{this};
};

}  // namespace corvane_test
