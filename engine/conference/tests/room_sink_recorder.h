// A room sink that writes the room's reports the tests look at as lines of text.
//
// Threads: the engine main thread, where the room reports. Ownership: the test's; it must
// outlive the room's use of it.
#pragma once

#include <string>
#include <vector>

#include "engine/conference/uc_room.h"

namespace corvane_test {

// Reports with an empty body here leave no line, so their absence from events proves nothing. A
// test that needs one must first give its override an Add.
class RoomSinkRecorder : public IUCRoomSink {
 public:
  void OnRegisterConfirm(int, DWORD, DWORD, const CUCResource*) override {}
  void OnUnregisterConfirm(int) override {}
  void OnUnregisterNotify(int reason, DWORD) override { Add("unregisternotify " + S(reason)); }
  void OnSessionCreateConfirm(int result, WORD type, CUCResource*, DWORD, DWORD svrId) override {
    // The resource and the unnamed DWORD are left out: "createconfirm 0 2 7" means result 0, type
    // 2, server id 7.
    Add("createconfirm " + S(result) + " " + S(type) + " " + S(svrId));
  }
  void OnSessionCreateIndication(WORD type, DWORD id, DWORD svrId, BOOL bLast) override {
    Add("create " + S(type) + " " + S(id) + " " + S(svrId) + " " + S(bLast));
  }
  void OnSessionClose(WORD type, int reason, DWORD sender) override {
    Add("close " + S(type) + " " + S(reason) + " " + S(sender));
  }
  // Only the count is written and the list is not read, unlike MeetingSinkRecorder, which prints
  // the entries.
  void OnRoster(DWORD count, CUCRosterUpdate*) override { Add("roster " + S(count)); }
  void OnResourceUpdate(DWORD, const CUCUpdateResource*) override {}
  void OnUserRole(DWORD, UserRole, DWORD) override {}
  void OnUserPriviledge(DWORD, DWORD, int64) override {}
  void OnStatus(DWORD, DWORD, DWORD) override {}
  void OnOrder(DWORD, DWORD, int64) override {}
  void OnEjectUser(DWORD, DWORD) override {}
  void OnRoomLock(DWORD, BOOL) override {}
  void OnReceiveData(DWORD, DWORD, WORD, CDataPackage&) override {}
  void OnPublish(ActionType, DWORD) override {}
  void OnRecord(ActionType action, DWORD user) override { Add("record " + S(action) + " " + S(user)); }
  // The leading word tells the two overloads apart, as the value alone would not: 5 under key k
  // gives "text k=5" here and "number k=5" below.
  void OnSetUserData(const std::string& k, const std::string& v) override { Add("text " + k + "=" + v); }
  void OnSetUserData(const std::string& k, int64 v) override { Add("number " + k + "=" + S(v)); }
  void OnTokenSetConfirm(int r, const std::string& n, const std::string&, BOOL) override {
    Add("tokenconfirm " + S(r) + " " + n);
  }
  void OnTokenSetIndication(DWORD owner, const std::string& n, const std::string&, BOOL) override {
    // The value and the set flag are dropped, so setting and clearing a token give the same line.
    Add("token " + S(owner) + " " + n);
  }
  void OnBroadConfig(const std::string&) override {}
  void OnBroadMsgEx(const std::string&) override {}
  void OnRoleNotify(DWORD, DWORD) override {}
  void OnTelSysStatus(BOOL available) override { Add("telsys " + S(available)); }
  void OnRecordStop(const std::string&, const std::string&) override {}
  void OnEjectUserEx(DWORD, DWORD, int) override {}
  void OnTelCallStatus(const std::string&, int, int) override {}
  void OnUserNum(DWORD) override {}

  // Lines stay in arrival order and the recorder does not clear them, so counts run over its whole
  // life unless the test empties the vector.
  std::vector<std::string> events;

 private:
  // Every argument widens to int64 first, so a negative reason keeps its sign and a large DWORD
  // such as 4294967295 does not turn negative.
  static std::string S(int64 v) { return std::to_string(v); }
  void Add(const std::string& e) { events.push_back(e); }
};

}  // namespace corvane_test
