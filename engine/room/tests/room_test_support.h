// Test doubles of the room's tests: a meeting facade that records what the room asks of it
// and answers from its fields, and an application room sink that writes each room event as
// text, in order, with the thread it came on.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/conference/meeting.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/room_port.h"
#include "engine/sdk/singleton.h"
#include "engine/gifts/hongbao.h"
#include "engine/upload/upload_service.h"
#include "engine/sdk/tests/sdk_test_support.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/engine/module_fixture.h"

namespace corvane_test {

// A facade without a room of its own: the test's room goes behind it (SetRoomPort).
inline std::unique_ptr<CorvaneImpl> FacadeWithoutRoom() {
  // The thread manager is asked for ahead of the facade's construction; its result is not used.
  CThreadManager::Instance();
  return MadeWithoutRoomMaker([] { return std::make_unique<CorvaneImpl>(); });
}

// The room (RoomImpl) behind facade joins as the local user me with role: the configuration
// names the user and a server, the facade's join goes out and the server's confirm (code 0,
// with the resources given) comes back.
template <class Room>
void JoinAs(CorvaneImpl& facade, Room& room, LONGLONG me, DWORD role, DWORD count = 0,
            const CSimpleResource* resources = nullptr) {
  // The room goes behind the facade first, so that it is in place when Join runs. The facade gets
  // a plain pointer, which is why a test that ends its room sets the port to null beforehand.
  facade.SetRoomPort(&room);
  Config* config = Singleton<Config>::instance();
  config->m_myRoster.m_llUserId = static_cast<uint64>(me);
  config->m_myRoster.m_dwRole = role;
  // Fills in a server only where the test has not named one. The configuration is a shared object,
  // so what is written here is visible outside this call.
  if (config->m_initParam.strAlbAddress.empty()) config->m_initParam.strAlbAddress = "alb.example:80";
  facade.Join();
  // The confirm is called directly on the room, with nothing to wait for. The resources must stay
  // valid for the length of this call, and count has to match them.
  room.OnJoinConfirm(0, count, resources);
}

// A user joining the room's list, as the server's roster announces it.
template <class Room>
void AddRosterUser(Room& room, LONGLONG id, const std::string& name, DWORD role) {
  // A batch of one, held on the stack: the pointer passed on is good only while OnRoster runs.
  CUCRosterUpdate u;
  u.m_dwUpdateType = UT_ADD;
  u.m_roster.m_llUserId = static_cast<uint64>(id);
  u.m_roster.m_strUserName = name;
  u.m_roster.m_dwRole = role;
  room.OnRoster(1, &u);
}

// A test sets the public result fields before the call and reads the lists after it. Commands are
// recorded before their result is returned, so failed ones show up as well. The services and sinks
// are plain pointers that this class does not own.
class FakeMeeting : public IMeeting {
 public:
  int Init(CMeetInitParam& param, DWORD, const CSimpleResource*, const CUCRosterInfo& me, IMeetingSink* s) override {
    lastParam = param;
    lastMe = me;
    sink = s;
    // The first call succeeds and each later one returns 10003, though the parameters and the sink
    // are taken over all the same.
    return ++inits > 1 ? 10003 : 0;
  }
  int Join(UserRole role, BOOL invisible) override {
    // One number holds both arguments: role 8 gives 80 when visible and 81 when invisible.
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
  int SetUserRole(UserRole role, int64 user) override {
    sent.push_back("role " + std::to_string(role) + " " + std::to_string(user));
    return 0;
  }
  // Leaves no entry, so a test cannot see this request.
  int SetUserPriviledge(int64, int64) override { return 0; }
  int SetStatus(DWORD status, int64 user) override {
    sent.push_back("status " + std::to_string(status) + " " + std::to_string(user));
    return statusResult;
  }
  int SetOrder(int64 order, int64 user) override {
    sent.push_back("order " + std::to_string(order) + " " + std::to_string(user));
    return 0;
  }
  int Lock(BOOL lock) override {
    sent.push_back("lock " + std::to_string(lock));
    return 0;
  }
  int Publish(ActionType action, DWORD delay) override {
    sent.push_back("publish " + std::to_string(action) + " " + std::to_string(delay));
    return publishResult;
  }
  int Record(ActionType action, BOOL flag) override {
    sent.push_back("record " + std::to_string(action) + " " + std::to_string(flag));
    // Action 0 is the one value turned down, and it is recorded first like the others.
    return action == 0 ? 10001 : 0;
  }
  int SetToken(const std::string& name, BOOL set, const std::string& desc, BOOL owner) override {
    sent.push_back("token " + name + " " + std::to_string(set) + " " + desc + " " + std::to_string(owner));
    return 0;
  }
  int SetUserData(const std::string& key, const std::string& value) override {
    sent.push_back("data " + key + "=" + value);
    return 0;
  }
  int SetUserData(const std::string& key, int64 value) override {
    // The # tells this integer overload from the text one above. Only this one answers with
    // userDataResult; the text overload returns 0 whatever the field says.
    sent.push_back("data " + key + "=#" + std::to_string(value));
    return userDataResult;
  }
  int EjectUser(int64 user) override {
    sent.push_back("eject " + std::to_string(user));
    return 0;
  }
  int EjectUserEx(int64 user, int reason) override {
    sent.push_back("ejectex " + std::to_string(user) + " " + std::to_string(reason));
    return 0;
  }
  int Unicast(int64 user, DATAFLAG flag, const BYTE* data, DWORD len) override {
    // The length goes into the string's constructor, so zero bytes inside a binary record are kept
    // and do not end the text.
    sent.push_back("to " + std::to_string(user) + " " + std::to_string(flag) + " " +
                   std::string(reinterpret_cast<const char*>(data), len));
    // User 0 fails with 10011 whatever unicastResult says.
    return user == 0 ? 10011 : unicastResult;
  }
  int Multicast(DWORD channel, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) override {
    // Tests cut this header off by its length, which depends on the digits in it: with channel
    // 1008 and flag 16385 it is 17 characters. A change to the layout here breaks those offsets.
    sent.push_back("all " + std::to_string(channel) + " " + std::to_string(flag) + " " + std::to_string(mark) + " " +
                   std::string(reinterpret_cast<const char*>(data), len));
    return multicastResult;
  }
  int Send2Svr(BOOL, DATAFLAG, const BYTE*, DWORD, BOOL) override { return 0; }
  int UpdateResource(const CUpdateResource* list, DWORD count) override {
    // Copies are appended across calls, so a test that looks at a single step has to clear the
    // list first.
    updates.insert(updates.end(), list, list + count);
    return updateResult;
  }
  int InvitePhone(const std::string& number, int64 user, const std::string& name) override {
    sent.push_back("phone " + number + " " + std::to_string(user) + " [" + name + "]");
    return 0;
  }
  int CancelPhone(const std::string& number) override {
    sent.push_back("hangup " + number);
    return 0;
  }
  DWORD GetConfTimeStamp() override { return confTime; }
  int GetMeetingConfig(std::string&) override { return 0; }
  int SetISPNet(const std::string& idc) override {
    isp = idc;
    return 0;
  }
  void GetCurrentISPNet(std::string& idc) override { idc = isp; }
  IUploadService* CreateUploadService(const std::string& url, IUploadServiceSink* s) override {
    // The request is noted even when upload is null, so attempts that got no service can be
    // counted too.
    services.push_back("upload " + url);
    uploadSink = s;
    return upload;
  }
  void DestroyUploadService(IUploadService* service) override {
    // A null pointer or a service other than the one handed out gives the second text. Nothing is
    // deleted, because the test owns the service.
    services.push_back(service && service == upload ? "destroy upload" : "destroy another");
  }
  IHongBao* CreateHongbao(const std::string& address, IHongBaoSink* s) override {
    services.push_back("gifts " + address);
    giftsSink = s;
    // No reference is added on the caller's behalf, so a counting service sees only what the room
    // adds.
    return gifts;
  }
  int GetOpt(DWORD option, void* value) override {
    // Only options 3 and 4 write to value, as a uint32. For any other the call still returns 0 and
    // the caller's variable keeps what it had.
    if (option == 3 || option == 4) *static_cast<uint32*>(value) = option == 3 ? sendRate : recvRate;
    return 0;
  }
  int SetOpt(DWORD option, void* value) override {
    // Reads a single byte, so value must not be null. Option 5 with the byte 1 is kept as 501;
    // bytes from 100 up would run into the numbers of the next option.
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
  int statusResult = 0;
  int publishResult = 0;
  int userDataResult = 0;
  int unicastResult = 0;
  int multicastResult = 0;
  DWORD confTime = 0;
  uint32 sendRate = 0;
  uint32 recvRate = 0;
  // Every command, text or data sent, as text, in order (bytes as they are).
  std::vector<std::string> sent;
  // The sent entries that start with prefix.
  std::vector<std::string> Sent(const std::string& prefix) const {
    // A prefix can pick out a whole family: data udk.lesson finds every write to the lesson clock.
    // An entry shorter than the prefix does not match.
    std::vector<std::string> out;
    for (const std::string& e : sent)
      if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
  }
  std::vector<int> joins;
  std::vector<BOOL> leaves;
  std::vector<CUpdateResource> updates;
  std::vector<CUCRosterInfo> renames;
  std::vector<int> options;
  std::string isp;
  // The services handed out (null: none) and the sinks they were made for; what was asked of
  // them, in order ("upload <url>", "destroy upload", "gifts <address>").
  IUploadService* upload = nullptr;
  IUploadServiceSink* uploadSink = nullptr;
  IHongBao* gifts = nullptr;
  IHongBaoSink* giftsSink = nullptr;
  std::vector<std::string> services;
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
    // The user is read during the call and only text is kept, so the pointer need not live longer.
    // It must not be null.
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
  // Counted apart from the events, so that these reports do not shift a list which a test compares
  // as a whole.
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
    // Text and thread id are pushed as a pair, so the entries added here line up in both lists.
    // There is no lock, so two threads must not report at the same time.
    events.push_back(text);
    threads.push_back(std::this_thread::get_id());
  }
};

}  // namespace corvane_test
