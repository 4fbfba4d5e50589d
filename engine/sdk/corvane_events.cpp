// The event forwarders: the room, the modules and the engines raise every application event
// here, and the facade passes it to the registered sink or drops it.
#include "engine/base/log_wrapper.h"
#include "engine/sdk/corvane_impl.h"

namespace {

constexpr DWORD kStatusHasMic = 0x0001;
constexpr DWORD kStatusHasCamera = 0x0002;
constexpr DWORD kStatusMicOpen = 0x0004;
constexpr DWORD kStatusCameraOpen = 0x0008;
constexpr DWORD kStatusVideoActive = 0x2000;
constexpr DWORD kStatusHandUp = 0x8000;

}  // namespace

#define CORVANE_FORWARD(sink, call) \
  do {                              \
    if (sink) sink->call;           \
  } while (0)

void CorvaneImpl::ChangeMyStatus(DWORD bits, bool set) {
  UserInfo* me = m_pRoom ? m_pRoom->MyUserInfo() : nullptr;
  if (!me) {
    Waiting("SetMyStatus", "room");
    return;
  }
  // From the word last sent, not the record: devices report one after another faster than the
  // server echoes, and each change from the record alone would undo the one before.
  const DWORD status = m_pRoom->MyStatus();
  m_pRoom->SetMyStatus(set ? (status | bits) : (status & ~bits));
}

// ---- room ----

void CorvaneImpl::OnRoomLock(unsigned char locked) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomLock(locked));
}

void CorvaneImpl::OnRoomPublish(const STATE& state) {
  if (state == 1) {
    // Viewers who come in with the broadcast need a picture at once.
    if (m_pModules) {
      m_pModules->VideoForceKeyFrame(0);
      m_pModules->AsForceKey();
    } else {
      Waiting("OnRoomPublish", "video or sharing module");
    }
  }
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomPublish(state));
}

void CorvaneImpl::OnRoomRecord(const STATE& state, const std::string& recordId, const std::string& url) {
  if (state == 1) {
    if (m_pModules) {
      m_pModules->VideoForceKeyFrame(0);
      m_pModules->AsForceKey();
    } else {
      Waiting("OnRoomRecord", "video or sharing module");
    }
  }
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomRecord(state, recordId, url));
}

void CorvaneImpl::OnRoomData(const std::string& key, long long value) {
  LOG_THIS_INFO("CorvaneImpl::OnRoomData: key=" << key << ", value=" << value << ", sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomData(key, value));
}

void CorvaneImpl::OnRoomUserJoin(UserInfo* user) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomUserJoin(user));
  if (m_pModules) {
    m_pModules->VideoWhenUserJoin(user);
  } else {
    Waiting("OnRoomUserJoin", "video module");
  }
  if (user && (user->dwStatus & kStatusHandUp)) OnRoomHandup(user->llUserID, user->strUserData);
}

void CorvaneImpl::OnRoomUserUpdate(UserInfo* user, UserUpdateFlag flag) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomUserUpdate(user, flag));
}
void CorvaneImpl::OnRoomUserLeave(long long userId) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomUserLeave(userId));
}
void CorvaneImpl::OnRoomBroadcastMsg(const std::string& msg) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomBroadcastMsg(msg));
}

void CorvaneImpl::OnRoomRollcallAck(long long userId) {
  if (m_pRoom) {
    m_pRoom->PushRollCallContent(userId);
  } else {
    Waiting("OnRoomRollcallAck", "room");
  }
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomRollcallAck(userId));
}

void CorvaneImpl::OnRoomHandup(long long userId, const std::string& data) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomHandup(userId, data));
}
void CorvaneImpl::OnRoomHanddown(long long userId) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomHanddown(userId));
}
void CorvaneImpl::OnRoomSendLog() {
  LOG_THIS_INFO("CorvaneImpl::OnRoomSendLog: sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomSendLog());
}
void CorvaneImpl::OnRoomPhoneServiceStatus(unsigned char status) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomPhoneServiceStatus(status));
}
void CorvaneImpl::OnRoomPhoneCallingStatus(const std::string& number, int reason, int status) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomPhoneCallingStatus(number, reason, status));
}
void CorvaneImpl::OnNetworkReport(unsigned char level) {
  LOG_THIS_INFO("CorvaneImpl::OnNetworkReport: level=" << level << ", sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnNetworkReport(level));
}
void CorvaneImpl::OnNetworkBandwidth(unsigned int bpsSend, unsigned int bpsRecv) {
  CORVANE_FORWARD(m_pIRoomEvent, OnNetworkBandwidth(bpsSend, bpsRecv));
}
void CorvaneImpl::OnLottery(unsigned char type, const std::string& userList) {
  LOG_THIS_INFO("CorvaneImpl::OnLottery: type=" << type << ", userList=" << userList
                                                << ", sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnLottery(type, userList));
}
void CorvaneImpl::OnRoomWebLayoutChange(RT_WEB_LAYOUT layout) {
  LOG_THIS_INFO("CorvaneImpl::OnRoomWebLayoutChange: layout=" << layout << ", sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomWebLayoutChange(layout));
}
void CorvaneImpl::OnRoomWebHasUserQuantity(unsigned char on) {
  LOG_THIS_INFO("CorvaneImpl::OnRoomWebHasUserQuantity: on=" << on << ", sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomWebHasUserQuantity(on));
}
void CorvaneImpl::OnRoomWebHasUserlist(unsigned char on) {
  LOG_THIS_INFO("CorvaneImpl::OnRoomWebHasUserlist: on=" << on << ", sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomWebHasUserlist(on));
}
void CorvaneImpl::OnLessonTimerPaused(unsigned char paused) {
  CORVANE_FORWARD(m_pIRoomEvent, OnLessonTimerPaused(paused));
}
void CorvaneImpl::OnRoomLessonTimerStart(unsigned int seconds) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomLessonTimerStart(seconds));
}
void CorvaneImpl::OnRoomRollcallAddNotify() {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomRollcallAddNotify());
}
void CorvaneImpl::OnSetRecordRemindInfo(unsigned char enable, unsigned char assistant,
                                        unsigned int interval) {
  CORVANE_FORWARD(m_pIRoomEvent, OnSetRecordRemindInfo(enable, assistant, interval));
}
void CorvaneImpl::OnRoomClassAlarm(unsigned int value) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomClassAlarm(value));
}
unsigned char CorvaneImpl::OnRoomMediaRequest(int kind, long long requester) {
  return m_pIRoomEvent ? m_pIRoomEvent->OnRoomMediaRequest(kind, requester) : 0;
}
void CorvaneImpl::OnRoomMediaRefused(long long userId, int kind) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomMediaRefused(userId, kind));
}

// ---- chat ----

void CorvaneImpl::OnChatJoinConfirm(unsigned char ok) {
  CORVANE_FORWARD(m_pIChatEvent, OnChatJoinConfirm(ok));
}
void CorvaneImpl::OnChatMyselfEnable(unsigned char enabled) {
  CORVANE_FORWARD(m_pIChatEvent, OnChatMyselfEnable(enabled));
}
void CorvaneImpl::OnChatEmotionIconUpdate(std::string& icons) {
  CORVANE_FORWARD(m_pIChatEvent, OnChatEmotionIconUpdate(icons));
}
void CorvaneImpl::OnChatMessage(long long senderId, unsigned int senderRole, const std::string& senderName,
                                int msgType, const std::string& text, const std::string& richText,
                                const std::string& msgId) {
  CORVANE_FORWARD(m_pIChatEvent,
                  OnChatMessage(senderId, senderRole, senderName, msgType, text, richText, msgId));
}
void CorvaneImpl::OnChatCensor(long long userId) {
  CORVANE_FORWARD(m_pIChatEvent, OnChatCensor(userId));
}
void CorvaneImpl::OnChatCensor(const std::string& msgId) {
  CORVANE_FORWARD(m_pIChatEvent, OnChatCensor(msgId));
}

// ---- documents ----

void CorvaneImpl::OnDocJoinConfirm(unsigned char ok) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocJoinConfirm(ok));
}
void CorvaneImpl::OnDocOpened(RtDocument* doc) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocOpened(doc));
}
void CorvaneImpl::OnDocClosed(unsigned int docId) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocClosed(docId));
}
void CorvaneImpl::OnDocGotoPage(unsigned int docId, unsigned int pageId, int step) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocGotoPage(docId, pageId, step));
  if (m_pModules) {
    m_pModules->VideoForceKeyFrame(0);
  } else {
    Waiting("OnDocGotoPage", "video module");
  }
}
void CorvaneImpl::OnDocSavedOnServer(unsigned int docId, unsigned char ok, unsigned char savedByMyself) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocSavedOnServer(docId, ok, savedByMyself));
}
void CorvaneImpl::OnDocPageReady(unsigned int docId, RtPage* page) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocPageReady(docId, page));
}
void CorvaneImpl::OnDocReceiveAnno(unsigned int docId, unsigned int pageId, RtAnnoBase* anno) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocReceiveAnno(docId, pageId, anno));
}
void CorvaneImpl::OnDocRemoveAnno(unsigned int docId, unsigned int pageId, long long annoId) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocRemoveAnno(docId, pageId, annoId));
}
void CorvaneImpl::OnDocRename(unsigned int docId, const std::string& name) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocRename(docId, name));
}
void CorvaneImpl::OnPageChanged(unsigned int a, unsigned int b, unsigned int c, unsigned int d) {
  CORVANE_FORWARD(m_pIDocEvent, OnPageChanged(a, b, c, d));
}

// ---- audio ----

void CorvaneImpl::OnAudioJoinConfirm(unsigned char ok) {
  CORVANE_FORWARD(m_pIAudioEvent, OnAudioJoinConfirm(ok));
}

void CorvaneImpl::OnAudioDeviceAvailable(BOOL isMic, BOOL ok) {
  LOG_THIS_INFO("CorvaneImpl::OnAudioDeviceAvailable: isMic=" << isMic << ", ok=" << ok);
  if (!m_pIAudioEvent) return;
  if (isMic) {
    m_pIAudioEvent->OnAudioMicAvailable(ok);
    ChangeMyStatus(kStatusHasMic, ok != 0);
  } else {
    m_pIAudioEvent->OnAudioSpeakerAvailable(ok);
  }
}

void CorvaneImpl::OnCurrentAudioDeviceUnavailable(BOOL isMic) {
  if (isMic && m_pIAudioEvent) m_pIAudioEvent->OnAudioMicCurUnavailable(isMic);
}

void CorvaneImpl::OnAudioDeviceOpened(BOOL isMic) {
  if (!m_pIAudioEvent) return;
  if (isMic) {
    m_pIAudioEvent->OnAudioMicOpened();
    ChangeMyStatus(kStatusMicOpen, true);
  } else {
    m_pIAudioEvent->OnAudioSpeakerOpened();
  }
}

void CorvaneImpl::OnAudioDeviceClosed(BOOL isMic) {
  if (!m_pIAudioEvent) return;
  if (isMic) {
    m_pIAudioEvent->OnAudioMicClosed();
    ChangeMyStatus(kStatusMicOpen, false);
  } else {
    m_pIAudioEvent->OnAudioSpeakerClosed();
  }
}

void CorvaneImpl::OnAudioVolumeChange(BOOL isMic, unsigned short volume) {
  if (!m_pIAudioEvent) return;
  if (isMic) {
    m_pIAudioEvent->OnAudioMicVolume(volume);
  } else {
    m_pIAudioEvent->OnAudioSpeakerVolume(volume);
  }
}

void CorvaneImpl::OnAudioLevelIndication(BOOL isMic, unsigned short level, long long userId) {
  if (!m_pIAudioEvent) return;
  if (isMic) {
    m_pIAudioEvent->OnAudioMicLevel(level);
  } else if (userId == 0) {
    m_pIAudioEvent->OnAudioSpeakerLevel(level);
  } else {
    m_pIAudioEvent->OnAudioSpeakerLevel(level, userId);
  }
}

void CorvaneImpl::OnAudioStreamPlayStatus(AudioStreamStatus status) {
  CORVANE_FORWARD(m_pIAudioEvent, OnAudioStreamPlayStatus(status));
}

// ---- media files ----

void CorvaneImpl::OnLodJoinConfirm(unsigned char ok) {
  CORVANE_FORWARD(m_pILodEvent, OnLodJoinConfirm(ok));
}
void CorvaneImpl::OnLodFailed(const std::string& id) {
  CORVANE_FORWARD(m_pILodEvent, OnLodFailed(id));
}
void CorvaneImpl::OnLodStart(LiveodItem* item) {
  CORVANE_FORWARD(m_pILodEvent, OnLodStart(item));
}
void CorvaneImpl::OnLodSkip(LiveodItem* item) {
  CORVANE_FORWARD(m_pILodEvent, OnLodSkip(item));
}
void CorvaneImpl::OnLodPause(LiveodItem* item) {
  CORVANE_FORWARD(m_pILodEvent, OnLodPause(item));
}
void CorvaneImpl::OnLodStop(LiveodItem* item) {
  CORVANE_FORWARD(m_pILodEvent, OnLodStop(item));
}
void CorvaneImpl::OnLodPlaying(LiveodItem* item) {
  CORVANE_FORWARD(m_pILodEvent, OnLodPlaying(item));
}
void CorvaneImpl::OnLodResourceAdd(LiveodItem* item) {
  LOG_THIS_INFO("CorvaneImpl::OnLodResourceAdd: lodId=" << (item ? item->id : std::string())
                                                        << ", sink=" << m_pILodEvent);
  CORVANE_FORWARD(m_pILodEvent, OnLodResourceAdd(item));
}
void CorvaneImpl::OnLodResourceRemove(const std::string& id) {
  CORVANE_FORWARD(m_pILodEvent, OnLodResourceRemove(id));
}

// ---- video ----

void CorvaneImpl::OnVideoJoinConfirm(unsigned char ok) {
  CORVANE_FORWARD(m_pIVideoEvent, OnVideoJoinConfirm(ok));
}
void CorvaneImpl::OnVideoCameraAvailiable(unsigned char available) {
  CORVANE_FORWARD(m_pIVideoEvent, OnVideoCameraAvailiable(available));
  ChangeMyStatus(kStatusHasCamera, available != 0);
}
void CorvaneImpl::OnVideoCameraOpened() {
  CORVANE_FORWARD(m_pIVideoEvent, OnVideoCameraOpened());
  ChangeMyStatus(kStatusCameraOpen, true);
}
void CorvaneImpl::OnVideoCameraClosed() {
  CORVANE_FORWARD(m_pIVideoEvent, OnVideoCameraClosed());
  ChangeMyStatus(kStatusCameraOpen, false);
}
void CorvaneImpl::OnVideoCameraCurUnavailiable() {
  CORVANE_FORWARD(m_pIVideoEvent, OnVideoCameraCurUnavailiable());
}
void CorvaneImpl::OnVideoJoin(UserInfo* user) {
  CORVANE_FORWARD(m_pIVideoEvent, OnVideoJoin(user));
}
void CorvaneImpl::OnVideoLeave(long long userId) {
  CORVANE_FORWARD(m_pIVideoEvent, OnVideoLeave(userId));
}

void CorvaneImpl::OnVideoActived(UserInfo* user, unsigned char active) {
  LOG_THIS_INFO("CorvaneImpl::OnVideoActived: userId=" << (user ? user->llUserID : 0) << ", activated="
                                                       << (user && user->IsVideoActivated() ? 1 : 0)
                                                       << ", active=" << active);
  CORVANE_FORWARD(m_pIVideoEvent, OnVideoActived(user, active));
  UserInfo* me = m_pRoom ? m_pRoom->MyUserInfo() : nullptr;
  if (!user || !me) {
    if (!me) Waiting("OnVideoActived", "room");
    return;
  }
  if (user->llUserID == me->llUserID) {
    // Keep the own video-active bit in step with the meeting's view of it.
    if (active && !user->IsVideoActivated()) ChangeMyStatus(kStatusVideoActive, true);
    if (!active && user->IsVideoActivated()) ChangeMyStatus(kStatusVideoActive, false);
  } else if (me->IsVideoActivated()) {
    // One video is active at a time: another user's took its place.
    ChangeMyStatus(kStatusVideoActive, false);
  }
}

void CorvaneImpl::OnVideoDisplay(UserInfo* user) {
  CORVANE_FORWARD(m_pIVideoEvent, OnVideoDisplay(user));
}
void CorvaneImpl::OnVideoUndisplay(long long userId) {
  CORVANE_FORWARD(m_pIVideoEvent, OnVideoUndisplay(userId));
}
void CorvaneImpl::OnVideoSyncDisplay(unsigned char on, std::vector<long long>& users) {
  CORVANE_FORWARD(m_pIVideoEvent, OnVideoSyncDisplay(on, users));
}
void CorvaneImpl::OnVideoData4Render(long long userId, int width, int height, unsigned int frameFormat,
                                     float displayRatio, void* data, int len) {
  CORVANE_FORWARD(m_pIVideoEvent,
                  OnVideoData4Render(userId, width, height, frameFormat, displayRatio, data, len));
}
void CorvaneImpl::OnVideoLayersSizeChanged(int a, int b, int c, int d) {
  CORVANE_FORWARD(m_pIVideoEvent, OnVideoLayersSizeChanged(a, b, c, d));
}
void CorvaneImpl::OnVideoPush2Pexip(long long userId) {
  CORVANE_FORWARD(m_pIVideoEvent, OnVideoPush2Pexip(userId));
}
int CorvaneImpl::OnVideoStartCaptureVideo(IVideoDataSink* sink, const std::string& uniqueName, int width,
                                          int height, int fps) {
  return m_pIVideoEvent ? m_pIVideoEvent->OnVideoStartCaptureVideo(sink, uniqueName, width, height, fps) : 0;
}
int CorvaneImpl::OnVideoStopCaptureVideo() {
  return m_pIVideoEvent ? m_pIVideoEvent->OnVideoStopCaptureVideo() : 0;
}
int CorvaneImpl::OnVideoNumberOfCaptureDevices() {
  LOG_THIS_INFO("CorvaneImpl::OnVideoNumberOfCaptureDevices: sink=" << m_pIVideoEvent);
  return m_pIVideoEvent ? m_pIVideoEvent->OnVideoNumberOfCaptureDevices() : 0;
}
unsigned char CorvaneImpl::OnVideoGetDevice(int index, std::string& shortName, std::string& uniqueName) {
  LOG_THIS_INFO("CorvaneImpl::OnVideoGetDevice: index=" << index << ", sink=" << m_pIVideoEvent);
  return m_pIVideoEvent ? m_pIVideoEvent->OnVideoGetDevice(index, shortName, uniqueName) : 0;
}

// ---- file transfer ----

void CorvaneImpl::OnFtJoinConfirm(unsigned char ok) {
  CORVANE_FORWARD(m_pIFtEvent, OnFtJoinConfirm(ok));
}
void CorvaneImpl::OnFtSettingUpdate(unsigned short maxCount, unsigned int maxSingleSize) {
  CORVANE_FORWARD(m_pIFtEvent, OnFtSettingUpdate(maxCount, maxSingleSize));
}
void CorvaneImpl::OnFtNewFile(unsigned int fileId, const std::string& fileName, long long fileSize,
                              long long fileOwner) {
  CORVANE_FORWARD(m_pIFtEvent, OnFtNewFile(fileId, fileName, fileSize, fileOwner));
}
void CorvaneImpl::OnFtRemoveFile(unsigned int fileId) {
  CORVANE_FORWARD(m_pIFtEvent, OnFtRemoveFile(fileId));
}
void CorvaneImpl::OnFtUploadProgress(unsigned int fileId, float percent) {
  CORVANE_FORWARD(m_pIFtEvent, OnFtUploadProgress(fileId, percent));
}
void CorvaneImpl::OnFtDownloadProgress(unsigned int fileId, float percent) {
  CORVANE_FORWARD(m_pIFtEvent, OnFtDownloadProgress(fileId, percent));
}

// ---- votes ----

void CorvaneImpl::OnVoteJoinConfirm(unsigned char ok) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVoteJoinConfirm(ok));
}
void CorvaneImpl::OnVoteAdd(CVoteGroup* group, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVoteAdd(group, optUser));
}
void CorvaneImpl::OnVoteDel(CVoteGroup* group, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVoteDel(group, optUser));
}
void CorvaneImpl::OnVotePublish(CVoteGroup* group, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVotePublish(group, optUser));
}
void CorvaneImpl::OnVotePublishResult(CVoteGroup* group, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVotePublishResult(group, optUser));
}
void CorvaneImpl::OnVoteSubmit(CVoteGroup* group, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVoteSubmit(group, optUser));
}
void CorvaneImpl::OnVoteDeadline(CVoteGroup* group, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVoteDeadline(group, optUser));
}
void CorvaneImpl::OnVotePostUrl(const std::string& url, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVotePostUrl(url, optUser));
}
void CorvaneImpl::OnCardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout) {
  CORVANE_FORWARD(m_pIVoteEvent, OnCardPublish(type, items, timeout));
}
void CorvaneImpl::OnCardResultPublish(int type, int totalSubmitted,
                                      const std::list<std::pair<int, bool>>& items) {
  CORVANE_FORWARD(m_pIVoteEvent, OnCardResultPublish(type, totalSubmitted, items));
}
void CorvaneImpl::OnCardSubmit(long long userId, const std::list<int>& itemIds) {
  CORVANE_FORWARD(m_pIVoteEvent, OnCardSubmit(userId, itemIds));
}
void CorvaneImpl::OnCardEnd() {
  CORVANE_FORWARD(m_pIVoteEvent, OnCardEnd());
}
void CorvaneImpl::OnVieToAnswerFirstStart(int a, int b) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVieToAnswerFirstStart(a, b));
}
void CorvaneImpl::OnVieToAnswerFirstEnd() {
  CORVANE_FORWARD(m_pIVoteEvent, OnVieToAnswerFirstEnd());
}
void CorvaneImpl::OnVieToAnswerFirstSubmit(long long userId, const std::string& text) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVieToAnswerFirstSubmit(userId, text));
}

// ---- desktop sharing ----

void CorvaneImpl::OnAsJoinConfirm(unsigned char ok) {
  CORVANE_FORWARD(m_pIAsEvent, OnAsJoinConfirm(ok));
}
void CorvaneImpl::OnAsBegin(long long ownerId) {
  CORVANE_FORWARD(m_pIAsEvent, OnAsBegin(ownerId));
}
void CorvaneImpl::OnAsData(unsigned char* data, unsigned int len, int width, int height) {
  CORVANE_FORWARD(m_pIAsEvent, OnAsData(data, len, width, height));
}
void CorvaneImpl::OnAsEnd() {
  CORVANE_FORWARD(m_pIAsEvent, OnAsEnd());
}
int CorvaneImpl::OnAsCaptureData(std::string& data, int& width, int& height) {
  return m_pIAsEvent ? m_pIAsEvent->OnAsCaptureData(data, width, height) : 0;
}
int CorvaneImpl::OnAsQueryFps() {
  // Without a sink the encoder takes its own default rate.
  return m_pIAsEvent ? m_pIAsEvent->OnAsQueryFps() : -1;
}
int CorvaneImpl::OnAsPushModeBegin(void* context) {
  return m_pIAsEvent ? m_pIAsEvent->OnAsPushModeBegin(context) : 0;
}
int CorvaneImpl::OnAsPushModeEnd(void* context) {
  return m_pIAsEvent ? m_pIAsEvent->OnAsPushModeEnd(context) : 0;
}
int CorvaneImpl::OnAsPushModeForceKey(void* context) {
  return m_pIAsEvent ? m_pIAsEvent->OnAsPushModeForceKey(context) : 0;
}

// ---- questions and answers ----

void CorvaneImpl::OnQaJoinConfirm(int result) {
  std::lock_guard<std::recursive_mutex> hold(m_qaSinkLock);
  CORVANE_FORWARD(m_pIQaEvent, OnQaJoinConfirm(result));
}
void CorvaneImpl::OnQaSettingUpdate(unsigned char autoPush, unsigned char autoPublishQuestion,
                                    unsigned char qaEnable) {
  std::lock_guard<std::recursive_mutex> hold(m_qaSinkLock);
  CORVANE_FORWARD(m_pIQaEvent, OnQaSettingUpdate(autoPush, autoPublishQuestion, qaEnable));
}
void CorvaneImpl::OnQaQuestion(CQaQuestion* question, QA_STATE state) {
  std::lock_guard<std::recursive_mutex> hold(m_qaSinkLock);
  CORVANE_FORWARD(m_pIQaEvent, OnQaQuestion(question, state));
}

// ---- gifts, tips and praise ----

void CorvaneImpl::OnHongbaoCreate(int result, const std::string& id) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoCreate(result, id));
}
void CorvaneImpl::OnHongbaoGrabHongbao(int result, const std::string& id, unsigned int amount) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoGrabHongbao(result, id, amount));
}
void CorvaneImpl::OnHongbaoQueryHongbaoList(const std::list<CHongbaoInfo>& list) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoQueryHongbaoList(list));
}
void CorvaneImpl::OnHongbaoQueryHongbaoGrabList(const std::string& id, const std::list<CGrabInfo>& list) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoQueryHongbaoGrabList(id, list));
}
void CorvaneImpl::OnHongbaoQuerySelfGrabList(const std::list<CUserGrabInfo>& list) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoQuerySelfGrabList(list));
}
void CorvaneImpl::OnHongbaoQueryBalance(unsigned char ok, unsigned int balance) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoQueryBalance(ok, balance));
}
void CorvaneImpl::OnHongbaoComingNotify(const CHongbaoInfo& info) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoComingNotify(info));
}
void CorvaneImpl::OnHongbaoGrabbedNotify(const std::string& id, const CGrabInfo& grab, int value) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoGrabbedNotify(id, grab, value));
}
void CorvaneImpl::OnTipQueryTotalAmount(int result, unsigned int amount) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnTipQueryTotalAmount(result, amount));
}
void CorvaneImpl::OnTipQueryTopList(int result, const std::list<CTipInfo>& list) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnTipQueryTopList(result, list));
}
void CorvaneImpl::OnTipComingNotify(const CTipInfo& tip, int value) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnTipComingNotify(tip, value));
}
void CorvaneImpl::OnTipComingNotifyEx(const CTipInfoEx& tip, int value) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnTipComingNotifyEx(tip, value));
}
void CorvaneImpl::OnSetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) {
  CORVANE_FORWARD(m_pIMedalPraiseEvent, OnSetPraiseInfo(result, praiseType, info));
}
void CorvaneImpl::OnGetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) {
  CORVANE_FORWARD(m_pIMedalPraiseEvent, OnGetPraiseInfo(result, praiseType, info));
}
void CorvaneImpl::OnSendPraise(int result, const std::string& praiseType, CPraiseUserInfo& info) {
  CORVANE_FORWARD(m_pIMedalPraiseEvent, OnSendPraise(result, praiseType, info));
}
void CorvaneImpl::OnGetPraiseTotal(int result, const std::string& praiseType, unsigned int total) {
  CORVANE_FORWARD(m_pIMedalPraiseEvent, OnGetPraiseTotal(result, praiseType, total));
}
void CorvaneImpl::OnGetPraiseRecvList(int result, const std::string& praiseType,
                                      const std::list<CPraiseInfo>& list) {
  CORVANE_FORWARD(m_pIMedalPraiseEvent, OnGetPraiseRecvList(result, praiseType, list));
}
void CorvaneImpl::OnSendPraiseNotify(const std::string& praiseType, long long fromUser, long long toUser,
                                     unsigned int count, const CPraiseUserInfo& from,
                                     const CPraiseUserInfo& to, const std::string& comment) {
  CORVANE_FORWARD(m_pIMedalPraiseEvent,
                  OnSendPraiseNotify(praiseType, fromUser, toUser, count, from, to, comment));
}
