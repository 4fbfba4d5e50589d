// IRoomEvent: the room and settings events. The application implements it and registers it
// with IRoutine::SetRoomEvent; the slot order is part of the interface. The engine calls it on
// the thread that runs YwHeartBeat and never deletes it.
#pragma once

#include <string>

#include "corvane_types.h"
#include "user_info.h"

// The "launch.failed" text of a launch that ended on an update offered over plain http: the update
// is code the application would run, so it is taken only over https.
inline constexpr char kLaunchFailedUpdateNotHttps[] = "the update is not offered over https";

class IRoomEvent {
 public:
  virtual void OnInit(unsigned char success) = 0;
  virtual void OnRoomJoin(JoinResult result, long long userId, unsigned char svrFailover) = 0;
  virtual void OnRoomLeave(LeaveReason reason) = 0;
  virtual void OnRoomReconnecting() = 0;
  virtual void OnRoomLock(unsigned char locked) = 0;
  virtual void OnRoomPublish(const STATE& state) = 0;
  virtual void OnRoomRecord(const STATE& state, const std::string& recordId, const std::string& url) = 0;
  virtual void OnRoomData(const std::string& key, long long value) = 0;
  virtual void OnRoomUserJoin(UserInfo* user) = 0;
  virtual void OnRoomUserUpdate(UserInfo* user, UserUpdateFlag flag) = 0;
  virtual void OnRoomUserLeave(long long userId) = 0;
  virtual void OnRoomBroadcastMsg(const std::string& msg) = 0;
  virtual void OnRoomRollcall(int seconds) = 0;
  virtual void OnRoomRollcallAck(long long userId) = 0;
  virtual void OnRoomHandup(long long userId, const std::string& data) = 0;
  virtual void OnRoomHanddown(long long userId) = 0;
  virtual void OnRoomSendLog() {}
  virtual void OnRoomPhoneServiceStatus(unsigned char /*status*/) {}
  virtual void OnRoomPhoneCallingStatus(const std::string& /*number*/, int /*reason*/, int /*status*/) {}
  // Fills value; the engine reads it only when the application knew the key.
  virtual int OnSettingQuery(const std::string& key, int& value) = 0;
  // Nonzero when the application knew the key and filled value.
  virtual unsigned char OnSettingQuery(const std::string& key, std::string& value) = 0;
  virtual void OnSettingSet(const std::string& key, int value) = 0;
  virtual void OnSettingSet(const std::string& key, const std::string& value) = 0;
  virtual void OnUpgradeNotify(const std::string& url) = 0;
  virtual void OnNetworkReport(unsigned char level) = 0;
  virtual void OnNetworkBandwidth(unsigned int /*bpsSend*/, unsigned int /*bpsRecv*/) {}
  virtual void OnLottery(unsigned char type, const std::string& userList) = 0;
  virtual void OnRoomWebLayoutChange(RT_WEB_LAYOUT layout) = 0;
  virtual void OnRoomWebHasUserQuantity(unsigned char on) = 0;
  virtual void OnRoomWebHasUserlist(unsigned char on) = 0;
  virtual void OnLessonTimerPaused(unsigned char paused) = 0;
  virtual void OnRoomLessonTimerStart(unsigned int seconds) = 0;
  virtual void OnRoomRollcallAddNotify() = 0;
  virtual void OnSetRecordRemindInfo(unsigned char enable, unsigned char assistant,
                                     unsigned int interval) = 0;
  virtual void OnRoomClassAlarm(unsigned int value) = 0;
  // A host or presenter (requester; 0 for the server) asks to open the local microphone (kind 1)
  // or camera (kind 3). Nonzero: the application asks its user first and opens the device itself
  // or answers with IRoutine::RoomRefuseUserMedia; 0: the engine opens it at once.
  virtual unsigned char OnRoomMediaRequest(int /*kind*/, long long /*requester*/) { return 0; }
  // The user asked by this client refused to open its microphone (kind 1) or camera (kind 3).
  virtual void OnRoomMediaRefused(long long /*userId*/, int /*kind*/) {}

 protected:
  ~IRoomEvent() = default;
};
