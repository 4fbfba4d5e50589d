// QVCoreEventMonitor: the process-wide registry of pressed controls. A control registers in its
// mouseDown: and the next left-button release anywhere reaches every registered object as its
// mouseUp:, once, before the application dispatches that release the normal way; then the
// registry is empty. Entries are QPointers: an object destroyed while registered is skipped.
// X11's implicit pointer grab brings a release outside our windows to us, so the local monitor
// sees it; the global monitor sees releases of presses that began outside our windows. Main thread.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <mutex>

#include "app/platform/appkit/event.h"
#include "app/platform/appkit/event_monitor_pair.h"

class QVCoreEventMonitor : public QObject {
  Q_OBJECT
 public:
  static QVCoreEventMonitor* sharedInstance();
  ~QVCoreEventMonitor() override;

  void addMonitorObject(QObject* object);
  void removeMonitorObject(QObject* object);
  void insertMonitorForMouseEvent(const QVariant& ignored = {});
  void removeMonitorForMouseEvent(const QVariant& ignored = {});
  void monitorForEventsMatching(const platform::Event* event);

  QList<QPointer<QObject>> lists() const;
  int mMonitorMlocal() const { return monitors_.localMonitor(); }
  int mMonitorGlocal() const { return monitors_.globalMonitor(); }

 private:
  QVCoreEventMonitor();
  mutable std::recursive_mutex lock_;
  QList<QPointer<QObject>> lists_;
  platform::EventMonitorPair monitors_;
};
