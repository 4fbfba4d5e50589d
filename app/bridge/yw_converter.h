// YWConverter: engine records and codes into the application's, and a few back. Stateless; any
// thread. A conversion from an engine record answers a new record (nullptr for a null pointer)
// and keeps nothing of the engine's; one to an engine record answers a new record the caller
// owns (nullptr for nullptr).
#pragma once

#include <climits>
#include <cstdint>
#include <memory>

#include "app/bridge/yw_user_info.h"
#include "engine/sdk/include/corvane_types.h"
#include "engine/sdk/include/user_info.h"

class YWConverter {
 public:
  static constexpr int64_t kUnknownCode = INT_MIN;

  static int64_t hostPrivilege() { return 0; }
  static int64_t presentPrivilege() { return 0; }
  static int64_t panelistPrivilege() { return 0; }

  static YWUserInfoPtr convertFromUserInfo(const UserInfo* user);
  static std::unique_ptr<UserInfo> convertFromYWUserInfo(const YWUserInfo* user);

  static int64_t convertFromUserType(int32_t engineType);
  static int32_t convertFromYWUserType(int64_t type);
  static int64_t convertFromRoleType(uint32_t roleBits);
  static int64_t convertFromLeaveReason(int32_t reason);
  static int32_t convertFromYWLeaveReason(int64_t reason);
  static int64_t convertFromJoinResult(int32_t result);
  static int64_t convertFromSTATE(STATE state);
  static STATE convertFromYWBroadcastStatus(int64_t status);
  static int64_t convertFromUserUpdateFlag(int32_t flag);
  static int64_t convertFromState(int32_t qaState);
};
