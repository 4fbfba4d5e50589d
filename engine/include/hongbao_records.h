// Records of the gifts, tips and praise answers that reach the application by reference,
// valid during the call.
#pragma once

#include <string>

#include "corvane_types.h"

struct CHongbaoInfo {
  std::string strId;
  LONGLONG llCreatorId = 0;
  std::string strCreatorName;
  DWORD dwSum = 0;
  DWORD dwCount = 0;
  DWORD dwTimeLimit = 0;
  int nType = 0;  // 0 or 1 a shared gift, 2 or 3 a gift for one user
  LONGLONG llCreateTime = 0;
  std::string strComment;
  int nState = 0;
  int nCountLeft = 0;
  DWORD dwBalance = 0;
  LONGLONG llTargetId = 0;
  std::string strTargetName;
};

struct CGrabInfo {
  LONGLONG llUserId = 0;
  std::string strUserName;
  LONGLONG llTime = 0;
  DWORD dwAmount = 0;
  bool bBest = false;
};

struct CUserGrabInfo {
  std::string strHongbaoId;
  LONGLONG llTime = 0;
  DWORD dwAmount = 0;
  LONGLONG llSenderId = 0;
  std::string strSenderName;
  bool bBest = false;
};

struct CTipInfo {
  LONGLONG llUserId = 0;
  std::string strUserName;
  DWORD dwTotal = 0;
};

// One entry of a received-praise list: the layout of a tip ranking entry.
struct CPraiseInfo {
  LONGLONG llUserId = 0;
  std::string strUserName;
  DWORD dwTotal = 0;
};

struct CTipInfoEx {
  LONGLONG llFromUserId = 0;
  LONGLONG llToUserId = 0;
  DWORD dwAmount = 0;
  LONGLONG llTime = 0;
  std::string strTipId;
  std::string strFromUserName;
  std::string strToUserName;
  std::string strComment;
};

struct CPraiseUserInfo {
  LONGLONG llUserId = 0;
  std::string strUserName;
  DWORD dwRemain = 0;
  DWORD dwSent = 0;
  DWORD dwReceived = 0;
};
