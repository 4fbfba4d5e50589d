#include "app/meeting/state/own_devices.h"

#include "app/meeting/state/qv_meeting_center.h"

namespace own_devices {

bool microphoneOpen(const YWEngineUserInfo& user) {
  return user.IsMicrophoneOpen() && QVMeetingCenter::sharedInstance()->myMicrophoneIsActivate();
}

bool cameraOpen(const YWEngineUserInfo& user) {
  return user.IsCameraOpen() && QVMeetingCenter::sharedInstance()->myCameraIsActivate();
}

bool cameraShownOn(const YWEngineUserInfo& user) {
  // The broadcast bit of a record kept from before a reconnect tells of a broadcast that ended.
  const bool broadcast = user.IsVideoActivated() && (QVMeetingCenter::sharedInstance()->myWorkStatus() & QVWorkStatusJoined) != 0;
  return cameraOpen(user) || broadcast;
}

}  // namespace own_devices
