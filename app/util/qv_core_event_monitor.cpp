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
  lists_.removeIf([object](const QPointer<QObject>& p) { return p.data() == object; });
}

void QVCoreEventMonitor::insertMonitorForMouseEvent(const QVariant&) {
  removeMonitorForMouseEvent();
  platform::Application* app = platform::Application::shared();
  if (global_ == 0) {
    global_ = app->addGlobalMonitorForEventsMatchingMask(kLeftMouseUpMask,
                                                         [this](const platform::Event* e) { monitorForEventsMatching(e); });
  }
  if (local_ == 0) {
    local_ = app->addLocalMonitorForEventsMatchingMask(kLeftMouseUpMask, [this](const platform::Event* e) {
      monitorForEventsMatching(e);
      return e;  // the release goes on to its normal target
    });
  }
}

void QVCoreEventMonitor::removeMonitorForMouseEvent(const QVariant&) {
  platform::Application* app = platform::Application::existing();
  if (global_ != 0) {
    if (app != nullptr) app->removeMonitor(global_);
    global_ = 0;
  }
  if (local_ != 0) {
    if (app != nullptr) app->removeMonitor(local_);
    local_ = 0;
  }
}

void QVCoreEventMonitor::monitorForEventsMatching(const platform::Event* event) {
  if (lists_.isEmpty()) return;
  if (event == nullptr || event->type != platform::EventType::LeftMouseUp) return;
  QList<QPointer<QObject>> copy;
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    copy = lists_;
    lists_.clear();
  }
  for (const QPointer<QObject>& object : copy) {
    if (object.isNull()) continue;  // destroyed while registered
    if (auto* responder = dynamic_cast<platform::Responder*>(object.data())) {
      responder->mouseUp(event);
    } else if (platform::respondsToSelector(object.data(), "mouseUp")) {
      platform::performSelector(object.data(), "mouseUp", QVariant::fromValue(reinterpret_cast<quintptr>(event)));
    }
  }
}

QList<QPointer<QObject>> QVCoreEventMonitor::lists() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return lists_;
}
