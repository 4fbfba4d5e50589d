/*
 * Keeps a list of registrations under a mutex and delivers each post to those whose name and
 * object match. Posting copies the matching entries while locked, then calls the handlers with the
 * lock released, so a handler may add, remove or post itself. Entries are shared pointers, which
 * keeps one alive for a delivery under way after it has left the list, and a flag on it tells that
 * delivery to skip it.
 */
#include "app/platform/foundation/notification_center.h"

#include <algorithm>
#include <atomic>

namespace platform {

struct NotificationCenter::Entry {
  int token = 0;
  QPointer<QObject> observer;
  // Kept for comparison only; the QPointer turns null once the observer dies, and removal still
  // has to match.
  const QObject* observer_address = nullptr;
  // Tells a registration made without an observer, which stays until removed by token, from one
  // whose observer has died.
  bool has_observer = false;
  QString name;
  QVariant object;
  Handler handler;
  // Atomic because removal sets it under the lock, while a delivery reads it without.
  std::atomic<bool> removed{false};
};

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* center = new NotificationCenter();  // lives to the end of the process
  return *center;
}

bool NotificationCenter::sameObject(const QVariant& a, const QVariant& b) {
  QObject* oa = a.canConvert<QObject*>() ? a.value<QObject*>() : nullptr;
  QObject* ob = b.canConvert<QObject*>() ? b.value<QObject*>() : nullptr;
  // If either side holds a live pointer, identity decides, so an object never equals a plain value
  // such as a map. Otherwise the values are compared.
  if (oa != nullptr || ob != nullptr) return oa == ob;
  return a == b;
}

int NotificationCenter::addObserver(QObject* observer, const QString& name, const QVariant& object, Handler handler) {
  // 0 is never a real token, since numbering starts at 1.
  if (!handler) return 0;
  auto entry = std::make_shared<Entry>();
  entry->observer = observer;
  entry->observer_address = observer;
  entry->has_observer = observer != nullptr;
  entry->name = name;
  entry->object = object;
  entry->handler = std::move(handler);
  std::lock_guard<std::mutex> hold(lock_);
  // Drop the registrations of observers that died.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const auto& e) { return e->has_observer && e->observer.isNull(); }),
                 entries_.end());
  entry->token = next_token_++;
  entries_.push_back(entry);
  return entry->token;
}

void NotificationCenter::removeObserver(const QObject* observer) {
  if (observer == nullptr) return;
  std::lock_guard<std::mutex> hold(lock_);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const auto& e) {
                   if (e->observer_address != observer) return false;
                   // Erasing alone would not stop a post that has already copied this entry.
                   e->removed = true;
                   return true;
                 }),
                 entries_.end());
}

void NotificationCenter::removeObserver(const QObject* observer, const QString& name, const QVariant& object) {
  if (observer == nullptr) return;
  std::lock_guard<std::mutex> hold(lock_);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const auto& e) {
                   if (e->observer_address != observer || e->name != name) return false;
                   // An invalid object removes the name's registrations whatever object they
                   // filter on.
                   if (object.isValid() && !sameObject(object, e->object)) return false;
                   e->removed = true;
                   return true;
                 }),
                 entries_.end());
}

void NotificationCenter::removeObserverToken(int token) {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const auto& e) {
                   if (e->token != token) return false;
                   e->removed = true;
                   return true;
                 }),
                 entries_.end());
}

void NotificationCenter::post(const Notification& notification) {
  std::vector<std::shared_ptr<Entry>> snapshot;
  {
    // Only the registrations that hear this name are held for delivery (a name never changes):
    // a window's notification posted at every repaint does not copy all the others each time.
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& e : entries_)
      if (e->name.isEmpty() || e->name == notification.name) snapshot.push_back(e);
  }
  for (const auto& e : snapshot) {
    // Checked just before each call, because an earlier handler in this same post may have removed
    // or destroyed this observer.
    if (e->removed || (e->has_observer && e->observer.isNull())) continue;
    if (e->object.isValid() && !sameObject(e->object, notification.object)) continue;
    e->handler(notification);
  }
}

void NotificationCenter::postNotificationName(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
  post(Notification{name, object, userInfo});
}

int NotificationCenter::observerCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [](const auto& e) { return !e->has_observer || !e->observer.isNull(); }));
}

}  // namespace platform
