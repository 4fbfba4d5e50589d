// The engine's event sinks, one adapter per module. Each turns an engine call into a call of
// the QVMeetingManager handler named like the event, on whatever engine thread called it; none
// takes a lock. The manager creates, registers, unregisters and then destroys them (the engine
// keeps only the pointer). The room adapter also answers the engine's setting queries from the
// user defaults. The other modules' handlers come later: until then their adapters drop every
// event and answer the engine's requests with "no" (the sharing frame rate with -1, the default).
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "engine/sdk/include/routine.h"

class QVMeetingManager;

class IRoomEventOSX final : public IRoomEvent {
 public:
  explicit IRoomEventOSX(QVMeetingManager* target) : target_(target) {}
  ~IRoomEventOSX() { target_ = nullptr; }
  IRoomEventOSX(const IRoomEventOSX&) = delete;
  IRoomEventOSX& operator=(const IRoomEventOSX&) = delete;

  void OnInit(unsigned char success) override;
  void OnRoomJoin(JoinResult result, long long userId, unsigned char svrFailover) override;
  void OnRoomLeave(LeaveReason reason) override;
  void OnRoomReconnecting() override;
  void OnRoomLock(unsigned char locked) override;
  void OnRoomPublish(const STATE& state) override;
  void OnRoomRecord(const STATE& state, const std::string& recordId, const std::string& url) override;
  void OnRoomData(const std::string& key, long long value) override;
  void OnRoomUserJoin(UserInfo* user) override;
  void OnRoomUserUpdate(UserInfo* user, UserUpdateFlag flag) override;
  void OnRoomUserLeave(long long userId) override;
  void OnRoomBroadcastMsg(const std::string& msg) override;
  void OnRoomRollcall(int seconds) override;
  void OnRoomRollcallAck(long long userId) override;
  void OnRoomHandup(long long userId, const std::string& data) override;
  void OnRoomHanddown(long long userId) override;
  void OnRoomSendLog() override;
  void OnRoomPhoneServiceStatus(unsigned char status) override;
  void OnRoomPhoneCallingStatus(const std::string& number, int reason, int status) override;
  int OnSettingQuery(const std::string& key, int& value) override;
  unsigned char OnSettingQuery(const std::string& key, std::string& value) override;
  void OnSettingSet(const std::string& key, int value) override;
  void OnSettingSet(const std::string& key, const std::string& value) override;
  void OnUpgradeNotify(const std::string& url) override;
  void OnNetworkReport(unsigned char level) override;
  void OnNetworkBandwidth(unsigned int bpsSend, unsigned int bpsRecv) override;
  void OnLottery(unsigned char type, const std::string& userList) override;
  void OnRoomWebLayoutChange(RT_WEB_LAYOUT layout) override;
  void OnRoomWebHasUserQuantity(unsigned char on) override;
  void OnRoomWebHasUserlist(unsigned char on) override;
  void OnLessonTimerPaused(unsigned char) override {}
  void OnRoomLessonTimerStart(unsigned int) override {}
  void OnRoomRollcallAddNotify() override {}
  void OnSetRecordRemindInfo(unsigned char, unsigned char, unsigned int) override {}
  void OnRoomClassAlarm(unsigned int) override {}

 private:
  QVMeetingManager* target_;
};

// The adapters whose handlers come later. They keep their target for then.
class IChatEventOSX final : public IChatEvent {
 public:
  explicit IChatEventOSX(QVMeetingManager* target) : target_(target) {}
  void OnChatJoinConfirm(unsigned char) override {}
  void OnChatMyselfEnable(unsigned char) override {}
  void OnChatEmotionIconUpdate(std::string&) override {}
  void OnChatMessage(long long, unsigned int, const std::string&, int, const std::string&, const std::string&,
                     const std::string&) override {}
  void OnChatCensor(long long) override {}
  void OnChatCensor(const std::string&) override {}
  QVMeetingManager* target() const { return target_; }

 private:
  QVMeetingManager* target_;
};

class IAsEventOSX final : public IAsEvent {
 public:
  explicit IAsEventOSX(QVMeetingManager* target) : target_(target) {}
  void OnAsJoinConfirm(unsigned char) override {}
  void OnAsBegin(long long) override {}
  void OnAsData(unsigned char*, unsigned int, int, int) override {}
  void OnAsEnd() override {}
  int OnAsCaptureData(std::string&, int&, int&) override { return 0; }
  int OnAsQueryFps() override { return -1; }
  int OnAsPushModeBegin(void*) override { return 0; }
  int OnAsPushModeEnd(void*) override { return 0; }
  int OnAsPushModeForceKey(void*) override { return 0; }
  QVMeetingManager* target() const { return target_; }

 private:
  QVMeetingManager* target_;
};

class IAudioEventOSX final : public IAudioEvent {
 public:
  explicit IAudioEventOSX(QVMeetingManager* target) : target_(target) {}
  void OnAudioJoinConfirm(unsigned char) override {}
  void OnAudioMicAvailable(unsigned char) override {}
  void OnAudioMicOpened() override {}
  void OnAudioMicClosed() override {}
  void OnAudioMicLevel(unsigned short) override {}
  void OnAudioMicVolume(unsigned short) override {}
  void OnAudioSpeakerAvailable(unsigned char) override {}
  void OnAudioMicCurUnavailable(unsigned char) override {}
  void OnAudioSpeakerOpened() override {}
  void OnAudioSpeakerClosed() override {}
  void OnAudioSpeakerLevel(unsigned short) override {}
  void OnAudioSpeakerLevel(unsigned short, long long) override {}
  void OnAudioSpeakerVolume(unsigned short) override {}
  void OnAudioStreamPlayStatus(AudioStreamStatus) override {}
  QVMeetingManager* target() const { return target_; }

 private:
  QVMeetingManager* target_;
};

class IVideoEventOSX final : public IVideoEvent {
 public:
  explicit IVideoEventOSX(QVMeetingManager* target) : target_(target) {}
  void OnVideoJoinConfirm(unsigned char) override {}
  void OnVideoCameraAvailiable(unsigned char) override {}
  void OnVideoCameraOpened() override {}
  void OnVideoCameraClosed() override {}
  void OnVideoCameraCurUnavailiable() override {}
  void OnVideoJoin(UserInfo*) override {}
  void OnVideoLeave(long long) override {}
  void OnVideoActived(UserInfo*, unsigned char) override {}
  void OnVideoDisplay(UserInfo*) override {}
  void OnVideoUndisplay(long long) override {}
  void OnVideoSyncDisplay(unsigned char, std::vector<long long>&) override {}
  void OnVideoData4Render(long long, int, int, unsigned int, float, void*, int) override {}
  void OnVideoLayersSizeChanged(int, int, int, int) override {}
  void OnVideoPush2Pexip(long long) override {}
  // No capture until the camera path exists: the engine drops the sink at once.
  int OnVideoStartCaptureVideo(IVideoDataSink*, const std::string&, int, int, int) override { return 0; }
  int OnVideoStopCaptureVideo() override { return 0; }
  int OnVideoNumberOfCaptureDevices() override { return 0; }
  unsigned char OnVideoGetDevice(int, std::string&, std::string&) override { return 0; }
  QVMeetingManager* target() const { return target_; }

 private:
  QVMeetingManager* target_;
};

class ILodEventOSX final : public ILodEvent {
 public:
  explicit ILodEventOSX(QVMeetingManager* target) : target_(target) {}
  void OnLodJoinConfirm(unsigned char) override {}
  void OnLodFailed(const std::string&) override {}
  void OnLodStart(LiveodItem*) override {}
  void OnLodSkip(LiveodItem*) override {}
  void OnLodPause(LiveodItem*) override {}
  void OnLodStop(LiveodItem*) override {}
  void OnLodPlaying(LiveodItem*) override {}
  void OnLodResourceAdd(LiveodItem*) override {}
  void OnLodResourceRemove(const std::string&) override {}
  QVMeetingManager* target() const { return target_; }

 private:
  QVMeetingManager* target_;
};

class IDocEventOSX final : public IDocEvent {
 public:
  explicit IDocEventOSX(QVMeetingManager* target) : target_(target) {}
  void OnDocJoinConfirm(unsigned char) override {}
  void OnDocOpened(RtDocument*) override {}
  void OnDocClosed(unsigned int) override {}
  void OnDocGotoPage(unsigned int, unsigned int, int) override {}
  void OnDocSavedOnServer(unsigned int, unsigned char, unsigned char) override {}
  void OnDocPageReady(unsigned int, RtPage*) override {}
  void OnDocReceiveAnno(unsigned int, unsigned int, RtAnnoBase*) override {}
  void OnDocRemoveAnno(unsigned int, unsigned int, long long) override {}
  void OnDocRename(unsigned int, const std::string&) override {}
  void OnPageChanged(unsigned int, unsigned int, unsigned int, unsigned int) override {}
  QVMeetingManager* target() const { return target_; }

 private:
  QVMeetingManager* target_;
};

class IQaEventOSX final : public IQaEvent {
 public:
  explicit IQaEventOSX(QVMeetingManager* target) : target_(target) {}
  void OnQaJoinConfirm(int) override {}
  void OnQaSettingUpdate(unsigned char, unsigned char, unsigned char) override {}
  void OnQaQuestion(CQaQuestion*, QA_STATE) override {}
  QVMeetingManager* target() const { return target_; }

 private:
  QVMeetingManager* target_;
};

class IVoteEventOSX final : public IVoteEvent {
 public:
  explicit IVoteEventOSX(QVMeetingManager* target) : target_(target) {}
  void OnVoteJoinConfirm(unsigned char) override {}
  void OnVoteAdd(CVoteGroup*, long long) override {}
  void OnVoteDel(CVoteGroup*, long long) override {}
  void OnVotePublish(CVoteGroup*, long long) override {}
  void OnVotePublishResult(CVoteGroup*, long long) override {}
  void OnVoteSubmit(CVoteGroup*, long long) override {}
  void OnVoteDeadline(CVoteGroup*, long long) override {}
  void OnVotePostUrl(const std::string&, long long) override {}
  void OnCardPublish(int, const std::list<std::pair<int, std::string>>&, int) override {}
  void OnCardResultPublish(int, int, const std::list<std::pair<int, bool>>&) override {}
  void OnCardSubmit(long long, const std::list<int>&) override {}
  void OnCardEnd() override {}
  QVMeetingManager* target() const { return target_; }

 private:
  QVMeetingManager* target_;
};
