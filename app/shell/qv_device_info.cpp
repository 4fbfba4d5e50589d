#include "app/shell/qv_device_info.h"

#include <sys/utsname.h>

#include <QtCore/QFile>

namespace {

QString modelIdentifier() {
  QFile f(QStringLiteral("/sys/class/dmi/id/product_name"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.read(4096)).trimmed();
}

}  // namespace

QString QVDeviceInfo::currentMachineString() {
  struct utsname name {};
  return uname(&name) == 0 ? QString::fromLocal8Bit(name.machine) : QString();
}

QString QVDeviceInfo::hostPart(const QString& host) {
  if (host.isEmpty()) return {};
  QString name = host;
  if (name.size() > 6 && name.endsWith(QStringLiteral(".local"))) name.chop(6);
  return name + ' ';
}

QString QVDeviceInfo::currentMachineDescription(const QString&) {
  struct utsname name {};
  const bool known = uname(&name) == 0;
  QString text = modelIdentifier() + ' ';
  if (known) text += hostPart(QString::fromLocal8Bit(name.nodename));
  text += (known ? QString::fromLocal8Bit(name.sysname) : QString()) + ' ';
  text += (known ? QString::fromLocal8Bit(name.release) : QString()) + ' ';
  return text;
}

platform::OperatingSystemVersion QVDeviceInfo::operatingSystemVersion() {
  return platform::ProcessInfo::operatingSystemVersion();
}
