#include "app/bridge/yw_converter.h"

#include <cstring>

#include "app/util/value_conversions.h"

namespace {

// The bytes up to the first zero byte, when they are UTF-8; a null text otherwise.
QString strictUtf8(const std::string& bytes) {
  const size_t length = strnlen(bytes.data(), bytes.size());
  if (!peltrix_util::IsValidUtf8(bytes.data(), length)) return QString();
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(length));
}

bool keptUserType(int64_t type) { return (type >= 0 && type <= 12) || type == 16 || type == 17 || type == 237; }

}  // namespace

YWUserInfoPtr YWConverter::convertFromUserInfo(const UserInfo* user) {
  if (user == nullptr) return nullptr;
  auto info = std::make_shared<YWUserInfo>();
  info->userID = user->llUserID;
  info->userName = strictUtf8(user->strUserName);
  if (info->userName.isEmpty()) info->userName = QStringLiteral("");
  info->strUserData = strictUtf8(user->strUserData);
  if (info->strUserData.isNull()) info->strUserData = QStringLiteral("");
  info->role = static_cast<int64_t>(user->dwRole);
  info->status = user->dwStatus;
  info->order = user->llOrder;
  info->privilege = user->llPriviledge;
  info->userType = convertFromUserType(static_cast<int32_t>(user->dwUserType));
  return info;
}

std::unique_ptr<UserInfo> YWConverter::convertFromYWUserInfo(const YWUserInfo* user) {
  if (user == nullptr) return nullptr;
  auto record = std::make_unique<UserInfo>();
  record->llUserID = user->userID;
  record->strUserName = user->userName.toStdString();
  record->dwRole = static_cast<DWORD>(user->role & 0xFFFFFFFF);
  record->llPriviledge = user->privilege;
  record->dwStatus = user->status;
  record->dwUserType = static_cast<DWORD>(convertFromYWUserType(user->userType));
  record->strUserData = user->strUserData.toStdString();
  record->llOrder = user->order;
  return record;
}

int64_t YWConverter::convertFromUserType(int32_t engineType) {
  return keptUserType(engineType) ? engineType : kUnknownCode;
}

int32_t YWConverter::convertFromYWUserType(int64_t type) {
  return keptUserType(type) ? static_cast<int32_t>(type) : INT_MIN;
}

int64_t YWConverter::convertFromRoleType(uint32_t roleBits) {
  for (uint32_t bit : {1u, 2u, 4u, 8u, 16u})
    if ((roleBits & bit) != 0) return bit;
  return 8;
}

int64_t YWConverter::convertFromLeaveReason(int32_t reason) {
  return reason >= 0 && reason <= 3 ? reason : kUnknownCode;
}

int32_t YWConverter::convertFromYWLeaveReason(int64_t reason) {
  return reason >= 0 && reason <= 3 ? static_cast<int32_t>(reason) : INT_MIN;
}

int64_t YWConverter::convertFromJoinResult(int32_t result) {
  return result == 0 || (result >= 2 && result <= 7) ? result : 1;
}

int64_t YWConverter::convertFromSTATE(STATE state) {
  if (state == 1) return 1;
  if (state == 0 || state == 2) return 2;
  return 3;
}

STATE YWConverter::convertFromYWBroadcastStatus(int64_t status) {
  STATE state = 0;
  if (status >= 1 && status <= 3) state = static_cast<STATE>(status);
  return state;
}

int64_t YWConverter::convertFromUserUpdateFlag(int32_t flag) { return flag >= 1 && flag <= 4 ? flag : 0; }

int64_t YWConverter::convertFromState(int32_t qaState) { return qaState >= 0 && qaState <= 8 ? qaState : -1; }
