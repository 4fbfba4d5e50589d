/*
 * Looks up the user's standard folders through Qt and measures the home folder's file system with
 * statvfs. The integer size functions wrap the QVariant ones.
 */
#include "app/util/directory_paths.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <sys/statvfs.h>

namespace {

// Qt lists the writable location first, ahead of the system-wide ones.
QString First(QStandardPaths::StandardLocation location) {
  const QStringList paths = QStandardPaths::standardLocations(location);
  return paths.isEmpty() ? QString() : paths.first();
}

bool HomeFileSystem(struct statvfs& info) { return ::statvfs(QDir::homePath().toUtf8().constData(), &info) == 0; }

}  // namespace

QString QVHomeDirectoryPath() { return QDir::homePath(); }
QString QVTemporaryDirectoryPath() { return QDir::tempPath(); }
QString QVCachesDirectoryPath() { return First(QStandardPaths::GenericCacheLocation); }
QString QVLibraryDirectoryPath() { return First(QStandardPaths::GenericDataLocation); }
QString QVDocumentDirectoryPath() { return First(QStandardPaths::DocumentsLocation); }
QString QVDownloadsDirectoryPath() { return First(QStandardPaths::DownloadLocation); }

QVariant QVDiskTotalSizeNumber() {
  struct statvfs info {};
  if (!HomeFileSystem(info)) return QVariant();
  // Blocks are counted in units of f_frsize; both factors are widened before multiplying so that
  // the product is 64-bit.
  return QVariant(static_cast<qlonglong>(info.f_blocks) * static_cast<qlonglong>(info.f_frsize));
}

// An invalid QVariant converts to 0.
int64_t QVDiskTotalSize() { return QVDiskTotalSizeNumber().toLongLong(); }

QVariant QVDiskFreeSizeNumber() {
  struct statvfs info {};
  if (!HomeFileSystem(info)) return QVariant();
  // f_bavail leaves out blocks reserved for privileged users.
  return QVariant(static_cast<qlonglong>(info.f_bavail) * static_cast<qlonglong>(info.f_frsize));
}

int64_t QVDiskFreeSize() { return QVDiskFreeSizeNumber().toLongLong(); }
