#include "app/util/product_version.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include "app/util/property_list.h"
#include "peltrix_version.h"

QString ProductVersion::built() { return QString::fromLatin1(kPeltrixBuiltVersion); }

bool ProductVersion::wellFormed(const QString& version) {
  static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
  return number.match(version).hasMatch();
}

std::optional<QString> ProductVersion::bundleOfProgram(const QString& program) {
  const QFileInfo info(program);
  if (info.fileName().isEmpty() || info.dir().dirName() != QLatin1String("bin")) return std::nullopt;
  const QString bundle = QFileInfo(info.dir().absolutePath()).dir().absolutePath();
  const std::optional<QVariantMap> plist = QVPropertyList::dictionaryWithContentsOfFile(bundle + "/Info.plist");
  if (!plist.has_value() || plist->value("CFBundleExecutable").toString() != "bin/" + info.fileName()) {
    return std::nullopt;
  }
  return bundle;
}

QString ProductVersion::ofProgram(const QString& program) {
  const std::optional<QString> bundle = bundleOfProgram(program);
  if (!bundle.has_value()) return built();
  const std::optional<QVariantMap> plist = QVPropertyList::dictionaryWithContentsOfFile(*bundle + "/Info.plist");
  const QString stamped = plist.has_value() ? plist->value("CFBundleShortVersionString").toString() : QString();
  return wellFormed(stamped) ? stamped : built();
}

QString ProductVersion::current() {
  // The running program's own file, also before the application object exists.
  static const QString version = ofProgram(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
  return version;
}
