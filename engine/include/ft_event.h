// IFtEvent: file-transfer events, raised by the file-transfer module on the heartbeat thread.
// The slot order is part of the interface.
#pragma once

#include <string>

class IFtEvent {
 public:
  virtual void OnFtJoinConfirm(unsigned char ok) = 0;
  virtual void OnFtSettingUpdate(unsigned short maxCount, unsigned int maxSingleSize) = 0;
  virtual void OnFtNewFile(unsigned int fileId, const std::string& fileName, long long fileSize,
                           long long fileOwner) = 0;
  virtual void OnFtRemoveFile(unsigned int fileId) = 0;
  virtual void OnFtUploadProgress(unsigned int fileId, float percent) = 0;
  virtual void OnFtDownloadProgress(unsigned int fileId, float percent) = 0;

 protected:
  ~IFtEvent() = default;
};
