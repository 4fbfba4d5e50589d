/*
 * Restricts files and folders to their owner, through the process umask for new ones and chmod for
 * existing ones.
 */
#include "app/platform/foundation/private_files.h"

#include <sys/stat.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace platform {

// A file requested with 0666 is created as 0600, a folder with 0777 as 0700.
void keepNewFilesPrivate() { ::umask(077); }

bool makePrivate(const QString& path) {
  const QFileInfo info(path);
  // chmod would follow a link and change its target.
  if (info.isSymLink() || !info.exists()) return true;
  const mode_t mode = info.isDir() ? 0700 : 0600;
  return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool makePrivateFolder(const QString& path) {
  if (path.isEmpty()) return false;
  if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) return false;
  return makePrivate(path);
}

bool makeTreePrivate(const QString& folder) {
  bool ok = makePrivate(folder);
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) ok = makePrivate(it.next()) && ok;
  return ok;
}

}  // namespace platform
