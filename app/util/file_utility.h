// QVFileUtility: existence, creation and removal that answer whether the file system is in the
// wanted state afterwards. A null path answers NO without touching the file system. Stateless;
// any thread.
#pragma once

#include <QtCore/QString>

class QVFileUtility {
 public:
  static bool fileExistsAtPath(const QString& path);
  // When something exists and `is_folder` is not null, stores whether it is a folder.
  static bool fileExistsAtPath(const QString& path, bool* is_folder);
  // YES when something is there already (a plain file too) or the folder was made.
  static bool createDirectoryAtPath(const QString& path);
  // YES when nothing is there, or it was removed with everything in it.
  static bool removeDirectoryAtPath(const QString& path);
};
