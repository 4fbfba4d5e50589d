// The transient messages a panel shows over its title strip, oldest first: what its user saw.
// Main thread only.
#pragma once

#include <QtCore/QStringList>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/viewkit/windows/dismiss_alert_controller.h"

inline QStringList panelMessages(const QVMeetingBaseView* panel) {
  QStringList texts;
  if (panel == nullptr || panel->titleContainer() == nullptr) return texts;
  for (const QVDismissAlertView* alert : panel->titleContainer()->findChildren<QVDismissAlertView*>()) {
    texts << alert->text();
  }
  return texts;
}
