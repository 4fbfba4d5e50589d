// The engine's event sinks, one adapter per module. Each turns an engine call into a call of
// the QVMeetingManager handler named like the event, on whatever engine thread called it; none
// takes a lock. The manager creates, registers, unregisters and then destroys them (the engine
// keeps only the pointer). The room adapter also answers the engine's setting queries from the
// user defaults, and the sharing adapter pulls captured frames itself. With no target an
// adapter does nothing and answers 0 (the sharing frame rate -1). The file-transfer adapter is
// made by nobody: the engine's file-transfer events have no sink.
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "engine/include/ft_event.h"
#include "engine/include/routine.h"

// A forward declaration is enough here because the adapters only store the pointer; code that
// calls the manager needs its full definition.
class QVMeetingManager;

class IRoomEventOSX final : public IRoomEvent {
 public:
  // Explicit, so a manager pointer never turns into an adapter unnoticed. The target may be null
  // and is not owned.
  explicit IRoomEventOSX(QVMeetingManager* target) : target_(target) {}
  // Clears only the adapter's own pointer and leaves the manager alone. With no lock, this does
  // not hold back a call already running on an engine thread, so the adapter must be unregistered
  // first.
  ~IRoomEventOSX() { target_ = nullptr; }
  // The engine knows an adapter by its address, so a copy would be a second object that receives
  // no events.
  IRoomEventOSX(const IRoomEventOSX&) = delete;
  IRoomEventOSX& operator=(const IRoomEventOSX&) = delete;

  void OnInit(unsigned char success) override;
  void OnRoomJoin(JoinResult result, long long userId, unsigned char svrFailover) override;
  void OnRoomLeave(LeaveReason reason) override;
  void OnRoomReconnecting() override;
  void OnRoomLock(unsigned char locked) override;
  void OnRoomPublish(const STATE& state) override;
  // The recording events of both receiver interfaces carry only the state; neither has a parameter
  // for recordId or url.
  void OnRoomRecord(const STATE& state, const std::string& recordId, const std::string& url) override;
  void OnRoomData(const std::string& key, long long value) override;
  // The record belongs to the engine and is valid during this call only, so anything kept for
  // later must be copied before returning.
  void OnRoomUserJoin(UserInfo* user) override;
  void OnRoomUserUpdate(UserInfo* user, UserUpdateFlag flag) override;
  void OnRoomUserLeave(long long userId) override;
  void OnRoomBroadcastMsg(const std::string& msg) override;
  void OnRoomRollcall(int seconds) override;
  void OnRoomRollcallAck(long long userId) override;
  void OnRoomHandup(long long userId, const std::string& data) override;
  void OnRoomHanddown(long long userId) override;
  // Only the raw RoomDelegate has a counterpart for this event, as for OnRoomWebLayoutChange; the
  // converted delegate has none.
  void OnRoomSendLog() override;
  void OnRoomPhoneServiceStatus(unsigned char status) override;
  void OnRoomPhoneCallingStatus(const std::string& number, int reason, int status) override;
  // The answer travels back through value, and the type of the caller's variable picks the
  // overload: an int selects this one, a std::string the next. The return types differ too, so
  // keep both in step with the interface.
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
  // These five events end here without touching target_, since neither RoomDelegate nor
  // YWBroadcastDelegate has a matching event.
  void OnLessonTimerPaused(unsigned char) override {}
  void OnRoomLessonTimerStart(unsigned int) override {}
  void OnRoomRollcallAddNotify() override {}
  void OnSetRecordRemindInfo(unsigned char, unsigned char, unsigned int) override {}
  void OnRoomClassAlarm(unsigned int) override {}
  // The engine waits for this answer on its own thread. It corresponds to askBeforeOpeningMedia,
  // where kind 1 is the microphone and 3 the camera: true means the local user is asked first,
  // false lets the engine open the device at once. The 0 given without a target therefore means no
  // question is asked.
  unsigned char OnRoomMediaRequest(int kind, long long requester) override;
  // The arguments come in the opposite order to OnRoomMediaRequest, user before kind. Both are
  // integers, so a swap would compile without an error.
  void OnRoomMediaRefused(long long userId, int kind) override;

 private:
  // Borrowed pointer, read without a lock on engine threads, so the manager must outlive the
  // adapter's registration.
  QVMeetingManager* target_;
};

class IChatEventOSX final : public IChatEvent {
 public:
  explicit IChatEventOSX(QVMeetingManager* target) : target_(target) {}
  ~IChatEventOSX() { target_ = nullptr; }
  IChatEventOSX(const IChatEventOSX&) = delete;
  IChatEventOSX& operator=(const IChatEventOSX&) = delete;
  void OnChatJoinConfirm(unsigned char ok) override;
  void OnChatMyselfEnable(unsigned char enabled) override;
  // The engine passes a modifiable string. ChatDelegate receives it as a pointer, while the
  // converted delegate gets a QString.
  void OnChatEmotionIconUpdate(std::string& icons) override;
  // One engine call stands for what the receivers see as three events: public, panelist and
  // private messages. The sender arrives here as ID, role and name, whereas those events carry a
  // user record.
  void OnChatMessage(long long senderId, unsigned int senderRole, const std::string& senderName, int msgType,
                     const std::string& text, const std::string& richText, const std::string& msgId) override;
  // Withdrawn users and messages have no effect here.
  void OnChatCensor(long long) override {}
  void OnChatCensor(const std::string&) override {}
  // Three trailing operations of this client's declaration, never called by the engine.
  virtual void OnChatWithPersion(UserInfo* user, const std::string& text, const std::string& richText);
  // Without override these are new virtual functions of this class, so a call through an
  // IChatEvent pointer cannot reach them.
  virtual void OnChatWithPanelist(UserInfo* user, const std::string& text, const std::string& richText);
  virtual void OnChatWithPublic(UserInfo* user, const std::string& text, const std::string& richText);

 private:
  QVMeetingManager* target_;
};

class IAsEventOSX final : public IAsEvent {
 public:
  explicit IAsEventOSX(QVMeetingManager* target) : target_(target) {}
  ~IAsEventOSX() { target_ = nullptr; }
  IAsEventOSX(const IAsEventOSX&) = delete;
  IAsEventOSX& operator=(const IAsEventOSX&) = delete;
  void OnAsJoinConfirm(unsigned char ok) override;
  void OnAsBegin(long long ownerId) override;
  // Sharing decode thread.
  void OnAsData(unsigned char* data, unsigned int len, int width, int height) override;
  // Carries no user ID, so a receiver that needs to know whose share ended must remember the ID
  // from OnAsBegin.
  void OnAsEnd() override;
  // Sharing encode thread: copies the desktop capture engine's newest picture (nonzero when one
  // was copied).
  int OnAsCaptureData(std::string& data, int& width, int& height) override;
  // The -1 given without a target differs from the usual 0, so it cannot be mistaken for a rate.
  // An ASDelegate is told of the query, but its answer is not used.
  int OnAsQueryFps() override;
  // Push mode is never enabled.
  int OnAsPushModeBegin(void*) override { return 0; }
  int OnAsPushModeEnd(void*) override { return 0; }
  int OnAsPushModeForceKey(void*) override { return 0; }

 private:
  QVMeetingManager* target_;
};

class IAudioEventOSX final : public IAudioEvent {
 public:
  explicit IAudioEventOSX(QVMeetingManager* target) : target_(target) {}
  ~IAudioEventOSX() { target_ = nullptr; }
  IAudioEventOSX(const IAudioEventOSX&) = delete;
  IAudioEventOSX& operator=(const IAudioEventOSX&) = delete;
  void OnAudioJoinConfirm(unsigned char ok) override;
  void OnAudioMicAvailable(unsigned char available) override;
  void OnAudioMicOpened() override;
  void OnAudioMicClosed() override;
  void OnAudioMicLevel(unsigned short level) override;
  void OnAudioMicVolume(unsigned short volume) override;
  void OnAudioSpeakerAvailable(unsigned char available) override;
  // The loss of the microphone in use is not reported to the application.
  void OnAudioMicCurUnavailable(unsigned char) override {}
  void OnAudioSpeakerOpened() override;
  void OnAudioSpeakerClosed() override;
  void OnAudioSpeakerLevel(unsigned short level) override;
  // This overload names the user the level belongs to, the one above does not; the receivers keep
  // the same pair of overloads.
  void OnAudioSpeakerLevel(unsigned short level, long long userId) override;
  void OnAudioSpeakerVolume(unsigned short volume) override;
  // The converted delegate sees this status as a number: 0 stopped, 1 playing, 2 caching.
  void OnAudioStreamPlayStatus(AudioStreamStatus status) override;

 private:
  QVMeetingManager* target_;
};

class IVideoEventOSX final : public IVideoEvent {
 public:
  explicit IVideoEventOSX(QVMeetingManager* target) : target_(target) {}
  ~IVideoEventOSX() { target_ = nullptr; }
  IVideoEventOSX(const IVideoEventOSX&) = delete;
  IVideoEventOSX& operator=(const IVideoEventOSX&) = delete;
  void OnVideoJoinConfirm(unsigned char ok) override;
  // The odd spelling is the interface's own; with override, correcting it here alone would stop
  // the build.
  void OnVideoCameraAvailiable(unsigned char available) override;
  void OnVideoCameraOpened() override;
  void OnVideoCameraClosed() override;
  // Losing the camera in use is dropped here, and neither video receiver has an event for it.
  void OnVideoCameraCurUnavailiable() override {}
  void OnVideoJoin(UserInfo* user) override;
  void OnVideoLeave(long long userId) override;
  void OnVideoActived(UserInfo* user, unsigned char active) override;
  void OnVideoDisplay(UserInfo* user) override;
  void OnVideoUndisplay(long long userId) override;
  // The converted delegate gets the IDs as decimal texts in the engine's order, so {12, 7} becomes
  // "12", "7". VideoDelegate gets a pointer to the engine's own vector.
  void OnVideoSyncDisplay(unsigned char on, std::vector<long long>& users) override;
  // A video decode thread.
  void OnVideoData4Render(long long userId, int width, int height, unsigned int frameFormat, float displayRatio,
                          void* data, int len) override;
  void OnVideoLayersSizeChanged(int, int, int, int) override {}
  void OnVideoPush2Pexip(long long) override {}
  // A converted delegate may veto the start by answering false; no answer counts as consent. The
  // sink belongs to the engine, and the frame pacer reaches it through a YWCaptureSink wrapper
  // that the bridge makes for each start.
  int OnVideoStartCaptureVideo(IVideoDataSink* sink, const std::string& uniqueName, int width, int height,
                               int fps) override;
  // The engine may free its sink after this stop, so the pacer has to be disarmed under its lock
  // before the call returns.
  int OnVideoStopCaptureVideo() override;
  int OnVideoNumberOfCaptureDevices() override;
  // Both names are handed back through the references. While the collaborator table has no camera
  // engine, the bridge reports no cameras.
  unsigned char OnVideoGetDevice(int index, std::string& shortName, std::string& uniqueName) override;

 private:
  QVMeetingManager* target_;
};

class ILodEventOSX final : public ILodEvent {
 public:
  explicit ILodEventOSX(QVMeetingManager* target) : target_(target) {}
  ~ILodEventOSX() { target_ = nullptr; }
  ILodEventOSX(const ILodEventOSX&) = delete;
  ILodEventOSX& operator=(const ILodEventOSX&) = delete;
  void OnLodJoinConfirm(unsigned char ok) override;
  void OnLodFailed(const std::string& id) override;
  // The item is valid during the call only; the converted receivers get a YWLiveodItemPtr record
  // instead. OnLodFailed and OnLodResourceRemove carry just an ID.
  void OnLodStart(LiveodItem* item) override;
  void OnLodSkip(LiveodItem* item) override;
  void OnLodPause(LiveodItem* item) override;
  void OnLodStop(LiveodItem* item) override;
  void OnLodPlaying(LiveodItem* item) override;
  void OnLodResourceAdd(LiveodItem* item) override;
  void OnLodResourceRemove(const std::string& id) override;

 private:
  QVMeetingManager* target_;
};

class IDocEventOSX final : public IDocEvent {
 public:
  explicit IDocEventOSX(QVMeetingManager* target) : target_(target) {}
  ~IDocEventOSX() { target_ = nullptr; }
  IDocEventOSX(const IDocEventOSX&) = delete;
  IDocEventOSX& operator=(const IDocEventOSX&) = delete;
  void OnDocJoinConfirm(unsigned char ok) override;
  // The document is the engine's and valid during the call only. Converted receivers get a record
  // from the document converter, which yields null when nothing can be made.
  void OnDocOpened(RtDocument* doc) override;
  void OnDocClosed(unsigned int docId) override;
  // The converted delegate takes the page before the document: document 5, page 2 here arrives as
  // didSlideToPage with 2, then 5. The annotation events reverse the pair in the same way.
  void OnDocGotoPage(unsigned int docId, unsigned int pageId, int step) override;
  void OnDocSavedOnServer(unsigned int docId, unsigned char ok, unsigned char savedByMyself) override;
  void OnDocPageReady(unsigned int docId, RtPage* page) override;
  void OnDocReceiveAnno(unsigned int docId, unsigned int pageId, RtAnnoBase* anno) override;
  void OnDocRemoveAnno(unsigned int docId, unsigned int pageId, long long annoId) override;
  // A rename and the engine's page-change report do not reach the application (page changes
  // come through OnDocGotoPage).
  void OnDocRename(unsigned int, const std::string&) override {}
  void OnPageChanged(unsigned int, unsigned int, unsigned int, unsigned int) override {}
  // A trailing operation of this client's declaration, never called by the engine.
  virtual void OnDocReserved() {}

 private:
  QVMeetingManager* target_;
};

class IQaEventOSX final : public IQaEvent {
 public:
  explicit IQaEventOSX(QVMeetingManager* target) : target_(target) {}
  ~IQaEventOSX() { target_ = nullptr; }
  IQaEventOSX(const IQaEventOSX&) = delete;
  IQaEventOSX& operator=(const IQaEventOSX&) = delete;
  // The result is an int here, unlike the other modules' join confirmations, but both receivers
  // get only a bool.
  void OnQaJoinConfirm(int result) override;
  // The enable flag comes last here and in QaDelegate, but first in didSetQaEnabled: 1, 0, 1
  // arrives there as enabled true, autoDispatch true, autoPublish false.
  void OnQaSettingUpdate(unsigned char autoPush, unsigned char autoPublishQuestion, unsigned char qaEnable) override;
  // The questions thread for changes that came from the meeting.
  void OnQaQuestion(CQaQuestion* question, QA_STATE state) override;

 private:
  QVMeetingManager* target_;
};

class IVoteEventOSX final : public IVoteEvent {
 public:
  explicit IVoteEventOSX(QVMeetingManager* target) : target_(target) {}
  ~IVoteEventOSX() { target_ = nullptr; }
  IVoteEventOSX(const IVoteEventOSX&) = delete;
  IVoteEventOSX& operator=(const IVoteEventOSX&) = delete;
  void OnVoteJoinConfirm(unsigned char ok) override;
  // For the group events optUser reaches only VoteDelegate; the converted delegate's events carry
  // the investigation alone.
  void OnVoteAdd(CVoteGroup* group, long long optUser) override;
  void OnVoteDel(CVoteGroup* group, long long optUser) override;
  void OnVotePublish(CVoteGroup* group, long long optUser) override;
  void OnVotePublishResult(CVoteGroup* group, long long optUser) override;
  void OnVoteSubmit(CVoteGroup* group, long long optUser) override;
  void OnVoteDeadline(CVoteGroup* group, long long optUser) override;
  // An exception among the raw events: VoteDelegate also gets the URL as a QString, null when the
  // bytes are not UTF-8.
  void OnVotePostUrl(const std::string& url, long long optUser) override;
  // The converted delegate gets a QMap keyed by the item ID as text, so the engine's order is lost
  // and sorting is textual: "10" comes before "2". The timeout reaches only VoteDelegate.
  void OnCardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout) override;
  void OnCardResultPublish(int type, int totalSubmitted, const std::list<std::pair<int, bool>>& items) override;
  // The converted delegate takes these the other way round, the item IDs as decimal texts first
  // and then the user.
  void OnCardSubmit(long long userId, const std::list<int>& itemIds) override;
  void OnCardEnd() override;
  // The first-to-answer events keep the interface's empty bodies.

 private:
  QVMeetingManager* target_;
};

// Complete but never registered: no SetFtEvent call is made, so the engine drops these events.
class IFileEventOSX final : public IFtEvent {
 public:
  // Registering this adapter would also require the manager to keep it alive and unregister it
  // before destruction, as for the others.
  explicit IFileEventOSX(QVMeetingManager* target) : target_(target) {}
  ~IFileEventOSX() { target_ = nullptr; }
  IFileEventOSX(const IFileEventOSX&) = delete;
  IFileEventOSX& operator=(const IFileEventOSX&) = delete;
  void OnFtJoinConfirm(unsigned char ok) override;
  void OnFtSettingUpdate(unsigned short maxCount, unsigned int maxSingleSize) override;
  // File events have only the raw FileDelegate as receiver, which gets the name as the engine's
  // std::string, valid during the call only.
  void OnFtNewFile(unsigned int fileId, const std::string& fileName, long long fileSize, long long fileOwner) override;
  void OnFtRemoveFile(unsigned int fileId) override;
  void OnFtUploadProgress(unsigned int fileId, float percent) override;
  void OnFtDownloadProgress(unsigned int fileId, float percent) override;

 private:
  QVMeetingManager* target_;
};
