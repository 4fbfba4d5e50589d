// QVMeetingManager: the application's one owner of the conference engine object, from
// RoutineInstance to RoutineRelease. It pumps the engine every 10 ms on the main run loop (also
// inside modal panels and open menus), installs one event adapter per engine module, starts the
// engine from a launch code or a key/value text, joins and leaves, and tears everything down in
// a fixed order through invalidate. Each engine command has a wrapper; each engine event comes
// back through an adapter into a handler that hands the raw event to the module's controller
// and the converted one to the module's delegate.
//
// Work that an engine thread posts to the main thread does not wait for the next tick: the
// engine wakes the manager (any thread), which queues one pump on the main run loop in the
// heartbeat's modes. The tick stays; an engine timer on the main thread due before it gets a
// one-shot pump of its own at its time.
//
// Threads: main thread for everything, except handlers of events the engine raises on its own
// threads (they run there) and the wake (any engine thread; it only queues the pump). The
// recursive lock guards the engine object's creation and teardown only. Wrappers answer false,
// 0 or null, calling nothing, while no engine object exists.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/bridge/engine_declarations.h"
#include "app/bridge/meeting_collaborators.h"
#include "app/bridge/meeting_delegates.h"
#include "app/bridge/yw_extra_init_param.h"
#include "app/bridge/yw_user_info.h"

namespace platform {
class RunLoop;
class Timer;
}  // namespace platform

class QVMeetingManager {
 public:
  static QVMeetingManager* sharedInstance();
  static QVMeetingManager* sharedMeetingManager() { return sharedInstance(); }

  // A manager of its own (tests); the program uses the shared one.
  QVMeetingManager();
  virtual ~QVMeetingManager();
  QVMeetingManager(const QVMeetingManager&) = delete;
  QVMeetingManager& operator=(const QVMeetingManager&) = delete;

  // ---- Engine object, heartbeat and start -------------------------------------------------
  void setLogLevel(int64_t level);
  void redirectLogToFile() {}
  // Makes the engine object and the missing adapters, registering each.
  void checkRoutineInstance();
  void startHeartBeating();
  void stopHeartBeating();
  // One tick of the heartbeat timer `timer`.
  void heartBeat(platform::Timer& timer);
  // Whether a woken pump is queued and not yet run (tests).
  bool hasQueuedWakeBeat() const { return wake_ && wake_->queued.load(); }
  // What the pump caught, after its log line; the program shows nothing of it (tests listen here).
  virtual void alertMessageWithException(const std::exception& /*exception*/) {}
  void connectExtraInitParam(const YWExtraInitParam& param);
  void cachedExtraInitParam(const YWExtraInitParam& param);
  // A null text is not handed to the engine (false, after the heartbeat and adapters are up).
  bool connectBroadcastWithLaunchCode(const QString& launchCode);
  bool connectBroadcastWithKeyValueString(const QString& keyValueString);
  bool join();
  bool leaveAndShouldTerminateBroadcast(bool terminate);
  void invalidate();

  bool isInvalidate() const { return isInvalidate_; }
  IRoutine* routine() const { return mRoutine; }
  bool hasHeartBeatTimer() const { return mTimer != nullptr; }
  std::recursive_mutex& lock() { return lock_; }

  // ---- Delegates (weak) and controllers (strong) ------------------------------------------
  // A delegate is a QObject that also derives from the module's delegate class. Setting one
  // makes the engine object and that module's adapter; setting nullptr only clears it.
  void setBroadcastDelegate(QObject* delegate);
  void setChatDelegate(QObject* delegate);
  void setStreamDelegate(QObject* delegate);
  void setAudioDelegate(QObject* delegate);
  void setVideoDelegate(QObject* delegate);
  void setLodDelegate(QObject* delegate);
  void setDocumentDelegate(QObject* delegate);
  void setQuestionDelegate(QObject* delegate);
  void setInvestigationDelegate(QObject* delegate);
  QObject* broadcastDelegate() const { return broadcastDelegate_; }
  QObject* chatDelegate() const { return chatDelegate_; }
  QObject* streamDelegate() const { return streamDelegate_; }
  QObject* audioDelegate() const { return audioDelegate_; }
  QObject* videoDelegate() const { return videoDelegate_; }
  QObject* lodDelegate() const { return lodDelegate_; }
  QObject* documentDelegate() const { return documentDelegate_; }
  QObject* questionDelegate() const { return questionDelegate_; }
  QObject* investigationDelegate() const { return investigationDelegate_; }

  std::shared_ptr<RoomDelegate> roomController;
  std::shared_ptr<ChatDelegate> chatController;
  std::shared_ptr<ASDelegate> asController;
  std::shared_ptr<AudioDelegate> audioController;
  std::shared_ptr<VideoDelegate> videoController;
  std::shared_ptr<LodDelegate> lodController;
  std::shared_ptr<DocDelegate> docController;
  std::shared_ptr<QaDelegate> qaController;
  std::shared_ptr<VoteDelegate> voteController;
  std::shared_ptr<FileDelegate> fileController;

  // ---- Room command wrappers ----------------------------------------------------------------
  bool Init(const std::string& launchCode);
  bool InitWithParam(const std::string& keyValueString);
  void SetExtraInitParam(ExtraInitParam* param);
  bool Join();
  bool Leave(bool close);
  bool Leave() { return Leave(false); }
  bool RoomIDCGetList(std::vector<IDCInfo>& list);
  bool RoomIDCGetCurrent(std::string& idcId);
  bool RoomIDCSetCurrent(const std::string& idcId);
  bool RoomLock(bool lock);
  bool RoomPublish(STATE state);
  uint32_t RoomPublishTime();
  bool RoomRecord(STATE state);
  bool RoomSetData(const std::string& key, int64_t value);
  bool RoomGrantHost(int64_t userId);
  bool RoomGrantPresentor(int64_t userId);
  bool RoomOpenUserAudio(int64_t userId);
  bool RoomCloseUserAudio(int64_t userId);
  bool RoomOpenUserVideo(int64_t userId);
  bool RoomCloseUserVideo(int64_t userId);
  bool RoomSetUserTopmost(int64_t userId, bool top);
  bool RoomInvateUserAudio(int64_t userId, bool on);
  bool RoomInactivateUserAudio(int64_t userId) { return RoomInvateUserAudio(userId, false); }
  bool RoomRename(int64_t userId, const std::string& name, const std::string& userData);
  bool RoomRename(int64_t userId, const std::string& name) { return RoomRename(userId, name, std::string()); }
  bool RoomUpgradeUserClient(int64_t userId);
  bool RoomEjectUser(int64_t userId, bool blockIp);
  bool RoomEjectUser(int64_t userId) { return RoomEjectUser(userId, false); }
  bool RoomNotifyBroadcastMsg(const std::string& text, bool buffer);
  bool RoomRollcall(int seconds);
  bool RoomRollcallAck();
  bool RoomSaveRollcallResult();
  bool RoomHandup(const std::string& data);
  bool RoomHanddown(bool all);
  bool RoomHanddown() { return RoomHanddown(false); }
  bool RoomCallPhone(const std::string& number);
  bool RoomCancelCalling(const std::string& number);
  int RoomDetectToken();
  bool RoomGetToken(int token);
  bool RoomReleaseToken();
  bool RoomSetWebLayout(int layout);
  bool RoomPushUserList2Web(bool push);
  bool RoomPushUserQuantity2Web(bool push);
  uint32_t RoomGetFakeUserBaseQuantity();
  bool RoomSetFakeUserBaseQuantity(uint32_t quantity);

  // ---- Room event handlers (called by the room adapter) ----------------------------------------
  void OnInit(bool success);
  void OnRoomJoin(int result, int64_t userId, bool svrFailover);
  void OnRoomLeave(int reason);
  void OnRoomReconnecting();
  void OnRoomLock(bool locked);
  void OnRoomPublish(const STATE* state);
  void OnRoomRecord(const STATE* state);
  void OnRoomData(const std::string& key, int64_t value);
  void OnRoomUserJoin(UserInfo* user);
  void OnRoomUserUpdate(UserInfo* user, int flag);
  void OnRoomUserLeave(int64_t userId);
  void OnRoomBroadcastMsg(const std::string& text);
  void OnRoomRollcall(int seconds);
  void OnRoomRollcallAck(int64_t userId);
  void OnRoomHandup(int64_t userId, const std::string& data);
  void OnRoomHanddown(int64_t userId);
  // True when the room delegate asks the local user before the microphone (kind 1) or camera
  // (kind 3) opens for requester; the engine then leaves it closed.
  bool OnRoomMediaRequest(int kind, int64_t requester);
  void OnRoomMediaRefused(int64_t userId, int kind);
  void OnRoomSendLog();
  void OnRoomPhoneServiceStatus(bool on);
  void OnRoomPhoneCallingStatus(const std::string& number, int reason, int status);
  bool OnSettingQuery(const std::string& key, int value);
  bool OnSettingQuery(const std::string& key, std::string* value);
  bool OnSettingSet(const std::string& key, int value);
  bool OnSettingSet(const std::string& key, const std::string& value);
  void OnUpgradeNotify(const std::string& url);
  // The engine's "launch.failed" text for a launch that ended on an update offered over plain http.
  static QString launchFailedUpdateNotHttps();
  void OnNetworkReport(uint8_t level);
  void OnNetworkBandwidth(uint32_t bpsSend, uint32_t bpsRecv);
  void OnLottery(uint8_t type, const std::string& userList);
  void OnRoomWebLayoutChange(int layout);
  void OnRoomPushUserList2WebChange(bool on);
  void OnRoomPushUserQuantity2WebChange(bool on);

  // ---- Audio wrappers and handlers ------------------------------------------------------------
  bool AudioOpenMic();
  bool AudioCloseMic();
  bool AudioOpenSpeaker();
  bool AudioCloseSpeaker();
  bool AudioMuteMic(bool mute);
  bool AudioIsMicMute();
  bool AudioMuteSpeaker(bool mute);
  bool AudioIsSpeakerMute();
  uint16_t AudioGetMicVolume();
  bool AudioSetMicVolume(uint16_t volume);
  uint16_t AudioGetSpeakerVolume();
  bool AudioSetSpeakerVolume(uint16_t volume);
  bool AudioStreamPlay(const std::string& stream, const std::string& streamType, bool notifyOther,
                       const std::string& localCachingPath);
  bool AudioStreamStop();

  void OnAudioJoinConfirm(bool ok);
  void OnAudioMicAvailable(bool available);
  void OnAudioMicOpened();
  void OnAudioMicClosed();
  void OnAudioMicLevel(uint16_t level);
  void OnAudioMicVolume(uint16_t volume);
  void OnAudioSpeakerAvailable(bool available);
  void OnAudioSpeakerOpened();
  void OnAudioSpeakerClosed();
  void OnAudioSpeakerLevel(uint16_t level);
  void OnAudioSpeakerLevel(uint16_t level, int64_t userId);
  void OnAudioSpeakerVolume(uint16_t volume);
  void OnAudioStreamPlayStatus(int32_t status);

  // ---- Video wrappers, handlers and the engine's camera requests ----------------------------------
  bool VideoOpenCamera();
  bool VideoCloseCamera();
  bool VideoDisplayVideo(int64_t userId);
  bool VideoUndisplayVideo(int64_t userId);
  bool VideoActive(int64_t userId, bool active);
  bool VideoSetSyncDisplay(bool on);
  bool VideoSetParam(int64_t userId, int width, int height, int fps, int qpType);
  bool VideoGetParam(int64_t userId, int* width, int* height, int* fps, int* qpType);

  void OnVideoJoinConfirm(int32_t ok);  // its low byte
  void OnVideoCameraAvailiable(bool available);
  void OnVideoCameraOpened();
  void OnVideoCameraClosed();
  void OnVideoJoin(UserInfo* user);
  void OnVideoLeave(int64_t userId);
  void OnVideoActived(UserInfo* user, bool active);
  void OnVideoDisplay(UserInfo* user);
  void OnVideoUndisplay(int64_t userId);
  void OnVideoSyncDisplay(bool on, std::vector<long long>* users);
  // A video decode thread: the raw controller, then the renderer (which copies the bytes).
  void OnVideoData4Render(int64_t userId, int width, int height, uint32_t frameFormat, float displayRatio,
                          void* data, int len);
  // The engine's capture requests, on the engine thread that makes them. The sink stays the
  // engine's; the pacer is armed with a sink of ours over it until the stop request (or a start
  // that answers false) disarms it under the pacer's lock.
  bool OnVideoStartCaptureVideo(IVideoDataSink* sink, const std::string* uniqueName, int width, int height,
                                int fps);
  bool OnVideoStopCaptureVideo();
  int OnVideoNumberOfCaptureDevices();
  bool OnVideoGetDevice(int index, std::string* shortName, std::string* uniqueName);
  // The camera to capture from ("save.video.uniqueName", else the first camera), or null.
  QString getCurrentSelectUniqueName();

  // ---- Chat wrappers and handlers ------------------------------------------------------------
  // Each sent message gets a fresh message ID.
  bool ChatWithPublic(const std::string& text, const std::string& richText);
  bool ChatWithPanelist(const std::string& text, const std::string& richText);
  bool ChatWithPersion(const std::string& text, const std::string& richText, int64_t userId);
  bool ChatEnable(int64_t userId, bool enable);
  // The text is the inner text of the last <span> element of `text` (none: no text).
  static YWChatMessagePtr ChatMessageWithText(const std::string& text, const std::string& richText);

  void OnChatJoinConfirm(bool ok);
  void OnChatMyselfEnable(bool enabled);
  void OnChatEmotionIconUpdate(std::string* icons);
  // The message's send time comes from its ID when the sender made a time-ordered one.
  void OnChatMessage(int64_t senderId, const std::string& userName, int msgType, const std::string& msg,
                     const std::string& rich, const std::string& msgId = {});
  void OnChatWithPublic(UserInfo* user, const std::string& msg, const std::string& rich);
  void OnChatWithPersion(UserInfo* user, const std::string& msg, const std::string& rich);
  void OnChatWithPanelist(UserInfo* user, const std::string& msg, const std::string& rich);

  // ---- Document wrappers and handlers ----------------------------------------------------------
  RtDocument* DocGetCurrentDoc();
  RtDocument* DocOpen(const std::string& path);
  bool DocRemoteOpen(const std::string& path);
  bool DocNewWhiteboard(const std::string& name, bool createOnce);
  bool DocClose(uint32_t docId) { return DocClose(docId, false); }
  bool DocClose(uint32_t docId, bool deleteOnServer);
  bool DocGotoPage(uint32_t docId, uint32_t pageId, bool sync2other);
  bool DocGotoAnimation(uint32_t docId, uint32_t pageId, int step, bool sync2other);
  bool DocSaveToServer(uint32_t docId);
  bool DocAddAnnotation(uint32_t docId, uint32_t pageId, RtAnnoBase* anno);
  bool DocRemoveAnnotation(uint32_t docId, uint32_t pageId, RtAnnoBase* anno);
  bool DocRemoveAllAnnotation(uint32_t docId, uint32_t pageId);
  bool DocTranslateBegin(uint32_t docId);
  bool DocTranslataData(uint32_t docId, uint32_t pageHandle, uint32_t pageWidth, uint32_t pageHeight, int bitCount,
                        std::string* titleText, std::string* fullText, std::string* aniCfg, std::string* pageComment,
                        std::string* data);
  bool DocTranslateEnd(uint32_t docId, bool success);

  // Each goes to the document manager first, then the controller, then the delegate.
  void OnDocJoinConfirm(bool ok);
  void OnDocOpened(RtDocument* doc);
  void OnDocClosed(uint32_t docId);
  void OnDocGotoPage(uint32_t docId, uint32_t pageId, int step);
  void OnDocGotoAnimation(uint32_t docId, uint32_t pageId, int step);
  void OnDocSavedOnServer(uint32_t docId, bool ok, bool savedByMyself);
  void OnDocPageReady(uint32_t docId, RtPage* page);
  void OnDocReceiveAnno(uint32_t docId, uint32_t pageId, RtAnnoBase* anno);
  void OnDocRemoveAnno(uint32_t docId, uint32_t pageId, int64_t annoId);

  // ---- Desktop sharing wrappers and handlers ---------------------------------------------------
  bool AsBegin() { return AsBegin(false); }
  bool AsBegin(bool flag);
  bool AsEnd();
  bool AsForceKey();

  void OnAsJoinConfirm(bool ok);
  void OnAsBegin(int64_t userId);
  // Sharing decode thread.
  void OnAsData(unsigned char* data, uint32_t len, int width, int height);
  void OnAsEnd();
  // Sharing encode thread: the desktop capture engine's rate (-1, the engine's default, without one).
  int OnAsQueryFps();
  // Answered by the controller only (the adapter pulls frames itself).
  bool OnAsCaptureData(std::string* data, int* width, int* height);

  // ---- Questions wrappers and handlers ---------------------------------------------------------
  bool QaAddQuestion(const std::string& question);
  bool QaAddAnswer(const std::string& questionId, const std::string& answerContent);
  bool QaPublish(const std::string& questionId, bool publish);
  bool QaPush2Panelist(const std::string& questionId);
  bool QaAssign2Panelist(const std::string& questionId, int64_t userId);
  bool QaSetReplyByVoice(const std::string& questionId, bool replyByVoice);
  bool QaNowReplyingByVoice(const std::string& questionId, bool nowReplying);
  bool QaNowReplyingByText(const std::string& questionId, uint32_t duration);
  bool QaSetState(bool autoDispatch, bool autoPublishQuestion, bool qaEnable);
  // 1 makes the engine ignore the question history the meeting sends after this call.
  int64_t qaHistoryMode() const { return qaHistoryMode_; }
  void setQaHistoryMode(int64_t mode);

  void OnQaJoinConfirm(int32_t result);  // its low byte
  void OnQaSettingUpdate(bool autoDispatch, bool autoPublishQuestion, bool qaEnable);
  // The questions thread for changes that came from the meeting.
  void OnQaQuestion(CQaQuestion* question, int32_t state);

  // ---- Vote and answer-card wrappers and handlers -----------------------------------------------
  bool VoteAdd(CVoteGroup* group);
  bool VoteDel(const std::string& voteId);
  bool VotePublish(const std::string& voteId, bool forceAnswer);
  bool VotePublishResult(const std::string& voteId);
  bool VoteSubmit(const std::string& voteId, const std::list<CVoteResultItem>& answers);
  bool VoteDeadline(const std::string& voteId);
  bool VoteAddThirdUrl(const std::string& url);
  bool VoteImport(const std::string& voteText);
  bool VoteExport(std::string* out);
  bool CardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout);
  bool CardPublishResult(const std::list<int>& correctIds);
  bool CardSubmit(const std::list<int>& itemIds);
  bool CardEnd();

  void OnVoteJoinConfirm(bool ok);
  void OnVoteAdd(CVoteGroup* group, int64_t optUser);
  void OnVoteDel(CVoteGroup* group, int64_t optUser);
  void OnVotePublish(CVoteGroup* group, int64_t optUser);
  void OnVotePublishResult(CVoteGroup* group, int64_t optUser);
  void OnVoteSubmit(CVoteGroup* group, int64_t optUser);
  void OnVoteDeadline(CVoteGroup* group, int64_t optUser);
  void OnVotePostUrl(const QString& url, int64_t optUser);
  void OnCardPublish(int type, const std::list<std::pair<int, std::string>>* items, int timeout);
  void OnCardResultPublish(int type, int totalSubmitted, const std::list<std::pair<int, bool>>* items);
  void OnCardSubmit(int64_t userId, const std::list<int>* itemIds);
  void OnCardEnd();

  // ---- Media-on-demand wrappers and handlers ------------------------------------------------------
  bool LodStart(const std::string& id, uint32_t time, int32_t playTimes);
  bool LodSkip(const std::string& id, uint32_t time);
  bool LodStop(const std::string& id);
  bool LodPause(const std::string& id);
  bool LodAdd(const std::string& name, const std::string& url);
  bool LodRemove(const std::string& id);
  // These two answer true whatever the engine answers (false only without an engine object).
  bool LodGetPlayParam(int* width, int* height, int* fps, bool* wideRate);
  bool LodSetPlayParam(int width, int height, int fps, bool wideRate);

  // Each goes to the media manager first, then the controller, then the delegate.
  void OnLodJoinConfirm(bool ok);
  void OnLodFailed(const std::string& id);
  void OnLodStart(LiveodItem* item);
  void OnLodSkip(LiveodItem* item);
  void OnLodPause(LiveodItem* item);
  void OnLodStop(LiveodItem* item);
  void OnLodPlaying(LiveodItem* item);
  void OnLodResourceAdd(LiveodItem* item);
  void OnLodResourceRemove(const std::string& id);

  // ---- File-transfer wrappers and handlers (nothing registers their adapter) ----------------------
  bool FtUploadFile(const std::string& path);
  bool FtCancelUpload(uint32_t fileId);
  bool FtDownloadFile(uint32_t fileId, const std::string& filePath);
  bool FtCancelDownload(uint32_t fileId);
  bool FtRemoveFile(uint32_t fileId);

  void OnFtJoinConfirm(bool ok);
  void OnFtSettingUpdate(uint16_t maxCount, uint32_t maxSingleSize);
  void OnFtNewFile(uint32_t fileId, const std::string& fileName, int64_t fileSize, int64_t fileOwner);
  void OnFtRemoveFile(uint32_t fileId);
  void OnFtUploadProgress(uint32_t fileId, float percent);
  void OnFtDownloadProgress(uint32_t fileId, float percent);

  // ---- High-level meeting operations ------------------------------------------------------
  bool setStatus(int64_t status);
  bool setRoomLock(bool isLock);
  uint32_t broadcastRunningTime();
  bool setRecordingStatus(int64_t status);
  bool setBroadcastInfo(const QString& key, int64_t value);
  bool activateUserMicrophone(int64_t userID);
  bool inactivateUserMicrophone(int64_t userID);
  bool activateUserCamera(int64_t userID);
  bool inactivateUserCamera(int64_t userID);
  // The local user's refusal of requester's request to open its microphone (kind 1) or camera (3).
  bool refuseUserMedia(int64_t requester, int64_t kind);
  bool ejectUser(int64_t userID);
  bool inviteWebUser(int64_t userID, bool toActivateMicrophone);
  bool checkinCountDownFrom(int32_t seconds);
  bool handUp(const QString& extraData);
  bool handDown();
  bool handAllDown();
  bool checkin();
  bool changeRoomHostWithUserID(int64_t userID);
  bool changeRoomPresentorWithUserID(int64_t userID);
  bool setNameWithUserID(int64_t userID, const QString& name);
  bool setNameWithUserID(int64_t userID, const QString& name, const QString& strData);
  bool setStrUserDataWithUserID(int64_t userID, const QString& strData);
  // An empty list leaves *list as nullopt (no array); without engine *list is untouched.
  bool getIDCList(std::optional<QList<YWIDCInfoPtr>>* list);
  // A null text when the engine names none.
  bool getCurrentIDC(QString* idcID);
  bool setCurrentIDC(const QString& idcID);
  bool callPhoneNumber(const QString& number);
  bool cancelCallPhoneNumber(const QString& number);
  // Audio.
  bool activateMicrophone();
  bool inactivateMicrophone();
  bool activateSpeaker();  // clears the engine's play-out buffer first, engine object or not
  bool inactivateSpeaker();
  bool muteMicrophone(bool mute);
  bool isMicrophoneMute();
  bool muteSpeaker(bool mute);
  bool isSpeakerMute();
  int64_t microphoneVolume();
  bool setMicrophoneVolume(int64_t volume);  // the low 16 bits
  int64_t speakerVolume();
  bool setSpeakerVolume(int64_t volume);
  // Video.
  bool activateCamera();
  bool inactivateCamera();
  bool displayVideo(int64_t userID);
  bool undisplayVideo(int64_t userID);
  bool setVideo(int64_t userID, bool active);
  // Documents. IDs are the engine's 32-bit ones.
  YWDocDocumentPtr openDocumentForPath(const QString& filePath);
  bool openRemoteDocumentForPath(const QString& filePath);
  bool createWhiteboardWithDocmentName(const QString& name, bool once);
  bool gotoDocumentWithDocumentId(uint32_t docId, uint32_t pageId, bool sync2Other);
  bool documentGotoAnimationWithDocumentId(uint32_t docId, uint32_t pageId, int32_t step, bool sync2Other);
  bool saveDocumentToServerWithDocumentId(uint32_t docId);
  bool closeDocumentWithDocumentId(uint32_t docId, bool deleteOnServer);
  // The annotation's engine object (annoPtr); answers false when it has none.
  bool addAnnotationWithDocumentId(uint32_t docId, uint32_t pageId, const YWAnnoBasePtr& annotation);
  bool removeAnnotationWithDocumentId(uint32_t docId, uint32_t pageId, const YWAnnoBasePtr& annotation);
  // The record made into a new engine annotation (yw_doc_converter.cpp), handed to the engine,
  // then deleted: the engine's ID, or -1 when it has no engine form or the engine refuses.
  int64_t addAnnotationRecord(uint32_t docId, uint32_t pageId, const YWAnnoBase& annotation);
  // False when the engine refuses; a record without an engine form sends nothing and answers true.
  bool removeAnnotationRecord(uint32_t docId, uint32_t pageId, const YWAnnoBase& annotation);
  bool removeAllAnnotationWithDocumentId(uint32_t docId, uint32_t pageId);
  YWDocDocumentPtr getCurrentDocument();
  // Questions.
  bool askQuestion(const QString& question);
  bool answerQuestion(const QString& questionID, const QString& answer);
  bool setQuestion(const QString& questionID, bool publish);
  // Chat; a null message sends two empty texts.
  bool sendMessageToPublic(const YWChatMessagePtr& message);
  bool sendMessageToPanelist(const YWChatMessagePtr& message);
  bool sendMessageToPrivate(const YWChatMessagePtr& message, int64_t userID);
  bool sendMessage(const YWChatMessagePtr& message, int64_t toUser);
  bool setUser(int64_t userID, bool chatEnabled);
  // Votes.
  bool submitInvestigation(const QString& investigationID, const QList<YWInvestigationMyAnswerPtr>& answers);
  // Engine look-ups, lottery and privileges. The pointers stay the engine's.
  UserInfo* GetUserInfoByID(int64_t userID);
  UserInfo* GetMyUserInfo();
  bool LotteryBegin();
  bool LotteryEnd(const std::string& result);
  bool LotteryCancel();
  bool InitPrvgFromXml(const std::string& xml);
  YWUserInfoPtr getMyUserInfo();
  YWUserInfoPtr getUserInfoByID(int64_t userID);
  bool setPrivilegeFromXml(const QString& xmlStream);

 private:
  enum class Module { Room, Chat, As, Audio, Video, Lod, Doc, Qa, Vote };
  // Makes and registers the module's adapter when it has none (the engine object exists).
  void ensureAdapter(Module module);
  void makeRoutine();
  bool connect(const QString& text, bool launchCode);
  YWBroadcastDelegate* roomDelegate() const;
  // The module's delegate when it answers the module's events.
  template <typename Delegate>
  static Delegate* delegateOf(const QPointer<QObject>& object) {
    return dynamic_cast<Delegate*>(object.data());
  }
  // One engine call: fallback without an engine object, else the answer as a truth value.
  template <typename... Params, typename... Args>
  bool routineBool(BOOL (IRoutine::*operation)(Params...), Args&&... args) {
    return mRoutine != nullptr && (mRoutine->*operation)(std::forward<Args>(args)...) != 0;
  }
  // Arms (start) or disarms the pacer with `sink` under its lock; the sink it held is freed after.
  void armCameraRender(std::unique_ptr<YWCaptureSink> sink, bool start);
  void lodEvent(LiveodItem* item, void (YWLodManagerBase::*toManager)(const YWLiveodItemPtr&),
                void (LodDelegate::*toController)(QVMeetingManager*, LiveodItem*),
                void (YWBroadcastLodDelegate::*toDelegate)(QVMeetingManager*, const YWLiveodItemPtr&),
                int64_t setBits, int64_t clearBits);
  void voteEvent(CVoteGroup* group, int64_t optUser,
                 void (VoteDelegate::*toController)(QVMeetingManager*, CVoteGroup*, int64_t),
                 void (YWBroadcastInvestigationDelegate::*toDelegate)(QVMeetingManager*, const YWInvestigationPtr&));
  void chatMessage(UserInfo* user, const std::string& msg, const std::string& rich,
                   void (ChatDelegate::*toController)(QVMeetingManager*, UserInfo*, const std::string&,
                                                      const std::string&),
                   void (YWBroadcastChatDelegate::*toDelegate)(QVMeetingManager*, const YWChatMessagePtr&,
                                                               const YWUserInfoPtr&));
  int64_t localUserID();

  bool isInvalidate_ = true;
  IRoutine* mRoutine = nullptr;
  IRoomEventOSX* mRoomEvent = nullptr;
  IDocEventOSX* mDocEvent = nullptr;
  IAudioEventOSX* mAudiomEvent = nullptr;
  IVideoEventOSX* mVideoEvent = nullptr;
  IAsEventOSX* mAsEvent = nullptr;
  ILodEventOSX* mLodEvent = nullptr;
  IQaEventOSX* mQaEvent = nullptr;
  IVoteEventOSX* mVoteEvent = nullptr;
  IChatEventOSX* mChatEvent = nullptr;
  std::shared_ptr<platform::Timer> mTimer;
  platform::RunLoop* timerRunLoop = nullptr;
  QString timerRunLoopMode;
  bool pumping_ = false;
  // The engine's wake: made by startHeartBeating, handed to the engine as the context, dropped
  // by stopHeartBeating after the engine let go of it. `queued` (any thread) keeps to one the
  // pumps queued at a time; the main run loop's performs hold it weakly, and `manager` is read
  // on the main thread only.
  struct WakeBeat {
    std::atomic<bool> queued{false};
    QVMeetingManager* manager = nullptr;
    platform::RunLoop* loop = nullptr;
    std::weak_ptr<WakeBeat> self;
  };
  static void engineWoke(void* context);
  void pumpEngine();
  // After a pump: a one-shot pump for the engine's next timer when it is due before the tick.
  void scheduleDuePump();
  static constexpr int kHeartBeatMs = 10;
  std::shared_ptr<platform::Timer> dueTimer_;
  bool duePending_ = false;
  int64_t dueAtNs_ = 0;
  std::shared_ptr<WakeBeat> wake_;
  int64_t qaHistoryMode_ = 0;
  // The sink of ours over the engine's capture sink that the pacer holds (owned).
  std::unique_ptr<YWCaptureSink> captureSink_;
  std::recursive_mutex lock_;

  QPointer<QObject> broadcastDelegate_;
  QPointer<QObject> chatDelegate_;
  QPointer<QObject> streamDelegate_;
  QPointer<QObject> audioDelegate_;
  QPointer<QObject> videoDelegate_;
  QPointer<QObject> lodDelegate_;
  QPointer<QObject> documentDelegate_;
  QPointer<QObject> questionDelegate_;
  QPointer<QObject> investigationDelegate_;
};
