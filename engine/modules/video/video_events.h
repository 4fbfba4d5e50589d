// VideoEvents: the video module's events on their way to the application, through the facade's
// IVideoEvent forwarders. Dropped while no facade exists (the facade drops them itself while the
// application has set no IVideoEvent). Engine main thread only.
#pragma once

#include <vector>

#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace VideoEvents {

inline CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::existing();
}
inline void JoinConfirm(unsigned char ready) {
  if (CorvaneImpl* f = Facade()) f->OnVideoJoinConfirm(ready);
}
inline void CameraAvailiable(unsigned char available) {
  if (CorvaneImpl* f = Facade()) f->OnVideoCameraAvailiable(available);
}
inline void CameraOpened() {
  if (CorvaneImpl* f = Facade()) f->OnVideoCameraOpened();
}
inline void CameraClosed() {
  if (CorvaneImpl* f = Facade()) f->OnVideoCameraClosed();
}
inline void CameraCurUnavailiable() {
  if (CorvaneImpl* f = Facade()) f->OnVideoCameraCurUnavailiable();
}
inline void Join(UserInfo* user) {
  if (CorvaneImpl* f = Facade()) f->OnVideoJoin(user);
}
inline void Leave(long long userId) {
  if (CorvaneImpl* f = Facade()) f->OnVideoLeave(userId);
}
inline void Actived(UserInfo* user, unsigned char active) {
  if (CorvaneImpl* f = Facade()) f->OnVideoActived(user, active);
}
inline void Display(UserInfo* user) {
  if (CorvaneImpl* f = Facade()) f->OnVideoDisplay(user);
}
inline void Undisplay(long long userId) {
  if (CorvaneImpl* f = Facade()) f->OnVideoUndisplay(userId);
}
inline void SyncDisplay(unsigned char mode, std::vector<long long>& users) {
  if (CorvaneImpl* f = Facade()) f->OnVideoSyncDisplay(mode, users);
}
inline void Push2Pexip(long long userId) {
  if (CorvaneImpl* f = Facade()) f->OnVideoPush2Pexip(userId);
}

}  // namespace VideoEvents
