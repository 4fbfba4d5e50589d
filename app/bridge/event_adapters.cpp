/*
 * Hands the engine's callbacks on to the meeting manager in target_, the state the slots share, as
 * direct calls on the engine's calling thread. On the way, byte truth values become bool and many
 * references become pointers to the same objects, not copies. While target_ is null, notifications
 * are dropped and slots that must answer return a neutral value. Two paths do more than forward:
 * the setting queries, which are answered here from user defaults and the util helpers even
 * without a manager, and OnAsCaptureData, which copies the desktop engine's cached picture out to
 * the engine.
 */
#include "app/bridge/event_adapters.h"

#include <algorithm>

#include "app/bridge/meeting_collaborators.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/util/product_version.h"
#include "app/util/update_refusal.h"
#include "app/util/value_conversions.h"

namespace {

// What this client answers for "app.version" until the bundle's version table exists.

struct SizeSetting {
  // Serves both as the key the engine asks for and as the entry's name in the user defaults.
  const char* key;
  // Answers the query when the user defaults hold no entry under the key.
  int fallback;
  // Applies to stored values as well as the fallback, so a fallback below it would never be
  // answered.
  int lowerBound;  // 0: none
};

// The two save sizes have a floor equal to their fallback, so a stored value can only enlarge
// them. The two maximum sizes have none, so a stored value is answered however small it is.
constexpr SizeSetting kSizeSettings[] = {
    {"save.video.width", 320, 320},
    {"save.video.height", 240, 240},
    {"max.video.width", 1280, 0},
    {"max.video.height", 720, 0},
};

}  // namespace

// The engine's truth values are bytes in which anything but 0 is true; comparing with 0 keeps a
// value such as 2 true, and the same conversion recurs in the slots below.
void IRoomEventOSX::OnInit(unsigned char success) {
  if (target_ != nullptr) target_->OnInit(success != 0);
}
void IRoomEventOSX::OnRoomJoin(JoinResult result, long long userId, unsigned char svrFailover) {
  if (target_ != nullptr) target_->OnRoomJoin(result, userId, svrFailover != 0);
}
void IRoomEventOSX::OnRoomLeave(LeaveReason reason) {
  if (target_ != nullptr) target_->OnRoomLeave(reason);
}
void IRoomEventOSX::OnRoomReconnecting() {
  if (target_ != nullptr) target_->OnRoomReconnecting();
}
void IRoomEventOSX::OnRoomLock(unsigned char locked) {
  if (target_ != nullptr) target_->OnRoomLock(locked != 0);
}
// The manager gets the address of the engine's own STATE, not a copy, so a handler that defers its
// work has to take the value during the call.
void IRoomEventOSX::OnRoomPublish(const STATE& state) {
  if (target_ != nullptr) target_->OnRoomPublish(&state);
}
// The record id and the URL stop here; the manager learns only the state.
void IRoomEventOSX::OnRoomRecord(const STATE& state, const std::string& /*recordId*/, const std::string& /*url*/) {
  if (target_ != nullptr) target_->OnRoomRecord(&state);
}
void IRoomEventOSX::OnRoomData(const std::string& key, long long value) {
  if (target_ != nullptr) target_->OnRoomData(key, value);
}
void IRoomEventOSX::OnRoomUserJoin(UserInfo* user) {
  if (target_ != nullptr) target_->OnRoomUserJoin(user);
}
void IRoomEventOSX::OnRoomUserUpdate(UserInfo* user, UserUpdateFlag flag) {
  if (target_ != nullptr) target_->OnRoomUserUpdate(user, flag);
}
void IRoomEventOSX::OnRoomUserLeave(long long userId) {
  if (target_ != nullptr) target_->OnRoomUserLeave(userId);
}
void IRoomEventOSX::OnRoomBroadcastMsg(const std::string& msg) {
  if (target_ != nullptr) target_->OnRoomBroadcastMsg(msg);
}
void IRoomEventOSX::OnRoomRollcall(int seconds) {
  if (target_ != nullptr) target_->OnRoomRollcall(seconds);
}
void IRoomEventOSX::OnRoomRollcallAck(long long userId) {
  if (target_ != nullptr) target_->OnRoomRollcallAck(userId);
}
void IRoomEventOSX::OnRoomHandup(long long userId, const std::string& data) {
  if (target_ != nullptr) target_->OnRoomHandup(userId, data);
}
void IRoomEventOSX::OnRoomHanddown(long long userId) {
  if (target_ != nullptr) target_->OnRoomHanddown(userId);
}
// The engine waits for this answer, so the manager must decide before returning. With no manager
// the answer is 0, the same as a refusal.
unsigned char IRoomEventOSX::OnRoomMediaRequest(int kind, long long requester) {
  return target_ != nullptr && target_->OnRoomMediaRequest(kind, requester) ? 1 : 0;
}
void IRoomEventOSX::OnRoomMediaRefused(long long userId, int kind) {
  if (target_ != nullptr) target_->OnRoomMediaRefused(userId, kind);
}
void IRoomEventOSX::OnRoomSendLog() {
  if (target_ != nullptr) target_->OnRoomSendLog();
}
void IRoomEventOSX::OnRoomPhoneServiceStatus(unsigned char status) {
  if (target_ != nullptr) target_->OnRoomPhoneServiceStatus(status != 0);
}
void IRoomEventOSX::OnRoomPhoneCallingStatus(const std::string& number, int reason, int status) {
  if (target_ != nullptr) target_->OnRoomPhoneCallingStatus(number, reason, status);
}

// Returns 1 with value filled for the four keys of kSizeSettings, and 0 with value untouched for
// any other key. For "save.video.width", no entry gives 320, a stored 200 is raised to 320 and a
// stored 640 stays 640; for "max.video.width" a stored 200 is answered as 200.
int IRoomEventOSX::OnSettingQuery(const std::string& key, int& value) {
  // The manager is told (with a copy); the answer comes from the user defaults alone.
  if (target_ != nullptr && !key.empty()) target_->OnSettingQuery(key, value);
  const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  for (const SizeSetting& setting : kSizeSettings) {
    if (key != setting.key) continue;
    const QString name = QString::fromLatin1(setting.key);
    qint64 answer = setting.fallback;
    // Presence is tested apart from the value, so a stored 0 counts as a setting and is not
    // replaced by the fallback.
    if (defaults.objectForKey(name).isValid()) answer = defaults.integerForKey(name);
    if (setting.lowerBound != 0 && answer < setting.lowerBound) answer = setting.lowerBound;
    value = static_cast<int>(answer);
    return 1;
  }
  return 0;
}

// Unlike the integer query, the manager gets a pointer to the engine's own string and may write to
// it. For the three keys below, that text is then overwritten. For other keys the return is 0, yet
// whatever the manager wrote stays in value. The manager must therefore be told first: called
// last, it could change an answer already made.
unsigned char IRoomEventOSX::OnSettingQuery(const std::string& key, std::string& value) {
  if (target_ != nullptr && !key.empty()) target_->OnSettingQuery(key, &value);
  if (key == "app.version") {
    value = ProductVersion::current().toStdString();
    return 1;
  }
  // Returns 1 whatever url() holds, so an empty text is passed on as an answer and not as an
  // unknown key.
  if (key == "update.refused") {
    value = UpdateRefusal::url().toStdString();
    return 1;
  }
  if (key == "app.platform") {
    // The meeting configuration and the version check expect this client's word, "mac"; only
    // a stored text (not a number) replaces it.
    value = "mac";
    const QString stored = platform::UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("app.platform"));
    bool number = false;
    stored.toDouble(&number);
    // The test is for null, not empty, so a stored empty text replaces the default too. A stored
    // "12" parses as a number and leaves "mac" in place, while a stored "linux" is answered as it
    // stands.
    if (!stored.isNull() && !number) value = stored.toStdString();
    return 1;
  }
  return 0;
}

// Both overloads drop an empty key, as the queries do, so the manager's setting handlers never see
// one from here.
void IRoomEventOSX::OnSettingSet(const std::string& key, int value) {
  if (target_ != nullptr && !key.empty()) target_->OnSettingSet(key, value);
}
void IRoomEventOSX::OnSettingSet(const std::string& key, const std::string& value) {
  if (target_ != nullptr && !key.empty()) target_->OnSettingSet(key, value);
}
void IRoomEventOSX::OnUpgradeNotify(const std::string& url) {
  if (target_ != nullptr) target_->OnUpgradeNotify(url);
}
void IRoomEventOSX::OnNetworkReport(unsigned char level) {
  if (target_ != nullptr) target_->OnNetworkReport(level);
}
void IRoomEventOSX::OnNetworkBandwidth(unsigned int bpsSend, unsigned int bpsRecv) {
  if (target_ != nullptr) target_->OnNetworkBandwidth(bpsSend, bpsRecv);
}
void IRoomEventOSX::OnLottery(unsigned char type, const std::string& userList) {
  if (target_ != nullptr) target_->OnLottery(type, userList);
}
void IRoomEventOSX::OnRoomWebLayoutChange(RT_WEB_LAYOUT layout) {
  if (target_ != nullptr) target_->OnRoomWebLayoutChange(layout);
}
// The manager's handler has another name here and in the next slot, so a search for the slot's
// name will not find it.
void IRoomEventOSX::OnRoomWebHasUserQuantity(unsigned char on) {
  if (target_ != nullptr) target_->OnRoomPushUserQuantity2WebChange(on != 0);
}
void IRoomEventOSX::OnRoomWebHasUserlist(unsigned char on) {
  if (target_ != nullptr) target_->OnRoomPushUserList2WebChange(on != 0);
}

// ---- The module adapters: every slot to the manager's handler of the same name ------------------

#define QV_FORWARD(call) \
  if (target_ != nullptr) target_->call

// QV_FORWARD puts the null test before the whole handler call, so argument expressions are
// evaluated only when there is a manager. It ends as an unbraced if: an else written after it
// would bind to that test. It yields no value, which is why the slots that return something spell
// the test out.
void IChatEventOSX::OnChatJoinConfirm(unsigned char ok) { QV_FORWARD(OnChatJoinConfirm(ok != 0)); }
void IChatEventOSX::OnChatMyselfEnable(unsigned char enabled) { QV_FORWARD(OnChatMyselfEnable(enabled != 0)); }
// The engine's string is passed by a writable pointer, so a change made by the handler reaches the
// engine.
void IChatEventOSX::OnChatEmotionIconUpdate(std::string& icons) { QV_FORWARD(OnChatEmotionIconUpdate(&icons)); }
// The sender's role is not passed on; a handler that needs it has to find it through senderId.
void IChatEventOSX::OnChatMessage(long long senderId, unsigned int /*senderRole*/, const std::string& senderName,
                                  int msgType, const std::string& text, const std::string& richText,
                                  const std::string& msgId) {
  QV_FORWARD(OnChatMessage(senderId, senderName, msgType, text, richText, msgId));
}
void IChatEventOSX::OnChatWithPersion(UserInfo* user, const std::string& text, const std::string& richText) {
  QV_FORWARD(OnChatWithPersion(user, text, richText));
}
void IChatEventOSX::OnChatWithPanelist(UserInfo* user, const std::string& text, const std::string& richText) {
  QV_FORWARD(OnChatWithPanelist(user, text, richText));
}
void IChatEventOSX::OnChatWithPublic(UserInfo* user, const std::string& text, const std::string& richText) {
  QV_FORWARD(OnChatWithPublic(user, text, richText));
}

void IAsEventOSX::OnAsJoinConfirm(unsigned char ok) { QV_FORWARD(OnAsJoinConfirm(ok != 0)); }
void IAsEventOSX::OnAsBegin(long long ownerId) { QV_FORWARD(OnAsBegin(ownerId)); }
// The picture is not copied here: the handler gets the engine's own pointer with its length.
void IAsEventOSX::OnAsData(unsigned char* data, unsigned int len, int width, int height) {
  QV_FORWARD(OnAsData(data, len, width, height));
}
void IAsEventOSX::OnAsEnd() { QV_FORWARD(OnAsEnd()); }
// Without a manager the answer is -1, not the 0 used by the other slots, which keeps it apart from
// a rate of 0.
int IAsEventOSX::OnAsQueryFps() { return target_ != nullptr ? target_->OnAsQueryFps() : -1; }

// Returns 1 with a picture of 3 bytes per pixel and no row padding, or 0 when there is none to
// give. The next capture is requested before the cached one is checked, so a pull that finds an
// empty or unusable buffer still starts the capture that a later pull can take. Moving the request
// below the checks would leave an empty cache unfilled by these pulls.
int IAsEventOSX::OnAsCaptureData(std::string& data, int& width, int& height) {
  QVDesktopEngineBase* desktop = meetingCollaborators().desktopEngine;
  if (target_ == nullptr || desktop == nullptr) return 0;
  // Under the lock only the size and a shared reference to the frame are taken, so a capture
  // swapping in the next frame never waits for this copy; the engine writes a frame only into a
  // buffer of its own, so the bytes stay one whole picture while they are copied.
  platform::Size size;
  QByteArray frame;
  {
    std::lock_guard<std::recursive_mutex> hold(desktop->lock());
    // Size and buffer are read under one hold of the lock so that they describe the same picture;
    // read separately, a new size could be paired with an old frame.
    size = desktop->cacheSize;
    frame = desktop->cacheBuffer;
  }
  // The capture is queued to the main run loop, not waited for: this pull takes what the buffer
  // held, normally the picture captured for the previous pull.
  desktop->OnAsCaptureDataPerformFromThreadMode();
  // Sizes past 32 bits are no picture the engine could take.
  if (!(size.width >= 1 && size.height >= 1 && size.width < 65536 && size.height < 65536)) return 0;
  // Both sides are known to be from 1 to below 65536 here, so the casts fit an int and the product
  // below cannot be zero.
  const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
  // The first factor is widened before multiplying because the product can pass 32 bits: 65535 x 3
  // x 65535 is 12,884,508,675. An ordinary 1280 x 720 picture needs 2,764,800 bytes.
  const qsizetype needed = static_cast<qsizetype>(w) * 3 * h;
  // A buffer shorter than its size claims is refused, since the copy would read past its end. A
  // longer one is accepted and only its first needed bytes are taken.
  if (frame.size() < needed) return 0;
  // The outputs are written only after the last check, so a pull that returns 0 leaves the
  // engine's data, width and height as they were.
  width = w;
  height = h;
  data.assign(frame.constData(), static_cast<size_t>(needed));
  return 1;
}

void IAudioEventOSX::OnAudioJoinConfirm(unsigned char ok) { QV_FORWARD(OnAudioJoinConfirm(ok != 0)); }
void IAudioEventOSX::OnAudioMicAvailable(unsigned char available) { QV_FORWARD(OnAudioMicAvailable(available != 0)); }
void IAudioEventOSX::OnAudioMicOpened() { QV_FORWARD(OnAudioMicOpened()); }
void IAudioEventOSX::OnAudioMicClosed() { QV_FORWARD(OnAudioMicClosed()); }
void IAudioEventOSX::OnAudioMicLevel(unsigned short level) { QV_FORWARD(OnAudioMicLevel(level)); }
void IAudioEventOSX::OnAudioMicVolume(unsigned short volume) { QV_FORWARD(OnAudioMicVolume(volume)); }
void IAudioEventOSX::OnAudioSpeakerAvailable(unsigned char available) {
  QV_FORWARD(OnAudioSpeakerAvailable(available != 0));
}
void IAudioEventOSX::OnAudioSpeakerOpened() { QV_FORWARD(OnAudioSpeakerOpened()); }
void IAudioEventOSX::OnAudioSpeakerClosed() { QV_FORWARD(OnAudioSpeakerClosed()); }
void IAudioEventOSX::OnAudioSpeakerLevel(unsigned short level) { QV_FORWARD(OnAudioSpeakerLevel(level)); }
// This overload carries the level of one user, and the argument count alone picks the manager's
// matching handler.
void IAudioEventOSX::OnAudioSpeakerLevel(unsigned short level, long long userId) {
  QV_FORWARD(OnAudioSpeakerLevel(level, userId));
}
void IAudioEventOSX::OnAudioSpeakerVolume(unsigned short volume) { QV_FORWARD(OnAudioSpeakerVolume(volume)); }
void IAudioEventOSX::OnAudioStreamPlayStatus(AudioStreamStatus status) { QV_FORWARD(OnAudioStreamPlayStatus(status)); }

// The byte is reduced to exactly 1 or 0 here, where the other confirmations pass a bool.
void IVideoEventOSX::OnVideoJoinConfirm(unsigned char ok) { QV_FORWARD(OnVideoJoinConfirm(ok != 0 ? 1 : 0)); }
void IVideoEventOSX::OnVideoCameraAvailiable(unsigned char available) {
  QV_FORWARD(OnVideoCameraAvailiable(available != 0));
}
void IVideoEventOSX::OnVideoCameraOpened() { QV_FORWARD(OnVideoCameraOpened()); }
void IVideoEventOSX::OnVideoCameraClosed() { QV_FORWARD(OnVideoCameraClosed()); }
void IVideoEventOSX::OnVideoJoin(UserInfo* user) { QV_FORWARD(OnVideoJoin(user)); }
void IVideoEventOSX::OnVideoLeave(long long userId) { QV_FORWARD(OnVideoLeave(userId)); }
void IVideoEventOSX::OnVideoActived(UserInfo* user, unsigned char active) { QV_FORWARD(OnVideoActived(user, active != 0)); }
void IVideoEventOSX::OnVideoDisplay(UserInfo* user) { QV_FORWARD(OnVideoDisplay(user)); }
void IVideoEventOSX::OnVideoUndisplay(long long userId) { QV_FORWARD(OnVideoUndisplay(userId)); }
// The handler gets the address of the engine's own list, so it should copy the ids it wants to
// keep.
void IVideoEventOSX::OnVideoSyncDisplay(unsigned char on, std::vector<long long>& users) {
  QV_FORWARD(OnVideoSyncDisplay(on != 0, &users));
}
// Frames pass through without a copy or a check of len against the dimensions; the handler sees
// exactly what the engine gave.
void IVideoEventOSX::OnVideoData4Render(long long userId, int width, int height, unsigned int frameFormat,
                                        float displayRatio, void* data, int len) {
  QV_FORWARD(OnVideoData4Render(userId, width, height, frameFormat, displayRatio, data, len));
}
// The manager gets the engine's sink itself, to deliver frames into, and a pointer to the device
// name that is good only for this call. The result is 1 only if a manager is there and reports
// success.
int IVideoEventOSX::OnVideoStartCaptureVideo(IVideoDataSink* sink, const std::string& uniqueName, int width,
                                             int height, int fps) {
  return target_ != nullptr && target_->OnVideoStartCaptureVideo(sink, &uniqueName, width, height, fps) ? 1 : 0;
}
int IVideoEventOSX::OnVideoStopCaptureVideo() {
  return target_ != nullptr && target_->OnVideoStopCaptureVideo() ? 1 : 0;
}
// No manager means no devices, so an engine that counts before asking for names has no index to
// ask for.
int IVideoEventOSX::OnVideoNumberOfCaptureDevices() {
  return target_ != nullptr ? target_->OnVideoNumberOfCaptureDevices() : 0;
}
// The manager writes both names straight into the engine's strings; with no manager they stay
// unchanged and the answer is 0.
unsigned char IVideoEventOSX::OnVideoGetDevice(int index, std::string& shortName, std::string& uniqueName) {
  return target_ != nullptr && target_->OnVideoGetDevice(index, &shortName, &uniqueName) ? 1 : 0;
}

void ILodEventOSX::OnLodJoinConfirm(unsigned char ok) { QV_FORWARD(OnLodJoinConfirm(ok != 0)); }
void ILodEventOSX::OnLodFailed(const std::string& id) { QV_FORWARD(OnLodFailed(id)); }
void ILodEventOSX::OnLodStart(LiveodItem* item) { QV_FORWARD(OnLodStart(item)); }
void ILodEventOSX::OnLodSkip(LiveodItem* item) { QV_FORWARD(OnLodSkip(item)); }
void ILodEventOSX::OnLodPause(LiveodItem* item) { QV_FORWARD(OnLodPause(item)); }
void ILodEventOSX::OnLodStop(LiveodItem* item) { QV_FORWARD(OnLodStop(item)); }
void ILodEventOSX::OnLodPlaying(LiveodItem* item) { QV_FORWARD(OnLodPlaying(item)); }
void ILodEventOSX::OnLodResourceAdd(LiveodItem* item) { QV_FORWARD(OnLodResourceAdd(item)); }
// Removal and failure name the item by id alone, so a handler has to match it to an item it was
// told of earlier.
void ILodEventOSX::OnLodResourceRemove(const std::string& id) { QV_FORWARD(OnLodResourceRemove(id)); }

void IDocEventOSX::OnDocJoinConfirm(unsigned char ok) { QV_FORWARD(OnDocJoinConfirm(ok != 0)); }
void IDocEventOSX::OnDocOpened(RtDocument* doc) { QV_FORWARD(OnDocOpened(doc)); }
// Closing brings only the id, not the document pointer given on opening, so whatever the manager
// keeps per document must be findable by id.
void IDocEventOSX::OnDocClosed(unsigned int docId) { QV_FORWARD(OnDocClosed(docId)); }
void IDocEventOSX::OnDocGotoPage(unsigned int docId, unsigned int pageId, int step) {
  QV_FORWARD(OnDocGotoPage(docId, pageId, step));
}
void IDocEventOSX::OnDocSavedOnServer(unsigned int docId, unsigned char ok, unsigned char savedByMyself) {
  QV_FORWARD(OnDocSavedOnServer(docId, ok != 0, savedByMyself != 0));
}
void IDocEventOSX::OnDocPageReady(unsigned int docId, RtPage* page) { QV_FORWARD(OnDocPageReady(docId, page)); }
void IDocEventOSX::OnDocReceiveAnno(unsigned int docId, unsigned int pageId, RtAnnoBase* anno) {
  QV_FORWARD(OnDocReceiveAnno(docId, pageId, anno));
}
void IDocEventOSX::OnDocRemoveAnno(unsigned int docId, unsigned int pageId, long long annoId) {
  QV_FORWARD(OnDocRemoveAnno(docId, pageId, annoId));
}

// This confirmation is a result code, not a truth value, and goes on unchanged; do not reduce it
// to a bool as in the other modules.
void IQaEventOSX::OnQaJoinConfirm(int result) { QV_FORWARD(OnQaJoinConfirm(result)); }
void IQaEventOSX::OnQaSettingUpdate(unsigned char autoPush, unsigned char autoPublishQuestion, unsigned char qaEnable) {
  QV_FORWARD(OnQaSettingUpdate(autoPush != 0, autoPublishQuestion != 0, qaEnable != 0));
}
void IQaEventOSX::OnQaQuestion(CQaQuestion* question, QA_STATE state) { QV_FORWARD(OnQaQuestion(question, state)); }

void IVoteEventOSX::OnVoteJoinConfirm(unsigned char ok) { QV_FORWARD(OnVoteJoinConfirm(ok != 0)); }
void IVoteEventOSX::OnVoteAdd(CVoteGroup* group, long long optUser) { QV_FORWARD(OnVoteAdd(group, optUser)); }
void IVoteEventOSX::OnVoteDel(CVoteGroup* group, long long optUser) { QV_FORWARD(OnVoteDel(group, optUser)); }
void IVoteEventOSX::OnVotePublish(CVoteGroup* group, long long optUser) { QV_FORWARD(OnVotePublish(group, optUser)); }
void IVoteEventOSX::OnVotePublishResult(CVoteGroup* group, long long optUser) {
  QV_FORWARD(OnVotePublishResult(group, optUser));
}
void IVoteEventOSX::OnVoteSubmit(CVoteGroup* group, long long optUser) { QV_FORWARD(OnVoteSubmit(group, optUser)); }
void IVoteEventOSX::OnVoteDeadline(CVoteGroup* group, long long optUser) { QV_FORWARD(OnVoteDeadline(group, optUser)); }
// Validity is checked before converting because QString::fromUtf8 does not fail on bad bytes but
// puts replacement characters in their place. A URL holding a lone 0xFF byte thus arrives as a
// null string, not as altered text.
void IVoteEventOSX::OnVotePostUrl(const std::string& url, long long optUser) {
  // The URL as text when its bytes are UTF-8, else null.
  QV_FORWARD(OnVotePostUrl(peltrix_util::IsValidUtf8(url.data(), url.size())
                               ? QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size()))
                               : QString(),
                           optUser));
}
// The card slots pass the address of the engine's list, which the handler must read or copy before
// it returns.
void IVoteEventOSX::OnCardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout) {
  QV_FORWARD(OnCardPublish(type, &items, timeout));
}
void IVoteEventOSX::OnCardResultPublish(int type, int totalSubmitted, const std::list<std::pair<int, bool>>& items) {
  QV_FORWARD(OnCardResultPublish(type, totalSubmitted, &items));
}
void IVoteEventOSX::OnCardSubmit(long long userId, const std::list<int>& itemIds) {
  QV_FORWARD(OnCardSubmit(userId, &itemIds));
}
void IVoteEventOSX::OnCardEnd() { QV_FORWARD(OnCardEnd()); }

void IFileEventOSX::OnFtJoinConfirm(unsigned char ok) { QV_FORWARD(OnFtJoinConfirm(ok != 0)); }
void IFileEventOSX::OnFtSettingUpdate(unsigned short maxCount, unsigned int maxSingleSize) {
  QV_FORWARD(OnFtSettingUpdate(maxCount, maxSingleSize));
}
void IFileEventOSX::OnFtNewFile(unsigned int fileId, const std::string& fileName, long long fileSize,
                                long long fileOwner) {
  QV_FORWARD(OnFtNewFile(fileId, fileName, fileSize, fileOwner));
}
void IFileEventOSX::OnFtRemoveFile(unsigned int fileId) { QV_FORWARD(OnFtRemoveFile(fileId)); }
// The percentage is passed on as received in both directions, with no rounding or clamping, so
// limits for display belong in the handler.
void IFileEventOSX::OnFtUploadProgress(unsigned int fileId, float percent) {
  QV_FORWARD(OnFtUploadProgress(fileId, percent));
}
void IFileEventOSX::OnFtDownloadProgress(unsigned int fileId, float percent) {
  QV_FORWARD(OnFtDownloadProgress(fileId, percent));
}

#undef QV_FORWARD
