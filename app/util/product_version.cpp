/*
 * Chooses between the built-in version and the one stamped in the bundle around a program.
 * bundleHolding finds and checks the bundle for both public lookups, and ofProgram accepts its
 * number only if wellFormed does.
 */
#include "app/util/product_version.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <utility>

#include "app/util/property_list.h"
#include "peltrix_version.h"

QString ProductVersion::built() { return QString::fromLatin1(kPeltrixBuiltVersion); }

bool ProductVersion::wellFormed(const QString& version) {
  static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
  return number.match(version).hasMatch();
}

namespace {

struct Bundle {
  QString folder;
  QVariantMap plist;
};

// The bundle holding `program` as bin/<its name>, with its Info.plist read once.
std::optional<Bundle> bundleHolding(const QString& program) {
  const QFileInfo info(program);
  if (info.fileName().isEmpty() || info.dir().dirName() != QLatin1String("bin")) return std::nullopt;
  // Goes up one level from bin: "/opt/x/bin/app" gives "/opt/x".
  const QString folder = QFileInfo(info.dir().absolutePath()).dir().absolutePath();
  std::optional<QVariantMap> plist = QVPropertyList::dictionaryWithContentsOfFile(folder + "/Info.plist");
  // The plist must name this very program, so another executable in the same bin folder is not
  // taken for the bundle's own.
  if (!plist.has_value() || plist->value("CFBundleExecutable").toString() != "bin/" + info.fileName()) {
    return std::nullopt;
  }
  return Bundle{folder, std::move(*plist)};
}

}  // namespace

std::optional<QString> ProductVersion::bundleOfProgram(const QString& program) {
  const std::optional<Bundle> bundle = bundleHolding(program);
  if (!bundle.has_value()) return std::nullopt;
  return bundle->folder;
}

QString ProductVersion::ofProgram(const QString& program) {
  const std::optional<Bundle> bundle = bundleHolding(program);
  // Without a bundle the text is null, which wellFormed rejects, so built() answers.
  const QString stamped = bundle.has_value() ? bundle->plist.value("CFBundleShortVersionString").toString() : QString();
  return wellFormed(stamped) ? stamped : built();
}

QString ProductVersion::current() {
  // The running program's own file, also before the application object exists.
  static const QString version = ofProgram(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
  return version;
}
