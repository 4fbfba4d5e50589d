// YWUserInfo: one participant as the application keeps it, a snapshot copied from the engine's
// record (YWConverter). It holds nothing of the engine, so it outlives the engine's user. The
// flags are read from the stored bits on every call. YWIDCInfo: one data centre to choose.
// Plain values; shared between components through std::shared_ptr, one thread at a time.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <memory>

class YWUserInfo {
 public:
  int64_t userID = 0;
  QString userName;
  int64_t role = 0;      // 1 host, 2 presenter, 4, 8, 16 further roles, 0x20 the shared media's video
  uint32_t status = 0;   // the engine's status bits, unchanged
  int64_t userType = 0;  // client kind (YWConverter's table)
  QString strUserData;
  int64_t order = 0;  // above 0: pinned to the top
  int64_t privilege = 0;

  bool hasMicrophone() const { return bit(0); }
  bool hasCamera() const { return bit(1); }
  bool isMicrophoneOpen() const { return bit(2); }
  bool isCameraOpen() const { return bit(3); }
  bool isMicrophoneMute() const { return bit(4); }
  bool isChatForbidden() const { return bit(7); }
  bool isVideoActivated() const { return bit(13); }
  bool isHandup() const { return bit(15); }
  bool isLodUser() const { return (role & 0x20) != 0; }

 private:
  bool bit(int n) const { return (status & (uint32_t{1} << n)) != 0; }
};

class YWIDCInfo {
 public:
  QString idcID;  // handed back to setCurrentIDC
  QString idcName;
};

using YWUserInfoPtr = std::shared_ptr<YWUserInfo>;
using YWIDCInfoPtr = std::shared_ptr<YWIDCInfo>;
