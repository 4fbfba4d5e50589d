// UpdateOutput: where the download's body goes: the update file, kept bytes first, and the
// SHA-256 of everything the file holds, taken as it is written (the kept bytes read again once).
// A write the disk refuses fails the device's write, which fails the download. Main thread.
#pragma once

#include <QtCore/QFile>
#include <QtCore/QIODevice>

#include "updater/install/update_signature.h"

class UpdateOutput : public QIODevice {
 public:
  // Keeps the first `kept` bytes of the file at `path` (creating it when missing); false when
  // the file cannot be opened or read so far.
  bool openKeeping(const QString& path, qint64 kept);
  // Starts the file again from nothing (an answer that carries the whole file).
  bool restart();
  qint64 kept() const { return kept_; }
  qint64 written() const { return written_; }
  // The digest of the whole file; the device is closed.
  update_install::Sha256 finish();
  void close() override;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override;

 private:
  QFile file_;
  update_install::UpdateDigest digest_;
  qint64 kept_ = 0;
  qint64 written_ = 0;
};
