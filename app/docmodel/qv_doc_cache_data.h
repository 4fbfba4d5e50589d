// QVDocCacheData: the page cache files. Under FileUtil::getBaseDocumentDataFilePath()
// ($XDG_DATA_HOME/Peltrix/DocumentData), one folder per document ID holding, per page ID,
// "pageData_%lu", "animationConfig_%lu", "thumbData_%lu" and "fullTextData_%lu". Bytes are
// stored unchanged; writes replace a file atomically (QSaveFile), reads are capped at 64 MiB.
// Failures answer false or a null QByteArray. Stateless: any thread; the shared instance only
// groups the per-part operations.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class QVDocCacheData {
 public:
  static constexpr qint64 kMaxReadBytes = qint64{64} << 20;
  static QVDocCacheData* shareDocumentCache();

  static bool fileExistsAtPath(const QString& path);
  static bool fileExistsAtPath(const QString& path, bool* isFolder);
  static bool createDirectoryAtPath(const QString& path);
  // True when nothing is there afterwards.
  static bool removeDirectoryAtPath(const QString& path);
  static QString bundleName() { return QStringLiteral("Peltrix"); }
  // The base folder, made with its parents when missing.
  static QString documentBasePath();
  static QString docCachePathWithDocID(uint64_t docID);
  static QString pageCachePathWithDocID(uint64_t docID, uint64_t pageID);
  static QString annoCachePathWithDocID(uint64_t docID, uint64_t pageID, int64_t annoID);
  static bool removeAllDocumentData();
  static bool removeDocCacheDataWithDocID(uint64_t docID);
  static bool removePageCacheDataWithDocID(uint64_t docID, uint64_t pageID);
  static bool removeAnnoCacheDataWithDocID(uint64_t docID, uint64_t pageID, int64_t annoID);
  // Null for an empty path, a missing or unreadable file, or one past the cap.
  static QByteArray cacheDataWithContentsOfFile(const QString& path);

  enum class Part { pageData, aniConfig, thumbData, fullTextData };
  // The part's file path; the folders on the way are made.
  QString fileWithDocID(Part part, uint64_t docID, uint64_t pageID);
  QByteArray dataWithDocID(Part part, uint64_t docID, uint64_t pageID);
  // False for null bytes (nothing is made) or a failed write.
  bool writeData(Part part, const QByteArray& bytes, uint64_t docID, uint64_t pageID);
  bool checkCachePathWithDocID(uint64_t docID, uint64_t pageID);

  QString pageFileWithDocID(uint64_t d, uint64_t p) { return fileWithDocID(Part::pageData, d, p); }
  QString aniFileWithDocID(uint64_t d, uint64_t p) { return fileWithDocID(Part::aniConfig, d, p); }
  QString thumbFileWithDocID(uint64_t d, uint64_t p) { return fileWithDocID(Part::thumbData, d, p); }
  QString fullTextFileWithDocID(uint64_t d, uint64_t p) { return fileWithDocID(Part::fullTextData, d, p); }
  QByteArray pageDataWithDocID(uint64_t d, uint64_t p) { return dataWithDocID(Part::pageData, d, p); }
  QByteArray aniConfigWithDocID(uint64_t d, uint64_t p) { return dataWithDocID(Part::aniConfig, d, p); }
  QByteArray thumbDataWithDocID(uint64_t d, uint64_t p) { return dataWithDocID(Part::thumbData, d, p); }
  QByteArray fullTextDataWithDocID(uint64_t d, uint64_t p) { return dataWithDocID(Part::fullTextData, d, p); }
  bool writePageData(const QByteArray& b, uint64_t d, uint64_t p) { return writeData(Part::pageData, b, d, p); }
  bool writeAniConfig(const QByteArray& b, uint64_t d, uint64_t p) { return writeData(Part::aniConfig, b, d, p); }
  bool writeThumbData(const QByteArray& b, uint64_t d, uint64_t p) { return writeData(Part::thumbData, b, d, p); }
  bool writefullTextData(const QByteArray& b, uint64_t d, uint64_t p) { return writeData(Part::fullTextData, b, d, p); }
};
