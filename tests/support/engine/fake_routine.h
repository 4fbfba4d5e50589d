// FakeRoutine: an IRoutine of the tests. Every one of its 193 slots records the call (slot,
// name, arguments as text) and answers from a script (0 unless told). It keeps the sinks it is
// given and raises events through them only inside FakeEngine's heartbeat, or on a named worker
// thread for the events the engine raises off its main thread.
// FakeEngine: the engine library's exports over one FakeRoutine, bound as the application's
// engine entry table. Main thread, except raiseOnWorker's work and the call log (locked).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/bridge/engine_entry.h"
#include "engine/include/routine.h"

namespace fake_engine {

struct Call {
  int slot;
  std::string name;
  std::string args;
  std::string text() const { return std::to_string(slot) + " " + name + "(" + args + ")"; }
};

// Arguments as text: numbers in decimal, texts as they are, pointers as "null" or "ptr",
// containers as their element count in brackets.
std::string Arg(const std::string& text);
std::string Arg(ExtraInitParam* param);
template <typename T>
std::enable_if_t<std::is_arithmetic_v<T>, std::string> Arg(T value) {
  if constexpr (std::is_same_v<T, unsigned char> || std::is_same_v<T, bool>) {
    return std::to_string(static_cast<int>(value));
  } else {
    return std::to_string(value);
  }
}
template <typename T>
std::string Arg(T* pointer) {
  return pointer != nullptr ? "ptr" : "null";
}
template <typename T>
auto Arg(const T& container) -> decltype(container.size(), container.begin(), std::string()) {
  return "[" + std::to_string(container.size()) + "]";
}

class Args {
 public:
  Args& operator<<(const std::string& part) {
    text_ += (text_.empty() && !any_ ? "" : ", ") + part;
    any_ = true;
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool any_ = false;
};

class FakeRoutine final : public IRoutine {
 public:
  FakeRoutine() = default;
  ~FakeRoutine() = default;

  BOOL Init(const std::string& launchCode) override;
  BOOL InitWithParam(const std::string& iniText) override;
  BOOL InitWithParam(const std::string& webApiUrl, LONGLONG siteId, const std::string& eventId, LONGLONG userId) override;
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
  BOOL DocTranslataData(DWORD docId, DWORD pageHandle, DWORD width, DWORD height, int bitCount, std::string& title, std::string& fullText, std::string& aniConfig, std::string& comment, std::string& pageData) override;
  BOOL DocTranslateEnd(DWORD docId, BOOL success) override;
  RtDocument* DocGetCurrentDoc() override;
  BOOL DocRename(DWORD docId, const std::string& name) override;
  BOOL ChatWithPersion(const std::string& text, const std::string& richText, LONGLONG receiverId, const std::string& msgId) override;
  BOOL ChatWithPanelist(const std::string& text, const std::string& richText, const std::string& msgId) override;
  BOOL ChatWithPublic(const std::string& text, const std::string& richText, const std::string& msgId) override;
  BOOL ChatEnable(LONGLONG userId, BOOL enable) override;
  BOOL ChatSendCensorMsg(LONGLONG userId) override;
  BOOL ChatSendCensorMsg(const std::string& msgId) override;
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
  BOOL AudioStreamPlay(const std::string& file, const std::string& title, BOOL notify, const std::string& cachePath) override;
  BOOL AudioStreamStop() override;
  BOOL SetVadFlag(BOOL on) override;
  BOOL GetVadFlag() override;
  BOOL LodStart(const std::string& id, DWORD startPos, int playTimes) override;
  BOOL LodSkip(const std::string& id, DWORD pos) override;
  BOOL LodStop(const std::string& id) override;
  BOOL LodPause(const std::string& id) override;
  BOOL LodAdd(const std::string& name, const std::string& path) override;
  BOOL LodRemove(const std::string& id) override;
  BOOL LodGetPlayParam(int& width, int& height, int& fps, BOOL& wideRate) override;
  BOOL LodSetPlayParam(int width, int height, int fps, BOOL wideRate) override;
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
  BOOL FtDownloadFile(DWORD fileId, const std::string& path) override;
  BOOL FtUploadFile(const std::string& path) override;
  BOOL FtCancelDownload(DWORD fileId) override;
  BOOL FtCancelUpload(DWORD fileId) override;
  BOOL FtRemoveFile(DWORD fileId) override;
  BOOL AsBegin(BOOL flag) override;
  BOOL AsEnd() override;
  void AsForceKey() override;
  void AsVideoOverlayEnable(BOOL enable) override;
  DWORD AsGetTimeStamp() override;
  void AsPushModeEnable(bool enable) override;
  bool AsPushModeData(void* data, int a, int b, int c, int d, int e, void* context) override;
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
  UserInfo* GetUserInfoByID(LONGLONG userId) override;
  UserInfo* GetMyUserInfo() override;
  BOOL LotteryBegin() override;
  BOOL LotteryEnd(const std::string& userList) override;
  BOOL LotteryCancel() override;
  BOOL InitPrvgFromXml(const std::string& xml) override;
  std::string HongbaoCreateRandom(DWORD sum, DWORD count, DWORD timeLimit, BOOL type, const std::string& comment) override;
  std::string HongbaoCreateForSomeBody(DWORD sum, DWORD timeLimit, LONGLONG userId, const std::string& userName, const std::string& comment) override;
  BOOL HongbaoGrab(const std::string& id) override;
  BOOL HongbaoQueryGrabList(const std::string& id) override;
  BOOL HongbaoQueryList() override;
  BOOL HongbaoQuerySelfGrabList() override;
  BOOL HongbaoQueryBalance() override;
  BOOL SetPraiseInfo(const std::string& praiseType, DWORD total) override;
  BOOL GetPraiseInfo(const std::string& praiseType, LONGLONG userId) override;
  BOOL SendPraise(const std::string& praiseType, LONGLONG userId, const std::string& userName, const std::string& comment) override;
  BOOL GetPraiseTotal(const std::string& praiseType) override;
  BOOL GetPraiseRecvList(const std::string& praiseType, DWORD max) override;
  BOOL TipQueryTotalAmount() override;
  BOOL TipQueryTopList(int count) override;
  BOOL SetRecordRemindInfo(BOOL enable, DWORD interval) override;
  BOOL RoomRefuseUserMedia(LONGLONG requester, int kind) override;

  struct Sinks {
    IChatEvent* chat = nullptr;
    IRoomEvent* room = nullptr;
    IDocEvent* doc = nullptr;
    IAudioEvent* audio = nullptr;
    ILodEvent* lod = nullptr;
    IVideoEvent* video = nullptr;
    IVoteEvent* vote = nullptr;
    IFtEvent* ft = nullptr;
    IAsEvent* as = nullptr;
    IQaEvent* qa = nullptr;
    IHongbaoEvent* hongbao = nullptr;
    IMedalPraiseEvent* medalPraise = nullptr;
  } sinks;

  // What the look-ups answer.
  std::vector<IDCInfo> idcList;
  std::string currentIdc;
  std::map<LONGLONG, UserInfo> users;
  std::unique_ptr<UserInfo> myUser;
  // What DocOpen and DocGetCurrentDoc answer (any pointer stands for a document).
  RtDocument* openedDocument = nullptr;
  RtDocument* currentDocument = nullptr;
  // What the out-parameter reads write: VideoGetParam (when it answers nonzero), LodGetPlayParam
  // and VoteExport.
  int videoParam[4] = {0, 0, 0, 0};
  int lodPlayParam[4] = {320, 240, 15, 0};
  std::string exportedVotes;

  // The answer of a slot from now on.
  void answer(int slot, long long value);
  std::vector<Call> calls() const;
  // The calls of one slot, as text ("slot name(args)").
  std::vector<std::string> callsTo(int slot) const;
  std::vector<std::string> callTexts() const;
  void clearCalls();

 private:
  void Record(int slot, const char* name, const Args& args);
  long long Answer(int slot) const;
  UserInfo* FindUser(LONGLONG userId);

  mutable std::mutex lock_;
  std::vector<Call> calls_;
  std::map<int, long long> answers_;
};

class FakeEngine {
 public:
  static FakeEngine& shared();
  // The entry table over this fake.
  static const EngineEntry& entry();

  // Binds the table and starts from nothing; unbind() goes back to the library.
  void bind() {
    reset();
    bindEngineEntry(&entry());
  }
  void unbind() {
    reset();
    bindEngineEntry(nullptr);
  }
  // Forgets the engine object (without a release) and every count, log and queued event.
  void reset();

  // The engine object made by the last RoutineInstance and not yet released, or null.
  FakeRoutine* routine() const { return routine_.get(); }
  // Queues an event; the next heartbeat raises it (dropped without an engine object).
  void post(std::function<void(FakeRoutine&)> event);
  void postRoom(std::function<void(IRoomEvent&)> event);
  // Queues an event from any thread, as an engine thread posts to the main thread, and calls
  // the pump's wake (when one is set); the next heartbeat raises it.
  void postFromThread(std::function<void(FakeRoutine&)> event);
  // Runs the work on a new thread of that name and waits for it; answers the thread's id.
  std::thread::id raiseOnWorker(const std::string& name, std::function<void(FakeRoutine&)> work);

  // The journal: every routine call ("slot name(args)") and export call, in order.
  std::vector<std::string> journal() const;
  void note(const std::string& line);

  // What YwHeartBeatDueMs answers: the fake's next main-thread timer (-1: none).
  int dueMs = -1;
  int instancesMade = 0;
  int heartBeats = 0;
  int deepestHeartBeat = 0;
  std::vector<int> logLevels;
  std::vector<int> qaHistoryOff;
  int playBufferClears = 0;
  int lodWithMicAllowed = 0;
  // What list_audio_devices answers for kinds 1 and 2.
  struct AudioDevice {
    std::string name;
    std::string uniqueId;
    bool current = false;
  };
  std::vector<AudioDevice> microphones;
  std::vector<AudioDevice> speakers;

  // Export stand-ins.
  static void* RoutineInstance(const char* unused);
  static void RoutineRelease();
  static void YwHeartBeat();
  static void YwSetHeartBeatWake(void (*wake)(void* context), void* context);
  static int YwHeartBeatDueMs() { return shared().dueMs; }

 private:
  std::unique_ptr<FakeRoutine> routine_;
  std::vector<std::function<void(FakeRoutine&)>> pending_;
  int depth_ = 0;
  mutable std::mutex lock_;
  // Events posted from other threads, under lock_, until a beat takes them.
  std::vector<std::function<void(FakeRoutine&)>> crossPending_;
  // The wake and its context, under wakeLock_ (held while it is called, as the engine does).
  std::mutex wakeLock_;
  void (*wake_)(void*) = nullptr;
  void* wakeContext_ = nullptr;
  std::vector<std::string> journal_;
};

}  // namespace fake_engine
