// The audio, media-file and video event forwarders; the device events also keep the local
// user's status bits up to date through the room.
#include "engine/base/log_wrapper.h"
#include "engine/sdk/corvane_forward.h"
#include "engine/sdk/corvane_impl.h"

namespace {

constexpr DWORD kStatusHasMic = 0x0001;
constexpr DWORD kStatusHasCamera = 0x0002;
constexpr DWORD kStatusMicOpen = 0x0004;
constexpr DWORD kStatusCameraOpen = 0x0008;
constexpr DWORD kStatusVideoActive = 0x2000;

}  // namespace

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
