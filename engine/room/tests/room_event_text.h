// RoomEventText: the application's side of the room for tests and the room client: every room,
// chat, gifts and praise event the room raises, written as one line of text ("userupdate 7 3
// 32768", "handup 7 text", "tip 11 Ann 5 100", ...) and handed to a callback in the order they
// came. Settings queries answer "unknown".
//
// Threads: the engine main thread, as the events. Header only.
#pragma once

#include <functional>
#include <string>

#include "engine/include/chat_event.h"
#include "engine/include/hongbao_event.h"
#include "engine/include/medal_praise_event.h"
#include "engine/include/room_event.h"

namespace corvane_test {

class RoomEventText : public IRoomEvent, public IChatEvent, public IHongbaoEvent, public IMedalPraiseEvent {
 public:
  explicit RoomEventText(std::function<void(const std::string&)> out) : m_out(std::move(out)) {}

  // IRoomEvent
  void OnInit(unsigned char success) override { Say("init " + N(success)); }
  void OnRoomJoin(JoinResult result, long long userId, unsigned char failover) override {
    Say("join " + N(result) + " " + N(userId) + " " + N(failover));
  }
  void OnRoomLeave(LeaveReason reason) override { Say("leave " + N(reason)); }
  void OnRoomReconnecting() override { Say("reconnecting"); }
  void OnRoomLock(unsigned char locked) override { Say("lock " + N(locked)); }
  void OnRoomPublish(const STATE& state) override { Say("publish " + N(state)); }
  void OnRoomRecord(const STATE& state, const std::string& id, const std::string& url) override {
    Say("record " + N(state) + " [" + id + "] [" + url + "]");
  }
  void OnRoomData(const std::string& key, long long value) override { Say("data " + key + "=" + N(value)); }
  void OnRoomUserJoin(UserInfo* user) override { Say("userjoin " + N(user->llUserID) + " " + user->strUserName); }
  void OnRoomUserUpdate(UserInfo* user, UserUpdateFlag flag) override {
    Say("userupdate " + N(user->llUserID) + " " + N(flag) + " role=" + N(user->dwRole) + " status=" +
        N(user->dwStatus) + " order=" + N(user->llOrder) + " pri=" + N(user->llPriviledge));
  }
  void OnRoomUserLeave(long long userId) override { Say("userleave " + N(userId)); }
  void OnRoomBroadcastMsg(const std::string& msg) override { Say("publicmsg " + msg); }
  void OnRoomRollcall(int seconds) override { Say("rollcall " + N(seconds)); }
  void OnRoomRollcallAck(long long userId) override { Say("rollcallack " + N(userId)); }
  void OnRoomHandup(long long userId, const std::string& data) override { Say("handup " + N(userId) + " " + data); }
  void OnRoomHanddown(long long userId) override { Say("handdown " + N(userId)); }
  void OnRoomSendLog() override { Say("sendlog"); }
  void OnRoomPhoneServiceStatus(unsigned char status) override { Say("phoneservice " + N(status)); }
  void OnRoomPhoneCallingStatus(const std::string& number, int reason, int status) override {
    Say("phonecall " + number + " " + N(reason) + " " + N(status));
  }
  int OnSettingQuery(const std::string&, int&) override { return 0; }
  unsigned char OnSettingQuery(const std::string&, std::string&) override { return 0; }
  void OnSettingSet(const std::string& key, int value) override { Say("setting " + key + "#" + N(value)); }
  void OnSettingSet(const std::string& key, const std::string& value) override { Say("setting " + key + "=" + value); }
  void OnUpgradeNotify(const std::string& url) override { Say("upgrade " + url); }
  void OnNetworkReport(unsigned char level) override { Say("network " + N(level)); }
  void OnNetworkBandwidth(unsigned int, unsigned int) override {}
  void OnLottery(unsigned char type, const std::string& users) override { Say("lottery " + N(type) + " " + users); }
  void OnRoomWebLayoutChange(RT_WEB_LAYOUT layout) override { Say("layout " + N(layout)); }
  void OnRoomWebHasUserQuantity(unsigned char on) override { Say("usercount " + N(on)); }
  void OnRoomWebHasUserlist(unsigned char on) override { Say("userlist " + N(on)); }
  void OnLessonTimerPaused(unsigned char paused) override { Say("lessonpaused " + N(paused)); }
  void OnRoomLessonTimerStart(unsigned int seconds) override { Say("lessontime " + N(seconds)); }
  void OnRoomRollcallAddNotify() override { Say("rollcalladd"); }
  void OnSetRecordRemindInfo(unsigned char found, unsigned char show, unsigned int last) override {
    Say("remind " + N(found) + " " + N(show) + " " + N(last));
  }
  void OnRoomClassAlarm(unsigned int value) override { Say("classalarm " + N(value)); }
  unsigned char OnRoomMediaRequest(int kind, long long requester) override {
    Say("mediarequest " + N(kind) + " " + N(requester));
    return askFirst;
  }
  void OnRoomMediaRefused(long long userId, int kind) override { Say("mediarefused " + N(userId) + " " + N(kind)); }
  // What OnRoomMediaRequest answers: nonzero, the application asks its user first.
  unsigned char askFirst = 0;

  // IChatEvent
  void OnChatJoinConfirm(unsigned char ok) override { Say("chatjoin " + N(ok)); }
  void OnChatMyselfEnable(unsigned char enabled) override { Say("chatenable " + N(enabled)); }
  void OnChatEmotionIconUpdate(std::string&) override {}
  void OnChatMessage(long long, unsigned int, const std::string&, int, const std::string&, const std::string&,
                     const std::string&) override {}
  void OnChatCensor(long long) override {}
  void OnChatCensor(const std::string&) override {}

  // IHongbaoEvent
  void OnHongbaoCreate(int result, const std::string& id) override { Say("giftcreate " + N(result) + " " + id); }
  void OnHongbaoGrabHongbao(int result, const std::string& id, unsigned int amount) override {
    Say("giftgrab " + N(result) + " " + id + " " + N(amount));
  }
  void OnHongbaoQueryHongbaoList(const std::list<CHongbaoInfo>& list) override { Say("giftlist " + N(list.size())); }
  void OnHongbaoQueryHongbaoGrabList(const std::string& id, const std::list<CGrabInfo>& list) override {
    Say("giftgrablist " + id + " " + N(list.size()));
  }
  void OnHongbaoQuerySelfGrabList(const std::list<CUserGrabInfo>& list) override {
    Say("giftselflist " + N(list.size()));
  }
  void OnHongbaoQueryBalance(unsigned char ok, unsigned int balance) override {
    Say("balance " + N(ok) + " " + N(balance));
  }
  void OnHongbaoComingNotify(const CHongbaoInfo& i) override {
    Say("giftcoming " + i.strId + " " + N(i.llCreatorId) + " " + i.strCreatorName + " " + N(i.nType) + " [" +
        i.strComment + "] " + N(i.llTargetId) + " " + i.strTargetName);
  }
  void OnHongbaoGrabbedNotify(const std::string& id, const CGrabInfo& g, int kind) override {
    Say("giftgrabbed " + id + " " + N(g.llUserId) + " " + g.strUserName + " " + N(g.llTime) + " " + N(g.dwAmount) +
        " " + N(kind));
  }
  void OnTipQueryTotalAmount(int result, unsigned int amount) override {
    Say("tiptotal " + N(result) + " " + N(amount));
  }
  void OnTipQueryTopList(int result, const std::list<CTipInfo>& list) override {
    Say("tiptop " + N(result) + " " + N(list.size()));
  }
  void OnTipComingNotify(const CTipInfo& t, int total) override {
    Say("tip " + N(t.llUserId) + " " + t.strUserName + " " + N(t.dwTotal) + " " + N(total));
  }
  void OnTipComingNotifyEx(const CTipInfoEx& t, int total) override {
    Say("tipex " + N(t.llFromUserId) + " " + N(t.llToUserId) + " " + N(t.dwAmount) + " " + N(t.llTime) + " " +
        t.strTipId + " " + t.strFromUserName + " " + t.strToUserName + " [" + t.strComment + "] " + N(total));
  }

  // IMedalPraiseEvent
  void OnSetPraiseInfo(int result, const std::string& type, CPraiseUserInfo& info) override {
    Say("praiseset " + N(result) + " " + type + " " + Praise(info));
  }
  void OnGetPraiseInfo(int result, const std::string& type, CPraiseUserInfo& info) override {
    Say("praiseget " + N(result) + " " + type + " " + Praise(info));
  }
  void OnSendPraise(int result, const std::string& type, CPraiseUserInfo& info) override {
    Say("praisesend " + N(result) + " " + type + " " + Praise(info));
  }
  void OnGetPraiseTotal(int result, const std::string& type, unsigned int total) override {
    Say("praisetotal " + N(result) + " " + type + " " + N(total));
  }
  void OnGetPraiseRecvList(int result, const std::string& type, const std::list<CPraiseInfo>& list) override {
    Say("praiselist " + N(result) + " " + type + " " + N(list.size()));
  }
  void OnSendPraiseNotify(const std::string& type, long long from, long long to, unsigned int time,
                          const CPraiseUserInfo& a, const CPraiseUserInfo& b, const std::string& comment) override {
    Say("praise " + type + " " + N(from) + " " + N(to) + " " + N(time) + " " + Praise(a) + " " + Praise(b) + " [" +
        comment + "]");
  }

 private:
  template <class T>
  static std::string N(T value) {
    return std::to_string(value);
  }
  static std::string Praise(const CPraiseUserInfo& p) {
    return "{" + N(p.llUserId) + " " + p.strUserName + " " + N(p.dwRemain) + " " + N(p.dwSent) + " " +
           N(p.dwReceived) + "}";
  }
  void Say(const std::string& line) { m_out(line); }

  std::function<void(const std::string&)> m_out;
};

}  // namespace corvane_test
