// YWConverter: engine records and codes into the application's, and a few back. Stateless; any
// thread. A conversion from an engine record answers a new record (nullptr for a null pointer)
// and keeps nothing of the engine's; one to an engine record answers a new record the caller
// owns (nullptr for nullptr).
#pragma once

#include <QtCore/QString>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "app/bridge/yw_investigation.h"
#include "app/bridge/yw_question.h"
#include "app/bridge/yw_user_info.h"
#include "app/records/yw_liveod_item.h"
#include "app/bridge/engine_declarations.h"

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

  // Media items. Texts both ways through the platform bridging (QVNSStringFromStdString,
  // QVStdStringFromNSString cut at the first zero byte); strUrl comes back null.
  static YWLiveodItemPtr convertFromLiveodItem(const LiveodItem* item);
  static std::unique_ptr<LiveodItem> convertFromYWLiveodItem(const YWLiveodItem* item);

  // A question and its answers; texts UTF-8 or null.
  static YWQuestionPtr convertFromQuestion(const CQaQuestion* question);

  // Votes. From the engine, texts are UTF-8 or null; to the engine, a null record or text gives
  // the engine's default, and 64-bit counts keep their low 32 bits.
  static YWInvestigationPtr convertFromVoteGroup(const CVoteGroup* group);
  static YWInvestigationOptionPtr convertFromVoteAnswer(const CVoteAnwser& answer);
  static YWInvestigationQuestionPtr convertFromVoteQuestion(const CVoteQuestion& question);
  static YWInvestigationMyAnswerPtr convertFromVoteResultItem(const CVoteResultItem& item);
  static CVoteGroup convertFromInvestigation(const YWInvestigation* investigation);
  static CVoteQuestion convertFromInvestigationQuestion(const YWInvestigationQuestion* question);
  static CVoteAnwser convertFromInvestigationOption(const YWInvestigationOption* option);
  static CVoteResultItem convertFromInvestigationMyAnswer(const YWInvestigationMyAnswer* answer);

  // The bytes up to the first zero byte when they are UTF-8 (an empty, not a null, text for
  // none); a null text otherwise.
  static QString utf8OrNil(const std::string& bytes);
};
