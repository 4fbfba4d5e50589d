// platform::ProcessInfo: the operating system's version, read from /etc/os-release's VERSION_ID
// and refined by /etc/debian_version (Debian 12.5 gives 12.5.0), all zero when unreadable.
// Any thread.
#pragma once

#include <QtCore/QString>

namespace platform {

struct OperatingSystemVersion {
  qint64 majorVersion = 0;
  qint64 minorVersion = 0;
  qint64 patchVersion = 0;
  friend bool operator==(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

class ProcessInfo {
 public:
  static OperatingSystemVersion operatingSystemVersion();
  static bool isOperatingSystemAtLeastVersion(const OperatingSystemVersion& version);
  // The reading itself, from the two files' texts (a missing file is an empty text).
  static OperatingSystemVersion parseOperatingSystemVersion(const QString& os_release, const QString& debian_version);
  static QString processName();
  static qint64 processIdentifier();
};

}  // namespace platform
