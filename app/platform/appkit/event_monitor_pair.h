// platform::EventMonitorPair: one local and one global event monitor of the application for the
// same mask and handler, as the watchers of user input install them. The local monitor hands
// every event on unchanged. Installing again replaces both; removing is safe at any time, also
// after the application has gone. Main thread only.
#pragma once

#include <functional>

#include "app/platform/appkit/application.h"

namespace platform {

class EventMonitorPair {
 public:
  using Handler = std::function<void(const Event*)>;
  EventMonitorPair() = default;
  EventMonitorPair(const EventMonitorPair&) = delete;
  EventMonitorPair& operator=(const EventMonitorPair&) = delete;
  ~EventMonitorPair() { remove(); }

  void install(quint64 mask, const Handler& handler) {
    remove();
    Application* app = Application::shared();
    global_ = app->addGlobalMonitorForEventsMatchingMask(mask, [handler](const Event* e) { handler(e); });
    local_ = app->addLocalMonitorForEventsMatchingMask(mask, [handler](const Event* e) {
      handler(e);
      return e;
    });
  }
  void remove() {
    Application* app = Application::existing();
    if (global_ != 0 && app != nullptr) app->removeMonitor(global_);
    if (local_ != 0 && app != nullptr) app->removeMonitor(local_);
    global_ = 0;
    local_ = 0;
  }
  int globalMonitor() const { return global_; }
  int localMonitor() const { return local_; }

 private:
  int global_ = 0;
  int local_ = 0;
};

}  // namespace platform
