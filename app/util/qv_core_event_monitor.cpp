/*
 * Collects objects that want to hear of the next left-button release and calls mouseUp on them
 * when it comes. Creating the shared instance installs the event monitors, whose callback is
 * monitorForEventsMatching(). That call empties the list, so an object has to register again for
 * each press. lock_ guards changes to the list and is not held while receivers run.
 */
#include "app/util/qv_core_event_monitor.h"

#include "app/platform/appkit/application.h"
#include "app/platform/foundation/selector.h"

namespace {
constexpr quint64 kLeftMouseUpMask = platform::eventMaskFromType(platform::EventType::LeftMouseUp);  // 4
}  // namespace

QVCoreEventMonitor* QVCoreEventMonitor::sharedInstance() {
  static QVCoreEventMonitor* instance = new QVCoreEventMonitor();  // made once; lives to the end
  return instance;
}

QVCoreEventMonitor::QVCoreEventMonitor() { insertMonitorForMouseEvent(); }

QVCoreEventMonitor::~QVCoreEventMonitor() {
  // The monitors go first, so that no event callback finds a half-destroyed object.
  removeMonitorForMouseEvent();
  std::lock_guard<std::recursive_mutex> hold(lock_);
  lists_.clear();
}

void QVCoreEventMonitor::addMonitorObject(QObject* object) {
  if (object == nullptr) return;
  std::lock_guard<std::recursive_mutex> hold(lock_);
  lists_.append(object);
}

void QVCoreEventMonitor::removeMonitorObject(QObject* object) {
  if (object == nullptr) return;
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Drops every entry for the object, however often it was added.
  lists_.removeIf([object](const QPointer<QObject>& p) { return p.data() == object; });
}

void QVCoreEventMonitor::insertMonitorForMouseEvent(const QVariant&) {
  // The release goes on to its normal target.
  monitors_.install(kLeftMouseUpMask, [this](const platform::Event* e) { monitorForEventsMatching(e); });
}

void QVCoreEventMonitor::removeMonitorForMouseEvent(const QVariant&) { monitors_.remove(); }

void QVCoreEventMonitor::monitorForEventsMatching(const platform::Event* event) {
  if (lists_.isEmpty()) return;
  if (event == nullptr || event->type != platform::EventType::LeftMouseUp) return;
  QList<QPointer<QObject>> copy;
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // The list is emptied before any mouseUp runs, so an object that registers again from its
    // handler waits for the next release.
    copy = lists_;
    lists_.clear();
  }
  for (const QPointer<QObject>& object : copy) {
    if (object.isNull()) continue;  // destroyed while registered
    if (auto* responder = dynamic_cast<platform::Responder*>(object.data())) {
      responder->mouseUp(event);
    } else if (platform::respondsToSelector(object.data(), "mouseUp")) {
      // The event pointer travels as a quintptr; the receiving method has to cast it back.
      platform::performSelector(object.data(), "mouseUp", QVariant::fromValue(reinterpret_cast<quintptr>(event)));
    }
  }
}

QList<QPointer<QObject>> QVCoreEventMonitor::lists() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return lists_;
}
