/*
 * Sends notifications to the desktop service over D-Bus and keeps an entry for each until it is
 * withdrawn, closed or fails. A delivery records an entry with id 0, then goes through send,
 * either at once or after the GetCapabilities answer. The Notify answer fills in the id, by which
 * later signals and withdrawals reach the service's copy. A withdrawal before that only marks the
 * entry, and a later answer drops it. What is known about a connection is keyed by its unique
 * name, so a new connection is subscribed to and asked again.
 */
#include "app/platform/appkit/user_notification_center.h"

#include <QtCore/QCoreApplication>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

#include <algorithm>
#include <utility>

#include "app/platform/foundation/log.h"

namespace platform {

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
// The action a click on the notification's body invokes.
constexpr char kDefaultAction[] = "default";

QDBusMessage call(const char* method) { return desktopServiceCall(kService, method); }

}  // namespace

QDBusMessage desktopServiceCall(const char* service, const char* method) {
  const QString name = QString::fromLatin1(service);
  // The path is built from a copy because replace changes a string in place, and the dotted name
  // is still needed as service and interface.
  return QDBusMessage::createMethodCall(name, '/' + QString(name).replace('.', '/'), name, QString::fromLatin1(method));
}

QDBusConnection desktopSessionBus() {
  static const QString kName = QStringLiteral("peltrix-session-bus");
  static QString connected_address;
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  {
    // This handle must be gone before disconnectFromBus, since Qt keeps a connection open while
    // handles to it remain. On the first call the name is unknown, so the handle is not connected.
    QDBusConnection current(kName);
    if (current.isConnected() && address == connected_address) return current;
  }
  QDBusConnection::disconnectFromBus(kName);
  connected_address = address;
  // An empty address gives a connection that is not connected.
  return QDBusConnection::connectToBus(address, kName);
}

UserNotificationCenter* UserNotificationCenter::defaultUserNotificationCenter() {
  static UserNotificationCenter* center = new UserNotificationCenter;
  return center;
}

UserNotificationCenter::UserNotificationCenter() = default;

void UserNotificationCenter::subscribe(QDBusConnection& bus) {
  if (!bus.isConnected() || bus.baseService() == subscribed_base_) return;
  subscribed_base_ = bus.baseService();
  // QtDBus delivers a signal only to a slot whose parameters match it, so the signatures here and
  // in the header must change together.
  bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
              QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
  bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
              QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(uint, uint)));
}

void UserNotificationCenter::deliverNotification(const UserNotificationRef& note) {
  if (!note) return;
  // Recorded before anything is sent, so that a withdrawal finds the entry even while the note is
  // still in waiting_.
  entries_.push_back(Entry{note, 0, false});
  QDBusConnection bus = desktopSessionBus();
  if (!bus.isConnected() || bus.baseService() == capabilities_base_) {
    send(note);
    return;
  }
  waiting_.push_back(note);
  // Three deliveries before the answer share one question, and its handler then sends all three.
  if (asking_capabilities_) return;
  asking_capabilities_ = true;
  // Captured now, so that the answer is credited to the connection that was asked, even if the bus
  // has changed by then.
  const QString base = bus.baseService();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call("GetCapabilities")), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, base](QDBusPendingCallWatcher* w) {
    QDBusPendingReply<QStringList> reply = *w;
    w->deleteLater();
    asking_capabilities_ = false;
    capabilities_base_ = base;
    // An error counts as no markup. The notes are still sent, and a missing service is then
    // reported for each by its own Notify.
    body_markup_ = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
    for (const UserNotificationRef& waiting : std::exchange(waiting_, {})) {
      // One withdrawn while the capabilities were asked never reaches the service.
      auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.note == waiting; });
      if (it == entries_.end()) continue;
      if (it->removed) {
        entries_.erase(it);
        continue;
      }
      send(waiting);
    }
  });
}

QString UserNotificationCenter::body(const UserNotification& note) const {
  QString text = note.subtitle;
  // "A" and "B" give two lines; without a subtitle the text is "B" alone, with no empty line
  // before it.
  if (!note.informativeText.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + note.informativeText;
  return body_markup_ ? text.toHtmlEscaped() : text;
}

void UserNotificationCenter::send(const UserNotificationRef& note) {
  QDBusMessage message = call("Notify");
  const QString app = QCoreApplication::applicationName();
  // The D-Bus types must be exact: uint 0 asks for a new notification instead of replacing one,
  // actions are pairs of key and label, and qint32 -1 leaves the expiry to the service.
  message << app << uint{0} << QString() << note->title << body(*note)
          << QStringList{QString::fromLatin1(kDefaultAction), QString()} << QVariantMap() << qint32{-1};
  QDBusConnection bus = desktopSessionBus();
  if (!bus.isConnected()) {
    // No bus: a call would never be answered. The failure comes back as an answer would, later.
    QMetaObject::invokeMethod(this, [this, note] { undeliverable(note, QStringLiteral("no session bus")); },
                              Qt::QueuedConnection);
    return;
  }
  // Comes before the call, so that a click or close right after the answer is not missed.
  subscribe(bus);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, note](QDBusPendingCallWatcher* w) {
    delivered(w, note);
    w->deleteLater();
  });
}

void UserNotificationCenter::delivered(QDBusPendingCallWatcher* call, const UserNotificationRef& note) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.note == note && e.id == 0; });
  QDBusPendingReply<uint> reply = *call;
  if (reply.isError()) {
    undeliverable(note, reply.error().name());
    return;
  }
  if (it == entries_.end()) return;
  it->id = reply.value();
  if (it->removed) {
    // Withdrawn while the service was still answering.
    closeOnService(it->id);
    entries_.erase(it);
    return;
  }
  // Kept last: the delegate may deliver or withdraw from here, which can invalidate the iterator.
  if (delegate_ != nullptr) delegate_->didDeliverNotification(note);
}

void UserNotificationCenter::undeliverable(const UserNotificationRef& note, const QString& why) {
  platform::log(QStringLiteral("user notifications: no notification service (%1)").arg(why));
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.note == note && e.id == 0; });
  // Read before the erase, while the iterator is valid. The callback below runs after it, so
  // delivering the note again from there makes a fresh entry.
  const bool withdrawn = it == entries_.end() || it->removed;
  if (it != entries_.end()) entries_.erase(it);
  if (!withdrawn && note->undelivered) note->undelivered();
}

void UserNotificationCenter::removeDeliveredNotification(const UserNotificationRef& note) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->note != note) {
      ++it;
    } else if (it->id == 0) {
      // There is no number to close by yet; delivered does it when the answer brings one.
      it->removed = true;
      ++it;
    } else {
      closeOnService(it->id);
      it = entries_.erase(it);
    }
  }
}

// Notes the service has not answered yet are listed too.
std::vector<UserNotificationRef> UserNotificationCenter::deliveredNotifications() const {
  std::vector<UserNotificationRef> notes;
  for (const Entry& e : entries_) {
    if (!e.removed) notes.push_back(e.note);
  }
  return notes;
}

void UserNotificationCenter::closeOnService(uint id) {
  QDBusMessage message = call("CloseNotification");
  message << id;
  desktopSessionBus().asyncCall(message);
}

void UserNotificationCenter::actionInvoked(uint id, const QString& action) {
  if (action != QLatin1String(kDefaultAction)) return;
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id && !e.removed; });
  if (it == entries_.end() || delegate_ == nullptr) return;
  // A copy, because the delegate may withdraw the note and so erase the entry that holds it.
  const UserNotificationRef note = it->note;
  delegate_->didActivateNotification(note);
}

void UserNotificationCenter::notificationClosed(uint id, uint /*reason*/) {
  // Unanswered entries all have id 0, so a signal carrying 0 must not match them.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id && id != 0; }),
                 entries_.end());
}

}  // namespace platform
