// The session table: sessions by user-ID text, telephone lines and their owners, and the list of
// participants to show with the lines folded into their owners.
#include <algorithm>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/value_conversions.h"

QString QVMeetingCenter::stringForLongLong(int64_t value) { return QVCoreUtility::stringForLongLong(value); }

int64_t QVMeetingCenter::longlongForString(const QVariant& value) { return QVCoreUtility::longlongForString(value); }

// The IDs are stored as text and sorted here as numbers, since sorted as text "10" would come
// before "9". The result is a copy, so callers may change activeUserList_ while they walk through
// it.
std::vector<int64_t> QVMeetingCenter::activeUserIDs() const {
  std::vector<int64_t> ids;
  ids.reserve(static_cast<size_t>(activeUserList_.size()));
  for (auto it = activeUserList_.keyBegin(); it != activeUserList_.keyEnd(); ++it)
    ids.push_back(longlongForString(*it));
  std::sort(ids.begin(), ids.end());
  return ids;
}

// An unknown ID gives null, and looking it up adds no entry to the table.
QVUserSessionPtr QVMeetingCenter::getUserSessionByID(int64_t userID) const {
  return activeUserSessions_.value(stringForLongLong(userID));
}

namespace {

QVUserSessionPtr findOrCreate(QMap<QString, QVUserSessionPtr>& table, int64_t userID) {
  const QString key = QVCoreUtility::stringForLongLong(userID);
  // The index operator adds an empty entry for a new key, and the reference points into the table,
  // so the session assigned below is stored at once.
  QVUserSessionPtr& session = table[key];
  if (!session) {
    session = QVUserSession::create();
    session->setUserID(userID);
  }
  return session;
}

}  // namespace

// A session already in the table is updated in place and not replaced, so pointers held elsewhere
// keep seeing the current info.
QVUserSessionPtr QVMeetingCenter::insertOrUpdateUserSessionByInfo(const YWUserInfoPtr& info) {
  if (!info) return nullptr;
  QVUserSessionPtr session = findOrCreate(activeUserSessions_, info->userID);
  session->updateSessionUserInfo(info);
  return session;
}

// For a user who is known by ID only. If the manager has no info yet, the session is still created
// with its ID and can be filled later by insertOrUpdateUserSessionByInfo.
QVUserSessionPtr QVMeetingCenter::insertUserSessionByID(int64_t userID) {
  if (userID == 0) return nullptr;
  QVUserSessionPtr session = findOrCreate(activeUserSessions_, userID);
  if (YWUserInfoPtr info = broadcastManager_->getUserInfoByID(userID)) session->updateSessionUserInfo(info);
  return session;
}

// Takes the session out of the table and hands it to the caller, or null if there was none. The ID
// stays in activeUserList_ until getCurrentUserSessions finds it without a session and drops it.
QVUserSessionPtr QVMeetingCenter::removeUserSessionByID(int64_t userID) {
  if (userID == 0) return nullptr;
  QVUserSessionPtr session = activeUserSessions_.take(stringForLongLong(userID));
  if (session) session->cleanStatusInfoTestTimerOut();
  return session;
}

namespace {

// Whether computer participant C owns the line L: by its user data read as an ID, as the ID's
// text, with the dashes of a typed number removed, or as the line's name.
bool ownsLine(const QVUserSession& owner, int64_t lineID, const QString& lineName) {
  if (owner.isUserTypeTelephone() || !owner.userInfo()) return false;
  const QString data = owner.userInfo()->strUserData;
  if (data.isEmpty()) return false;
  if (QVCoreUtility::longlongForString(data) == lineID) return true;
  if (data == QVCoreUtility::stringForLongLong(lineID)) return true;
  QString digits = data;
  // With user data "555-0100" the dashes go and 5550100 is compared with the line's ID.
  digits.remove(QLatin1Char('-'));
  if (QVCoreUtility::longlongForString(digits) == lineID) return true;
  return data == lineName;
}

}  // namespace

// Returns 0 when the line has no session or nobody owns it. The IDs are tried in ascending order,
// so if several participants match, the lowest ID becomes the owner on each call.
int64_t QVMeetingCenter::getTelPhoneParentUserID(int64_t lineID) const {
  if (lineID == 0) return 0;
  const QVUserSessionPtr line = getUserSessionByID(lineID);
  if (!line) return 0;
  const QString lineName = line->userName();
  for (const int64_t id : activeUserIDs()) {
    const QVUserSessionPtr owner = getUserSessionByID(id);
    if (!owner || owner->isUserTypeTelephone()) continue;
    if (ownsLine(*owner, lineID, lineName)) return owner->userInfo()->userID;
  }
  return 0;
}

// Null covers three cases: no session, no line bound to it, and a bound line whose session has
// since gone.
YWUserInfoPtr QVMeetingCenter::boundLineInfo(const QVUserSessionPtr& session) const {
  if (!session || session->userPhoneID() == 0) return nullptr;
  const QVUserSessionPtr line = getUserSessionByID(session->userPhoneID());
  return line ? line->userInfo() : nullptr;
}

// Tests one given pair, where getTelPhoneParentUserID searches all participants. Both must still
// have a session, so a binding to a line that has left counts as false.
bool QVMeetingCenter::equalStrUserDataByUserID(int64_t userID, int64_t telPhoneID) const {
  if (userID == 0 || telPhoneID == 0) return false;
  const QVUserSessionPtr owner = getUserSessionByID(userID);
  const QVUserSessionPtr line = getUserSessionByID(telPhoneID);
  if (!owner || !line) return false;
  return ownsLine(*owner, telPhoneID, line->userName());
}

QStringList QVMeetingCenter::getCurrentUserListArray() {
  QStringList list;
  for (const auto& [id, session] : getCurrentUserSessions()) list << stringForLongLong(id);
  return list;
}

std::vector<std::pair<int64_t, QVUserSessionPtr>> QVMeetingCenter::getCurrentUserSessions() {
  std::vector<std::pair<int64_t, QVUserSessionPtr>> list;
  const std::vector<int64_t> ids = activeUserIDs();
  list.reserve(ids.size());
  for (const int64_t id : ids) {
    const QString text = stringForLongLong(id);
    const QVUserSessionPtr session = activeUserSessions_.value(text);
    if (!session) {
      // Removing here does not disturb the loop, which runs over the copied IDs.
      activeUserList_.remove(text);
      continue;
    }
    if (session->isUserTypeTelephone()) {
      const int64_t owner = getTelPhoneParentUserID(id);
      const QVUserSessionPtr ownerSession = owner != 0 ? getUserSessionByID(owner) : nullptr;
      // A line without an owner falls through to the end of the loop and is listed as a
      // participant of its own.
      if (ownerSession) {
        ownerSession->setUserPhoneID(id);
        continue;
      }
    } else if (!equalStrUserDataByUserID(id, session->userPhoneID())) {
      // Clears a binding whose line has left or no longer matches the user data. A line with a
      // higher ID than its owner's is bound again on its own turn later in the loop.
      session->setUserPhoneID(0);
    }
    list.emplace_back(id, session);
  }
  return list;
}
