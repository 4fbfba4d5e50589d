/*
 * Stores and reads the cached files of shared documents, with one folder per document under a
 * common base folder. The four kinds of page data become file names made of a prefix and the page
 * ID. Reads and writes by ID both go through fileWithDocID, which builds the path and creates the
 * folders on the way. Failures are reported by return value: false, or a null QByteArray for a
 * read.
 */
#include "app/docmodel/qv_doc_cache_data.h"

#include <cstdio>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include "app/util/file_util.h"

namespace {

// The prefixes are indexed by the value of Part, so their order must follow the enum. Value 0 with
// page 7 gives "pageData_7".
QString fileName(QVDocCacheData::Part part, uint64_t pageID) {
  static const char* const formats[] = {"pageData_", "animationConfig_", "thumbData_", "fullTextData_"};
  return QString::fromLatin1(formats[static_cast<int>(part)]) + QString::number(pageID);
}

}  // namespace

// Made on the first call and kept until the program ends; callers must not delete it.
QVDocCacheData* QVDocCacheData::shareDocumentCache() {
  static QVDocCacheData shared;
  return &shared;
}

bool QVDocCacheData::fileExistsAtPath(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

// isFolder may be null, and it is written only when the path exists, so a caller must not read it
// after false.
bool QVDocCacheData::fileExistsAtPath(const QString& path, bool* isFolder) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  if (!info.exists()) return false;
  if (isFolder) *isFolder = info.isDir();
  return true;
}

bool QVDocCacheData::createDirectoryAtPath(const QString& path) {
  if (path.isEmpty()) return false;
  // A folder that is already there counts as success.
  return QDir().mkpath(path) && QFileInfo(path).isDir();
}

bool QVDocCacheData::removeDirectoryAtPath(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  // A link whose target is gone doesn't "exist" to QFileInfo but still has to be removed, hence
  // the second test. A path with nothing at it counts as removed.
  if (!info.exists() && !info.isSymLink()) return true;
  // Only a real folder is emptied. A link to a folder is removed as a link, and what it points to
  // stays.
  if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
  return QFile::remove(path);
}

QString QVDocCacheData::documentBasePath() {
  const QString base = FileUtil::getBaseDocumentDataFilePath();
  createDirectoryAtPath(base);
  return base;
}

QString QVDocCacheData::docCachePathWithDocID(uint64_t docID) {
  return FileUtil::getBaseDocumentDataFilePath() + QLatin1Char('/') + QString::number(docID);
}

// The files of all pages lie together in the document's folder and are told apart by the page ID
// in their names.
QString QVDocCacheData::pageCachePathWithDocID(uint64_t docID, uint64_t) { return docCachePathWithDocID(docID); }

QString QVDocCacheData::annoCachePathWithDocID(uint64_t docID, uint64_t pageID, int64_t) {
  return docCachePathWithDocID(docID) + QLatin1Char('/') + QString::number(pageID);
}

bool QVDocCacheData::removeAllDocumentData() { return removeDirectoryAtPath(FileUtil::getBaseDocumentDataFilePath()); }
bool QVDocCacheData::removeDocCacheDataWithDocID(uint64_t docID) { return removeDirectoryAtPath(docCachePathWithDocID(docID)); }
bool QVDocCacheData::removePageCacheDataWithDocID(uint64_t docID, uint64_t pageID) {
  return removeDirectoryAtPath(pageCachePathWithDocID(docID, pageID));
}
bool QVDocCacheData::removeAnnoCacheDataWithDocID(uint64_t docID, uint64_t pageID, int64_t annoID) {
  return removeDirectoryAtPath(annoCachePathWithDocID(docID, pageID, annoID));
}

QByteArray QVDocCacheData::cacheDataWithContentsOfFile(const QString& path) {
  if (path.isEmpty()) return {};
  QFile file(path);
  // A file over the limit is refused whole rather than cut short, and looks to the caller like one
  // that can't be opened.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxReadBytes) return {};
  QByteArray bytes = file.read(kMaxReadBytes);
  if (bytes.isNull()) bytes = QByteArray("");  // an empty file is data, not a missing one
  return bytes;
}

bool QVDocCacheData::checkCachePathWithDocID(uint64_t docID, uint64_t pageID) {
  return createDirectoryAtPath(documentBasePath()) && createDirectoryAtPath(docCachePathWithDocID(docID)) &&
         createDirectoryAtPath(pageCachePathWithDocID(docID, pageID));
}

QString QVDocCacheData::fileWithDocID(Part part, uint64_t docID, uint64_t pageID) {
  const QString path = pageCachePathWithDocID(docID, pageID) + QLatin1Char('/') + fileName(part, pageID);
  // The result is not passed on: if a folder can't be made, opening the file fails later. Reading
  // a page that was never stored creates its folder too.
  checkCachePathWithDocID(docID, pageID);
  return path;
}

QByteArray QVDocCacheData::dataWithDocID(Part part, uint64_t docID, uint64_t pageID) {
  return cacheDataWithContentsOfFile(fileWithDocID(part, docID, pageID));
}

// Written beside its place and renamed over it, so that a reader finds the old bytes or the new,
// never half of them. Not flushed to the disk, as QSaveFile does: the cache lives only as long
// as the meeting, and the flush cost milliseconds a file on the main thread, where a document of
// 100 pages writes 400 files when it is announced and 400 more as its pages come.
bool QVDocCacheData::writeData(Part part, const QByteArray& bytes, uint64_t docID, uint64_t pageID) {
  // Null means there is no data and is refused, while an empty but non-null array is written as an
  // empty file.
  if (bytes.isNull()) return false;
  const QString path = fileWithDocID(part, docID, pageID);
  const QString written = path + QStringLiteral(".part");
  QFile file(written);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  bool ok = file.write(bytes) == bytes.size();
  file.close();
  // Writes are buffered, so a full disk may show only at close, and the error is checked after it.
  // std::rename replaces an existing file, which QFile::rename refuses to do.
  ok = ok && file.error() == QFileDevice::NoError &&
       std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) == 0;
  if (!ok) QFile::remove(written);
  return ok;
}
