/*
 * Computes message digests with OpenSSL and writes them as upper-case hexadecimal. An algorithm is
 * a small table of init, update and final functions with an opaque context, so one streaming loop
 * can serve any algorithm and any reader. In-memory data and text use the same table in a simpler
 * loop. Init must come before the updates, and final ends the run. The loops do not look at the
 * status these functions return; only the reader's result decides whether a streamed digest is
 * given.
 */
#include "app/util/digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint64_t kDefaultChunk = 4096;
// Data and text are handed to the 32-bit update in pieces, so input of any size counts whole.
constexpr size_t kLargestUpdate = size_t{1} << 30;

// What the void* context of the three functions below points to. The md is kept beside the ctx
// because init needs both.
struct MdContext {
  const EVP_MD* md = nullptr;
  EVP_MD_CTX* ctx = nullptr;
};

int MdInit(void* context) {
  auto* c = static_cast<MdContext*>(context);
  return EVP_DigestInit_ex(c->ctx, c->md, nullptr);
}

int MdUpdate(void* context, const void* data, uint32_t length) {
  return EVP_DigestUpdate(static_cast<MdContext*>(context)->ctx, data, length);
}

int MdFinal(unsigned char* digest, void* context) {
  // OpenSSL may be given a null length pointer; the callers take the length from digest_length
  // instead.
  return EVP_DigestFinal_ex(static_cast<MdContext*>(context)->ctx, digest, nullptr);
}

// An algorithm with its context in the caller's frame.
class Algorithm {
 public:
  explicit Algorithm(const EVP_MD* md) {
    context_.md = md;
    context_.ctx = EVP_MD_CTX_new();
    algorithm_.init = MdInit;
    algorithm_.update = MdUpdate;
    algorithm_.final = MdFinal;
    algorithm_.digest_length = static_cast<uint64_t>(EVP_MD_get_size(md));
    // The table points at this object's own member. A copy would go on pointing into its source,
    // hence the deleted copy operations.
    algorithm_.context = &context_;
  }
  ~Algorithm() { EVP_MD_CTX_free(context_.ctx); }
  Algorithm(const Algorithm&) = delete;
  Algorithm& operator=(const Algorithm&) = delete;

  const QVDigestAlgorithm& get() const { return algorithm_; }

 private:
  MdContext context_;
  QVDigestAlgorithm algorithm_;
};

QString Hex(const unsigned char* digest, size_t length) {
  static const char kDigits[] = "0123456789ABCDEF";
  QString text(static_cast<qsizetype>(length * 2), Qt::Uninitialized);
  for (size_t i = 0; i < length; ++i) {
    text[static_cast<qsizetype>(2 * i)] = QLatin1Char(kDigits[digest[i] >> 4]);
    text[static_cast<qsizetype>(2 * i + 1)] = QLatin1Char(kDigits[digest[i] & 0x0F]);
  }
  return text;
}

QString DigestOfBytes(const EVP_MD* md, const char* bytes, size_t length) {
  Algorithm algorithm(md);
  const QVDigestAlgorithm& a = algorithm.get();
  a.init(a.context);
  // Empty input skips the loop and gets the digest of zero bytes. Input of 2.5 GiB goes in as
  // pieces of 1, 1 and 0.5 GiB.
  while (length > 0) {
    const size_t piece = length < kLargestUpdate ? length : kLargestUpdate;
    a.update(a.context, bytes, static_cast<uint32_t>(piece));
    bytes += piece;
    length -= piece;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  a.final(digest, a.context);
  return Hex(digest, a.digest_length);
}

QString DigestOfText(const EVP_MD* md, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // strlen ends the input at the first zero byte. For a null text constData still points at a
  // terminated empty string.
  return DigestOfBytes(md, utf8.constData(), std::strlen(utf8.constData()));
}

class FileReader : public QVDigestReader {
 public:
  // O_CLOEXEC keeps the descriptor out of programs started while the file is being read.
  explicit FileReader(const QByteArray& path) : fd_(::open(path.constData(), O_RDONLY | O_CLOEXEC)) {}
  ~FileReader() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool opened() const { return fd_ >= 0; }
  int64_t read(unsigned char* buffer, uint64_t size) override {
    // A read that a signal interrupts before it delivers data is tried again; any other failure
    // returns -1 to the loop.
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

 private:
  int fd_ = -1;
};

}  // namespace

QString QVDigestStringOfReader(QVDigestReader& reader, const QVDigestAlgorithm& algorithm, uint64_t chunk_size) {
  if (chunk_size == 0) chunk_size = kDefaultChunk;
  // The default chunk stays on the stack; other sizes take one buffer of their own.
  unsigned char stack_chunk[kDefaultChunk];
  std::vector<unsigned char> heap_chunk;
  unsigned char* chunk = stack_chunk;
  // Sizes from 1 to 4096 use the stack array, filling no more than chunk_size bytes of it per
  // read.
  if (chunk_size > kDefaultChunk) {
    // The cap keeps every read length within the 32-bit count that update takes.
    chunk_size = chunk_size < UINT32_MAX ? chunk_size : UINT32_MAX;
    heap_chunk.resize(chunk_size);
    chunk = heap_chunk.data();
  }
  algorithm.init(algorithm.context);
  // Tells a clean end from a read error, since both leave the loop and both pass through final.
  bool read_to_end = false;
  for (;;) {
    const int64_t n = reader.read(chunk, chunk_size);
    if (n < 0) break;
    if (n == 0) {
      read_to_end = true;
      break;
    }
    // A short read is fine: n bytes are counted, not chunk_size.
    algorithm.update(algorithm.context, chunk, static_cast<uint32_t>(n));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  // digest_length comes from the caller, so it is capped to keep Hex inside the local array.
  const uint64_t length = algorithm.digest_length < EVP_MAX_MD_SIZE ? algorithm.digest_length : EVP_MAX_MD_SIZE;
  algorithm.final(digest, algorithm.context);
  return read_to_end ? Hex(digest, length) : QString();
}

QString QVDigestStringOfFile(const QString& path, const QVDigestAlgorithm& algorithm, uint64_t chunk_size) {
  if (path.isEmpty()) return QString();
  FileReader reader(path.toUtf8());
  if (!reader.opened()) return QString();
  return QVDigestStringOfReader(reader, algorithm, chunk_size);
}

// The temporary Algorithm lives until the end of the full expression, so the reference from get()
// holds for the whole call. Storing that reference for a later statement would leave it dangling.
QString QVMD5StringOfFile(const QString& path) { return QVDigestStringOfFile(path, Algorithm(EVP_md5()).get(), 4096); }
QString QVSHA1StringOfFile(const QString& path) {
  return QVDigestStringOfFile(path, Algorithm(EVP_sha1()).get(), 4096);
}
QString QVSHA512StringOfFile(const QString& path) {
  return QVDigestStringOfFile(path, Algorithm(EVP_sha512()).get(), 4096);
}

QString QVMD5StringOfData(const QByteArray& data) {
  return DigestOfBytes(EVP_md5(), data.constData(), static_cast<size_t>(data.size()));
}
QString QVSHA1StringOfData(const QByteArray& data) {
  return DigestOfBytes(EVP_sha1(), data.constData(), static_cast<size_t>(data.size()));
}
QString QVSHA512StringOfData(const QByteArray& data) {
  return DigestOfBytes(EVP_sha512(), data.constData(), static_cast<size_t>(data.size()));
}

QString QVMD5StringOfString(const QString& text) { return DigestOfText(EVP_md5(), text); }
QString QVSHA1StringOfString(const QString& text) { return DigestOfText(EVP_sha1(), text); }
QString QVSHA512StringOfString(const QString& text) { return DigestOfText(EVP_sha512(), text); }
