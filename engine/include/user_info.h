// UserInfo: one room participant as the engine reports it. The engine owns every record it
// hands out; the application reads it during the call (or until the next roster change).
// IDCInfo: one data centre offered to the user.
#pragma once

#include <string>

#include "corvane_types.h"

struct UserInfo {
  LONGLONG llUserID = 0;
  std::string strUserName;  // UTF-8
  DWORD dwRole = 8;         // bits: 1 host, 2 presenter, 4 panelist, 8 attendee, 16 web client
  LONGLONG llPriviledge = 0;
  DWORD dwStatus = 0;       // bits: see the tests below
  DWORD dwUserType = 0;     // client kind; 11 is this desktop client
  std::string strUserData;  // also the text of a hand-up event
  LONGLONG llOrder = 0;     // pin order: 0 not pinned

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
  // Kinds that can never be made presenter.
  bool IsTypeGroup1() const { return dwUserType == 1 || dwUserType == 16 || dwUserType == 17; }
  bool IsType2() const { return dwUserType == 2; }
};

struct IDCInfo {
  std::string strID;
  std::string strName;
};
