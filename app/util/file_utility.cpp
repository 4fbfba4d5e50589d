/*
 * Tests paths through QFileInfo, and makes or removes whole folder trees, looking at the disk
 * again before it reports success.
 */
#include "app/util/file_utility.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <filesystem>
#include <system_error>

bool QVFileUtility::fileExistsAtPath(const QString& path) { return fileExistsAtPath(path, nullptr); }

bool QVFileUtility::fileExistsAtPath(const QString& path, bool* is_folder) {
  if (path.isNull()) return false;
  const QFileInfo info(path);
  // On this path `is_folder` keeps the caller's value, so read it only after a true answer.
  if (!info.exists()) return false;
  if (is_folder != nullptr) *is_folder = info.isDir();
  return true;
}

bool QVFileUtility::createDirectoryAtPath(const QString& path) {
  if (path.isNull()) return false;
  if (fileExistsAtPath(path)) return true;
  return !path.isEmpty() && QDir().mkpath(path) && QFileInfo(path).isDir();
}

bool QVFileUtility::removeDirectoryAtPath(const QString& path) {
  if (path.isNull()) return false;
  if (!fileExistsAtPath(path)) return true;
  std::error_code error;
  std::filesystem::remove_all(std::filesystem::path(path.toStdString()), error);
  // Both checks must hold: no error during removal, and nothing found at the path afterwards.
  return !error && !QFileInfo::exists(path);
}
