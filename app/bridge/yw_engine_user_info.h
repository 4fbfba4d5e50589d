// YWEngineUserInfo: a participant in the engine's own terms, as the application fills it from
// a YWUserInfo (convertToUserInfo of QVUserSession, the attendee row and the tool bar) to test
// the engine's codes: the converted user type, the role and the status bits. It is the engine's
// participant record field for field, with the same tests, so that the code above the bridge
// reads those codes without the engine's header. A new record holds user ID 0, role 8 (an
// attendee), status 0, user type 0, order 0 and empty texts. A plain value; one thread at a time.
#pragma once

#include <cstdint>
#include <string>

struct YWEngineUserInfo {
  int64_t llUserID = 0;
  std::string strUserName;  // UTF-8
  uint32_t dwRole = 8;      // bits: 1 host, 2 presenter, 4 panelist, 8 attendee, 16 web client
  int64_t llPriviledge = 0;
  uint32_t dwStatus = 0;    // bits: see the tests below
  uint32_t dwUserType = 0;  // client kind, as convertFromYWUserType gives it
  std::string strUserData;
  int64_t llOrder = 0;  // pin order: 0 not pinned

  bool HasMicrophone() const { return (dwStatus & 0x1) != 0; }
  bool HasCamera() const { return (dwStatus & 0x2) != 0; }
  bool IsMicrophoneOpen() const { return (dwStatus & 0x4) != 0; }
  bool IsCameraOpen() const { return (dwStatus & 0x8) != 0; }
  bool IsMicrophoneMute() const { return (dwStatus & 0x10) != 0; }
  bool IsVideoActivated() const { return (dwStatus & 0x2000) != 0; }
  bool IsHandup() const { return (dwStatus & 0x8000) != 0; }
  bool IsPC() const { return dwUserType == 0; }
  bool IsMac() const { return dwUserType == 11; }
  bool IsIPad() const { return dwUserType == 3; }
  bool IsIPadEx() const { return dwUserType == 7; }
  bool IsIPhone() const { return dwUserType == 4; }
  bool IsIPhoneEx() const { return dwUserType == 8; }
  bool IsAndroid() const { return dwUserType == 5; }
  bool IsAndroidEx() const { return dwUserType == 9; }
  bool IsAndroidPad() const { return dwUserType == 6; }
  bool IsAndroidPadEx() const { return dwUserType == 10; }
};
