/*
 * Locates the resource folder, resolves names to existing files in it and reads them while
 * counting opens. The folder is worked out anew for each lookup.
 */
#include "app/platform/drawing/resource_bundle.h"
#include "peltrix_build_resources.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <atomic>

namespace platform {
namespace {

// Process-wide and never reset, so a reader compares the values before and after.
std::atomic<int> g_file_opens{0};

}  // namespace

ResourceBundle& ResourceBundle::mainBundle() {
  static ResourceBundle bundle;
  return bundle;
}

QString ResourceBundle::resourcePath() const {
  const QString pinned = qEnvironmentVariable("PELTRIX_RESOURCES");
  // A set variable wins even if its folder does not exist.
  if (!pinned.isEmpty()) {
    return QDir::cleanPath(pinned);
  }
  // applicationDirPath needs an application object.
  if (QCoreApplication::instance() != nullptr) {
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/peltrix");
    if (QFileInfo(installed).isDir()) {
      return installed;
    }
  }
  return QStringLiteral(PELTRIX_BUILD_RESOURCES);
}

QString ResourceBundle::pathForResource(const QString& name, const QString& type) const {
  if (name.isEmpty()) {
    return QString();
  }
  QString file = name.normalized(QString::NormalizationForm_C);
  if (!type.isEmpty()) {
    file += "." + type;
  }
  // Checked after the type is appended, so a slash in either part finds nothing.
  if (file.contains('/')) {
    return QString();
  }
  const QString path = resourcePath() + "/" + file;
  return QFileInfo(path).isFile() ? path : QString();
}

bool ResourceBundle::readFile(const QString& path, QByteArray* contents) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  // Failed opens return earlier and are not counted.
  g_file_opens.fetch_add(1);
  *contents = file.readAll();
  return true;
}

int ResourceBundle::fileOpenCount() { return g_file_opens.load(); }

}  // namespace platform
