// FileUtil: where the application keeps its files, and how it tests, creates, measures, lists
// and removes them. The application's own data lives under the XDG data folder, in "Peltrix"
// (diagnosis files in "Diagnosis", document data in "DocumentData/<id>"). Creation answers YES
// only when the item exists afterwards and NO when something was there before; removal ignores
// errors. Stateless; any thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

class FileUtil {
 public:
  static bool isFileExisted(const QString& path);
  static bool isFileDirectoryExisted(const QString& path);
  // `path` is relative to the user's Documents folder.
  static bool createFileAtPath(const QString& path);
  static bool createDirectoryAtPath(const QString& path);
  static void clearCachesWithFilePath(const QString& path);
  // The size of that one item in decimal megabytes; 0 when nothing is there.
  static double sizeWithFilePath(const QString& path);
  static QString currentUUIDString();      // 36 characters, lower case
  static QString currentDateValueString();  // seconds since 1970 and six digits of fraction
  static QString currentDateTimeString();   // local time, 14 digits, year first
  static QString bundleName();
  // The diagnosis root, made with its parents when missing.
  static QString diagnosisBasePath();
  static QString getDiagnosisRootFilePath();
  // The plain files with the extension "json" or "log" (case-sensitive), in listing order.
  static QStringList getAllHistoryLogInDir(const QString& folder);
  static QString getBaseDocumentDataFilePath();
  static QString getDocumentDataFilePathWithID(uint64_t document_id);
  static void removeAllDocumentData();
  static void removeDocumentDataWithID(uint64_t document_id);
};
