/*
 * Turns the meeting state's raised hands into one desktop notice, or withdraws it.
 * updateHandUpInfoWithDictionary builds the names text, wraps it in a notification and hands it to
 * deliverNotification, which picks the injected receiver or the application delegate. A null
 * notification is the signal to withdraw.
 */
#include "app/attendees/handup/qv_hand_up_view_controller.h"

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/shell/qv_app_delegate.h"
#include "app/util/value_conversions.h"

namespace {

constexpr int kNamesWithoutCount = 5;

}  // namespace

QVHandUpViewController& QVHandUpViewController::sharedInstance() {
  static QVHandUpViewController controller;
  return controller;
}

QString QVHandUpViewController::handUpNamesText() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QList<QVContactHandUpItemPtr>& hands = center->activeHandUpUserList();
  QStringList names;
  // Walked backwards so that the latest hand comes first. A hand whose session or user info is not
  // found adds no name.
  for (auto it = hands.crbegin(); it != hands.crend(); ++it) {
    const QVUserSessionPtr session = *it ? center->getUserSessionByID((*it)->userID) : nullptr;
    if (session && session->userInfo()) names << session->userInfo()->userName;
  }
  QString text = names.join(QStringLiteral(", "));
  // The count is that of the hands, not of the names: six hands with one unknown session give five
  // names followed by 等6人. The names are not cut to five.
  if (hands.size() > kNamesWithoutCount) text += QStringLiteral("等%1人").arg(hands.size());
  return text;
}

platform::UserNotificationRef QVHandUpViewController::notificationWithTitle(const QString& title,
                                                                           const QString& subtitle,
                                                                           const QString& informativeText,
                                                                           const QVariantMap&) {
  auto note = std::make_shared<platform::UserNotification>();
  // Null strings become empty ones, so the notification's texts are never null.
  note->title = title.isNull() ? QStringLiteral("") : title;
  note->subtitle = subtitle.isNull() ? QStringLiteral("") : subtitle;
  note->informativeText = informativeText.isNull() ? QStringLiteral("") : informativeText;
  return note;
}

void QVHandUpViewController::deliverNotification(const platform::UserNotificationRef& note) {
  if (deliver_) {
    deliver_(note);
    return;
  }
  QVAppDelegate::shared()->deliverNotification(note);
}

void QVHandUpViewController::updateHandUpInfoWithDictionary() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // This test comes before the switch below, so a notice still on screen is withdrawn even when
  // the switch is off.
  if (center->handUpInfoDictionary().isEmpty()) {
    deliverNotification(nullptr);
    return;
  }
  const QString names = handUpNamesText();
  if (QVIntegerValue(center->userDefaults(QStringLiteral("save.msg.notif.user.handup"))) == 0) return;
  if (center->activeHandUpUserList().isEmpty()) return;
  platform::UserNotificationRef note = notificationWithTitle(QStringLiteral("举手信息"), names, QStringLiteral(""), {});
  // Many desktops run no notification service: the hands then show in the meeting window.
  note->undelivered = [names] {
    QVMeetingDelegate::sharedInstance()->showMainWindowAlertMessageNew(QStringLiteral("举手信息：%1").arg(names));
  };
  deliverNotification(note);
}
