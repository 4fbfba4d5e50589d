// IRoutine: the engine's whole command surface, 192 operations whose slot order is the
// interface between the engine library and the application. Reached through RoutineInstance;
// every operation is called on the thread that runs YwHeartBeat. It has no virtual destructor:
// the application releases the object with RoutineRelease, never with delete.
#pragma once

#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "as_event.h"
#include "audio_event.h"
#include "chat_event.h"
#include "corvane_types.h"
#include "doc_event.h"
#include "document_records.h"
#include "extra_init_param.h"
#include "ft_event.h"
#include "hongbao_event.h"
#include "lod_event.h"
#include "medal_praise_event.h"
#include "qa_event.h"
#include "room_event.h"
#include "user_info.h"
#include "video_event.h"
#include "vote_event.h"
#include "vote_records.h"

// The application reaches these operations through the function table, so both sides must agree on
// each position as well as each signature. An operation inserted in the middle would send later
// calls to the wrong slot, which is why a new one goes after the last. Events and service answers
// come back separately, through the sinks set below.
class IRoutine {
 public:
  // Start, sinks and background (slots 0 to 18).
  virtual BOOL Init(const std::string& launchCode) = 0;
  virtual BOOL InitWithParam(const std::string& iniText) = 0;
  // Has a slot of its own beside the one-string form; the number of arguments picks between them.
  virtual BOOL InitWithParam(const std::string& webApiUrl, LONGLONG siteId, const std::string& eventId,
                             LONGLONG userId) = 0;
  virtual void SetExtraInitParam(ExtraInitParam* param) = 0;
  virtual BOOL Join() = 0;
  virtual BOOL Leave(BOOL bClosed) = 0;
  virtual void SetChatEvent(IChatEvent* sink) = 0;
  // The application keeps the sink alive for as long as the engine may call it. The protected
  // destructor of IRoomEvent rules out a delete through this pointer.
  virtual void SetRoomEvent(IRoomEvent* sink) = 0;
  virtual void SetDocEvent(IDocEvent* sink) = 0;
  virtual void SetAuidoEvent(IAudioEvent* sink) = 0;
  virtual void SetLodEvent(ILodEvent* sink) = 0;
  // This sink is also called off the heartbeat thread: OnVideoData4Render comes from the decode
  // threads, so whatever it shares with the other callbacks needs its own locking.
  virtual void SetVideoEvent(IVideoEvent* sink) = 0;
  // The answer-card and first-to-answer callbacks of IVoteEvent have empty default bodies. A sink
  // that does not override them still compiles and drops those events without a sign.
  virtual void SetVoteEvent(IVoteEvent* sink) = 0;
  virtual void SetFtEvent(IFtEvent* sink) = 0;
  virtual void SetAsEvent(IAsEvent* sink) = 0;
  virtual void SetQaEvent(IQaEvent* sink) = 0;
  virtual void SetHongbaoEvent(IHongbaoEvent* sink) = 0;
  virtual void SetMedalPraiseEvent(IMedalPraiseEvent* sink) = 0;
  virtual BOOL RoomToBackground(BOOL back) = 0;

  // Room state and user control (slots 19 to 68).
  virtual BOOL RoomLock(BOOL lock) = 0;
  virtual BOOL RoomPublish(STATE state) = 0;
  virtual DWORD RoomPublishTime() = 0;
  // The BOOL cannot carry the record id or its address; IRoomEvent::OnRoomRecord has parameters
  // for both, next to the state.
  virtual BOOL RoomRecord(STATE state) = 0;
  virtual BOOL RoomSetData(const std::string& key, LONGLONG value) = 0;
  virtual BOOL RoomOpenUserAudio(LONGLONG userId) = 0;
  virtual BOOL RoomCloseUserAudio(LONGLONG userId) = 0;
  virtual BOOL RoomOpenUserVideo(LONGLONG userId) = 0;
  virtual BOOL RoomCloseUserVideo(LONGLONG userId) = 0;
  virtual BOOL RoomSetUserTopmost(LONGLONG userId, BOOL top) = 0;
  virtual BOOL RoomEjectUser(LONGLONG userId, BOOL blockIp) = 0;
  virtual BOOL RoomUpgradeUserClient(LONGLONG userId) = 0;
  virtual BOOL RoomInvateUserAudio(LONGLONG userId, BOOL bOn) = 0;
  virtual BOOL RoomInvateUserVideo(LONGLONG userId, BOOL bOn) = 0;
  virtual BOOL RoomInvateUserAudioVideo(LONGLONG userId, BOOL bOn) = 0;
  virtual BOOL RoomHandup(const std::string& data) = 0;
  // Takes a flag and no user id, so a caller cannot name one other user here;
  // IRoomEvent::OnRoomHanddown, by contrast, names one user per call.
  virtual BOOL RoomHanddown(BOOL all) = 0;
  virtual BOOL RoomRollcall(int seconds) = 0;
  virtual BOOL RoomRollcallAck() = 0;
  virtual BOOL IsRollCalling() = 0;
  // The seconds are unsigned here but a signed int in RoomRollcall. A negative value passed on
  // from there converts silently: -1 becomes 4294967295.
  virtual BOOL RollCallStart(DWORD seconds) = 0;
  virtual BOOL RollCallOver() = 0;
  virtual BOOL RoomSaveRollcallResult() = 0;
  // The set comes by value, so the implementation works on its own copy, and an id the caller
  // inserted twice is present once.
  virtual BOOL PushNotSignRollcall(std::set<LONGLONG> userIds) = 0;
  virtual BOOL RoomRename(LONGLONG userId, const std::string& name, const std::string& userData) = 0;
  // The list is an output; the strID of an entry, not its strName, is the kind of value
  // RoomIDCSetCurrent takes.
  virtual BOOL RoomIDCGetList(std::vector<IDCInfo>& list) = 0;
  virtual BOOL RoomIDCGetCurrent(std::string& idcId) = 0;
  virtual BOOL RoomIDCSetCurrent(const std::string& idcId) = 0;
  virtual LONGLONG RoomDetectToken() = 0;
  virtual BOOL RoomGetToken(ROOM_TOKEN token) = 0;
  virtual BOOL RoomReleaseToken() = 0;
  virtual BOOL RoomGrantHost(LONGLONG userId) = 0;
  virtual BOOL RoomGrantPresentor(LONGLONG userId) = 0;
  virtual BOOL RoomSetWebLayout(RT_WEB_LAYOUT layout) = 0;
  virtual BOOL RoomSetFakeUserBaseQuantity(DWORD quantity) = 0;
  virtual DWORD RoomGetFakeUserBaseQuantity() = 0;
  virtual BOOL RoomSetFakeUserBaseAlg(DWORD base, int algorithm) = 0;
  // Both references are outputs, in the order RoomSetFakeUserBaseAlg takes them, so a pair read
  // here can be handed back unchanged.
  virtual BOOL RoomGetFakeUserBaseAlg(DWORD& base, int& algorithm) = 0;
  virtual BOOL RoomPushUserQuantity2Web(BOOL push) = 0;
  virtual BOOL RoomPushUserList2Web(BOOL push) = 0;
  virtual BOOL RoomNotifyBroadcastMsg(const std::string& msg, BOOL flag) = 0;
  virtual BOOL RoomCallPhone(const std::string& number) = 0;
  virtual BOOL RoomCancelCalling(const std::string& number) = 0;
  virtual BOOL RoomStartLessonTimer() = 0;
  // The result is unsigned, so compare two readings before subtracting them: 5 minus 7 gives
  // 4294967294, not -2.
  virtual DWORD RoomGetLessonTime() = 0;
  virtual BOOL PauseLessonTimer() = 0;
  virtual BOOL ResumeLessonTimer() = 0;
  virtual BOOL IsLessonTimerPaused() = 0;
  virtual DWORD RoomGetSvrTime() = 0;
  virtual BOOL RoomClassAlarm() = 0;

  // Documents (slots 69 to 86).
  virtual RtDocument* DocOpen(const std::string& path) = 0;
  virtual RtDocument* DocOpen_server(const std::string& path) = 0;
  virtual BOOL DocRemoteOpen(const std::string& path, const std::string& description) = 0;
  // A separate operation, not a default argument: leaving out kind calls the two-string slot
  // above.
  virtual BOOL DocRemoteOpen(const std::string& path, const std::string& description, int kind) = 0;
  virtual BOOL DocNewWhiteboard(const std::string& name, BOOL once) = 0;
  virtual BOOL DocGotoPage(DWORD docId, DWORD pageId, BOOL sync) = 0;
  virtual BOOL DocGotoAnimation(DWORD docId, DWORD pageId, int step, BOOL sync) = 0;
  virtual BOOL DocSaveToServer(DWORD docId) = 0;
  virtual BOOL DocClose(DWORD docId, BOOL deleteOnServer) = 0;
  virtual BOOL DocAddAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno) = 0;
  virtual BOOL DocAddAnnotationEx(DWORD docId, DWORD pageId, RtAnnoBase* anno) = 0;
  virtual BOOL DocRemoveAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno) = 0;
  virtual BOOL DocRemoveAllAnnotation(DWORD docId, DWORD pageId) = 0;
  virtual BOOL DocTranslateBegin(DWORD docId) = 0;
  // The five strings are non-const references: a literal or a temporary does not bind to them, and
  // the implementation may change the caller's strings. The docId ties the call to its
  // DocTranslateBegin and DocTranslateEnd.
  virtual BOOL DocTranslataData(DWORD docId, DWORD pageHandle, DWORD width, DWORD height, int bitCount,
                                std::string& title, std::string& fullText, std::string& aniConfig,
                                std::string& comment, std::string& pageData) = 0;
  virtual BOOL DocTranslateEnd(DWORD docId, BOOL success) = 0;
  virtual RtDocument* DocGetCurrentDoc() = 0;
  virtual BOOL DocRename(DWORD docId, const std::string& name) = 0;

  // Chat (slots 87 to 92).
  virtual BOOL ChatWithPersion(const std::string& text, const std::string& richText, LONGLONG receiverId,
                               const std::string& msgId) = 0;
  virtual BOOL ChatWithPanelist(const std::string& text, const std::string& richText,
                                const std::string& msgId) = 0;
  virtual BOOL ChatWithPublic(const std::string& text, const std::string& richText,
                              const std::string& msgId) = 0;
  virtual BOOL ChatEnable(LONGLONG userId, BOOL enable) = 0;
  // A numeric argument selects this overload, even a literal 0, because converting to LONGLONG
  // ranks above building a std::string.
  virtual BOOL ChatSendCensorMsg(LONGLONG userId) = 0;
  // Text selects this overload, so a user id held as text, such as "42", would be taken for a
  // message id. Convert it to a number first to address a user.
  virtual BOOL ChatSendCensorMsg(const std::string& msgId) = 0;

  // Audio (slots 93 to 108).
  virtual BOOL AudioOpenMic() = 0;
  virtual BOOL AudioCloseMic() = 0;
  virtual BOOL AudioOpenSpeaker() = 0;
  virtual BOOL AudioCloseSpeaker() = 0;
  // Muting and closing are separate states, and UserInfo::dwStatus has a bit for each. A value of
  // 0x15 is 0x1, 0x4 and 0x10: a microphone that is present, open and muted.
  virtual BOOL AudioMuteMic(BOOL mute) = 0;
  virtual BOOL AudioIsMicMute() = 0;
  virtual BOOL AudioMuteSpeaker(BOOL mute) = 0;
  virtual BOOL AudioIsSpeakerMute() = 0;
  virtual WORD AudioGetMicVolume() = 0;
  // WORD has 16 bits, so a larger int is cut before the call sees it: 70000 arrives as 4464. Limit
  // the value in the caller.
  virtual BOOL AudioSetMicVolume(WORD volume) = 0;
  virtual WORD AudioGetSpeakerVolume() = 0;
  virtual BOOL AudioSetSpeakerVolume(WORD volume) = 0;
  virtual BOOL AudioStreamPlay(const std::string& file, const std::string& title, BOOL notify,
                               const std::string& cachePath) = 0;
  virtual BOOL AudioStreamStop() = 0;
  virtual BOOL SetVadFlag(BOOL on) = 0;
  virtual BOOL GetVadFlag() = 0;

  // Media files (slots 109 to 116).
  virtual BOOL LodStart(const std::string& id, DWORD startPos, int playTimes) = 0;
  virtual BOOL LodSkip(const std::string& id, DWORD pos) = 0;
  virtual BOOL LodStop(const std::string& id) = 0;
  virtual BOOL LodPause(const std::string& id) = 0;
  // The result is a plain BOOL and gives no id, while LodStart, LodSkip, LodStop, LodPause and
  // LodRemove need one. The LiveodItem handed to ILodEvent::OnLodResourceAdd carries it.
  virtual BOOL LodAdd(const std::string& name, const std::string& path) = 0;
  virtual BOOL LodRemove(const std::string& id) = 0;
  // All four references are outputs; reading them first lets a caller change one value and pass
  // the other three back to LodSetPlayParam.
  virtual BOOL LodGetPlayParam(int& width, int& height, int& fps, BOOL& wideRate) = 0;
  virtual BOOL LodSetPlayParam(int width, int height, int fps, BOOL wideRate) = 0;

  // Votes and answer cards (slots 117 to 133).
  virtual BOOL VoteAdd(CVoteGroup* group) = 0;
  virtual BOOL VoteDel(const std::string& groupId) = 0;
  virtual BOOL VotePublish(const std::string& groupId, BOOL force) = 0;
  virtual BOOL VotePublishResult(const std::string& groupId) = 0;
  // A question can take several items. Choosing two options of a "multi" question means two
  // entries with the same strQuestionId and different strAnswerId; a "text" question takes one
  // entry with strText.
  virtual BOOL VoteSubmit(const std::string& groupId, const std::list<CVoteResultItem>& results) = 0;
  virtual BOOL VoteDeadline(const std::string& groupId) = 0;
  virtual BOOL VoteAddThirdUrl(const std::string& url) = 0;
  virtual BOOL VoteImport(const std::string& text) = 0;
  // The list is a non-const reference, so the implementation may alter or empty it; a caller that
  // still needs the groups passes a copy.
  virtual BOOL VoteImportData(std::list<CVoteGroup>& groups) = 0;
  virtual BOOL VoteExport(std::string& text) = 0;
  // The int of each pair identifies the option in the later calls. With items (1, "A") and (2,
  // "B"), CardSubmit and CardPublishResult name the second option as 2, without its text.
  virtual BOOL CardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout) = 0;
  virtual BOOL CardPublishResult(const std::list<int>& correctIds) = 0;
  virtual BOOL CardSubmit(const std::list<int>& itemIds) = 0;
  virtual BOOL CardEnd() = 0;
  virtual BOOL VieToAnswerFirstStart(int a, int b) = 0;
  virtual BOOL VieToAnswerFirstEnd() = 0;
  virtual BOOL VieToAnswerFirstSubmit() = 0;

  // Video (slots 134 to 144).
  virtual BOOL VideoOpenCamera() = 0;
  virtual BOOL VideoCloseCamera() = 0;
  virtual BOOL VideoDisplayVideo(LONGLONG userId) = 0;
  virtual BOOL VideoUndisplayVideo(LONGLONG userId) = 0;
  virtual BOOL VideoActive(LONGLONG userId, BOOL active) = 0;
  virtual BOOL VideoSetSyncDisplay(BOOL on) = 0;
  virtual BOOL VideoSetRenderHWND(int index, void* view) = 0;
  virtual BOOL VideoSetParam(LONGLONG userId, int width, int height, int fps, int quality) = 0;
  virtual BOOL VideoGetParam(LONGLONG userId, int& width, int& height, int& fps, int& quality) = 0;
  virtual BOOL VideoControlDevice(BOOL on) = 0;
  virtual BOOL VideoPush2Pexip(LONGLONG userId, BOOL on) = 0;

  // File transfer (slots 145 to 149).
  virtual BOOL FtDownloadFile(DWORD fileId, const std::string& path) = 0;
  // The BOOL result gives no file id, so it cannot be used as the argument of FtCancelUpload.
  virtual BOOL FtUploadFile(const std::string& path) = 0;
  virtual BOOL FtCancelDownload(DWORD fileId) = 0;
  virtual BOOL FtCancelUpload(DWORD fileId) = 0;
  virtual BOOL FtRemoveFile(DWORD fileId) = 0;

  // Desktop sharing (slots 150 to 156).
  virtual BOOL AsBegin(BOOL flag) = 0;
  virtual BOOL AsEnd() = 0;
  virtual void AsForceKey() = 0;
  virtual void AsVideoOverlayEnable(BOOL enable) = 0;
  virtual DWORD AsGetTimeStamp() = 0;
  // Declared with bool where AsBegin and AsEnd use BOOL; an implementation must repeat the exact
  // type to override this slot.
  virtual void AsPushModeEnable(bool enable) = 0;
  virtual bool AsPushModeData(void* data, int a, int b, int c, int d, int e, void* context) = 0;

  // Questions and answers (slots 157 to 170).
  virtual BOOL QaAddQuestion(const std::string& text) = 0;
  // The id is a reference. If it refers to the strId inside a CQaQuestion, it dies with that
  // question, so pass a copy when the string must outlast the deletion.
  virtual BOOL QaDeleteQuestion(const std::string& id) = 0;
  virtual BOOL QaAddSameQuestion(const std::string& id) = 0;
  virtual BOOL QaVoiceReplyBegin(const std::string& id) = 0;
  virtual BOOL QaVoiceReplyEnd(const std::string& id) = 0;
  virtual BOOL QaAddAnswer(const std::string& id, const std::string& answer) = 0;
  // Here the id comes by value, so it stays valid whatever happens to the question it was read
  // from.
  virtual BOOL QaPublish(std::string id, BOOL publish) = 0;
  virtual BOOL QaPush2Panelist(const std::string& id) = 0;
  virtual BOOL QaAssign2Panelist(const std::string& id, LONGLONG userId) = 0;
  // The voice state of a question can be read from CQaQuestion::m_bTaggedAudio. A value of 5 has
  // bits 0 and 2 set: answer by voice, reply under way.
  virtual BOOL QaSetReplyByVoice(const std::string& id, BOOL on) = 0;
  virtual BOOL QaNowReplyingByVoice(const std::string& id, BOOL on) = 0;
  virtual BOOL QaNowReplyingByText(const std::string& id, DWORD duration) = 0;
  // The three settings travel together, so a caller changing one must pass the current values of
  // the other two. IQaEvent::OnQaSettingUpdate reports them in the same order.
  virtual BOOL QaSetState(BOOL autoPush, BOOL autoPublish, BOOL qaEnable) = 0;
  virtual BOOL QaAskExistQuestion(const std::string& id) = 0;

  // Users, lottery, privileges, gifts, tips, praise and reminders (slots 171 to 191).
  virtual UserInfo* GetUserInfoByID(LONGLONG userId) = 0;
  // The record belongs to the engine and may be gone after the next roster change. Copy the fields
  // that are needed later instead of keeping the pointer.
  virtual UserInfo* GetMyUserInfo() = 0;
  virtual BOOL LotteryBegin() = 0;
  virtual BOOL LotteryEnd(const std::string& userList) = 0;
  virtual BOOL LotteryCancel() = 0;
  virtual BOOL InitPrvgFromXml(const std::string& xml) = 0;
  // The first three arguments are all DWORD, so a swapped sum, count or timeLimit compiles without
  // a warning.
  virtual std::string HongbaoCreateRandom(DWORD sum, DWORD count, DWORD timeLimit, BOOL type,
                                          const std::string& comment) = 0;
  virtual std::string HongbaoCreateForSomeBody(DWORD sum, DWORD timeLimit, LONGLONG userId,
                                               const std::string& userName, const std::string& comment) = 0;
  virtual BOOL HongbaoGrab(const std::string& id) = 0;
  virtual BOOL HongbaoQueryGrabList(const std::string& id) = 0;
  virtual BOOL HongbaoQueryList() = 0;
  virtual BOOL HongbaoQuerySelfGrabList() = 0;
  virtual BOOL HongbaoQueryBalance() = 0;
  virtual BOOL SetPraiseInfo(const std::string& praiseType, DWORD total) = 0;
  // The BOOL is not the praise data; that arrives in IMedalPraiseEvent::OnGetPraiseInfo with a
  // result code. The callback has no user id parameter of its own, so overlapping requests of one
  // praiseType cannot be told apart by that type.
  virtual BOOL GetPraiseInfo(const std::string& praiseType, LONGLONG userId) = 0;
  virtual BOOL SendPraise(const std::string& praiseType, LONGLONG userId, const std::string& userName,
                          const std::string& comment) = 0;
  virtual BOOL GetPraiseTotal(const std::string& praiseType) = 0;
  virtual BOOL GetPraiseRecvList(const std::string& praiseType, DWORD max) = 0;
  virtual BOOL TipQueryTotalAmount() = 0;
  virtual BOOL TipQueryTopList(int count) = 0;
  virtual BOOL SetRecordRemindInfo(BOOL enable, DWORD interval) = 0;
  // Slot 192: tells the user who asked to open the local microphone (kind 1) or camera (kind 3),
  // as IRoomEvent::OnRoomMediaRequest reported, that the local user refused.
  virtual BOOL RoomRefuseUserMedia(LONGLONG requester, int kind) = 0;

 protected:
  // Being protected, it turns a delete through an IRoutine pointer into a compile error, while a
  // derived class can still be destroyed as its own type.
  ~IRoutine() = default;
};
