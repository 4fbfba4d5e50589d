/*
 * Builds the application's own paths from one data folder and does small file jobs on them.
 * Existence tests go through QVFileUtility, and the document data paths nest, so removing one id
 * or the whole base works on the same tree. Asking for the diagnosis path also creates its folder,
 * while the document data paths are only composed.
 */
#include "app/util/file_util.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "app/platform/foundation/clock.h"
#include "app/util/directory_paths.h"
#include "app/util/file_utility.h"

namespace {

// The application's own data folder. Document data lives here rather than in the user's
// Documents folder, because it is removed whole at every engine start.
QString ApplicationDataPath() {
  QString base = QVLibraryDirectoryPath();
  if (base.isEmpty()) base = QVHomeDirectoryPath() + "/.local/share";
  return base + "/" + FileUtil::bundleName();
}

void RemoveAll(const QString& path) {
  if (path.isEmpty()) return;
  // With an error_code, remove_all reports file system errors there instead of throwing; the code
  // is then dropped.
  std::error_code error;
  std::filesystem::remove_all(std::filesystem::path(path.toStdString()), error);
}

}  // namespace

bool FileUtil::isFileExisted(const QString& path) { return QVFileUtility::fileExistsAtPath(path); }

bool FileUtil::isFileDirectoryExisted(const QString& path) { return QVFileUtility::fileExistsAtPath(path); }

bool FileUtil::createFileAtPath(const QString& path) {
  const QString full = QDir(QVDocumentDirectoryPath()).filePath(path);
  if (isFileExisted(full)) return false;
  QFile file(full);
  // NewOnly makes the open fail if a file appeared since the test above, so existing content is
  // not truncated.
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) file.close();
  return QFileInfo(full).isFile();
}

bool FileUtil::createDirectoryAtPath(const QString& path) {
  if (path.isEmpty() || isFileExisted(path)) return false;
  QDir().mkpath(path);
  // The folder on disk decides the answer, not the result of mkpath.
  return QFileInfo(path).isDir();
}

void FileUtil::clearCachesWithFilePath(const QString& path) { RemoveAll(path); }

double FileUtil::sizeWithFilePath(const QString& path) {
  if (!isFileExisted(path)) return 0.0;
  struct stat info {};
  // lstat does not follow links: a link counts its own size, and a folder its own entry without
  // its contents. 2500000 bytes give 2.5.
  if (::lstat(path.toUtf8().constData(), &info) != 0) return 0.0;
  return static_cast<double>(info.st_size) / 1000000.0;
}

QString FileUtil::currentUUIDString() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

QString FileUtil::currentDateValueString() {
  const qint64 us = platform::Clock::wallUs();
  // The padding keeps the fraction at six digits: 1700000000000042 gives "1700000000" and
  // "000042", where a bare "42" would shift the value.
  return QString::number(us / 1000000) + QString::number(us % 1000000).rightJustified(6, u'0');
}

QString FileUtil::currentDateTimeString() {
  return QDateTime::fromMSecsSinceEpoch(platform::Clock::wallUs() / 1000).toLocalTime().toString("yyyyMMddHHmmss");
}

QString FileUtil::bundleName() { return QStringLiteral("Peltrix"); }

QString FileUtil::diagnosisBasePath() {
  const QString path = ApplicationDataPath() + "/Diagnosis";
  if (!isFileExisted(path)) createDirectoryAtPath(path);
  return path;
}

QString FileUtil::getDiagnosisRootFilePath() { return diagnosisBasePath(); }

QStringList FileUtil::getAllHistoryLogInDir(const QString& folder) {
  QStringList logs;
  if (folder.isEmpty()) return logs;
  const QDir dir(folder);
  // Hidden and System let dot files and special entries through to the extension test.
  const QStringList names =
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QString& name : names) {
    const QString full = dir.filePath(name);
    const QFileInfo info(full);
    if (info.isDir()) continue;
    // The suffix is the text after the last dot, so "a.log.gz" counts as "gz" and is left out.
    const QString extension = info.suffix();
    if (extension == "json" || extension == "log") logs.append(full);
  }
  return logs;
}

QString FileUtil::getBaseDocumentDataFilePath() { return ApplicationDataPath() + "/DocumentData"; }

QString FileUtil::getDocumentDataFilePathWithID(uint64_t document_id) {
  return getBaseDocumentDataFilePath() + "/" + QString::number(document_id);
}

void FileUtil::removeAllDocumentData() { RemoveAll(getBaseDocumentDataFilePath()); }

void FileUtil::removeDocumentDataWithID(uint64_t document_id) {
  RemoveAll(getDocumentDataFilePathWithID(document_id));
}
