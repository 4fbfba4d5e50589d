// platform::ProcessInfo: the operating system's version, read from /etc/os-release's VERSION_ID
// and refined by /etc/debian_version (Debian 12.5 gives 12.5.0), all zero when unreadable, and
// its description for people and logs. Any thread.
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
  // "Debian GNU/Linux 12 (bookworm) 12.5.0, Linux 6.1.0-18-amd64": the distribution (os-release's
  // PRETTY_NAME, else NAME, else "Linux") with the version, then the kernel (uname).
  static QString operatingSystemVersionString();
  // The description from os-release's text, the version and uname's system name and release.
  static QString describeOperatingSystem(const QString& os_release, const OperatingSystemVersion& version,
                                         const QString& kernel_name, const QString& kernel_release);
  static QString processName();
  static qint64 processIdentifier();
};

}  // namespace platform
