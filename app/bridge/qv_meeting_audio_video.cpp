// The audio and video slices of QVMeetingManager: their wrappers, their event handlers, and the
// engine's camera requests (capture start and stop, camera count and names).
#include "app/bridge/bridge_log.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/bridge/yw_converter.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/util/value_conversions.h"
#include "engine/include/video_data_sink.h"
#include "engine/include/video_event.h"
#include "engine/include/routine.h"

namespace {

// The engine's capture sink as the pacer sees it.
class EngineCaptureSink final : public YWCaptureSink {
 public:
  // The adapter borrows the engine's sink and never frees it, so the pacer must let go of the
  // adapter before the engine destroys that sink; armCameraRender sees to this. The pointer must
  // not be null, as OnVideoData uses it unchecked, and OnVideoStartCaptureVideo builds an adapter
  // only for a non-null sink.
  explicit EngineCaptureSink(IVideoDataSink* sink) : sink_(sink) {}
  int OnVideoData(const YWCaptureFrameFormat& format, const void* data, int len) override {
    VideoParam param;
    param.Width = format.width;
    param.Height = format.height;
    param.PixFmt = format.pixelFormat;
    param.Stride = format.stride;
    param.BitCount = format.bitCount;
    // The engine only reads the frame.
    return sink_->OnVideoData(param, const_cast<void*>(data), len);
  }

 private:
  IVideoDataSink* sink_;
};

constexpr char kCameraKey[] = "save.video.uniqueName";

}  // namespace

// ---- Audio wrappers ------------------------------------------------------------------------

bool QVMeetingManager::AudioOpenMic() { return routineBool(&IRoutine::AudioOpenMic); }
bool QVMeetingManager::AudioCloseMic() { return routineBool(&IRoutine::AudioCloseMic); }
bool QVMeetingManager::AudioOpenSpeaker() { return routineBool(&IRoutine::AudioOpenSpeaker); }
bool QVMeetingManager::AudioCloseSpeaker() { return routineBool(&IRoutine::AudioCloseSpeaker); }
bool QVMeetingManager::AudioMuteMic(bool mute) { return routineBool(&IRoutine::AudioMuteMic, BOOL{mute}); }
bool QVMeetingManager::AudioIsMicMute() { return routineBool(&IRoutine::AudioIsMicMute); }
bool QVMeetingManager::AudioMuteSpeaker(bool mute) { return routineBool(&IRoutine::AudioMuteSpeaker, BOOL{mute}); }
bool QVMeetingManager::AudioIsSpeakerMute() { return routineBool(&IRoutine::AudioIsSpeakerMute); }
// The volume getters return a number, so they test mRoutine themselves instead of using
// routineBool. Without a routine the answer is 0, which a caller can't tell from a volume of zero.
uint16_t QVMeetingManager::AudioGetMicVolume() { return mRoutine != nullptr ? mRoutine->AudioGetMicVolume() : 0; }
bool QVMeetingManager::AudioSetMicVolume(uint16_t volume) { return routineBool(&IRoutine::AudioSetMicVolume, volume); }
uint16_t QVMeetingManager::AudioGetSpeakerVolume() {
  return mRoutine != nullptr ? mRoutine->AudioGetSpeakerVolume() : 0;
}
bool QVMeetingManager::AudioSetSpeakerVolume(uint16_t volume) {
  return routineBool(&IRoutine::AudioSetSpeakerVolume, volume);
}
bool QVMeetingManager::AudioStreamPlay(const std::string& stream, const std::string& streamType, bool notifyOther,
                                       const std::string& localCachingPath) {
  return routineBool(&IRoutine::AudioStreamPlay, stream, streamType, BOOL{notifyOther}, localCachingPath);
}
bool QVMeetingManager::AudioStreamStop() { return routineBool(&IRoutine::AudioStreamStop); }

// ---- Audio events: the raw controller, then the delegate with the values widened --------------

#define QV_AUDIO_EVENT(handler, params, raw, converted)                                   \
  void QVMeetingManager::handler params {                                                  \
    if (audioController) audioController->raw;                                             \
    if (auto* d = delegateOf<YWBroadcastAudioDelegate>(audioDelegate_)) d->converted;      \
  }

// Each use below defines a whole handler. Either listener may be absent without affecting the
// other, and the delegate is looked up after the controller has returned, so a delegate that the
// controller sets or clears during its call already counts for this event. Levels and volumes are
// uint16_t and widen to int64_t without loss: 65535 stays 65535. OnAudioSpeakerLevel has two
// overloads, and the one with a user ID passes it on as the last argument.
QV_AUDIO_EVENT(OnAudioJoinConfirm, (bool ok), OnAudioJoinConfirm(this, ok), didReceiveAudioModuleInitResult(this, ok))
QV_AUDIO_EVENT(OnAudioMicAvailable, (bool on), OnAudioMicAvailable(this, on), isMicrophoneAvailable(this, on))
QV_AUDIO_EVENT(OnAudioMicOpened, (), OnAudioMicOpened(this), broadcastManagerDidActivateMicrophone(this))
QV_AUDIO_EVENT(OnAudioMicClosed, (), OnAudioMicClosed(this), broadcastManagerDidInactivateMicrophone(this))
QV_AUDIO_EVENT(OnAudioMicLevel, (uint16_t level), OnAudioMicLevel(this, level),
               microphoneAudioWaveValue(this, int64_t{level}))
QV_AUDIO_EVENT(OnAudioMicVolume, (uint16_t volume), OnAudioMicVolume(this, volume),
               didSetMicrophoneVolume(this, int64_t{volume}))
QV_AUDIO_EVENT(OnAudioSpeakerAvailable, (bool on), OnAudioSpeakerAvailable(this, on), isSpeakerAvailable(this, on))
QV_AUDIO_EVENT(OnAudioSpeakerOpened, (), OnAudioSpeakerOpened(this), broadcastManagerDidActivateSpeaker(this))
QV_AUDIO_EVENT(OnAudioSpeakerClosed, (), OnAudioSpeakerClosed(this), broadcastManagerDidInactivateSpeaker(this))
QV_AUDIO_EVENT(OnAudioSpeakerLevel, (uint16_t level), OnAudioSpeakerLevel(this, level),
               speakerAudioWaveValue(this, int64_t{level}))
QV_AUDIO_EVENT(OnAudioSpeakerLevel, (uint16_t level, int64_t userId), OnAudioSpeakerLevel(this, level, userId),
               speakerAudioWaveValue(this, int64_t{level}, userId))
QV_AUDIO_EVENT(OnAudioSpeakerVolume, (uint16_t volume), OnAudioSpeakerVolume(this, volume),
               didSetSpeakerVolume(this, int64_t{volume}))
QV_AUDIO_EVENT(OnAudioStreamPlayStatus, (int32_t status), OnAudioStreamPlayStatus(this, status),
               didSetAudioStreamPlayStatus(this, int64_t{status}))

#undef QV_AUDIO_EVENT

// ---- Video wrappers ------------------------------------------------------------------------

bool QVMeetingManager::VideoOpenCamera() { return routineBool(&IRoutine::VideoOpenCamera); }
bool QVMeetingManager::VideoCloseCamera() { return routineBool(&IRoutine::VideoCloseCamera); }
bool QVMeetingManager::VideoDisplayVideo(int64_t userId) { return routineBool(&IRoutine::VideoDisplayVideo, userId); }
bool QVMeetingManager::VideoUndisplayVideo(int64_t userId) {
  return routineBool(&IRoutine::VideoUndisplayVideo, userId);
}
bool QVMeetingManager::VideoActive(int64_t userId, bool active) {
  return routineBool(&IRoutine::VideoActive, userId, BOOL{active});
}
bool QVMeetingManager::VideoSetSyncDisplay(bool on) { return routineBool(&IRoutine::VideoSetSyncDisplay, BOOL{on}); }
bool QVMeetingManager::VideoSetParam(int64_t userId, int width, int height, int fps, int qpType) {
  return routineBool(&IRoutine::VideoSetParam, userId, width, height, fps, qpType);
}
bool QVMeetingManager::VideoGetParam(int64_t userId, int* width, int* height, int* fps, int* qpType) {
  if (mRoutine == nullptr) return false;
  int w = 0, h = 0, f = 0, q = 0;
  // The engine writes through the caller's variables; missing ones are written into ours.
  return mRoutine->VideoGetParam(userId, width ? *width : w, height ? *height : h, fps ? *fps : f,
                                 qpType ? *qpType : q) != 0;
}

// ---- Video events --------------------------------------------------------------------------

#define QV_VIDEO_EVENT(handler, params, raw, converted)                                   \
  void QVMeetingManager::handler params {                                                  \
    if (videoController) videoController->raw;                                             \
    if (auto* d = delegateOf<YWBroadcastVideoDelegate>(videoDelegate_)) d->converted;      \
  }

// Only the low byte of the confirmation decides, and both listeners get the same bool. So 1 gives
// true, 256 (0x100) gives false because its low byte is 0, and -1 gives true because its low byte
// is 0xFF.
QV_VIDEO_EVENT(OnVideoJoinConfirm, (int32_t ok), OnVideoJoinConfirm(this, (ok & 0xFF) != 0),
               didReceiveVideoModuleInitResult(this, (ok & 0xFF) != 0))
QV_VIDEO_EVENT(OnVideoCameraAvailiable, (bool on), OnVideoCameraAvailiable(this, on), isCameraAvailable(this, on))
QV_VIDEO_EVENT(OnVideoCameraOpened, (), OnVideoCameraOpened(this), broadcastManagerDidActivateCamera(this))
QV_VIDEO_EVENT(OnVideoCameraClosed, (), OnVideoCameraClosed(this), broadcastManagerDidInactivateCamera(this))
QV_VIDEO_EVENT(OnVideoLeave, (int64_t userId), OnVideoLeave(this, userId), didUserQuitVideo(this, userId))
QV_VIDEO_EVENT(OnVideoUndisplay, (int64_t userId), OnVideoUndisplay(this, userId), didUndisplayVideo(this, userId))

#undef QV_VIDEO_EVENT

// The three user events convert first, whoever will hear them.
void QVMeetingManager::OnVideoJoin(UserInfo* user) {
  // The record is built from the user as the engine passed it, before the controller gets the same
  // non-const pointer and could change it.
  const YWUserInfoPtr converted = YWConverter::convertFromUserInfo(user);
  if (videoController) videoController->OnVideoJoin(this, user);
  if (auto* d = delegateOf<YWBroadcastVideoDelegate>(videoDelegate_)) d->didUserJoinVideo(this, converted);
}
void QVMeetingManager::OnVideoActived(UserInfo* user, bool active) {
  const YWUserInfoPtr converted = YWConverter::convertFromUserInfo(user);
  if (videoController) videoController->OnVideoActived(this, user, active);
  if (auto* d = delegateOf<YWBroadcastVideoDelegate>(videoDelegate_)) d->didSetVideo(this, converted, active);
}
void QVMeetingManager::OnVideoDisplay(UserInfo* user) {
  const YWUserInfoPtr converted = YWConverter::convertFromUserInfo(user);
  if (videoController) videoController->OnVideoDisplay(this, user);
  if (auto* d = delegateOf<YWBroadcastVideoDelegate>(videoDelegate_)) d->didDisplayVideo(this, converted);
}

void QVMeetingManager::OnVideoSyncDisplay(bool on, std::vector<long long>* users) {
  // A null users list is allowed: the delegate then gets an empty list, while the controller gets
  // the null pointer itself. The strings are made before the controller sees the non-const vector,
  // so its changes don't reach the delegate. Order and duplicates are kept.
  QStringList ids;
  if (users != nullptr)
    for (long long id : *users) ids << QVStringFromLongLong(id);
  if (videoController) videoController->OnVideoSyncDisplay(this, on, users);
  if (auto* d = delegateOf<YWBroadcastVideoDelegate>(videoDelegate_)) d->didVideoSyncDisplay(this, on, ids);
}

// Frames go to the raw controller and then to the renderer; the delegate isn't told. Both get the
// same buffer by pointer, so bytes that the controller alters are altered for the renderer too.
void QVMeetingManager::OnVideoData4Render(int64_t userId, int width, int height, uint32_t frameFormat,
                                          float displayRatio, void* data, int len) {
  if (videoController)
    videoController->OnVideoData4Render(this, userId, width, height, frameFormat, displayRatio, data, len);
  // The renderer copies the bytes before it returns and goes on on the main thread.
  if (YWVideoRenderBase* render = meetingCollaborators().videoRender)
    render->OnVideoData4Render(userId, width, height, frameFormat, displayRatio, data, len);
}

// ---- The engine's camera requests ------------------------------------------------------------

void QVMeetingManager::armCameraRender(std::unique_ptr<YWCaptureSink> sink, bool start) {
  // The old adapter moves into a local so that it outlives the swap. Assigning straight to
  // captureSink_ would destroy it while the pacer still held its raw pointer, and a frame arriving
  // then would call a dead object. The lock is released at the end of the inner block, and the old
  // adapter is destroyed after that, when the method returns.
  std::unique_ptr<YWCaptureSink> released = std::move(captureSink_);
  captureSink_ = std::move(sink);
  if (YWCameraRenderBase* pacer = meetingCollaborators().cameraRender) {
    // The pacer calls its sink only under this lock: once it is released, no frame reaches the
    // sink it held, and the engine may free its own.
    std::lock_guard<std::recursive_mutex> hold(pacer->lock());
    pacer->dataSink = captureSink_.get();
    pacer->isStart = start;
    // Both values restart at zero on arming and on disarming, so nothing they held in one capture
    // run carries into the next.
    pacer->timePrev = 0;
    pacer->closeSendCount = 0;
  }
}

// Picks the camera to use and updates the stored choice on the way. With cameras A and B and B
// stored, it returns B and writes nothing; with C stored, it returns A and stores A, so C isn't
// picked again by itself when it comes back. With no usable camera, or no camera engine, it
// removes the stored name and returns a null string, which callers must test for.
QString QVMeetingManager::getCurrentSelectUniqueName() {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  const QString key = QString::fromLatin1(kCameraKey);
  const QString stored = defaults.stringForKey(key);
  QString first;
  if (YWCameraEngineBase* cameras = meetingCollaborators().cameraEngine) {
    for (const QVariant& info : cameras->getCurrentCameraInfos()) {
      if (info.typeId() != QMetaType::QVariantMap) continue;
      const QString name = info.toMap().value(QStringLiteral("uniqueName")).toString();
      if (name.isEmpty()) continue;
      if (!stored.isNull() && name == stored) return stored;
      // The loop goes on after noting the first name, because the stored camera may come later in
      // the list and takes precedence.
      if (first.isNull()) first = name;
    }
  }
  // The stored camera is gone (or none was stored): the first usable one replaces it.
  if (first.isNull()) {
    defaults.removeObjectForKey(key);
  } else {
    defaults.setObject(first, key);
  }
  defaults.synchronize();
  return first;
}

bool QVMeetingManager::OnVideoStartCaptureVideo(IVideoDataSink* sink, const std::string* uniqueName, int width,
                                                int height, int fps) {
  if (auto* d = delegateOf<YWBroadcastVideoDelegate>(videoDelegate_)) {
    // The delegate may refuse before anything is touched: false ends the request here, with the
    // controller not told and the current sink left as it was. Both true and no answer let it go
    // on.
    const std::optional<bool> allowed = d->broadcastManagerDidStartCaptureVideo(this);
    if (allowed.has_value() && !*allowed) return false;
  }
  if (videoController) videoController->OnVideoStartCaptureVideo(this, sink, uniqueName, width, height, fps);
  // The camera is ours to choose; the engine's name is not used.
  const QString camera = getCurrentSelectUniqueName();
  if (camera.isEmpty()) {
    armCameraRender(nullptr, false);
    return false;
  }
  // The pacer is armed before the camera starts, so that the first frame already finds its sink;
  // the other order could lose frames. A null engine sink still starts the capture, with the pacer
  // marked as started but holding no sink.
  armCameraRender(sink != nullptr ? std::make_unique<EngineCaptureSink>(sink) : nullptr, true);
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  // The requested size is kept as decimal text, such as "640" for 640, so whoever reads these keys
  // gets strings. The frame rate isn't stored.
  defaults.setObject(QString::asprintf("%d", width), QStringLiteral("StartCaptureVideoWidth"));
  defaults.setObject(QString::asprintf("%d", height), QStringLiteral("StartCaptureVideoHeight"));
  defaults.synchronize();
  const YWMeetingCollaborators& collaborators = meetingCollaborators();
  if (collaborators.cameraEngine != nullptr)
    collaborators.cameraEngine->startCameraCapture(camera, width, height, fps, collaborators.cameraRender);
  return true;
}

bool QVMeetingManager::OnVideoStopCaptureVideo() {
  // Disarming comes first: once it returns, frames that the camera still delivers find no sink,
  // and the engine may free its own. Only then is the camera stopped and the controller told. The
  // result is true even when there is no camera engine.
  armCameraRender(nullptr, false);
  if (YWCameraEngineBase* cameras = meetingCollaborators().cameraEngine) cameras->stopCameraCapture();
  if (videoController) videoController->OnVideoStopCaptureVideo(this);
  return true;
}

int QVMeetingManager::OnVideoNumberOfCaptureDevices() {
  YWCameraEngineBase* cameras = meetingCollaborators().cameraEngine;
  const uint64_t count = cameras != nullptr ? cameras->numberOfCaptureDevices() : 0;
  QV_BRIDGE_LOG("OnVideoNumberOfCaptureDevices %d", static_cast<int>(count));
  // The engine is told of one camera at most: which one is ours to choose.
  return count >= 1 ? 1 : 0;
}

bool QVMeetingManager::OnVideoGetDevice(int index, std::string* shortName, std::string* uniqueName) {
  std::string unused;
  std::string& shortOut = shortName != nullptr ? *shortName : unused;
  std::string& uniqueOut = uniqueName != nullptr ? *uniqueName : unused;
  // Both outputs are emptied up front, so a false return leaves no name from an earlier call in
  // them.
  shortOut.clear();
  uniqueOut.clear();
  YWCameraEngineBase* cameras = meetingCollaborators().cameraEngine;
  const QList<YWCaptureDevice> devices = cameras != nullptr ? cameras->getCameraDeviceList() : QList<YWCaptureDevice>();
  if (devices.isEmpty()) return false;
  // The unsigned cast lets one comparison catch negative and too large indexes, and both fall back
  // to the first device. With two devices, index 1 gives the second, while 2 and -1 (which turns
  // into a huge unsigned number) give the first. The fallback to element 0 relies on the check for
  // an empty list above.
  const auto at = static_cast<unsigned int>(index);
  const YWCaptureDevice& device = devices[at < static_cast<unsigned int>(devices.size()) ? static_cast<qsizetype>(at) : 0];
  // Both outputs carry the unique ID. The device reported here doesn't decide which camera runs:
  // OnVideoStartCaptureVideo takes its camera from getCurrentSelectUniqueName.
  shortOut = uniqueOut = QVStdStringFromNSString(device.uniqueID);
  return true;
}
