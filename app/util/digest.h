// MD5, SHA-1 and SHA-512 of files, data and text, written as upper-case hexadecimal. The file
// forms stream in chunks and answer a null QString (nil) when the file cannot be opened or a
// read fails; the data and text forms always answer a digest. Any thread; no shared state.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

// One digest algorithm for the streaming file digest. The context belongs to the caller and
// lives for the whole call.
struct QVDigestAlgorithm {
  int (*init)(void* context) = nullptr;
  int (*update)(void* context, const void* data, uint32_t length) = nullptr;
  int (*final)(unsigned char* digest, void* context) = nullptr;
  uint64_t digest_length = 0;
  void* context = nullptr;
};

// The reader seam under the file digest: read answers the bytes read, 0 at the end, -1 on error.
class QVDigestReader {
 public:
  virtual ~QVDigestReader() = default;
  virtual int64_t read(unsigned char* buffer, uint64_t size) = 0;
};

// chunk_size 0 means 4096.
QString QVDigestStringOfFile(const QString& path, const QVDigestAlgorithm& algorithm, uint64_t chunk_size);
QString QVDigestStringOfReader(QVDigestReader& reader, const QVDigestAlgorithm& algorithm, uint64_t chunk_size);
QString QVMD5StringOfFile(const QString& path);
QString QVSHA1StringOfFile(const QString& path);
QString QVSHA512StringOfFile(const QString& path);
// A null array digests empty input.
QString QVMD5StringOfData(const QByteArray& data);
QString QVSHA1StringOfData(const QByteArray& data);
QString QVSHA512StringOfData(const QByteArray& data);
// The UTF-8 bytes up to the first zero character; a null string digests empty input.
QString QVMD5StringOfString(const QString& text);
QString QVSHA1StringOfString(const QString& text);
QString QVSHA512StringOfString(const QString& text);
