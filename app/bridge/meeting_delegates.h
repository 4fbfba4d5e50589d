// The receivers of the bridge's events, one pair per engine module: the delegate gets the
// converted event, the controller the raw one. Each is an abstract class with one virtual per
// event, the manager first; a body left alone does nothing, so "answering" an event means
// overriding it. Delegates are QObjects that also derive from the interface (held weakly);
// controllers are held strongly. Called on the thread that raised the event (the main thread
// for every room event).
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <string>

#include "app/bridge/yw_user_info.h"
#include "engine/sdk/include/corvane_types.h"
#include "engine/sdk/include/user_info.h"

class QVMeetingManager;

// The room's converted events.
class YWBroadcastDelegate {
 public:
  virtual ~YWBroadcastDelegate() = default;
  virtual void didReceiveBroadcastConnectResult(QVMeetingManager*, uint64_t /*code*/) {}
  virtual void didReceiveBroadcastJoinResult(QVMeetingManager*, int64_t /*result*/, int64_t /*selfUserID*/,
                                             bool /*rootSeverRebooted*/) {}
  virtual void didSelfLeaveBroadcastFor(QVMeetingManager*, int64_t /*reason*/) {}
  virtual void broadcastManagerWillStartReconnect(QVMeetingManager*) {}
  virtual void didSetLocked(QVMeetingManager*, bool) {}
  virtual void didSetStatus(QVMeetingManager*, int64_t) {}
  virtual void didSetRecordingStatus(QVMeetingManager*, int64_t) {}
  virtual void didReceiveBroadcastInfoKey(QVMeetingManager*, const QString& /*key*/, int64_t /*value*/) {}
  virtual void didReceiveOtherUser(QVMeetingManager*, const YWUserInfoPtr&) {}
  virtual void didUpdateUserInfo(QVMeetingManager*, const YWUserInfoPtr&, int64_t /*updateFlag*/) {}
  virtual void didLoseOtherUser(QVMeetingManager*, int64_t /*userID*/) {}
  virtual void broadcastMessage(QVMeetingManager*, const QString&) {}
  virtual void checkinRequestCountingDownFrom(QVMeetingManager*, int64_t /*seconds*/) {}
  virtual void checkinRequestResponsedUser(QVMeetingManager*, int64_t /*userID*/) {}
  virtual void handUpUser(QVMeetingManager*, int64_t /*userID*/, const QString& /*extraData*/) {}
  virtual void handDownUser(QVMeetingManager*, int64_t /*userID*/) {}
  virtual void phoneServiceStatus(QVMeetingManager*, bool) {}
  virtual void OnRoomPhoneCallingStatus(QVMeetingManager*, const QString& /*number*/, int32_t /*reason*/,
                                        int32_t /*status*/) {}
  virtual void querySettingsInfoKey(QVMeetingManager*, const QString& /*key*/, int32_t /*numberValue*/) {}
  virtual void querySettingsInfoKey(QVMeetingManager*, const QString& /*key*/, const QString& /*strValue*/) {}
  virtual void saveSettingsInfoKey(QVMeetingManager*, const QString& /*key*/, int32_t /*numberValue*/) {}
  virtual void saveSettingsInfoKey(QVMeetingManager*, const QString& /*key*/, const QString& /*strValue*/) {}
  virtual void upgradedAppDownLoadUrl(QVMeetingManager*, const QString&) {}
  virtual void networkStatus(QVMeetingManager*, uint8_t) {}
  virtual void bytesSend(QVMeetingManager*, uint32_t /*bytesSend*/, uint32_t /*bytesRecv*/) {}
  virtual void lotteryType(QVMeetingManager*, int64_t /*type*/, const QString& /*userNames*/) {}
  virtual void didPushUserList2WebChange(QVMeetingManager*, bool) {}
  virtual void didPushUserQuantity2WebChange(QVMeetingManager*, bool) {}
};

// The room's raw events, with the engine's arguments as they came.
class RoomDelegate {
 public:
  virtual ~RoomDelegate() = default;
  virtual void OnInit(QVMeetingManager*, bool /*success*/) {}
  virtual void OnRoomJoin(QVMeetingManager*, int /*result*/, int64_t /*userId*/, bool /*svrFailover*/) {}
  virtual void OnRoomLeave(QVMeetingManager*, int /*reason*/) {}
  virtual void OnRoomReconnecting(QVMeetingManager*) {}
  virtual void OnRoomLock(QVMeetingManager*, bool) {}
  virtual void OnRoomPublish(QVMeetingManager*, const STATE*) {}
  virtual void OnRoomRecord(QVMeetingManager*, const STATE*) {}
  virtual void OnRoomData(QVMeetingManager*, const std::string& /*key*/, int64_t /*value*/) {}
  virtual void OnRoomUserJoin(QVMeetingManager*, UserInfo*) {}
  virtual void OnRoomUserUpdate(QVMeetingManager*, UserInfo*, int /*flag*/) {}
  virtual void OnRoomUserLeave(QVMeetingManager*, int64_t) {}
  virtual void OnRoomBroadcastMsg(QVMeetingManager*, const std::string&) {}
  virtual void OnRoomRollcall(QVMeetingManager*, int) {}
  virtual void OnRoomRollcallAck(QVMeetingManager*, int64_t) {}
  virtual void OnRoomHandup(QVMeetingManager*, int64_t, const std::string&) {}
  virtual void OnRoomHanddown(QVMeetingManager*, int64_t) {}
  virtual void OnRoomSendLog(QVMeetingManager*) {}
  virtual void OnRoomPhoneServiceStatus(QVMeetingManager*, bool) {}
  virtual void OnRoomPhoneCallingStatus(QVMeetingManager*, const std::string&, int, int) {}
  virtual void OnSettingQuery(QVMeetingManager*, const std::string& /*key*/, int /*value*/) {}
  virtual void OnSettingQuery(QVMeetingManager*, const std::string& /*key*/, std::string* /*value*/) {}
  virtual void OnSettingSet(QVMeetingManager*, const std::string& /*key*/, int /*value*/) {}
  virtual void OnSettingSet(QVMeetingManager*, const std::string& /*key*/, const std::string& /*value*/) {}
  virtual void OnUpgradeNotify(QVMeetingManager*, const std::string&) {}
  virtual void OnNetworkReport(QVMeetingManager*, uint8_t) {}
  virtual void OnNetworkBandwidth(QVMeetingManager*, uint32_t, uint32_t) {}
  virtual void OnLottery(QVMeetingManager*, uint8_t, const std::string&) {}
  virtual void OnRoomWebLayoutChange(QVMeetingManager*, int) {}
  virtual void OnRoomPushUserList2WebChange(QVMeetingManager*, bool) {}
  virtual void OnRoomPushUserQuantity2WebChange(QVMeetingManager*, bool) {}
};

// The other modules' receivers. Their events are not converted yet: the adapters drop them.
class YWBroadcastChatDelegate {
 public:
  virtual ~YWBroadcastChatDelegate() = default;
};
class YWBroadcastASStreamDelegate {
 public:
  virtual ~YWBroadcastASStreamDelegate() = default;
};
class YWBroadcastAudioDelegate {
 public:
  virtual ~YWBroadcastAudioDelegate() = default;
};
class YWBroadcastVideoDelegate {
 public:
  virtual ~YWBroadcastVideoDelegate() = default;
};
class YWBroadcastLodDelegate {
 public:
  virtual ~YWBroadcastLodDelegate() = default;
};
class YWBroadcastDocumentDelegate {
 public:
  virtual ~YWBroadcastDocumentDelegate() = default;
};
class YWBroadcastQuestionDelegate {
 public:
  virtual ~YWBroadcastQuestionDelegate() = default;
};
class YWBroadcastInvestigationDelegate {
 public:
  virtual ~YWBroadcastInvestigationDelegate() = default;
};

class ChatDelegate {
 public:
  virtual ~ChatDelegate() = default;
};
class ASDelegate {
 public:
  virtual ~ASDelegate() = default;
};
class AudioDelegate {
 public:
  virtual ~AudioDelegate() = default;
};
class VideoDelegate {
 public:
  virtual ~VideoDelegate() = default;
};
class LodDelegate {
 public:
  virtual ~LodDelegate() = default;
};
class DocDelegate {
 public:
  virtual ~DocDelegate() = default;
};
class QaDelegate {
 public:
  virtual ~QaDelegate() = default;
};
class VoteDelegate {
 public:
  virtual ~VoteDelegate() = default;
};
class FileDelegate {
 public:
  virtual ~FileDelegate() = default;
};
