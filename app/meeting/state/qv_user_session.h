// QVUserSession: one participant of the meeting, the local user included: the record the bridge
// delivered (adopted the first time, copied into afterwards, so whoever holds that record sees
// every update), the pending tool-bar and attendee-list requests with their time-out timers, the
// latest audio level, the attendee row that shows the participant, and the name-search data
// (full and initial pinyin spellings, one entry per UTF-16 unit in four parallel lists).
//
// Sessions are shared (std::shared_ptr); the meeting state's table holds one per participant and
// a hand-up record may keep a removed one alive. Main thread only; the recursive lock is held
// only while the spelling map is replaced.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>
#include <memory>
#include <mutex>

#include "app/bridge/yw_user_info.h"
#include "app/platform/foundation/run_loop.h"

struct YWEngineUserInfo;

class QVUserSession;
using QVUserSessionPtr = std::shared_ptr<QVUserSession>;

// A pending request's timer and the run loop it was added to, as the status map holds them.
struct QVStatusTimer {
  std::shared_ptr<platform::Timer> timer;
  platform::RunLoop* runLoop = nullptr;
};
Q_DECLARE_METATYPE(std::shared_ptr<platform::Timer>)
Q_DECLARE_METATYPE(platform::RunLoop*)

class QVUserSession : public std::enable_shared_from_this<QVUserSession> {
 public:
  static QVUserSessionPtr create();
  QVUserSession(const QVUserSession&) = delete;
  QVUserSession& operator=(const QVUserSession&) = delete;

  // A detached snapshot: IDs, the same status entries (timers shared), and a record of its own
  // with the source's values. Never enters the table.
  QVUserSessionPtr clone() const;

  QString userName() const;
  bool isUserTypeTelephone() const;
  void updateSessionUserInfo(const YWUserInfoPtr& info);
  // Fills the engine record from `info`; false (leaving it alone) without a record.
  static bool convertToUserInfo(YWEngineUserInfo* user, const YWUserInfo* info);
  static int32_t convertFromYWUserType(int64_t type);
  bool isCanSetRoleLecturer() const;
  bool isCanSetRoleOrganizer() const;
  bool isCanSetPrivateChatUser() const;
  void cleanStatusInfoTestTimerOut();
  void cleanStatusInfoToolBarTestTimerOut();

  // ---- Name search -----------------------------------------------------------------------
  void updateUserNamePinyinMap();
  void updateUserNamePinyinMap(const QString& name);
  void updateUserNamePinyinSort(const QString& name);
  // "PinyinFull" and "PinyinFirst".
  QMap<QString, QStringList> pinyinMap() const;
  void setPinyinMap(QMap<QString, QStringList> map);
  QStringList pinyinFullList() const;
  QStringList pinyinFirstList() const;
  bool isUserNameHitWithKey(const QString& key) const;
  const QStringList& charNameList() const { return charNameList_; }
  const QStringList& characterList() const { return characterList_; }
  const QStringList& charPinyinList() const { return charPinyinList_; }
  const QStringList& charPinyinFirstList() const { return charPinyinFirstList_; }
  void setCharNameList(QStringList list) { charNameList_ = std::move(list); }
  void setCharacterList(QStringList list) { characterList_ = std::move(list); }
  void setCharPinyinList(QStringList list) { charPinyinList_ = std::move(list); }
  void setCharPinyinFirstList(QStringList list) { charPinyinFirstList_ = std::move(list); }

  // ---- Plain fields ------------------------------------------------------------------------
  int64_t userID() const { return userID_; }
  void setUserID(int64_t id) { userID_ = id; }
  int64_t userPhoneID() const { return userPhoneID_; }
  void setUserPhoneID(int64_t id) { userPhoneID_ = id; }
  const YWUserInfoPtr& userInfo() const { return userInfo_; }
  void setUserInfo(YWUserInfoPtr info) { userInfo_ = std::move(info); }
  // Keys of the tool bar and the attendee list; timers are QVariant::fromValue of the shared
  // timer, run loops of the RunLoop pointer.
  QVariantMap& statusInfo() { return statusInfo_; }
  const QVariantMap& statusInfo() const { return statusInfo_; }
  int64_t speakerWaveValue() const { return speakerWaveValue_; }
  // Stores the level and has the attendee row redraw its level icons.
  void setSpeakerWaveValue(int64_t value);
  QObject* flashlightView() const { return flashlightView_; }
  void setFlashlightView(QObject* view) { flashlightView_ = view; }
  QObject* userContactCell() const { return userContactCell_; }
  void setUserContactCell(QObject* cell) { userContactCell_ = cell; }
  std::recursive_mutex& lock() { return lock_; }
  std::weak_ptr<QVUserSession> weakSelf() { return weak_from_this(); }

 private:
  QVUserSession() = default;
  void cleanStatusGroup(const QString& suffix);

  QMap<QString, QStringList> pinyinMap_;
  QStringList pinyinSearchForms_;  // the full then the initial spellings, as the search compares them
  QStringList charNameList_;
  QStringList characterList_;
  QStringList charPinyinList_;
  QStringList charPinyinFirstList_;
  int64_t userID_ = 0;
  int64_t userPhoneID_ = 0;
  YWUserInfoPtr userInfo_;
  QVariantMap statusInfo_;
  int64_t speakerWaveValue_ = 0;
  QPointer<QObject> flashlightView_;
  QPointer<QObject> userContactCell_;
  mutable std::recursive_mutex lock_;
};
