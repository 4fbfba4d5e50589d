// QVZipWriter: the diagnosis archive over minizip, written in the process. Each entry holds one
// file under the given name, deflated at the default level (raw deflate, 15-bit window, memory
// level 8, default strategy) and, with a non-empty password, encrypted with the zip format's
// traditional password encryption, whose header check is the CRC-32 of the file's bytes. An
// entry's date and time are the file's modification time (local time). The password is never
// logged and never leaves the process. One writer per archive; any thread, one at a time.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

class QVZipWriter {
 public:
  QVZipWriter() = default;
  ~QVZipWriter();
  QVZipWriter(const QVZipWriter&) = delete;
  QVZipWriter& operator=(const QVZipWriter&) = delete;

  // Opens a new archive at the path (an existing file is replaced); false when it cannot.
  bool open(const QString& path, const QByteArray& password);
  // Reads the whole file and adds it; YES only when the entry opened, took the bytes and closed.
  bool addFile(const QString& path, const QString& entry_name);
  bool addData(const QByteArray& data, const QString& entry_name, const QDateTime& modified);
  // YES when minizip closed the archive without error; NO when none was open.
  bool close();
  bool isOpen() const { return zip_ != nullptr; }

 private:
  void* zip_ = nullptr;
  QByteArray password_;
};
