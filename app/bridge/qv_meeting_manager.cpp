#include "app/bridge/qv_meeting_manager.h"

#include <algorithm>

#include "app/bridge/bridge_log.h"
#include "app/bridge/engine_entry.h"
#include "app/bridge/yw_converter.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/util/file_util.h"
#include "app/util/launch_help_address.h"
#include "app/util/value_conversions.h"
#include "app/bridge/event_adapters.h"
#include "engine/include/routine.h"

namespace {

QString text(const std::string& bytes) { return QVNSStringFromStdString(bytes); }

}  // namespace

QVMeetingManager* QVMeetingManager::sharedInstance() {
  static QVMeetingManager* instance = nullptr;
  if (instance == nullptr) instance = new QVMeetingManager();
  return instance;
}

QVMeetingManager::QVMeetingManager() = default;

QVMeetingManager::~QVMeetingManager() { invalidate(); }

void QVMeetingManager::setLogLevel(int64_t level) {
  QV_BRIDGE_LOG("level =%d", static_cast<int>(level));
  if (level >= 0 && level <= 3 && engineEntry().set_log_level != nullptr)
    engineEntry().set_log_level(static_cast<int>(level));
}

void QVMeetingManager::makeRoutine() {
  if (mRoutine == nullptr && engineEntry().RoutineInstance != nullptr)
    mRoutine = static_cast<IRoutine*>(engineEntry().RoutineInstance(nullptr));
}

void QVMeetingManager::ensureAdapter(Module module) {
  if (mRoutine == nullptr) return;
  switch (module) {
    case Module::Room:
      if (mRoomEvent == nullptr) mRoutine->SetRoomEvent(mRoomEvent = new IRoomEventOSX(this));
      break;
    case Module::Chat:
      if (mChatEvent == nullptr) mRoutine->SetChatEvent(mChatEvent = new IChatEventOSX(this));
      break;
    case Module::As:
      if (mAsEvent == nullptr) mRoutine->SetAsEvent(mAsEvent = new IAsEventOSX(this));
      break;
    case Module::Audio:
      if (mAudiomEvent == nullptr) mRoutine->SetAuidoEvent(mAudiomEvent = new IAudioEventOSX(this));
      break;
    case Module::Video:
      if (mVideoEvent == nullptr) mRoutine->SetVideoEvent(mVideoEvent = new IVideoEventOSX(this));
      break;
    case Module::Lod:
      if (mLodEvent == nullptr) mRoutine->SetLodEvent(mLodEvent = new ILodEventOSX(this));
      break;
    case Module::Doc:
      if (mDocEvent == nullptr) {
        // Pages of an earlier meeting must not be taken for this one's.
        FileUtil::removeAllDocumentData();
        mRoutine->SetDocEvent(mDocEvent = new IDocEventOSX(this));
      }
      break;
    case Module::Qa:
      if (mQaEvent == nullptr) mRoutine->SetQaEvent(mQaEvent = new IQaEventOSX(this));
      break;
    case Module::Vote:
      if (mVoteEvent == nullptr) mRoutine->SetVoteEvent(mVoteEvent = new IVoteEventOSX(this));
      break;
  }
}

void QVMeetingManager::checkRoutineInstance() {
  makeRoutine();
  for (Module module : {Module::Room, Module::Chat, Module::As, Module::Audio, Module::Video, Module::Lod,
                        Module::Doc, Module::Qa, Module::Vote})
    ensureAdapter(module);
}

void QVMeetingManager::startHeartBeating() {
  QV_BRIDGE_LOG_EMPTY();
  isInvalidate_ = false;
  if (mTimer) return;
  mTimer = platform::Timer::scheduledTimer(kHeartBeatMs / 1000.0, true, [this](platform::Timer& timer) { heartBeat(timer); });
  timerRunLoop = platform::RunLoop::current();
  timerRunLoopMode = QString::fromLatin1(platform::kRunLoopCommonModes);
  // Also while a modal panel or sheet runs and while a menu or the mouse is tracked.
  timerRunLoop->addTimer(mTimer, timerRunLoopMode);
  timerRunLoop->addTimer(mTimer, QString::fromLatin1(platform::kModalPanelRunLoopMode));
  timerRunLoop->addTimer(mTimer, QString::fromLatin1(platform::kEventTrackingRunLoopMode));
  if (engineEntry().YwSetHeartBeatWake != nullptr) {
    wake_ = std::make_shared<WakeBeat>();
    wake_->manager = this;
    wake_->loop = timerRunLoop;
    wake_->self = wake_;
    engineEntry().YwSetHeartBeatWake(&QVMeetingManager::engineWoke, wake_.get());
  }
}

void QVMeetingManager::engineWoke(void* context) {
  // On the posting engine thread; the engine keeps the context alive during the call.
  auto* wake = static_cast<WakeBeat*>(context);
  if (wake->queued.exchange(true)) return;  // the queued pump takes this post as well
  std::weak_ptr<WakeBeat> weak = wake->self;
  wake->loop->perform(
      [weak] {
        std::shared_ptr<WakeBeat> held = weak.lock();
        if (!held || held->manager == nullptr) return;
        // Cleared first: a post made while the pump runs queues the next one.
        held->queued.store(false);
        held->manager->pumpEngine();
      },
      platform::handOverModes());
}

void QVMeetingManager::stopHeartBeating() {
  QV_BRIDGE_LOG_EMPTY();
  if (!mTimer) return;
  isInvalidate_ = true;
  if (dueTimer_) {
    dueTimer_->invalidate();
    dueTimer_.reset();
    duePending_ = false;
  }
  if (wake_) {
    // Once this returns no engine thread is inside engineWoke; a pump it queued finds no manager.
    if (engineEntry().YwSetHeartBeatWake != nullptr) engineEntry().YwSetHeartBeatWake(nullptr, nullptr);
    wake_->manager = nullptr;
    wake_.reset();
  }
  mTimer->invalidate();
  mTimer.reset();
}

void QVMeetingManager::heartBeat(platform::Timer& timer) {
  if (isInvalidate_) return;
  if (&timer != mTimer.get()) {
    // A timer left from an earlier start.
    timer.invalidate();
    return;
  }
  pumpEngine();
}

void QVMeetingManager::pumpEngine() {
  if (isInvalidate_) return;
  // A handler that runs a nested loop (a modal alert) must not pump the engine again inside it.
  if (pumping_) return;
  pumping_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{pumping_};
  // Nothing may unwind into the event loop: that would end the program.
  if (engineEntry().YwHeartBeat == nullptr) return;
  try {
    engineEntry().YwHeartBeat();
  } catch (const std::exception& exception) {
    bridgeLogPlain(QString::asprintf("exception = %s", exception.what()));
    alertMessageWithException(exception);
  } catch (...) {
    bridgeLogPlain(QStringLiteral("exception = (not a std::exception)"));
  }
  scheduleDuePump();
}

void QVMeetingManager::scheduleDuePump() {
  if (isInvalidate_ || !mTimer || engineEntry().YwHeartBeatDueMs == nullptr) return;
  const int due = engineEntry().YwHeartBeatDueMs();
  // Later timers are the tick's: it looks again within its period.
  if (due < 0 || due >= kHeartBeatMs) return;
  const int waitMs = std::max(due, 1);
  const int64_t at = platform::Clock::steadyNs() + waitMs * 1000000LL;
  if (duePending_ && dueAtNs_ <= at) return;  // that pump comes first and looks again
  if (dueTimer_) dueTimer_->invalidate();
  duePending_ = true;
  dueAtNs_ = at;
  dueTimer_ = platform::Timer::timer(waitMs / 1000.0, false, [this](platform::Timer& timer) {
    if (&timer != dueTimer_.get()) return;
    duePending_ = false;
    pumpEngine();
  });
  for (const QString& mode : platform::handOverModes()) timerRunLoop->addTimer(dueTimer_, mode);
}

void QVMeetingManager::connectExtraInitParam(const YWExtraInitParam& param) {
  QV_BRIDGE_LOG("param = {phone %d, record %d, video %dx%d@%d auto %d, files %d x %d}", param.enablePhoneSupport,
                param.autoRecordOnServer, param.videoMaxWidth, param.videoMaxHeight, param.videoMaxFps,
                param.videoAutoFps, param.fileshareMaxFileQuantity, param.fileshareMaxSizePerFile);
  makeRoutine();
  if (engineEntry().set_allow_lod_with_mic != nullptr) engineEntry().set_allow_lod_with_mic();
  ExtraInitParam record{};
  record.enablePhoneSupport = param.enablePhoneSupport ? 1 : 0;
  record.autoRecordOnServer = param.autoRecordOnServer ? 1 : 0;
  record.videoMaxWidth = param.videoMaxWidth;
  record.videoMaxHeight = param.videoMaxHeight;
  record.videoMaxFps = param.videoMaxFps;
  record.videoAutoFps = param.videoAutoFps ? 1 : 0;
  record.fileshareMaxFileQuantity = param.fileshareMaxFileQuantity;
  record.fileshareMaxSizePerFile = param.fileshareMaxSizePerFile;
  cachedExtraInitParam(param);
  SetExtraInitParam(&record);
}

void QVMeetingManager::cachedExtraInitParam(const YWExtraInitParam& param) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  const auto store = [&](const char* key, int value) {
    defaults.setObject(QString::number(value), QStringLiteral("ExtraInitParam.") + QLatin1String(key));
  };
  store("videoMaxWidth", param.videoMaxWidth);
  store("videoMaxHeight", param.videoMaxHeight);
  store("videoMaxFps", param.videoMaxFps);
  store("videoAutoFps", param.videoAutoFps ? 1 : 0);
  store("autoRecordOnServer", param.autoRecordOnServer ? 1 : 0);
  store("enablePhoneSupport", param.enablePhoneSupport ? 1 : 0);
  store("fileshareMaxFileQuantity", param.fileshareMaxFileQuantity);
  store("fileshareMaxSizePerFile", param.fileshareMaxSizePerFile);
  defaults.synchronize();
}

bool QVMeetingManager::connect(const QString& input, bool launchCode) {
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    makeRoutine();
    startHeartBeating();
  }
  checkRoutineInstance();
  if (input.isNull()) return false;
  // A guide named by an earlier launch is not this one's.
  LaunchHelpAddress::clear();
  const std::string bytes = input.toStdString();
  QV_BRIDGE_LOG_EMPTY();
  return launchCode ? Init(bytes) : InitWithParam(bytes);
}

bool QVMeetingManager::connectBroadcastWithLaunchCode(const QString& launchCode) {
  // The launch code carries the user's code: only its size goes to the log.
  QV_BRIDGE_LOG("launchCode = <%zu bytes>", static_cast<size_t>(launchCode.toUtf8().size()));
  return connect(launchCode, true);
}

bool QVMeetingManager::connectBroadcastWithKeyValueString(const QString& keyValueString) {
  // The key/value text carries the meeting's passwords.
  QV_BRIDGE_LOG("keyValueString = <%zu bytes>", static_cast<size_t>(keyValueString.toUtf8().size()));
  return connect(keyValueString, false);
}

bool QVMeetingManager::join() {
  QV_BRIDGE_LOG_EMPTY();
  if (mRoutine == nullptr) {
    QV_BRIDGE_LOG("mRoutine is nil");
    return false;
  }
  return Join();
}

bool QVMeetingManager::leaveAndShouldTerminateBroadcast(bool terminate) {
  QV_BRIDGE_LOG("bTerminated: %d", terminate);
  if (mRoutine == nullptr) {
    QV_BRIDGE_LOG("mRoutine is nil");
    return false;
  }
  return Leave(terminate);
}

void QVMeetingManager::invalidate() {
  QV_BRIDGE_LOG_EMPTY();
  std::lock_guard<std::recursive_mutex> hold(lock_);
  stopHeartBeating();
  if (mRoutine != nullptr) {
    // After this no engine event can reach an adapter.
    mRoutine->SetRoomEvent(nullptr);
    mRoutine->SetAuidoEvent(nullptr);
    mRoutine->SetVideoEvent(nullptr);
    mRoutine->SetAsEvent(nullptr);
    mRoutine->SetDocEvent(nullptr);
    mRoutine->SetChatEvent(nullptr);
    mRoutine->SetQaEvent(nullptr);
    mRoutine->SetVoteEvent(nullptr);
    mRoutine->SetLodEvent(nullptr);
  }
  delete mRoomEvent;
  mRoomEvent = nullptr;
  delete mAudiomEvent;
  mAudiomEvent = nullptr;
  delete mVideoEvent;
  mVideoEvent = nullptr;
  delete mDocEvent;
  mDocEvent = nullptr;
  delete mChatEvent;
  mChatEvent = nullptr;
  delete mQaEvent;
  mQaEvent = nullptr;
  delete mVoteEvent;
  mVoteEvent = nullptr;
  delete mAsEvent;
  mAsEvent = nullptr;
  delete mLodEvent;
  mLodEvent = nullptr;
  // A pacer still armed would hold a sink over one the engine frees with its object.
  if (captureSink_) armCameraRender(nullptr, false);
  if (mRoutine != nullptr) {
    if (engineEntry().RoutineRelease != nullptr) engineEntry().RoutineRelease();
    mRoutine = nullptr;
  }
}

// ---- Delegates -----------------------------------------------------------------------------

#define QV_DELEGATE_SETTER(setter, field, logText, module)      \
  void QVMeetingManager::setter(QObject* delegate) {            \
    QV_BRIDGE_LOG(logText, delegate != nullptr ? delegate->metaObject()->className() : "(null)"); \
    field = delegate;                                           \
    if (delegate == nullptr) return;                            \
    makeRoutine();                                              \
    ensureAdapter(module);                                      \
  }

QV_DELEGATE_SETTER(setBroadcastDelegate, broadcastDelegate_, "broadcastDelegate = %s", Module::Room)
QV_DELEGATE_SETTER(setChatDelegate, chatDelegate_, "chatDelegate = %s", Module::Chat)
QV_DELEGATE_SETTER(setStreamDelegate, streamDelegate_, "desktopShareDelegate = %s", Module::As)
QV_DELEGATE_SETTER(setAudioDelegate, audioDelegate_, "audioDelegate = %s", Module::Audio)
QV_DELEGATE_SETTER(setVideoDelegate, videoDelegate_, "videoDelegate = %s", Module::Video)
QV_DELEGATE_SETTER(setLodDelegate, lodDelegate_, "lodDelegate = %s", Module::Lod)
QV_DELEGATE_SETTER(setDocumentDelegate, documentDelegate_, "documentDelegate = %s", Module::Doc)
QV_DELEGATE_SETTER(setQuestionDelegate, questionDelegate_, "qaDelegate = %s", Module::Qa)
QV_DELEGATE_SETTER(setInvestigationDelegate, investigationDelegate_, "investigationDelegate = %s", Module::Vote)

#undef QV_DELEGATE_SETTER

YWBroadcastDelegate* QVMeetingManager::roomDelegate() const {
  return dynamic_cast<YWBroadcastDelegate*>(broadcastDelegate_.data());
}

// ---- Room command wrappers --------------------------------------------------------------------

#define QV_ROUTINE_OR(fallback) \
  if (mRoutine == nullptr) return fallback

bool QVMeetingManager::Init(const std::string& launchCode) {
  QV_ROUTINE_OR(false);
  return mRoutine->Init(launchCode) != 0;
}
bool QVMeetingManager::InitWithParam(const std::string& keyValueString) {
  QV_ROUTINE_OR(false);
  return mRoutine->InitWithParam(keyValueString) != 0;
}
void QVMeetingManager::SetExtraInitParam(ExtraInitParam* param) {
  if (mRoutine == nullptr || param == nullptr) return;
  mRoutine->SetExtraInitParam(param);
}
bool QVMeetingManager::Join() {
  QV_ROUTINE_OR(false);
  return mRoutine->Join() != 0;
}
bool QVMeetingManager::Leave(bool close) {
  QV_ROUTINE_OR(false);
  return mRoutine->Leave(close ? 1 : 0) != 0;
}
bool QVMeetingManager::RoomIDCGetList(std::vector<IDCInfo>& list) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomIDCGetList(list) != 0;
}
bool QVMeetingManager::RoomIDCGetCurrent(std::string& idcId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomIDCGetCurrent(idcId) != 0;
}
bool QVMeetingManager::RoomIDCSetCurrent(const std::string& idcId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomIDCSetCurrent(idcId) != 0;
}
bool QVMeetingManager::RoomLock(bool lock) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomLock(lock ? 1 : 0) != 0;
}
bool QVMeetingManager::RoomPublish(STATE state) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomPublish(state) != 0;
}
uint32_t QVMeetingManager::RoomPublishTime() {
  QV_ROUTINE_OR(0);
  return mRoutine->RoomPublishTime();
}
bool QVMeetingManager::RoomRecord(STATE state) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomRecord(state) != 0;
}
bool QVMeetingManager::RoomSetData(const std::string& key, int64_t value) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomSetData(key, value) != 0;
}
bool QVMeetingManager::RoomGrantHost(int64_t userId) {
  QV_ROUTINE_OR(false);
  const bool granted = mRoutine->RoomGrantHost(userId) != 0;
  // Every client learns of the transfer through the room's key/value event.
  if (granted) RoomSetData("room.transfer.host", userId);
  return granted;
}
bool QVMeetingManager::RoomGrantPresentor(int64_t userId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomGrantPresentor(userId) != 0;
}
bool QVMeetingManager::RoomOpenUserAudio(int64_t userId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomOpenUserAudio(userId) != 0;
}
bool QVMeetingManager::RoomCloseUserAudio(int64_t userId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomCloseUserAudio(userId) != 0;
}
bool QVMeetingManager::RoomOpenUserVideo(int64_t userId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomOpenUserVideo(userId) != 0;
}
bool QVMeetingManager::RoomCloseUserVideo(int64_t userId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomCloseUserVideo(userId) != 0;
}
bool QVMeetingManager::RoomSetUserTopmost(int64_t userId, bool top) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomSetUserTopmost(userId, top ? 1 : 0) != 0;
}
bool QVMeetingManager::RoomInvateUserAudio(int64_t userId, bool on) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomInvateUserAudio(userId, on ? 1 : 0) != 0;
}
bool QVMeetingManager::RoomRename(int64_t userId, const std::string& name, const std::string& userData) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomRename(userId, name, userData) != 0;
}
bool QVMeetingManager::RoomUpgradeUserClient(int64_t userId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomUpgradeUserClient(userId) != 0;
}
bool QVMeetingManager::RoomEjectUser(int64_t userId, bool blockIp) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomEjectUser(userId, blockIp ? 1 : 0) != 0;
}
bool QVMeetingManager::RoomNotifyBroadcastMsg(const std::string& text, bool buffer) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomNotifyBroadcastMsg(text, buffer ? 1 : 0) != 0;
}
bool QVMeetingManager::RoomRollcall(int seconds) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomRollcall(seconds) != 0;
}
bool QVMeetingManager::RoomRollcallAck() {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomRollcallAck() != 0;
}
bool QVMeetingManager::RoomSaveRollcallResult() {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomSaveRollcallResult() != 0;
}
bool QVMeetingManager::RoomHandup(const std::string& data) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomHandup(data) != 0;
}
bool QVMeetingManager::RoomHanddown(bool all) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomHanddown(all ? 1 : 0) != 0;
}
bool QVMeetingManager::RoomCallPhone(const std::string& number) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomCallPhone(number) != 0;
}
bool QVMeetingManager::RoomCancelCalling(const std::string& number) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomCancelCalling(number) != 0;
}
int QVMeetingManager::RoomDetectToken() {
  QV_ROUTINE_OR(0);
  return static_cast<int>(mRoutine->RoomDetectToken());
}
bool QVMeetingManager::RoomGetToken(int token) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomGetToken(token) != 0;
}
bool QVMeetingManager::RoomReleaseToken() {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomReleaseToken() != 0;
}
bool QVMeetingManager::RoomSetWebLayout(int layout) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomSetWebLayout(layout) != 0;
}
bool QVMeetingManager::RoomPushUserList2Web(bool push) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomPushUserList2Web(push ? 1 : 0) != 0;
}
bool QVMeetingManager::RoomPushUserQuantity2Web(bool push) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomPushUserQuantity2Web(push ? 1 : 0) != 0;
}
uint32_t QVMeetingManager::RoomGetFakeUserBaseQuantity() {
  QV_ROUTINE_OR(0);
  return mRoutine->RoomGetFakeUserBaseQuantity();
}
bool QVMeetingManager::RoomSetFakeUserBaseQuantity(uint32_t quantity) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomSetFakeUserBaseQuantity(quantity) != 0;
}

// ---- Room event handlers ----------------------------------------------------------------------
// Each offers the raw event to the controller, then the converted one to the delegate.

void QVMeetingManager::OnInit(bool success) {
  if (roomController) roomController->OnInit(this, success);
  if (auto* d = roomDelegate()) d->didReceiveBroadcastConnectResult(this, success ? 0 : 7);
}
void QVMeetingManager::OnRoomJoin(int result, int64_t userId, bool svrFailover) {
  if (roomController) roomController->OnRoomJoin(this, result, userId, svrFailover);
  if (auto* d = roomDelegate())
    d->didReceiveBroadcastJoinResult(this, YWConverter::convertFromJoinResult(result), userId, svrFailover);
}
void QVMeetingManager::OnRoomLeave(int reason) {
  if (roomController) roomController->OnRoomLeave(this, reason);
  if (auto* d = roomDelegate()) d->didSelfLeaveBroadcastFor(this, YWConverter::convertFromLeaveReason(reason));
}
void QVMeetingManager::OnRoomReconnecting() {
  if (roomController) roomController->OnRoomReconnecting(this);
  if (auto* d = roomDelegate()) d->broadcastManagerWillStartReconnect(this);
}
void QVMeetingManager::OnRoomLock(bool locked) {
  if (roomController) roomController->OnRoomLock(this, locked);
  if (auto* d = roomDelegate()) d->didSetLocked(this, locked);
}
void QVMeetingManager::OnRoomPublish(const STATE* state) {
  if (roomController) roomController->OnRoomPublish(this, state);
  if (auto* d = roomDelegate()) d->didSetStatus(this, YWConverter::convertFromSTATE(state != nullptr ? *state : 0));
}
void QVMeetingManager::OnRoomRecord(const STATE* state) {
  if (roomController) roomController->OnRoomRecord(this, state);
  if (auto* d = roomDelegate())
    d->didSetRecordingStatus(this, YWConverter::convertFromSTATE(state != nullptr ? *state : 0));
}
void QVMeetingManager::OnRoomData(const std::string& key, int64_t value) {
  if (roomController) roomController->OnRoomData(this, key, value);
  if (auto* d = roomDelegate()) d->didReceiveBroadcastInfoKey(this, text(key), value);
}
void QVMeetingManager::OnRoomUserJoin(UserInfo* user) {
  const YWUserInfoPtr converted = YWConverter::convertFromUserInfo(user);
  if (roomController) roomController->OnRoomUserJoin(this, user);
  if (auto* d = roomDelegate()) d->didReceiveOtherUser(this, converted);
}
void QVMeetingManager::OnRoomUserUpdate(UserInfo* user, int flag) {
  const YWUserInfoPtr converted = YWConverter::convertFromUserInfo(user);
  if (roomController) roomController->OnRoomUserUpdate(this, user, flag);
  if (auto* d = roomDelegate()) d->didUpdateUserInfo(this, converted, YWConverter::convertFromUserUpdateFlag(flag));
}
void QVMeetingManager::OnRoomUserLeave(int64_t userId) {
  if (roomController) roomController->OnRoomUserLeave(this, userId);
  if (auto* d = roomDelegate()) d->didLoseOtherUser(this, userId);
}
void QVMeetingManager::OnRoomBroadcastMsg(const std::string& message) {
  if (roomController) roomController->OnRoomBroadcastMsg(this, message);
  if (auto* d = roomDelegate()) d->broadcastMessage(this, text(message));
}
void QVMeetingManager::OnRoomRollcall(int seconds) {
  if (roomController) roomController->OnRoomRollcall(this, seconds);
  if (auto* d = roomDelegate()) d->checkinRequestCountingDownFrom(this, seconds);
}
void QVMeetingManager::OnRoomRollcallAck(int64_t userId) {
  if (roomController) roomController->OnRoomRollcallAck(this, userId);
  if (auto* d = roomDelegate()) d->checkinRequestResponsedUser(this, userId);
}
void QVMeetingManager::OnRoomHandup(int64_t userId, const std::string& data) {
  if (roomController) roomController->OnRoomHandup(this, userId, data);
  if (auto* d = roomDelegate()) d->handUpUser(this, userId, text(data));
}
void QVMeetingManager::OnRoomHanddown(int64_t userId) {
  if (roomController) roomController->OnRoomHanddown(this, userId);
  if (auto* d = roomDelegate()) d->handDownUser(this, userId);
}
bool QVMeetingManager::OnRoomMediaRequest(int kind, int64_t requester) {
  auto* d = roomDelegate();
  return d != nullptr && d->askBeforeOpeningMedia(this, kind, requester);
}
void QVMeetingManager::OnRoomMediaRefused(int64_t userId, int kind) {
  if (auto* d = roomDelegate()) d->didRefuseMedia(this, userId, kind);
}
void QVMeetingManager::OnRoomSendLog() {
  if (roomController) roomController->OnRoomSendLog(this);
}
void QVMeetingManager::OnRoomPhoneServiceStatus(bool on) {
  if (roomController) roomController->OnRoomPhoneServiceStatus(this, on);
  if (auto* d = roomDelegate()) d->phoneServiceStatus(this, on);
}
void QVMeetingManager::OnRoomPhoneCallingStatus(const std::string& number, int reason, int status) {
  if (roomController) roomController->OnRoomPhoneCallingStatus(this, number, reason, status);
  if (auto* d = roomDelegate()) d->OnRoomPhoneCallingStatus(this, text(number), reason, status);
}
bool QVMeetingManager::OnSettingQuery(const std::string& key, int value) {
  if (roomController) roomController->OnSettingQuery(this, key, value);
  if (auto* d = roomDelegate()) d->querySettingsInfoKey(this, text(key), static_cast<int32_t>(value));
  return false;
}
bool QVMeetingManager::OnSettingQuery(const std::string& key, std::string* value) {
  if (roomController) roomController->OnSettingQuery(this, key, value);
  if (auto* d = roomDelegate()) d->querySettingsInfoKey(this, text(key), value != nullptr ? text(*value) : QString());
  return false;
}
bool QVMeetingManager::OnSettingSet(const std::string& key, int value) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  if (key == "training.user.my.id") {
    defaults.setInteger(value, QStringLiteral("MyID"));
  } else if (key == "site.id") {
    defaults.setInteger(value, QStringLiteral("SiteID"));
  }
  if (roomController) roomController->OnSettingSet(this, key, value);
  if (auto* d = roomDelegate()) d->saveSettingsInfoKey(this, text(key), static_cast<int32_t>(value));
  return false;
}
bool QVMeetingManager::OnSettingSet(const std::string& key, const std::string& value) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  if (key == "web.api.url") {
    defaults.setObject(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())), QStringLiteral("WebApiUrl"));
  } else if (key == "help.document.url") {
    LaunchHelpAddress::set(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
  } else if (key == "training.class.id") {
    defaults.setObject(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())), QStringLiteral("ClassID"));
  } else if (key == "training.user.my.id") {
    // The engine pushes the local user's ID as decimal text, and the uploads read "MyID" as an
    // integer: store the number when the whole text is one.
    bool ok = false;
    const qlonglong id = QString::fromStdString(value).toLongLong(&ok, 10);
    if (ok && !value.empty() && value.find_first_of(" \t+") == std::string::npos)
      defaults.setInteger(id, QStringLiteral("MyID"));
  }
  if (roomController) roomController->OnSettingSet(this, key, value);
  if (auto* d = roomDelegate()) d->saveSettingsInfoKey(this, text(key), text(value));
  return false;
}
QString QVMeetingManager::launchFailedUpdateNotHttps() { return QString::fromLatin1(kLaunchFailedUpdateNotHttps); }

void QVMeetingManager::OnUpgradeNotify(const std::string& url) {
  if (roomController) roomController->OnUpgradeNotify(this, url);
  if (auto* d = roomDelegate()) d->upgradedAppDownLoadUrl(this, text(url));
}
void QVMeetingManager::OnNetworkReport(uint8_t level) {
  if (roomController) roomController->OnNetworkReport(this, level);
  if (auto* d = roomDelegate()) d->networkStatus(this, level);
}
void QVMeetingManager::OnNetworkBandwidth(uint32_t bpsSend, uint32_t bpsRecv) {
  if (roomController) roomController->OnNetworkBandwidth(this, bpsSend, bpsRecv);
  if (auto* d = roomDelegate()) d->bytesSend(this, bpsSend, bpsRecv);
}
void QVMeetingManager::OnLottery(uint8_t type, const std::string& userList) {
  if (roomController) roomController->OnLottery(this, type, userList);
  if (auto* d = roomDelegate()) d->lotteryType(this, static_cast<int64_t>(type), text(userList));
}
void QVMeetingManager::OnRoomWebLayoutChange(int layout) {
  if (roomController) roomController->OnRoomWebLayoutChange(this, layout);
}
void QVMeetingManager::OnRoomPushUserList2WebChange(bool on) {
  if (roomController) roomController->OnRoomPushUserList2WebChange(this, on);
  if (auto* d = roomDelegate()) d->didPushUserList2WebChange(this, on);
}
void QVMeetingManager::OnRoomPushUserQuantity2WebChange(bool on) {
  if (roomController) roomController->OnRoomPushUserQuantity2WebChange(this, on);
  if (auto* d = roomDelegate()) d->didPushUserQuantity2WebChange(this, on);
}
