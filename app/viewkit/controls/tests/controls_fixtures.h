// Fixtures for the control tests: a log of notifications posted by one object.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <memory>

#include "app/platform/foundation/notification_center.h"

namespace controls_fixtures {

// While alive, appends `tag` of each named notification posted with `object` to `log`.
class NotificationLog {
 public:
  NotificationLog(QStringList* log, QObject* object, const std::vector<std::pair<QString, QString>>& names_and_tags)
      : owner_(std::make_unique<QObject>()) {
    for (const auto& [name, tag] : names_and_tags) {
      platform::NotificationCenter::defaultCenter().addObserver(
          owner_.get(), name, QVariant::fromValue<QObject*>(object),
          [log, tag = tag](const platform::Notification&) { log->append(tag); });
    }
  }

 private:
  std::unique_ptr<QObject> owner_;
};

}  // namespace controls_fixtures
