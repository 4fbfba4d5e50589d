#include "app/shell/zip_writer.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <cstdint>

#include "app/platform/foundation/clock.h"

QVZipWriter::~QVZipWriter() { close(); }

bool QVZipWriter::open(const QString& path, const QByteArray& password) {
  close();
  QFile::remove(path);
  zip_ = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
  password_ = password;
  return zip_ != nullptr;
}

bool QVZipWriter::addFile(const QString& path, const QString& entry_name) {
  if (zip_ == nullptr) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  QDateTime modified = QFileInfo(file).lastModified();
  if (!modified.isValid()) modified = QDateTime::fromMSecsSinceEpoch(platform::Clock::wallUs() / 1000);
  return addData(data, entry_name, modified);
}

namespace {

// The zip format's traditional password encryption (PKWARE's stream cipher). Debian's minizip
// is built without it, so the entries are deflated and encrypted here and handed over raw.
class ZipCrypto {
 public:
  explicit ZipCrypto(const QByteArray& password) {
    for (char c : password) update(static_cast<unsigned char>(c));
  }
  unsigned char encrypt(unsigned char plain) {
    const unsigned temp = (keys_[2] | 2) & 0xFFFF;
    const auto cipher = static_cast<unsigned char>(plain ^ (((temp * (temp ^ 1)) >> 8) & 0xFF));
    update(plain);
    return cipher;
  }

 private:
  static uint32_t crcByte(uint32_t crc, unsigned char b) {
    return static_cast<uint32_t>(get_crc_table()[(crc ^ b) & 0xFF]) ^ (crc >> 8);
  }
  void update(unsigned char c) {
    keys_[0] = crcByte(keys_[0], c);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
    keys_[2] = crcByte(keys_[2], static_cast<unsigned char>(keys_[1] >> 24));
  }
  uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// Raw deflate: no zlib header, 15-bit window, memory level 8, default strategy and level.
bool rawDeflate(const QByteArray& data, QByteArray& out) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
    return false;
  }
  out.resize(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(data.size()))));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  out.resize(static_cast<qsizetype>(zs.total_out));
  deflateEnd(&zs);
  return rc == Z_STREAM_END;
}

}  // namespace

bool QVZipWriter::addData(const QByteArray& data, const QString& entry_name, const QDateTime& modified) {
  if (zip_ == nullptr) return false;
  zip_fileinfo info{};
  const QDateTime local = modified.toLocalTime();
  info.tmz_date.tm_sec = static_cast<uInt>(local.time().second());
  info.tmz_date.tm_min = static_cast<uInt>(local.time().minute());
  info.tmz_date.tm_hour = static_cast<uInt>(local.time().hour());
  info.tmz_date.tm_mday = static_cast<uInt>(local.date().day());
  info.tmz_date.tm_mon = static_cast<uInt>(local.date().month() - 1);
  info.tmz_date.tm_year = static_cast<uInt>(local.date().year());
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size()));
  QByteArray packed;
  if (!rawDeflate(data, packed)) return false;
  const bool encrypt = !password_.isEmpty();
  const int opened = zipOpenNewFileInZip4_64(zip_, entry_name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                                             nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL,
                                             Z_DEFAULT_STRATEGY, nullptr, 0, 0, encrypt ? 1 : 0,
                                             data.size() >= 0xffffffffLL ? 1 : 0);
  if (opened != ZIP_OK) return false;
  if (encrypt) {
    // Ten random bytes, then the CRC's two high bytes, which a reader checks the password by.
    ZipCrypto crypto(password_);
    QByteArray header(12, '\0');
    for (int i = 0; i < 10; ++i) header[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    header[10] = static_cast<char>((crc >> 16) & 0xFF);
    header[11] = static_cast<char>((crc >> 24) & 0xFF);
    for (char& c : header) c = static_cast<char>(crypto.encrypt(static_cast<unsigned char>(c)));
    for (char& c : packed) c = static_cast<char>(crypto.encrypt(static_cast<unsigned char>(c)));
    packed.prepend(header);
  }
  const bool written =
      packed.isEmpty() || zipWriteInFileInZip(zip_, packed.constData(), static_cast<unsigned>(packed.size())) == ZIP_OK;
  const bool closed = zipCloseFileInZipRaw64(zip_, static_cast<ZPOS64_T>(data.size()), crc) == ZIP_OK;
  return written && closed;
}

bool QVZipWriter::close() {
  if (zip_ == nullptr) return false;
  const bool ok = zipClose(zip_, nullptr) == ZIP_OK;
  zip_ = nullptr;
  password_.fill('\0');
  password_.clear();
  return ok;
}
