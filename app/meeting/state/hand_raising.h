// HandRaising: the raised hands of the meeting store: the hand-up list in call order, the same
// items by user-ID text, each raised hand's record, and whether the local user's hand is up. It
// takes the engine's hand-up and hand-down events and the repair from a participant record that
// shows the hand lowered, posts the hand-down notification and tells the local user at the tool
// bar.
//
// Owned by QVMeetingCenter, which forwards its hand properties and operations here and is reached
// back for the local user's ID and the participant sessions. Main thread only, like the store.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <cstdint>

#include "app/meeting/state/hand_up_records.h"

class QVMeetingCenter;

class HandRaising {
 public:
  explicit HandRaising(QVMeetingCenter& center) : center_(center) {}
  HandRaising(const HandRaising&) = delete;
  HandRaising& operator=(const HandRaising&) = delete;

  bool isMyUserIDIsHandUp() const { return isMyUserIDIsHandUp_; }
  void setIsMyUserIDIsHandUp(bool up) { isMyUserIDIsHandUp_ = up; }
  QList<QVContactHandUpItemPtr>& activeHandUpUserList() { return activeHandUpUserList_; }
  QMap<QString, QVContactHandUpItemPtr>& activeHandUpUserSessions() { return activeHandUpUserSessions_; }
  QMap<QString, QVHandUpInfoPtr>& handUpInfoDictionary() { return handUpInfoDictionary_; }

  void handUpUser(int64_t userID, const QString& extraData);
  void handDownUser(int64_t userID);
  void fixHandUpUserSessionStatusByUserID(int64_t userID);
  bool isHasUserHandUpInCurrentUserList() const;
  // Empties the list, the items by user and the records; the local flag is left as it is.
  void clearHands();

 private:
  QVMeetingCenter& center_;
  bool isMyUserIDIsHandUp_ = false;
  QList<QVContactHandUpItemPtr> activeHandUpUserList_;
  QMap<QString, QVContactHandUpItemPtr> activeHandUpUserSessions_;
  QMap<QString, QVHandUpInfoPtr> handUpInfoDictionary_;
};
