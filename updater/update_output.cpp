#include "updater/update_output.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <cerrno>

void UpdateOutput::forget() {
  digest_.reset();
  hashed_ = 0;
  holding_ = false;
}

bool UpdateOutput::openKeeping(const QString& path, qint64 kept) {
  // Our own bytes of an earlier attempt: the digest holds exactly the kept ones.
  const bool ours = file_.fileName() == path && hashed_ == kept && QFileInfo::exists(path) &&
                    QFileInfo(path).size() == hashed_ + (holding_ ? 1 : 0);
  if (!ours) forget();
  holding_ = false;
  file_.setFileName(path);
  kept_ = 0;
  written_ = 0;
  read_back_ = 0;
  write_errno_ = 0;
  // Unbuffered, so that a refused write fails the write that made it.
  if (!file_.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return false;
  if (!ours && kept > 0) {
    file_.seek(0);
    char buffer[1 << 16];
    for (qint64 left = kept; left > 0;) {
      const qint64 got = file_.read(buffer, std::min<qint64>(left, sizeof(buffer)));
      if (got <= 0) {
        file_.close();
        forget();
        return false;
      }
      digest_.update(buffer, static_cast<size_t>(got));
      left -= got;
      read_back_ += got;
    }
    hashed_ = kept;
  }
  // The kept bytes stay where they are: the file is cut to them and the body appended.
  if (!file_.resize(kept) || !file_.seek(kept)) {
    file_.close();
    forget();
    return false;
  }
  kept_ = kept;
  return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool UpdateOutput::restart() {
  forget();
  kept_ = 0;
  written_ = 0;
  return file_.resize(0) && file_.seek(0);
}

qint64 UpdateOutput::writeData(const char* data, qint64 length) {
  if (length <= 0) return 0;
  errno = 0;
  const qint64 n = file_.write(data, length);
  if (n != length) {
    write_errno_ = errno != 0 ? errno : EIO;
    setErrorString(file_.errorString());
    // What reached the disk is no longer what the digest holds: a resume reads it back.
    forget();
    return -1;
  }
  if (holding_) digest_.update(&held_, 1);
  digest_.update(data, static_cast<size_t>(length - 1));
  hashed_ += holding_ ? length : length - 1;
  held_ = data[length - 1];
  holding_ = true;
  written_ += length;
  return length;
}

update_install::Sha256 UpdateOutput::finish() {
  close();
  return digest_.peek(&held_, holding_ ? 1 : 0);
}

void UpdateOutput::close() {
  if (file_.isOpen()) {
    file_.flush();
    file_.close();
  }
  QIODevice::close();
}
