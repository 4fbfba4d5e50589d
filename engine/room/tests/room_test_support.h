// Test doubles of the room's tests: a meeting facade that records what the room asks of it
// and answers from its fields, and an application room sink that writes each room event as
// text, in order, with the thread it came on.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "engine/conference/meeting.h"
#include "engine/sdk/tests/sdk_test_support.h"

namespace corvane_test {

class FakeMeeting : public IMeeting {
 public:
  int Init(CMeetInitParam& param, DWORD, const CSimpleResource*, const CUCRosterInfo& me, IMeetingSink* s) override {
    lastParam = param;
    lastMe = me;
    sink = s;
    return ++inits > 1 ? 10003 : 0;
  }
  int Join(UserRole role, BOOL invisible) override {
    joins.push_back(static_cast<int>(role) * 10 + (invisible ? 1 : 0));
    return joinResult;
  }
  int Leave(BOOL close) override {
    leaves.push_back(close);
    return leaveResult;
  }
  int UpdateRosterInfo(const CUCRosterInfo& info) override {
    renames.push_back(info);
    return 0;
  }
  int SetUserRole(UserRole, int64) override { return 0; }
  int SetUserPriviledge(int64, int64) override { return 0; }
  int SetStatus(DWORD, int64) override { return 0; }
  int SetOrder(int64, int64) override { return 0; }
  int Lock(BOOL) override { return 0; }
  int Publish(ActionType, DWORD) override { return 0; }
  int Record(ActionType, BOOL) override { return 0; }
  int SetToken(const std::string&, BOOL, const std::string&, BOOL) override { return 0; }
  int SetUserData(const std::string&, const std::string&) override { return 0; }
  int SetUserData(const std::string&, int64) override { return 0; }
  int EjectUser(int64) override { return 0; }
  int EjectUserEx(int64, int) override { return 0; }
  int Unicast(int64, DATAFLAG, const BYTE*, DWORD) override { return 0; }
  int Multicast(DWORD, DATAFLAG, const BYTE*, DWORD, BOOL) override { return 0; }
  int Send2Svr(BOOL, DATAFLAG, const BYTE*, DWORD, BOOL) override { return 0; }
  int UpdateResource(const CUpdateResource* list, DWORD count) override {
    updates.insert(updates.end(), list, list + count);
    return updateResult;
  }
  int InvitePhone(const std::string&, int64, const std::string&) override { return 0; }
  int CancelPhone(const std::string&) override { return 0; }
  DWORD GetConfTimeStamp() override { return 0; }
  int GetMeetingConfig(std::string&) override { return 0; }
  int SetISPNet(const std::string& idc) override {
    isp = idc;
    return 0;
  }
  void GetCurrentISPNet(std::string& idc) override { idc = isp; }
  IUploadService* CreateUploadService(const std::string&, IUploadServiceSink*) override { return nullptr; }
  void DestroyUploadService(IUploadService*) override {}
  IHongBao* CreateHongbao(const std::string&, IHongBaoSink*) override { return nullptr; }
  int GetOpt(DWORD, void*) override { return 0; }
  int SetOpt(DWORD option, void* value) override {
    options.push_back(static_cast<int>(option) * 100 + *static_cast<BYTE*>(value));
    return 0;
  }

  IMeetingSink* sink = nullptr;
  CMeetInitParam lastParam;
  CUCRosterInfo lastMe;
  int inits = 0;
  int joinResult = 0;
  int leaveResult = 0;
  int updateResult = 0;
  std::vector<int> joins;
  std::vector<BOOL> leaves;
  std::vector<CUpdateResource> updates;
  std::vector<CUCRosterInfo> renames;
  std::vector<int> options;
  std::string isp;
};

// Every room event as text; thread ids of the calls.
class RoomEventLog : public RecordingRoomEvent {
 public:
  void OnRoomJoin(JoinResult result, long long userId, unsigned char failover) override {
    Add("join " + std::to_string(result) + " " + std::to_string(userId) + " " + std::to_string(failover));
  }
  void OnRoomLeave(LeaveReason reason) override { Add("leave " + std::to_string(reason)); }
  void OnRoomReconnecting() override { Add("reconnecting"); }
  void OnRoomUserJoin(UserInfo* user) override {
    Add("userjoin " + std::to_string(user->llUserID) + " " + user->strUserName);
  }
  void OnRoomUserUpdate(UserInfo* user, UserUpdateFlag flag) override {
    Add("userupdate " + std::to_string(user->llUserID) + " " + user->strUserName + " " + std::to_string(flag));
  }
  void OnRoomUserLeave(long long userId) override { Add("userleave " + std::to_string(userId)); }
  void OnRoomWebLayoutChange(RT_WEB_LAYOUT layout) override { Add("layout " + std::to_string(layout)); }
  void OnRoomWebHasUserQuantity(unsigned char on) override { Add("usercount " + std::to_string(on)); }
  void OnRoomWebHasUserlist(unsigned char on) override { Add("userlist " + std::to_string(on)); }
  void OnSetRecordRemindInfo(unsigned char enable, unsigned char assistant, unsigned int interval) override {
    Add("remind " + std::to_string(enable) + " " + std::to_string(assistant) + " " + std::to_string(interval));
  }
  void OnNetworkBandwidth(unsigned int, unsigned int) override { ++bandwidthReports; }
  void OnRoomRollcall(int seconds) override { Add("rollcall " + std::to_string(seconds)); }

  // The events whose text starts with prefix.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
  }
  int bandwidthReports = 0;
  std::vector<std::thread::id> threads;

 private:
  void Add(const std::string& text) {
    events.push_back(text);
    threads.push_back(std::this_thread::get_id());
  }
};

}  // namespace corvane_test
