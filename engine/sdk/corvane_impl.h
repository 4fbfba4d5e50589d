// CorvaneImpl: the engine facade behind IRoutine, one per process (Singleton<CorvaneImpl>,
// made by RoutineInstance, deleted by RoutineRelease). It is the launch reader, holds the twelve
// application sinks (not owned) and forwards every engine event to them, offers the setting
// channel to the engine's parts, and hands the application's commands to the room and the
// meeting modules. The room and the modules are later layers: they reach the facade through
// SetRoomPort and SetModuleHooks; until a callee exists its operations answer failure and say
// so once in the log.
//
// Threads: engine main thread only (the thread that calls YwHeartBeat), except the forwarders
// that the sharing and video threads call (OnAsCaptureData, OnAsQueryFps, OnAsData,
// OnVideoData4Render), which only read a sink pointer. No locks.
#pragma once

#include <list>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/include/routine.h"
#include "engine/sdk/as_port.h"
#include "engine/sdk/audio_port.h"
#include "engine/sdk/chat_port.h"
#include "engine/sdk/doc_port.h"
#include "engine/sdk/ft_port.h"
#include "engine/sdk/lod_port.h"
#include "engine/sdk/vote_port.h"
#include "engine/sdk/room_port.h"
#include "engine/sdk/video_port.h"
#include "engine/sdk/web_launch_parser.h"

class CorvaneImpl : public IRoutine, public WebLaunchParser {
 public:
  CorvaneImpl();
  virtual ~CorvaneImpl();

  // The room and the modules announce themselves here (null withdraws); not owned.
  void SetRoomPort(IRoomPort* room) { m_pRoom = room; }
  void SetModuleHooks(IModuleHooks* hooks) { m_pModules = hooks; }
  IRoomEvent* GetRoomEvent() const { return m_pIRoomEvent; }

  // Start, sinks and background (slots 0 to 18).
  BOOL Init(const std::string& launchCode) override;
  BOOL InitWithParam(const std::string& iniText) override;
  BOOL InitWithParam(const std::string& webApiUrl, LONGLONG siteId, const std::string& eventId,
                     LONGLONG userId) override;
  void SetExtraInitParam(ExtraInitParam* param) override;
  BOOL Join() override;
  BOOL Leave(BOOL bClosed) override;
  void SetChatEvent(IChatEvent* sink) override;
  void SetRoomEvent(IRoomEvent* sink) override;
  void SetDocEvent(IDocEvent* sink) override;
  void SetAuidoEvent(IAudioEvent* sink) override;
  void SetLodEvent(ILodEvent* sink) override;
  void SetVideoEvent(IVideoEvent* sink) override;
  void SetVoteEvent(IVoteEvent* sink) override;
  void SetFtEvent(IFtEvent* sink) override;
  void SetAsEvent(IAsEvent* sink) override;
  void SetQaEvent(IQaEvent* sink) override;
  void SetHongbaoEvent(IHongbaoEvent* sink) override;
  void SetMedalPraiseEvent(IMedalPraiseEvent* sink) override;
  BOOL RoomToBackground(BOOL back) override;
  // Room state and user control (slots 19 to 68).
  BOOL RoomLock(BOOL lock) override;
  BOOL RoomPublish(STATE state) override;
  DWORD RoomPublishTime() override;
  BOOL RoomRecord(STATE state) override;
  BOOL RoomSetData(const std::string& key, LONGLONG value) override;
  BOOL RoomOpenUserAudio(LONGLONG userId) override;
  BOOL RoomCloseUserAudio(LONGLONG userId) override;
  BOOL RoomOpenUserVideo(LONGLONG userId) override;
  BOOL RoomCloseUserVideo(LONGLONG userId) override;
  BOOL RoomSetUserTopmost(LONGLONG userId, BOOL top) override;
  BOOL RoomEjectUser(LONGLONG userId, BOOL blockIp) override;
  BOOL RoomUpgradeUserClient(LONGLONG userId) override;
  BOOL RoomInvateUserAudio(LONGLONG userId, BOOL bOn) override;
  BOOL RoomInvateUserVideo(LONGLONG userId, BOOL bOn) override;
  BOOL RoomInvateUserAudioVideo(LONGLONG userId, BOOL bOn) override;
  BOOL RoomHandup(const std::string& data) override;
  BOOL RoomHanddown(BOOL all) override;
  BOOL RoomRollcall(int seconds) override;
  BOOL RoomRollcallAck() override;
  BOOL IsRollCalling() override;
  BOOL RollCallStart(DWORD seconds) override;
  BOOL RollCallOver() override;
  BOOL RoomSaveRollcallResult() override;
  BOOL PushNotSignRollcall(std::set<LONGLONG> userIds) override;
  BOOL RoomRename(LONGLONG userId, const std::string& name, const std::string& userData) override;
  BOOL RoomIDCGetList(std::vector<IDCInfo>& list) override;
  BOOL RoomIDCGetCurrent(std::string& idcId) override;
  BOOL RoomIDCSetCurrent(const std::string& idcId) override;
  LONGLONG RoomDetectToken() override;
  BOOL RoomGetToken(ROOM_TOKEN token) override;
  BOOL RoomReleaseToken() override;
  BOOL RoomGrantHost(LONGLONG userId) override;
  BOOL RoomGrantPresentor(LONGLONG userId) override;
  BOOL RoomSetWebLayout(RT_WEB_LAYOUT layout) override;
  BOOL RoomSetFakeUserBaseQuantity(DWORD quantity) override;
  DWORD RoomGetFakeUserBaseQuantity() override;
  BOOL RoomSetFakeUserBaseAlg(DWORD base, int algorithm) override;
  BOOL RoomGetFakeUserBaseAlg(DWORD& base, int& algorithm) override;
  BOOL RoomPushUserQuantity2Web(BOOL push) override;
  BOOL RoomPushUserList2Web(BOOL push) override;
  BOOL RoomNotifyBroadcastMsg(const std::string& msg, BOOL flag) override;
  BOOL RoomCallPhone(const std::string& number) override;
  BOOL RoomCancelCalling(const std::string& number) override;
  BOOL RoomStartLessonTimer() override;
  DWORD RoomGetLessonTime() override;
  BOOL PauseLessonTimer() override;
  BOOL ResumeLessonTimer() override;
  BOOL IsLessonTimerPaused() override;
  DWORD RoomGetSvrTime() override;
  BOOL RoomClassAlarm() override;
  // Documents (slots 69 to 86).
  RtDocument* DocOpen(const std::string& path) override;
  RtDocument* DocOpen_server(const std::string& path) override;
  BOOL DocRemoteOpen(const std::string& path, const std::string& description) override;
  BOOL DocRemoteOpen(const std::string& path, const std::string& description, int kind) override;
  BOOL DocNewWhiteboard(const std::string& name, BOOL once) override;
  BOOL DocGotoPage(DWORD docId, DWORD pageId, BOOL sync) override;
  BOOL DocGotoAnimation(DWORD docId, DWORD pageId, int step, BOOL sync) override;
  BOOL DocSaveToServer(DWORD docId) override;
  BOOL DocClose(DWORD docId, BOOL deleteOnServer) override;
  BOOL DocAddAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno) override;
  BOOL DocAddAnnotationEx(DWORD docId, DWORD pageId, RtAnnoBase* anno) override;
  BOOL DocRemoveAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno) override;
  BOOL DocRemoveAllAnnotation(DWORD docId, DWORD pageId) override;
  BOOL DocTranslateBegin(DWORD docId) override;
  BOOL DocTranslataData(DWORD docId, DWORD pageHandle, DWORD width, DWORD height, int bitCount,
                        std::string& title, std::string& fullText, std::string& aniConfig,
                        std::string& comment, std::string& pageData) override;
  BOOL DocTranslateEnd(DWORD docId, BOOL success) override;
  RtDocument* DocGetCurrentDoc() override;
  BOOL DocRename(DWORD docId, const std::string& name) override;
  // Chat (slots 87 to 92).
  BOOL ChatWithPersion(const std::string& text, const std::string& richText, LONGLONG receiverId,
                       const std::string& msgId) override;
  BOOL ChatWithPanelist(const std::string& text, const std::string& richText,
                        const std::string& msgId) override;
  BOOL ChatWithPublic(const std::string& text, const std::string& richText,
                      const std::string& msgId) override;
  BOOL ChatEnable(LONGLONG userId, BOOL enable) override;
  BOOL ChatSendCensorMsg(LONGLONG userId) override;
  BOOL ChatSendCensorMsg(const std::string& msgId) override;
  // Audio (slots 93 to 108).
  BOOL AudioOpenMic() override;
  BOOL AudioCloseMic() override;
  BOOL AudioOpenSpeaker() override;
  BOOL AudioCloseSpeaker() override;
  BOOL AudioMuteMic(BOOL mute) override;
  BOOL AudioIsMicMute() override;
  BOOL AudioMuteSpeaker(BOOL mute) override;
  BOOL AudioIsSpeakerMute() override;
  WORD AudioGetMicVolume() override;
  BOOL AudioSetMicVolume(WORD volume) override;
  WORD AudioGetSpeakerVolume() override;
  BOOL AudioSetSpeakerVolume(WORD volume) override;
  BOOL AudioStreamPlay(const std::string& file, const std::string& title, BOOL notify,
                       const std::string& cachePath) override;
  BOOL AudioStreamStop() override;
  BOOL SetVadFlag(BOOL on) override;
  BOOL GetVadFlag() override;
  // Media files (slots 109 to 116).
  BOOL LodStart(const std::string& id, DWORD startPos, int playTimes) override;
  BOOL LodSkip(const std::string& id, DWORD pos) override;
  BOOL LodStop(const std::string& id) override;
  BOOL LodPause(const std::string& id) override;
  BOOL LodAdd(const std::string& name, const std::string& path) override;
  BOOL LodRemove(const std::string& id) override;
  BOOL LodGetPlayParam(int& width, int& height, int& fps, BOOL& wideRate) override;
  BOOL LodSetPlayParam(int width, int height, int fps, BOOL wideRate) override;
  // Votes and answer cards (slots 117 to 133).
  BOOL VoteAdd(CVoteGroup* group) override;
  BOOL VoteDel(const std::string& groupId) override;
  BOOL VotePublish(const std::string& groupId, BOOL force) override;
  BOOL VotePublishResult(const std::string& groupId) override;
  BOOL VoteSubmit(const std::string& groupId, const std::list<CVoteResultItem>& results) override;
  BOOL VoteDeadline(const std::string& groupId) override;
  BOOL VoteAddThirdUrl(const std::string& url) override;
  BOOL VoteImport(const std::string& text) override;
  BOOL VoteImportData(std::list<CVoteGroup>& groups) override;
  BOOL VoteExport(std::string& text) override;
  BOOL CardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout) override;
  BOOL CardPublishResult(const std::list<int>& correctIds) override;
  BOOL CardSubmit(const std::list<int>& itemIds) override;
  BOOL CardEnd() override;
  BOOL VieToAnswerFirstStart(int a, int b) override;
  BOOL VieToAnswerFirstEnd() override;
  BOOL VieToAnswerFirstSubmit() override;
  // Video (slots 134 to 144).
  BOOL VideoOpenCamera() override;
  BOOL VideoCloseCamera() override;
  BOOL VideoDisplayVideo(LONGLONG userId) override;
  BOOL VideoUndisplayVideo(LONGLONG userId) override;
  BOOL VideoActive(LONGLONG userId, BOOL active) override;
  BOOL VideoSetSyncDisplay(BOOL on) override;
  BOOL VideoSetRenderHWND(int index, void* view) override;
  BOOL VideoSetParam(LONGLONG userId, int width, int height, int fps, int quality) override;
  BOOL VideoGetParam(LONGLONG userId, int& width, int& height, int& fps, int& quality) override;
  BOOL VideoControlDevice(BOOL on) override;
  BOOL VideoPush2Pexip(LONGLONG userId, BOOL on) override;
  // File transfer (slots 145 to 149).
  BOOL FtDownloadFile(DWORD fileId, const std::string& path) override;
  BOOL FtUploadFile(const std::string& path) override;
  BOOL FtCancelDownload(DWORD fileId) override;
  BOOL FtCancelUpload(DWORD fileId) override;
  BOOL FtRemoveFile(DWORD fileId) override;
  // Desktop sharing (slots 150 to 156).
  BOOL AsBegin(BOOL flag) override;
  BOOL AsEnd() override;
  void AsForceKey() override;
  void AsVideoOverlayEnable(BOOL enable) override;
  DWORD AsGetTimeStamp() override;
  void AsPushModeEnable(bool enable) override;
  bool AsPushModeData(void* data, int a, int b, int c, int d, int e, void* context) override;
  // Questions and answers (slots 157 to 170).
  BOOL QaAddQuestion(const std::string& text) override;
  BOOL QaDeleteQuestion(const std::string& id) override;
  BOOL QaAddSameQuestion(const std::string& id) override;
  BOOL QaVoiceReplyBegin(const std::string& id) override;
  BOOL QaVoiceReplyEnd(const std::string& id) override;
  BOOL QaAddAnswer(const std::string& id, const std::string& answer) override;
  BOOL QaPublish(std::string id, BOOL publish) override;
  BOOL QaPush2Panelist(const std::string& id) override;
  BOOL QaAssign2Panelist(const std::string& id, LONGLONG userId) override;
  BOOL QaSetReplyByVoice(const std::string& id, BOOL on) override;
  BOOL QaNowReplyingByVoice(const std::string& id, BOOL on) override;
  BOOL QaNowReplyingByText(const std::string& id, DWORD duration) override;
  BOOL QaSetState(BOOL autoPush, BOOL autoPublish, BOOL qaEnable) override;
  BOOL QaAskExistQuestion(const std::string& id) override;
  // Users, lottery, privileges, gifts, tips, praise and reminders (slots 171 to 191).
  UserInfo* GetUserInfoByID(LONGLONG userId) override;
  UserInfo* GetMyUserInfo() override;
  BOOL LotteryBegin() override;
  BOOL LotteryEnd(const std::string& userList) override;
  BOOL LotteryCancel() override;
  BOOL InitPrvgFromXml(const std::string& xml) override;
  std::string HongbaoCreateRandom(DWORD sum, DWORD count, DWORD timeLimit, BOOL type,
                                  const std::string& comment) override;
  std::string HongbaoCreateForSomeBody(DWORD sum, DWORD timeLimit, LONGLONG userId,
                                       const std::string& userName, const std::string& comment) override;
  BOOL HongbaoGrab(const std::string& id) override;
  BOOL HongbaoQueryGrabList(const std::string& id) override;
  BOOL HongbaoQueryList() override;
  BOOL HongbaoQuerySelfGrabList() override;
  BOOL HongbaoQueryBalance() override;
  BOOL SetPraiseInfo(const std::string& praiseType, DWORD total) override;
  BOOL GetPraiseInfo(const std::string& praiseType, LONGLONG userId) override;
  BOOL SendPraise(const std::string& praiseType, LONGLONG userId, const std::string& userName,
                  const std::string& comment) override;
  BOOL GetPraiseTotal(const std::string& praiseType) override;
  BOOL GetPraiseRecvList(const std::string& praiseType, DWORD max) override;
  BOOL TipQueryTotalAmount() override;
  BOOL TipQueryTopList(int count) override;
  BOOL SetRecordRemindInfo(BOOL enable, DWORD interval) override;
  BOOL RoomRefuseUserMedia(LONGLONG requester, int kind) override;

  // The setting channel (IRoomEvent slots 19 to 22).
  void SettingSet(const std::string& key, int value) override;
  void SettingSet(const std::string& key, const std::string& value) override;
  int SettingQuery(const std::string& key, int& value) override;
  BOOL SettingQuery(const std::string& key, std::string& value) override;

  // The end of a launch: pushes the launch settings and reports OnInit.
  void OnWebLaunch(unsigned char success, const std::string& reason) override;
  // The room's real user count, reported unless the configuration says otherwise.
  void OnUserNum(DWORD count);

  // Event forwarders: each calls the registered sink, or drops the event when there is none.
  // Room (the join, leave, reconnect, eject and roll-call reactions come with the room).
  void OnRoomLock(unsigned char locked);
  void OnRoomPublish(const STATE& state);
  void OnRoomRecord(const STATE& state, const std::string& recordId, const std::string& url);
  void OnRoomData(const std::string& key, long long value);
  void OnRoomUserJoin(UserInfo* user);
  void OnRoomUserUpdate(UserInfo* user, UserUpdateFlag flag);
  void OnRoomUserLeave(long long userId);
  void OnRoomBroadcastMsg(const std::string& msg);
  void OnRoomRollcallAck(long long userId);
  void OnRoomHandup(long long userId, const std::string& data);
  void OnRoomHanddown(long long userId);
  void OnRoomSendLog();
  void OnRoomPhoneServiceStatus(unsigned char status);
  void OnRoomPhoneCallingStatus(const std::string& number, int reason, int status);
  void OnNetworkReport(unsigned char level);
  void OnNetworkBandwidth(unsigned int bpsSend, unsigned int bpsRecv);
  void OnLottery(unsigned char type, const std::string& userList);
  void OnRoomWebLayoutChange(RT_WEB_LAYOUT layout);
  void OnRoomWebHasUserQuantity(unsigned char on);
  void OnRoomWebHasUserlist(unsigned char on);
  virtual void OnLessonTimerPaused(unsigned char paused);
  virtual void OnRoomLessonTimerStart(unsigned int seconds);
  void OnRoomRollcallAddNotify();
  void OnSetRecordRemindInfo(unsigned char enable, unsigned char assistant, unsigned int interval);
  void OnRoomClassAlarm(unsigned int value);
  // Nonzero when the application asks its user first (IRoomEvent::OnRoomMediaRequest).
  unsigned char OnRoomMediaRequest(int kind, long long requester);
  void OnRoomMediaRefused(long long userId, int kind);
  // Chat.
  void OnChatJoinConfirm(unsigned char ok);
  void OnChatMyselfEnable(unsigned char enabled);
  void OnChatEmotionIconUpdate(std::string& icons);
  void OnChatMessage(long long senderId, unsigned int senderRole, const std::string& senderName, int msgType,
                     const std::string& text, const std::string& richText, const std::string& msgId);
  void OnChatCensor(long long userId);
  void OnChatCensor(const std::string& msgId);
  // Documents.
  void OnDocJoinConfirm(unsigned char ok);
  void OnDocOpened(RtDocument* doc);
  void OnDocClosed(unsigned int docId);
  void OnDocGotoPage(unsigned int docId, unsigned int pageId, int step);
  void OnDocSavedOnServer(unsigned int docId, unsigned char ok, unsigned char savedByMyself);
  void OnDocPageReady(unsigned int docId, RtPage* page);
  void OnDocReceiveAnno(unsigned int docId, unsigned int pageId, RtAnnoBase* anno);
  void OnDocRemoveAnno(unsigned int docId, unsigned int pageId, long long annoId);
  void OnDocRename(unsigned int docId, const std::string& name);
  void OnPageChanged(unsigned int a, unsigned int b, unsigned int c, unsigned int d);
  // Audio: the device events of microphone (isMic nonzero) and speaker share one forwarder each.
  void OnAudioJoinConfirm(unsigned char ok);
  void OnAudioDeviceAvailable(BOOL isMic, BOOL ok);
  void OnCurrentAudioDeviceUnavailable(BOOL isMic);
  void OnAudioDeviceOpened(BOOL isMic);
  void OnAudioDeviceClosed(BOOL isMic);
  void OnAudioVolumeChange(BOOL isMic, unsigned short volume);
  void OnAudioLevelIndication(BOOL isMic, unsigned short level, long long userId);
  void OnAudioStreamPlayStatus(AudioStreamStatus status);
  // Media files.
  void OnLodJoinConfirm(unsigned char ok);
  void OnLodFailed(const std::string& id);
  void OnLodStart(LiveodItem* item);
  void OnLodSkip(LiveodItem* item);
  void OnLodPause(LiveodItem* item);
  void OnLodStop(LiveodItem* item);
  void OnLodPlaying(LiveodItem* item);
  void OnLodResourceAdd(LiveodItem* item);
  void OnLodResourceRemove(const std::string& id);
  // Video (OnVideoData4Render from the decode threads).
  void OnVideoJoinConfirm(unsigned char ok);
  void OnVideoCameraAvailiable(unsigned char available);
  void OnVideoCameraOpened();
  void OnVideoCameraClosed();
  void OnVideoCameraCurUnavailiable();
  void OnVideoJoin(UserInfo* user);
  void OnVideoLeave(long long userId);
  void OnVideoActived(UserInfo* user, unsigned char active);
  void OnVideoDisplay(UserInfo* user);
  void OnVideoUndisplay(long long userId);
  void OnVideoSyncDisplay(unsigned char on, std::vector<long long>& users);
  void OnVideoData4Render(long long userId, int width, int height, unsigned int frameFormat,
                          float displayRatio, void* data, int len);
  void OnVideoLayersSizeChanged(int a, int b, int c, int d);
  void OnVideoPush2Pexip(long long userId);
  int OnVideoStartCaptureVideo(IVideoDataSink* sink, const std::string& uniqueName, int width, int height,
                               int fps);
  int OnVideoStopCaptureVideo();
  int OnVideoNumberOfCaptureDevices();
  unsigned char OnVideoGetDevice(int index, std::string& shortName, std::string& uniqueName);
  // File transfer.
  void OnFtJoinConfirm(unsigned char ok);
  void OnFtSettingUpdate(unsigned short maxCount, unsigned int maxSingleSize);
  void OnFtNewFile(unsigned int fileId, const std::string& fileName, long long fileSize, long long fileOwner);
  void OnFtRemoveFile(unsigned int fileId);
  void OnFtUploadProgress(unsigned int fileId, float percent);
  void OnFtDownloadProgress(unsigned int fileId, float percent);
  // Votes and answer cards.
  void OnVoteJoinConfirm(unsigned char ok);
  void OnVoteAdd(CVoteGroup* group, long long optUser);
  void OnVoteDel(CVoteGroup* group, long long optUser);
  void OnVotePublish(CVoteGroup* group, long long optUser);
  void OnVotePublishResult(CVoteGroup* group, long long optUser);
  void OnVoteSubmit(CVoteGroup* group, long long optUser);
  void OnVoteDeadline(CVoteGroup* group, long long optUser);
  void OnVotePostUrl(const std::string& url, long long optUser);
  virtual void OnCardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout);
  virtual void OnCardResultPublish(int type, int totalSubmitted,
                                   const std::list<std::pair<int, bool>>& items);
  virtual void OnCardSubmit(long long userId, const std::list<int>& itemIds);
  virtual void OnCardEnd();
  void OnVieToAnswerFirstStart(int a, int b);
  void OnVieToAnswerFirstEnd();
  void OnVieToAnswerFirstSubmit(long long userId, const std::string& text);
  // Desktop sharing (OnAsCaptureData and OnAsQueryFps from the encode thread, OnAsData from
  // the decode thread).
  void OnAsJoinConfirm(unsigned char ok);
  void OnAsBegin(long long ownerId);
  void OnAsData(unsigned char* data, unsigned int len, int width, int height);
  void OnAsEnd();
  int OnAsCaptureData(std::string& data, int& width, int& height);
  int OnAsQueryFps();
  int OnAsPushModeBegin(void* context);
  int OnAsPushModeEnd(void* context);
  int OnAsPushModeForceKey(void* context);
  // Questions and answers.
  void OnQaJoinConfirm(int result);
  void OnQaSettingUpdate(unsigned char autoPush, unsigned char autoPublishQuestion, unsigned char qaEnable);
  void OnQaQuestion(CQaQuestion* question, QA_STATE state);
  // Gifts, tips and praise.
  void OnHongbaoCreate(int result, const std::string& id);
  void OnHongbaoGrabHongbao(int result, const std::string& id, unsigned int amount);
  void OnHongbaoQueryHongbaoList(const std::list<CHongbaoInfo>& list);
  void OnHongbaoQueryHongbaoGrabList(const std::string& id, const std::list<CGrabInfo>& list);
  void OnHongbaoQuerySelfGrabList(const std::list<CUserGrabInfo>& list);
  void OnHongbaoQueryBalance(unsigned char ok, unsigned int balance);
  void OnHongbaoComingNotify(const CHongbaoInfo& info);
  void OnHongbaoGrabbedNotify(const std::string& id, const CGrabInfo& grab, int value);
  void OnTipQueryTotalAmount(int result, unsigned int amount);
  void OnTipQueryTopList(int result, const std::list<CTipInfo>& list);
  void OnTipComingNotify(const CTipInfo& tip, int value);
  void OnTipComingNotifyEx(const CTipInfoEx& tip, int value);
  void OnSetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info);
  void OnGetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info);
  void OnSendPraise(int result, const std::string& praiseType, CPraiseUserInfo& info);
  void OnGetPraiseTotal(int result, const std::string& praiseType, unsigned int total);
  void OnGetPraiseRecvList(int result, const std::string& praiseType, const std::list<CPraiseInfo>& list);
  void OnSendPraiseNotify(const std::string& praiseType, long long fromUser, long long toUser,
                          unsigned int count, const CPraiseUserInfo& from, const CPraiseUserInfo& to,
                          const std::string& comment);

 protected:
  void NotifyUpgrade(const std::string& downloadUrl) override;

 private:
  // The callee of the named operation does not exist yet: logs that once per operation.
  static void Waiting(const char* operation, const char* callee);
  // Sets or clears status bits of the local user through the room.
  void ChangeMyStatus(DWORD bits, bool set);
  // The room's controls, or null (logged once per operation) while there are none.
  IRoomControl* RoomControl(const char* operation);
  // The document module's port, made on first use; null (logged once per operation) while no
  // document module is installed.
  IDocPort* DocModule(const char* operation);
  // The audio module's port, made on first use; null (logged once per operation) while no
  // audio module is installed.
  IAudioPort* AudioModule(const char* operation);
  // The chat module's port, made on first use; null (logged once per operation) while no chat
  // module is installed.
  IChatPort* ChatModule(const char* operation);
  // The vote module's port, or null (logged as waiting).
  IVotePort* VoteModule(const char* operation);
  // The video module's port, made on first use; null (logged once per operation) while no video
  // module is installed.
  IVideoPort* VideoModule(const char* operation);
  // The desktop-sharing module's port, made on first use; null (logged once per operation) while
  // no sharing module is installed.
  IAsPort* AsModule(const char* operation);
  // The file-transfer module's port, made on first use; null (logged once per operation) while
  // no file-transfer module is installed.
  IFtPort* FtModule(const char* operation);
  // The media-file module's port, made on first use; null (logged once per operation) while no
  // media-file module is installed.
  ILodPort* LodModule(const char* operation);

  IRoomEvent* m_pIRoomEvent = nullptr;
  IChatEvent* m_pIChatEvent = nullptr;
  IDocEvent* m_pIDocEvent = nullptr;
  IAudioEvent* m_pIAudioEvent = nullptr;
  ILodEvent* m_pILodEvent = nullptr;
  IVideoEvent* m_pIVideoEvent = nullptr;
  IFtEvent* m_pIFtEvent = nullptr;
  IVoteEvent* m_pIVoteEvent = nullptr;
  IAsEvent* m_pIAsEvent = nullptr;
  IQaEvent* m_pIQaEvent = nullptr;
  // Question events also come from the questions module's own thread: the sink is set and used
  // under this lock, so a sink taken out is not called afterwards (recursive: a sink may set
  // sinks from inside an event).
  std::recursive_mutex m_qaSinkLock;
  IHongbaoEvent* m_pIHongbaoEvent = nullptr;
  IMedalPraiseEvent* m_pIMedalPraiseEvent = nullptr;
  IRoomPort* m_pRoom = nullptr;
  IModuleHooks* m_pModules = nullptr;
  // The room made with the installed maker, destroyed with it.
  const RoomMaker* m_pRoomMaker = nullptr;
  IRoomPort* m_pOwnRoom = nullptr;
};
