#include "updater/update_output.h"

#include <algorithm>

bool UpdateOutput::openKeeping(const QString& path, qint64 kept) {
  file_.setFileName(path);
  kept_ = 0;
  written_ = 0;
  digest_.reset();
  // Unbuffered, so that a refused write fails the write that made it.
  if (!file_.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return false;
  // The kept bytes stay where they are: the file is cut to them and the body appended.
  if (kept > 0) {
    file_.seek(0);
    char buffer[1 << 16];
    for (qint64 left = kept; left > 0;) {
      const qint64 got = file_.read(buffer, std::min<qint64>(left, sizeof(buffer)));
      if (got <= 0) {
        file_.close();
        return false;
      }
      digest_.update(buffer, static_cast<size_t>(got));
      left -= got;
    }
  }
  if (!file_.resize(kept) || !file_.seek(kept)) {
    file_.close();
    return false;
  }
  kept_ = kept;
  return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool UpdateOutput::restart() {
  digest_.reset();
  kept_ = 0;
  written_ = 0;
  return file_.resize(0) && file_.seek(0);
}

qint64 UpdateOutput::writeData(const char* data, qint64 length) {
  const qint64 n = file_.write(data, length);
  if (n != length) {
    setErrorString(file_.errorString());
    return -1;
  }
  digest_.update(data, static_cast<size_t>(length));
  written_ += length;
  return length;
}

update_install::Sha256 UpdateOutput::finish() {
  close();
  return digest_.finish();
}

void UpdateOutput::close() {
  if (file_.isOpen()) {
    file_.flush();
    file_.close();
  }
  QIODevice::close();
}
