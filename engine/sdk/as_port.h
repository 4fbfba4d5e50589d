// IAsPort: the desktop-sharing module's operations as the facade forwards the application's
// sharing commands to them (IRoutine slots 150 to 152 and 154 to 156, and the sharing half of
// 153). The module lives in a higher layer: it installs an accessor here (from its *_install.cpp
// unit), which makes the module on first use and returns its port; until then the facade's
// sharing operations answer failure.
//
// Threads: engine main thread, except AsPushModeData (the application's pushing thread). The
// port is the module's.
#pragma once

#include "engine/include/corvane_types.h"

class IAsPort {
 public:
  virtual bool AsBegin(BYTE flag) = 0;
  virtual bool AsEnd() = 0;
  virtual void AsForceKey() = 0;
  virtual void SetAsVideoOverlay(BYTE on) = 0;
  virtual DWORD AsGetTimeStamp() = 0;
  virtual void AsPushModeEnable(bool on) = 0;
  virtual bool AsPushModeData(void* data, int length, int fmtType, int width, int height, int fps,
                              void* reserved) = 0;

 protected:
  ~IAsPort() = default;
};

// The module's accessor: makes the module when it does not exist and returns its port. Null
// withdraws it.
using AsPortAccessor = IAsPort* (*)();
void SetAsPortAccessor(AsPortAccessor accessor);
AsPortAccessor GetAsPortAccessor();
