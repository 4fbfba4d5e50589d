/*
 * Copies user, media, question and vote records field by field between the engine's structs and
 * the application's, and maps the numeric codes they carry. Nested records go top down: a vote
 * group calls the question converter, which calls the option converter, in both directions. Except
 * for media items, text from the engine passes through utf8OrNil, so bytes that are not UTF-8
 * become a null text. Text to the engine goes through engineString, except in user records, where
 * it is written at full length. A code outside a converter's known set gives a fixed fallback and
 * not an error.
 */
#include "app/bridge/yw_converter.h"

#include <cstring>

#include "app/records/qv_recording_status.h"
#include "app/util/value_conversions.h"
#include "engine/include/routine.h"

namespace {

QString checkedUtf8(const std::string& bytes) { return YWConverter::utf8OrNil(bytes); }

// The engine's UTF-8 form of a text (empty for null), cut at the first zero byte.
std::string engineString(const QString& text) {
  std::string bytes = QVStdStringFromNSString(text);
  // strnlen stops at size(), so a text without a zero byte keeps its full length, while the five
  // bytes a b 0 c d shrink to two.
  bytes.resize(strnlen(bytes.data(), bytes.size()));
  return bytes;
}

// Copies the IDs in order, duplicates included, so the record shares nothing with the engine's
// vector.
QList<int64_t> userList(const std::vector<LONGLONG>& users) {
  QList<int64_t> out;
  out.reserve(static_cast<qsizetype>(users.size()));
  for (LONGLONG id : users) out.append(id);
  return out;
}

std::vector<LONGLONG> engineUsers(const QList<int64_t>& users) { return std::vector<LONGLONG>(users.begin(), users.end()); }

// The engine's 32-bit counts: the low 32 bits.
int low32(uint64_t value) { return static_cast<int>(static_cast<uint32_t>(value)); }

struct QuestionType {
  const char* text;
  uint64_t code;
};
// One table serves both directions: convertFromVoteQuestion looks up the text,
// convertFromInvestigationQuestion the code. Texts and codes must each stay unique, because both
// loops run to the end and a later match would overwrite an earlier one.
constexpr QuestionType kQuestionTypes[] = {{"single", 0}, {"multi", 1}, {"text", 2}};

// The types that pass unchanged, asked by both user type converters, so a type added here survives
// the round trip. 12 is kept, for example, and 13 is not.
bool keptUserType(int64_t type) { return (type >= 0 && type <= 12) || type == 16 || type == 17 || type == 237; }

}  // namespace

YWUserInfoPtr YWConverter::convertFromUserInfo(const UserInfo* user) {
  if (user == nullptr) return nullptr;
  auto info = std::make_shared<YWUserInfo>();
  info->userID = user->llUserID;
  info->userName = checkedUtf8(user->strUserName);
  // isEmpty is also true for the null text that invalid bytes give, so the name may end up empty
  // but never null. The user data below follows the same rule.
  if (info->userName.isEmpty()) info->userName = QStringLiteral("");
  info->strUserData = checkedUtf8(user->strUserData);
  if (info->strUserData.isNull()) info->strUserData = QStringLiteral("");
  info->role = static_cast<int64_t>(user->dwRole);
  info->status = user->dwStatus;
  info->order = user->llOrder;
  info->privilege = user->llPriviledge;
  // The unsigned engine field is read as signed, so the 0x80000000 that convertFromYWUserInfo
  // stores for an unknown type comes back as INT_MIN and is unknown again.
  info->userType = convertFromUserType(static_cast<int32_t>(user->dwUserType));
  return info;
}

std::unique_ptr<UserInfo> YWConverter::convertFromYWUserInfo(const YWUserInfo* user) {
  if (user == nullptr) return nullptr;
  auto record = std::make_unique<UserInfo>();
  record->llUserID = user->userID;
  record->strUserName = user->userName.toStdString();
  // The engine's role is 32 bits wide, so only the low half is kept: 0x100000002 becomes 2.
  record->dwRole = static_cast<DWORD>(user->role & 0xFFFFFFFF);
  record->llPriviledge = user->privilege;
  record->dwStatus = user->status;
  record->dwUserType = static_cast<DWORD>(convertFromYWUserType(user->userType));
  record->strUserData = user->strUserData.toStdString();
  record->llOrder = user->order;
  return record;
}

int64_t YWConverter::convertFromUserType(int32_t engineType) {
  // The fallback is INT_MIN, which cannot collide with a kept type, as those are all zero or more.
  return keptUserType(engineType) ? engineType : kUnknownCode;
}

int32_t YWConverter::convertFromYWUserType(int64_t type) {
  return keptUserType(type) ? static_cast<int32_t>(type) : INT_MIN;
}

int64_t YWConverter::convertFromRoleType(uint32_t roleBits) {
  // Reduces a set of bits to one role. The list is the order of precedence and the lowest set bit
  // wins: 0x14, which is 4 and 16 together, gives 4.
  for (uint32_t bit : {1u, 2u, 4u, 8u, 16u})
    if ((roleBits & bit) != 0) return bit;
  // Reached when none of the five bits is set, as for 0 or 0x20.
  return 8;
}

int64_t YWConverter::convertFromLeaveReason(int32_t reason) {
  return reason >= 0 && reason <= 3 ? reason : kUnknownCode;
}

int32_t YWConverter::convertFromYWLeaveReason(int64_t reason) {
  return reason >= 0 && reason <= 3 ? static_cast<int32_t>(reason) : INT_MIN;
}

int64_t YWConverter::convertFromJoinResult(int32_t result) {
  // 1 is both a result of its own and the fallback, so 8 and -1 also give 1 and a caller cannot
  // tell them apart.
  return result == 0 || (result >= 2 && result <= 7) ? result : 1;
}

// The engine's STATE is 0 before anything, then the recording's codes (the broadcast's are the
// same); the application has no "nothing yet" and calls it stopped.
int64_t YWConverter::convertFromSTATE(STATE state) {
  if (state == QVRecordingStatus::kCodeRecording) return QVRecordingStatus::kCodeRecording;
  if (state == 0 || state == QVRecordingStatus::kCodeStopped) return QVRecordingStatus::kCodeStopped;
  // Whatever is left counts as paused, unknown engine states included. A new state shows as paused
  // until it gets its own test above.
  return QVRecordingStatus::kCodePaused;
}

STATE YWConverter::convertFromYWBroadcastStatus(int64_t status) {
  // A status that is not a recording code becomes 0, which convertFromSTATE would report as
  // stopped.
  return QVRecordingStatus::isCode(status) ? static_cast<STATE>(status) : STATE{0};
}

int64_t YWConverter::convertFromUserUpdateFlag(int32_t flag) { return flag >= 1 && flag <= 4 ? flag : 0; }

// The fallback is -1 because 0 is a valid state here; convertFromUserUpdateFlag can use 0, as its
// flags start at 1.
int64_t YWConverter::convertFromState(int32_t qaState) { return qaState >= 0 && qaState <= 8 ? qaState : -1; }

QString YWConverter::utf8OrNil(const std::string& bytes) {
  // Only the bytes before the first zero are checked and decoded, so invalid bytes behind it do
  // not matter: a, b, 0, 0xFF gives the text ab.
  const size_t length = strnlen(bytes.data(), bytes.size());
  if (!peltrix_util::IsValidUtf8(bytes.data(), length)) return QString();
  if (length == 0) return QStringLiteral("");
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(length));
}

YWLiveodItemPtr YWConverter::convertFromLiveodItem(const LiveodItem* item) {
  if (item == nullptr) return nullptr;
  auto out = std::make_shared<YWLiveodItem>();
  out->type = item->type;
  // Derived from the type, and not read on the way back: convertFromYWLiveodItem carries the type
  // alone.
  out->bLocalFile = item->type == 1;
  out->nPlayTimes = item->playTimes;
  out->dwCurrentTime = item->currentTime;
  out->dwTotalTime = item->totalTime;
  out->strID = QVNSStringFromStdString(item->id);
  out->strName = QVNSStringFromStdString(item->name);
  out->strUrl = QString();
  return out;
}

std::unique_ptr<LiveodItem> YWConverter::convertFromYWLiveodItem(const YWLiveodItem* item) {
  if (item == nullptr) return nullptr;
  auto out = std::make_unique<LiveodItem>();
  out->type = item->type;
  out->playTimes = static_cast<int>(item->nPlayTimes);
  out->currentTime = static_cast<DWORD>(item->dwCurrentTime);
  out->totalTime = static_cast<DWORD>(item->dwTotalTime);
  out->id = engineString(item->strID);
  out->name = engineString(item->strName);
  return out;
}

YWQuestionPtr YWConverter::convertFromQuestion(const CQaQuestion* question) {
  if (question == nullptr) return nullptr;
  auto out = std::make_shared<YWQuestion>();
  out->questionID = checkedUtf8(question->strId);
  out->questionContent = checkedUtf8(question->strContent);
  out->ownerName = checkedUtf8(question->strOwnerName);
  out->questionTime = question->dwTime;
  out->ownerID = question->llOwnerId;
  out->isPublished = question->bPublished != 0;
  out->isAssignedToPanelist = question->bPushed != 0;
  for (const CQaAnswer* answer : question->answers) {
    // Answers are held by pointer and a null one is skipped, so the record can have fewer answers
    // than the engine's question.
    if (answer == nullptr) continue;
    auto converted = std::make_shared<YWAnswer>();
    converted->answerID = checkedUtf8(answer->strId);
    converted->answerContent = checkedUtf8(answer->strContent);
    converted->ownerName = checkedUtf8(answer->strOwnerName);
    converted->answerTime = answer->dwTime;
    converted->ownerID = answer->llOwnerId;
    out->answers.append(converted);
  }
  return out;
}

YWInvestigationPtr YWConverter::convertFromVoteGroup(const CVoteGroup* group) {
  if (group == nullptr) return nullptr;
  auto out = std::make_shared<YWInvestigation>();
  out->ID = checkedUtf8(group->strId);
  out->theme = checkedUtf8(group->strSubject);
  out->ownerID = group->llOwner;
  out->isForce = group->bForce != 0;
  out->isPublished = group->bPublished != 0;
  out->isResultPublished = group->bResultPublished != 0;
  out->hasTerminated = group->bDeadline != 0;
  for (const CVoteQuestion& question : group->vecQuestion) out->questions.append(convertFromVoteQuestion(question));
  out->users = userList(group->vecUser);
  return out;
}

YWInvestigationOptionPtr YWConverter::convertFromVoteAnswer(const CVoteAnwser& answer) {
  auto out = std::make_shared<YWInvestigationOption>();
  out->ID = checkedUtf8(answer.strId);
  out->content = checkedUtf8(answer.strContent);
  out->isCorrectItem = answer.bCorrect != 0;
  out->isSelected = answer.bSelected != 0;
  // The cast to uint32_t comes before the count is widened, so a negative total is not
  // sign-extended: -1 becomes 4294967295, and low32 turns that into -1 again on the way back.
  out->totalSumOfUsers = static_cast<uint32_t>(answer.nTotal);
  out->users = userList(answer.vecUser);
  return out;
}

YWInvestigationQuestionPtr YWConverter::convertFromVoteQuestion(const CVoteQuestion& question) {
  auto out = std::make_shared<YWInvestigationQuestion>();
  out->ID = checkedUtf8(question.strId);
  out->content = checkedUtf8(question.strSubject);
  out->essayAnswer = checkedUtf8(question.strText);
  // The match is exact, case included. A text outside the table leaves questionType at the
  // record's initial value.
  for (const QuestionType& type : kQuestionTypes)
    if (question.strType == type.text) out->questionType = type.code;
  out->score = static_cast<uint32_t>(question.nScore);
  // Decided: the question's total is carried, as the way back carries it.
  out->totalSumOfUsers = static_cast<uint32_t>(question.nTotal);
  out->users = userList(question.vecUser);
  for (const CVoteAnwser& answer : question.vecAnswer) out->options.append(convertFromVoteAnswer(answer));
  return out;
}

YWInvestigationMyAnswerPtr YWConverter::convertFromVoteResultItem(const CVoteResultItem& item) {
  auto out = std::make_shared<YWInvestigationMyAnswer>();
  out->questionID = checkedUtf8(item.strQuestionId);
  out->optionID = checkedUtf8(item.strAnswerId);
  out->essayAnswer = checkedUtf8(item.strText);
  return out;
}

CVoteGroup YWConverter::convertFromInvestigation(const YWInvestigation* investigation) {
  CVoteGroup out;
  if (investigation == nullptr) return out;
  out.llOwner = investigation->ownerID;
  out.strId = engineString(investigation->ID);
  out.strSubject = engineString(investigation->theme);
  out.bForce = investigation->isForce ? 1 : 0;
  out.bPublished = investigation->isPublished ? 1 : 0;
  out.bDeadline = investigation->hasTerminated ? 1 : 0;
  out.bResultPublished = investigation->isResultPublished ? 1 : 0;
  // A null entry is not skipped but becomes a default question, so vecQuestion has the same length
  // and order as the list. Options are treated alike in convertFromInvestigationQuestion.
  for (const YWInvestigationQuestionPtr& question : investigation->questions)
    out.vecQuestion.push_back(convertFromInvestigationQuestion(question.get()));
  out.vecUser = engineUsers(investigation->users);
  return out;
}

CVoteQuestion YWConverter::convertFromInvestigationQuestion(const YWInvestigationQuestion* question) {
  CVoteQuestion out;
  if (question == nullptr) return out;
  out.strId = engineString(question->ID);
  out.strSubject = engineString(question->content);
  out.strText = engineString(question->essayAnswer);
  // Only the low 32 bits survive: 0x100000005 becomes 5.
  out.nScore = low32(question->score);
  // A code outside the table leaves strType at the engine's default.
  for (const QuestionType& type : kQuestionTypes)
    if (question->questionType == type.code) out.strType = type.text;
  out.nTotal = low32(question->totalSumOfUsers);
  out.vecUser = engineUsers(question->users);
  for (const YWInvestigationOptionPtr& option : question->options)
    out.vecAnswer.push_back(convertFromInvestigationOption(option.get()));
  return out;
}

CVoteAnwser YWConverter::convertFromInvestigationOption(const YWInvestigationOption* option) {
  CVoteAnwser out;
  if (option == nullptr) return out;
  out.strId = engineString(option->ID);
  out.strContent = engineString(option->content);
  out.bSelected = option->isSelected ? 1 : 0;
  out.bCorrect = option->isCorrectItem ? 1 : 0;
  out.nTotal = low32(option->totalSumOfUsers);
  out.vecUser = engineUsers(option->users);
  return out;
}

CVoteResultItem YWConverter::convertFromInvestigationMyAnswer(const YWInvestigationMyAnswer* answer) {
  CVoteResultItem out;
  if (answer == nullptr) return out;
  out.strAnswerId = engineString(answer->optionID);
  out.strQuestionId = engineString(answer->questionID);
  out.strText = engineString(answer->essayAnswer);
  return out;
}
