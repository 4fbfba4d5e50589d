// platform::UserNotificationCenter: NSUserNotificationCenter over the desktop's notification
// service (org.freedesktop.Notifications on the session bus). A delivered notification is a
// "Notify" with a default action; removing it is "CloseNotification"; the service's
// "ActionInvoked" for it reaches the delegate's didActivate, and "NotificationClosed" takes it off
// the delivered list. The body is the subtitle, then the informative text on a line of its own
// when there is one; it is escaped when the service reads markup in bodies ("body-markup" among
// its capabilities, asked once per bus connection before the first delivery), so a name holding
// "<b>" shows as written. Calls never block: the service's answers arrive on the main thread's event
// loop. Without a service (no bus, nobody owning the name) a delivery logs one line and calls the
// notification's `undelivered`, so that the caller can show it another way.
//
// Main thread.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QDBusConnection;
class QDBusMessage;
class QDBusPendingCallWatcher;

namespace platform {

// The session bus at DBUS_SESSION_BUS_ADDRESS, as it is now: a connection that failed, or a bus
// whose address changed, is tried afresh at the next call. Not connected without an address.
QDBusConnection desktopSessionBus();
// A method call to a desktop service whose object path is its name with slashes
// ("org.freedesktop.Notifications" at "/org/freedesktop/Notifications", interface of that name).
QDBusMessage desktopServiceCall(const char* service, const char* method);

struct UserNotification {
  QString title;
  QString subtitle;
  QString informativeText;
  QVariantMap userInfo;
  // Called on the main thread when no service took it (not when it was withdrawn first).
  std::function<void()> undelivered;
};
using UserNotificationRef = std::shared_ptr<UserNotification>;

class UserNotificationCenterDelegate {
 public:
  virtual ~UserNotificationCenterDelegate() = default;
  // The service took the notification.
  virtual void didDeliverNotification(const UserNotificationRef& note) = 0;
  // The user clicked it (its default action).
  virtual void didActivateNotification(const UserNotificationRef& note) = 0;
};

class UserNotificationCenter : public QObject {
  Q_OBJECT
 public:
  static UserNotificationCenter* defaultUserNotificationCenter();

  // Not owned; nullptr clears it.
  void setDelegate(UserNotificationCenterDelegate* delegate) { delegate_ = delegate; }
  void deliverNotification(const UserNotificationRef& note);
  void removeDeliveredNotification(const UserNotificationRef& note);
  // Delivered and not yet removed or closed, in delivery order.
  std::vector<UserNotificationRef> deliveredNotifications() const;

 private:
  UserNotificationCenter();
  void delivered(QDBusPendingCallWatcher* call, const UserNotificationRef& note);
  // No service took it: logged, forgotten, and its `undelivered` called unless it was withdrawn.
  void undeliverable(const UserNotificationRef& note, const QString& why);
  Q_SLOT void actionInvoked(uint id, const QString& action);
  Q_SLOT void notificationClosed(uint id, uint reason);
  void closeOnService(uint id);
  void subscribe(QDBusConnection& bus);
  void send(const UserNotificationRef& note);
  QString body(const UserNotification& note) const;

  UserNotificationCenterDelegate* delegate_ = nullptr;
  QString subscribed_base_;  // the connection's unique name the signals are taken from
  struct Entry {
    UserNotificationRef note;
    uint id = 0;  // the service's number; 0 until it answered
    bool removed = false;
  };
  std::vector<Entry> entries_;
  QString capabilities_base_;  // the connection whose capabilities are known
  bool body_markup_ = false;
  bool asking_capabilities_ = false;
  std::vector<UserNotificationRef> waiting_;  // delivered while the capabilities were asked
};

}  // namespace platform
