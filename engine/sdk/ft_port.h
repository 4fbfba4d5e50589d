// IFtPort: the file-transfer module's operations as the facade forwards the application's
// file-transfer commands to them (IRoutine slots 145 to 149). The module lives in a higher
// layer: it installs an accessor here (from its *_install.cpp unit), which makes the module on
// first use and returns its port; until then the facade's file-transfer operations answer
// failure.
//
// Threads: engine main thread only. The port is the module's.
#pragma once

#include <string>

#include "engine/include/corvane_types.h"

class IFtPort {
 public:
  virtual BOOL UploadFile(const std::string& path) = 0;
  virtual BOOL DownloadFile(DWORD fileId, const std::string& path) = 0;
  virtual BOOL CancelDownload(DWORD fileId) = 0;
  virtual BOOL RemoveFile(DWORD fileId) = 0;

 protected:
  ~IFtPort() = default;
};

using FtPortAccessor = IFtPort* (*)();
void SetFtPortAccessor(FtPortAccessor accessor);
FtPortAccessor GetFtPortAccessor();
