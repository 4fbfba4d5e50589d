// ILodPort: the media-file module's operations as the facade forwards the application's media
// commands to them (IRoutine slots 109 to 116). The module lives in a higher layer: it installs
// an accessor here (from its *_install.cpp unit), which makes the module on first use and
// returns its port; until then the facade's media operations answer failure.
//
// Threads: engine main thread only. The port is the module's.
#pragma once

#include <string>

#include "engine/include/corvane_types.h"

class ILodPort {
 public:
  virtual BOOL PlayLod(const std::string& id, DWORD startTime, int playTimes) = 0;
  virtual BOOL SkipLod(const std::string& id, DWORD skipTime) = 0;
  virtual BOOL StopLod(const std::string& id) = 0;
  virtual BOOL PauseLod(const std::string& id) = 0;
  virtual BOOL AddLocalLodItem(const std::string& name, const std::string& path) = 0;
  virtual BOOL RemoveLodItem(const std::string& id) = 0;
  virtual void GetPlayParam(int& width, int& height, int& fps, BYTE& wideRate) = 0;
  virtual void SetPlayParam(int width, int height, int fps, BYTE wideRate) = 0;

 protected:
  ~ILodPort() = default;
};

using LodPortAccessor = ILodPort* (*)();
void SetLodPortAccessor(LodPortAccessor accessor);
LodPortAccessor GetLodPortAccessor();
