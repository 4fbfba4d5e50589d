// The meeting's limit of cameras open at once. A camera is refused before it opens, where it is
// asked for: the host's request for a participant's, the local user's own press, the local
// user's answer to another's request. Requests the host sent that have not opened a camera yet
// count, so that several asked at once cannot pass the limit together.
#include "app/meeting/state/qv_meeting_center.h"

#include <algorithm>

namespace {

// The video panel shows 16 tiles at most: a camera beyond them would be open and shown nowhere.
constexpr int64_t kMostTiles = 16;
// What the panel allows where the meeting names no count of its own.
constexpr int64_t kUnnamedLimit = 4;

bool cameraAsked(const QVUserSession& session) {
  return session.statusInfo().value(QStringLiteral("CameraWantToOpen")).toString() == QLatin1String("1");
}

}  // namespace

// A count below one is no limit a meeting means (one without video says so by its "enable"), so
// the four the panel allowed before the meeting's count was read stand.
int64_t QVMeetingCenter::videoMaxCountFromSetting(int64_t value) {
  return value < 1 ? kUnnamedLimit : std::min(value, kMostTiles);
}

bool QVMeetingCenter::isVideoMaxCountReached(int64_t userID, int64_t tiles,
                                             const std::function<bool(int64_t)>& hasTile) const {
  if (hasTile(userID)) return false;
  int64_t videos = tiles;
  for (auto it = activeUserSessions_.cbegin(); it != activeUserSessions_.cend(); ++it) {
    const int64_t id = longlongForString(it.key());
    if (id != userID && it.value() && cameraAsked(*it.value()) && !hasTile(id)) ++videos;
  }
  return videos >= videoMaxCount_;
}

bool QVMeetingCenter::isVideoMaxCountReachedByOpenCameras(int64_t userID) const {
  int64_t videos = 0;
  for (auto it = activeUserSessions_.cbegin(); it != activeUserSessions_.cend(); ++it) {
    const YWUserInfoPtr info = it.value() ? it.value()->userInfo() : nullptr;
    if (info && info->isCameraOpen() && longlongForString(it.key()) != userID) ++videos;
  }
  return videos >= videoMaxCount_;
}

QString QVMeetingCenter::maxVideosStringInfo() const {
  return QStringLiteral("最多广播%1路视频，请先关闭1路后，再广播新的视频").arg(videoMaxCount_);
}
