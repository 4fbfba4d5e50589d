#include "app/meeting/state/qv_user_session.h"

#include "app/bridge/yw_converter.h"
#include "app/bridge/yw_engine_user_info.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/selector.h"
#include "app/meeting/state/pinyin_service.h"

namespace {

constexpr char kPinyinFull[] = "PinyinFull";
constexpr char kPinyinFirst[] = "PinyinFirst";

bool isTelephoneType(int64_t type) { return type == 12 || type == 237; }

}  // namespace

QVUserSessionPtr QVUserSession::create() { return QVUserSessionPtr(new QVUserSession()); }

QVUserSessionPtr QVUserSession::clone() const {
  QVUserSessionPtr copy = create();
  copy->userID_ = userID_;
  copy->userPhoneID_ = userPhoneID_;
  copy->statusInfo_ = statusInfo_;
  copy->userInfo_ = std::make_shared<YWUserInfo>();
  copy->updateSessionUserInfo(userInfo_);
  return copy;
}

QString QVUserSession::userName() const { return userInfo_ ? userInfo_->userName : QString(""); }

bool QVUserSession::isUserTypeTelephone() const { return userInfo_ && isTelephoneType(userInfo_->userType); }

void QVUserSession::updateSessionUserInfo(const YWUserInfoPtr& info) {
  if (!info) return;
  if (!userInfo_) {
    userInfo_ = info;
    updateUserNamePinyinMap();
    return;
  }
  if (userInfo_ == info) return;
  const bool nameChanged = userInfo_->userName.isNull() || userInfo_->userName != info->userName;
  YWUserInfo& mine = *userInfo_;
  mine.userID = info->userID;
  mine.userName = info->userName;
  // The media-file flag rides on the role bits here; it stays what the first record said.
  constexpr int64_t kLodBit = 0x20;
  mine.role = (info->role & ~kLodBit) | (mine.role & kLodBit);
  // The media, hand and chat flags are read from the status bits.
  mine.status = info->status;
  mine.userType = info->userType;
  mine.privilege = info->privilege;
  mine.strUserData = info->strUserData;
  mine.order = info->order;
  if (nameChanged) updateUserNamePinyinMap(info->userName);
}

bool QVUserSession::convertToUserInfo(YWEngineUserInfo* user, const YWUserInfo* info) {
  if (user == nullptr || info == nullptr) return false;
  user->llUserID = info->userID;
  user->strUserName = info->userName.toStdString();
  user->dwRole = static_cast<uint32_t>(info->role & 0xFFFFFFFF);
  user->llPriviledge = info->privilege;
  user->dwStatus = info->status;
  user->dwUserType = static_cast<uint32_t>(convertFromYWUserType(info->userType));
  user->strUserData = info->strUserData.toStdString();
  user->llOrder = info->order;
  return true;
}

int32_t QVUserSession::convertFromYWUserType(int64_t type) { return YWConverter::convertFromYWUserType(type); }

namespace {

enum class Check { Lecturer, Organizer, PrivateChat };

bool capability(const QVUserSession& session, Check check) {
  if (session.isUserTypeTelephone()) return false;
  const YWUserInfoPtr& info = session.userInfo();
  if (check == Check::Lecturer && info && (info->role & 2) != 0) return true;
  if (check == Check::Organizer && info && (info->role & 1) != 0) return true;
  if (!info) return false;
  YWEngineUserInfo engine;
  QVUserSession::convertToUserInfo(&engine, info.get());
  switch (static_cast<int32_t>(engine.dwUserType)) {
    case 0:
    case 11:
      return true;
    case 7:
    case 8:
    case 9:
    case 10:
      return check == Check::Organizer;
    case 1:
    case 16:
    case 17:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
      return false;
    default:
      return true;
  }
}

}  // namespace

bool QVUserSession::isCanSetRoleLecturer() const { return capability(*this, Check::Lecturer); }
bool QVUserSession::isCanSetRoleOrganizer() const { return capability(*this, Check::Organizer); }
bool QVUserSession::isCanSetPrivateChatUser() const { return capability(*this, Check::PrivateChat); }

void QVUserSession::setSpeakerWaveValue(int64_t value) {
  speakerWaveValue_ = value;
  if (userContactCell_) platform::performSelector(userContactCell_, "reloadCellContentViewWaveState");
}

void QVUserSession::cleanStatusInfoTestTimerOut() { cleanStatusGroup(QString()); }
void QVUserSession::cleanStatusInfoToolBarTestTimerOut() { cleanStatusGroup(QStringLiteral("ToolBar")); }

void QVUserSession::cleanStatusGroup(const QString& suffix) {
  // Reached through the weak reference: a session being destroyed cancels nothing.
  const QVUserSessionPtr self = weak_from_this().lock();
  if (!self) return;
  QVariantMap& status = self->statusInfo_;
  for (const char* kind : {"HandUp", "Camera", "Micphone"}) {
    const QString base = QString::fromLatin1(kind);
    const QString want = base + QStringLiteral("WantToOpen") + suffix;
    if (status.contains(want)) {
      status.remove(base + QStringLiteral("WorkDate") + suffix);
      status.remove(want);
    }
    const QString timeout = base + QStringLiteral("DoTimeOut") + suffix;
    const QString loopKey = base + QStringLiteral("RunLoop") + suffix;
    if (status.contains(timeout)) {
      // Invalidating takes the timer out of every mode of the run loop it was added to.
      const auto timer = status.value(timeout).value<std::shared_ptr<platform::Timer>>();
      if (timer) timer->invalidate();
      status.remove(timeout);
      status.remove(loopKey);
    }
  }
}

// ---- Name search ------------------------------------------------------------------------------

namespace {

// Lower case, with composed and decomposed forms of a character alike.
QString searchForm(const QString& text) { return text.normalized(QString::NormalizationForm_C).toLower(); }

}  // namespace

void QVUserSession::updateUserNamePinyinMap() { updateUserNamePinyinMap(userName()); }

void QVUserSession::updateUserNamePinyinMap(const QString& name) {
  if (!name.isEmpty()) {
    const QVPinyinSets sets = MakeUserNamePinyinSets(name);
    setPinyinMap({{QString::fromLatin1(kPinyinFull), sets.full}, {QString::fromLatin1(kPinyinFirst), sets.first}});
  }
  updateUserNamePinyinSort(name);
}

void QVUserSession::updateUserNamePinyinSort(const QString& name) {
  if (name.isEmpty()) return;
  charNameList_.clear();
  characterList_.clear();
  charPinyinList_.clear();
  charPinyinFirstList_.clear();
  for (const QChar unit : name) {
    characterList_ << QString::number(unit.unicode());
    charPinyinFirstList_ << QString(QChar::fromLatin1(PinyinFirstLetter(unit.unicode())));
  }
  for (const QChar unit : name) {
    charNameList_ << QString(unit);
    charPinyinList_ << QString::fromStdString(HanziToPinyin(QVUnitUtf8(unit)));
  }
}

QMap<QString, QStringList> QVUserSession::pinyinMap() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return pinyinMap_;
}

void QVUserSession::setPinyinMap(QMap<QString, QStringList> map) {
  QStringList forms;
  for (const char* entry : {kPinyinFull, kPinyinFirst})
    for (const QString& spelling : map.value(QString::fromLatin1(entry))) forms << searchForm(spelling);
  std::lock_guard<std::recursive_mutex> hold(lock_);
  pinyinMap_ = std::move(map);
  pinyinSearchForms_ = std::move(forms);
}

QStringList QVUserSession::pinyinFullList() const { return pinyinMap().value(QString::fromLatin1(kPinyinFull)); }
QStringList QVUserSession::pinyinFirstList() const { return pinyinMap().value(QString::fromLatin1(kPinyinFirst)); }

bool QVUserSession::isUserNameHitWithKey(const QString& key) const {
  if (key.isEmpty()) return false;
  const QString wanted = searchForm(key);
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (const QString& spelling : pinyinSearchForms_)
      if (spelling.contains(wanted)) return true;
  }
  if (!userInfo_ || userInfo_->userName.isEmpty()) return false;
  return searchForm(userInfo_->userName).contains(wanted);
}
