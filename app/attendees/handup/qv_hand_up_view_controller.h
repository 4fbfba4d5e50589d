// QVHandUpViewController: the desktop notice of raised hands. After each hand-up event it reads
// the meeting state's raised hands and delivers one notice titled "举手信息" that names them, the
// latest first, joined by ", ", with "等N人" after them when more than five hands are up; the
// application delegate replaces the notice it delivered before. An empty record of hands
// withdraws the notice; the switch "save.msg.notif.user.handup" at 0 delivers none (and leaves
// one on screen). Names are escaped by the notification centre where the service reads markup.
// Where no notification service takes the notice, it shows as the meeting window's banner
// ("举手信息：" and the names).
//
// One process-wide instance, made on first use; it observes nothing. It runs where the
// coordinator calls it: its queue is the main queue, so main thread only.
#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>

#include "app/meeting/coordinator/coordinator_services.h"
#include "app/platform/appkit/user_notification_center.h"

class QVHandUpViewController final : public QVHandUpNoticeService {
 public:
  using Deliver = std::function<void(const platform::UserNotificationRef&)>;

  static QVHandUpViewController& sharedInstance();
  void updateHandUpInfoWithDictionary() override;
  // The names text for the current raised hands.
  static QString handUpNamesText();
  static platform::UserNotificationRef notificationWithTitle(const QString& title, const QString& subtitle,
                                                             const QString& informativeText,
                                                             const QVariantMap& userInfo);
  void deliverNotification(const platform::UserNotificationRef& note);
  // Tests: where notices go in place of the application delegate (empty: the delegate).
  void setDeliver(Deliver deliver) { deliver_ = std::move(deliver); }

 private:
  QVHandUpViewController() = default;
  Deliver deliver_;
};
