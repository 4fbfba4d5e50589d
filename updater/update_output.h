// UpdateOutput: where the download's body goes: the update file, kept bytes first, and the
// SHA-256 of everything the file holds, taken as it is written. The file's last byte stays out
// of the running digest until more follows, so that a resume, which keeps all but the last byte
// (it is fetched again), goes on from the digest as it stands: across the attempts of one run
// nothing is read back. Only kept bytes this object did not write (a file left by someone else)
// are read once. A write the disk refuses fails the device's write, which fails the download,
// and the error is kept (writeErrno). Main thread.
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
  // The bytes read back from disk by the last openKeeping (0 on a resume of our own bytes).
  qint64 readBack() const { return read_back_; }
  // The errno of the last refused write, 0 when none.
  int writeErrno() const { return write_errno_; }
  // The digest of the whole file; the device is closed (a later openKeeping may go on).
  update_install::Sha256 finish();
  void close() override;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override;

 private:
  void forget();

  QFile file_;
  update_install::UpdateDigest digest_;  // of the file's bytes but the held one
  qint64 hashed_ = 0;                    // the bytes in digest_
  bool holding_ = false;                 // the file's last byte is `held_`, not yet hashed
  char held_ = 0;
  qint64 kept_ = 0;
  qint64 written_ = 0;
  qint64 read_back_ = 0;
  int write_errno_ = 0;
};
