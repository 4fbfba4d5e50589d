// UpdaterDiagnosisInfo, the updater's form: sends the updater's standard error and output into
// "update-<version>-<yyyyMMddHHmmss>.log" in the diagnosis folder, and holds the updater's own
// user defaults (~/.config/Peltrix/PeltrixUpdater.conf). A log file that cannot be opened leaves
// the streams as they are, with one line on standard error. Main thread.
#pragma once

#include <QtCore/QString>

#include "app/util/product_version.h"

namespace platform {
class UserDefaults;
}

class UpdaterDiagnosisInfo {
 public:
  static UpdaterDiagnosisInfo* shareInstance();
  // The updater's CFBundleShortVersionString: the version it was built with (it runs as a copy
  // outside its bundle).
  static QString shortVersion() { return ProductVersion::current(); }
  static platform::UserDefaults& userDefaults();
  // The log file's path (also when it could not be opened).
  static QString redirectNSlogToDocumentFolder();
};
