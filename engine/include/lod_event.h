// ILodEvent: media-file events, raised by the media module on the heartbeat thread; items stay
// owned by the module. The slot order is part of the interface.
#pragma once

#include <string>

#include "liveod_item.h"

class ILodEvent {
 public:
  virtual void OnLodJoinConfirm(unsigned char ok) = 0;
  virtual void OnLodFailed(const std::string& id) = 0;
  virtual void OnLodStart(LiveodItem* item) = 0;
  virtual void OnLodSkip(LiveodItem* item) = 0;
  virtual void OnLodPause(LiveodItem* item) = 0;
  virtual void OnLodStop(LiveodItem* item) = 0;
  virtual void OnLodPlaying(LiveodItem* item) = 0;
  virtual void OnLodResourceAdd(LiveodItem* item) = 0;
  virtual void OnLodResourceRemove(const std::string& id) = 0;

 protected:
  ~ILodEvent() = default;
};
