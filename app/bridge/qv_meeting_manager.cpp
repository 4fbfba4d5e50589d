/*
 * Brings the conference engine up, keeps it running and takes it down on behalf of one manager
 * object. A connect call makes the engine object, starts the pump, installs the event adapters and
 * only then hands over the start text. Three sources lead to the same pump: the repeating timer, a
 * wake posted from an engine thread, and a one-shot timer for engine work due sooner than the next
 * tick. They share the invalidation flag and the re-entry flag, so a stopped or already running
 * pump is skipped. Teardown reverses the start, and a later connect can build everything again.
 */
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

// The object is created on first use and not deleted here, so teardown of the shared manager comes
// from an explicit invalidate() call and not from the destructor.
QVMeetingManager* QVMeetingManager::sharedInstance() {
  static QVMeetingManager* instance = nullptr;
  if (instance == nullptr) instance = new QVMeetingManager();
  return instance;
}

QVMeetingManager::QVMeetingManager() = default;

QVMeetingManager::~QVMeetingManager() { invalidate(); }

void QVMeetingManager::setLogLevel(int64_t level) {
  QV_BRIDGE_LOG("level =%d", static_cast<int>(level));
  // The range is tested on the 64-bit value before it is narrowed. 4294967296 is therefore
  // dropped, where a cast made first would turn it into 0.
  if (level >= 0 && level <= 3 && engineEntry().set_log_level != nullptr)
    engineEntry().set_log_level(static_cast<int>(level));
}

// Does nothing once an engine object exists, so each entry point can call it first. If the engine
// offers no RoutineInstance entry, mRoutine stays null and callers must cope with that.
void QVMeetingManager::makeRoutine() {
  if (mRoutine == nullptr && engineEntry().RoutineInstance != nullptr)
    mRoutine = static_cast<IRoutine*>(engineEntry().RoutineInstance(nullptr));
}

// A non-null adapter field means "already registered", which makes repeated calls harmless. The
// field is assigned while the setter's argument is evaluated, so it is set before the engine is
// entered.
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
        // Registered only after the removal above, so that the removal cannot take pages this
        // adapter has begun to receive. Connecting again without invalidate() skips both steps.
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

// Modules whose delegate was set earlier already have an adapter and are passed over; the loop
// fills in the rest.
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
  // The division is in floating point: 10 / 1000.0 gives 0.01 seconds, where integer division
  // would give 0.
  mTimer = platform::Timer::scheduledTimer(kHeartBeatMs / 1000.0, true, [this](platform::Timer& timer) { heartBeat(timer); });
  // The thread that starts the heartbeat decides which loop runs the pumps; wakes and due timers
  // are later sent to this same loop.
  timerRunLoop = platform::RunLoop::current();
  timerRunLoopMode = QString::fromLatin1(platform::kRunLoopCommonModes);
  // Also while a modal panel or sheet runs and while a menu or the mouse is tracked.
  timerRunLoop->addTimer(mTimer, timerRunLoopMode);
  timerRunLoop->addTimer(mTimer, QString::fromLatin1(platform::kModalPanelRunLoopMode));
  timerRunLoop->addTimer(mTimer, QString::fromLatin1(platform::kEventTrackingRunLoopMode));
  if (engineEntry().YwSetHeartBeatWake != nullptr) {
    // The engine gets a bare pointer while wake_ keeps the record alive. Its fields are filled in
    // before the hand-over because an engine thread may call back at once, and `self` lets the
    // static callback get a weak reference from that pointer.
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
  // exchange returns the earlier value, so of three posts made before the pump runs, the first
  // sees false and queues it, and the other two see true and return.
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
  // Set before anything is dismantled. If an engine handler calls this from inside a pump,
  // scheduleDuePump() sees the flag when that pump ends and arms nothing.
  isInvalidate_ = true;
  if (dueTimer_) {
    dueTimer_->invalidate();
    dueTimer_.reset();
    // Left true, this would block due pumps after a restart: the old dueAtNs_ lies in the past, so
    // scheduleDuePump() would take it for an earlier pump still to come.
    duePending_ = false;
  }
  if (wake_) {
    // Once this returns no engine thread is inside engineWoke; a pump it queued finds no manager.
    if (engineEntry().YwSetHeartBeatWake != nullptr) engineEntry().YwSetHeartBeatWake(nullptr, nullptr);
    // Cleared as well as released, because a queued pump that is running now holds its own
    // reference and can keep the record alive past the reset.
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
  // Resets the flag on every way out, including the early return below; a flag left set would stop
  // all later pumps.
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
  // Reached after a caught exception too, so one failing pump does not cost the engine its next
  // due timer.
  scheduleDuePump();
}

void QVMeetingManager::scheduleDuePump() {
  if (isInvalidate_ || !mTimer || engineEntry().YwHeartBeatDueMs == nullptr) return;
  const int due = engineEntry().YwHeartBeatDueMs();
  // Later timers are the tick's: it looks again within its period.
  if (due < 0 || due >= kHeartBeatMs) return;
  // A timer due now (0) waits 1 ms, so it still goes through the run loop and does not pump again
  // from here.
  const int waitMs = std::max(due, 1);
  const int64_t at = platform::Clock::steadyNs() + waitMs * 1000000LL;
  // With a pump pending for 3 ms from now, a timer due in 5 ms changes nothing, while one due in 2
  // ms replaces it.
  if (duePending_ && dueAtNs_ <= at) return;  // that pump comes first and looks again
  if (dueTimer_) dueTimer_->invalidate();
  duePending_ = true;
  dueAtNs_ = at;
  dueTimer_ = platform::Timer::timer(waitMs / 1000.0, false, [this](platform::Timer& timer) {
    if (&timer != dueTimer_.get()) return;
    // Cleared before pumping so that the scheduleDuePump() call at the end of the pump can arm the
    // next one.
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
  // Value-initialised, so any member not assigned below reaches the engine as zero. The record is
  // a local and its address is valid only until this method returns.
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

// Values are stored as decimal text under a prefixed key: a videoMaxFps of 15 becomes "15" under
// "ExtraInitParam.videoMaxFps". Flags are stored as "1" or "0".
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
  // The adapters must be in place before Init or InitWithParam below, or events raised during the
  // start would find no receiver.
  checkRoutineInstance();
  // Only a null string stops here; an empty but non-null one goes on to the engine.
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
  // The engine object is missing before the first connect or delegate setter, and again after
  // invalidate().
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

// The order matters: pumping stops, the engine lets go of the adapters, the adapters are deleted,
// the camera pacer is disarmed, and the engine object is released last. Calling it twice is
// harmless, since each pointer is nulled once dealt with. Delegates and controllers stay set for a
// later connect.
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
    // Nulled even when there is no RoutineRelease entry, so wrappers take their no-engine answer
    // from here on.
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

// Each setter stores the delegate before it registers the adapter, so an event raised during
// registration already finds it. Passing null leaves the adapter registered, and the module's
// controller can still receive events.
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
  // Null when no delegate is set, when the object has since been destroyed (QPointer clears
  // itself), or when it does not derive from YWBroadcastDelegate.
  return dynamic_cast<YWBroadcastDelegate*>(broadcastDelegate_.data());
}
