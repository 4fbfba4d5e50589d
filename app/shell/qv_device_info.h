// QVDeviceInfo: small machine queries of the diagnosis side, as class operations (nothing in the
// application calls them yet). Values come from uname, sysfs DMI (the model) and the process
// information's operating-system version.
//
// Any thread; each call reads the system again.
#pragma once

#include <QtCore/QString>

#include "app/platform/foundation/process_info.h"

class QVDeviceInfo {
 public:
  // The machine type, as `uname -m` prints it.
  static QString currentMachineString();
  // "<model> <host> <kernel name> <kernel release> ": each part with a space after it, the host
  // only when known and without a final ".local" when longer than 6 characters. The argument
  // is not used.
  static QString currentMachineDescription(const QString& unused = {});
  // The operating system's major, minor and patch numbers; all 0 when unknown.
  static platform::OperatingSystemVersion operatingSystemVersion();

  // The host part of the description for a host name.
  static QString hostPart(const QString& host);
};
