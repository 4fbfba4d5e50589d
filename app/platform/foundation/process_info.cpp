/*
 * Turns the distribution's release files and uname into a version number and a line of text about
 * the system, and gives the process's name and id. The two cached getters do the reading and hand
 * the texts to functions that depend only on their arguments. The description getter takes its
 * version from the version getter, so the two agree. A file that cannot be read becomes an empty
 * text and ends as a zero version or a plain fallback name.
 */
#include "app/platform/foundation/process_info.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <sys/utsname.h>
#include <unistd.h>

namespace platform {
namespace {

QString readText(const char* path) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.read(64 * 1024));
}

// "12.5" or "12" into the record; false when it does not begin with a number.
bool readNumbers(const QString& text, OperatingSystemVersion* v) {
  static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
  const QRegularExpressionMatch m = numbers.match(text.trimmed());
  if (!m.hasMatch()) return false;
  // A group that took no part in the match captures an empty text, which converts to 0, so "12"
  // gives 12.0.0. On a mismatch, as with "trixie/sid", the record is left untouched.
  v->majorVersion = m.captured(1).toLongLong();
  v->minorVersion = m.captured(2).toLongLong();
  v->patchVersion = m.captured(3).toLongLong();
  return true;
}

}  // namespace

// VERSION_ID="12" with "12.5" gives 12.5.0, while VERSION_ID="22.04" with "bookworm/sid" stays
// 22.4.0, as the second text starts with no number.
OperatingSystemVersion ProcessInfo::parseOperatingSystemVersion(const QString& os_release, const QString& debian_version) {
  OperatingSystemVersion version;
  // The multiline option lets ^ and $ match at each line, as VERSION_ID is rarely the only line of
  // the text.
  static const QRegularExpression id(QStringLiteral("^VERSION_ID=\"?([^\"\\n]*)\"?\\s*$"),
                                     QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = id.match(os_release);
  if (!m.hasMatch() || !readNumbers(m.captured(1), &version)) return OperatingSystemVersion();
  OperatingSystemVersion refined;
  // Debian's own file has the point release; it refines only the same major version.
  if (readNumbers(debian_version, &refined) && refined.majorVersion == version.majorVersion) version = refined;
  return version;
}

OperatingSystemVersion ProcessInfo::operatingSystemVersion() {
  static const OperatingSystemVersion version =
      parseOperatingSystemVersion(readText("/etc/os-release"), readText("/etc/debian_version"));
  return version;
}

// The first part that differs decides, so 12.5.0 passes for 12.4.9. An unread version is 0.0.0 and
// fails for any wanted version with a positive major number.
bool ProcessInfo::isOperatingSystemAtLeastVersion(const OperatingSystemVersion& wanted) {
  const OperatingSystemVersion v = operatingSystemVersion();
  if (v.majorVersion != wanted.majorVersion) return v.majorVersion > wanted.majorVersion;
  if (v.minorVersion != wanted.minorVersion) return v.minorVersion > wanted.minorVersion;
  return v.patchVersion >= wanted.patchVersion;
}

QString ProcessInfo::describeOperatingSystem(const QString& os_release, const OperatingSystemVersion& version,
                                             const QString& kernel_name, const QString& kernel_release) {
  QString name;
  for (const char* key : {"PRETTY_NAME", "NAME"}) {
    const QRegularExpression line(QStringLiteral("^%1=\"?([^\"\\n]*)\"?\\s*$").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    name = line.match(os_release).captured(1).trimmed();
    if (!name.isEmpty()) break;
  }
  if (name.isEmpty()) name = QStringLiteral("Linux");
  if (version.majorVersion != 0) {
    name += QStringLiteral(" %1.%2.%3").arg(version.majorVersion).arg(version.minorVersion).arg(version.patchVersion);
  }
  // Trimming removes the joining space when uname failed and both parts are empty, so no dangling
  // comma is added.
  const QString kernel = (kernel_name + QLatin1Char(' ') + kernel_release).trimmed();
  return kernel.isEmpty() ? name : name + QStringLiteral(", ") + kernel;
}

QString ProcessInfo::operatingSystemVersionString() {
  static const QString text = [] {
    struct utsname uts {};
    const bool known = uname(&uts) == 0;
    return describeOperatingSystem(readText("/etc/os-release"), operatingSystemVersion(),
                                   known ? QString::fromLocal8Bit(uts.sysname) : QString(),
                                   known ? QString::fromLocal8Bit(uts.release) : QString());
  }();
  return text;
}

QString ProcessInfo::processName() {
  // Before the application object exists, the name is the last path part of the running
  // executable.
  return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationName()
                                                 : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section('/', -1);
}

qint64 ProcessInfo::processIdentifier() { return static_cast<qint64>(::getpid()); }

}  // namespace platform
