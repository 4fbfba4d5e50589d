// CNotifyFile: a local append-only file of small records (a 64-bit identifier and two texts)
// for another process to collect: ".notify.svr" under the engine's home and its ".bak" copy.
//
// File: a 4-byte header holding 4, then records of identifier (8 bytes), first length (2),
// first text, second length (2), second text, in the machine's byte order. Every change
// happens under an exclusive fcntl lock over the whole file. A rewrite goes to a temporary
// file renamed over the old one while the old one is still locked; a writer that finds its
// locked file replaced or deleted opens the name again, so no record is written into a file
// that is gone. Within a process the same changes are serialised as well. Any thread.
#pragma once

#include <cstdio>
#include <list>
#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/export.h"

struct CNotifyFileRecord {
  long long id = 0;
  std::string first;
  std::string second;
};

class CNotifyFile {
 public:
  static constexpr DWORD kHeader = 4;
  static constexpr size_t kMaxText = 65535;
  // Larger files are not read: their records stay where they are.
  static constexpr long long kMaxFileBytes = 64LL * 1024 * 1024;

  // A writer creates a missing file with its header.
  CNotifyFile(const std::string& m_filename, BOOL m_bRead);

  // 0; RV_ERROR_WRONG_STATE for a reader or a file that cannot be opened; RV_ERROR_INVALID_ARG for an empty
  // second text or a text over 65535 bytes.
  int WriteRecord(long long id, const std::string& first, const std::string& second);
  // Appends every record of the file, in file order, as new objects the caller frees
  // (FreeRecords). A truncated record at the end is left out. count receives the number of
  // records appended; the WORD argument is not used. RV_ERROR_WRONG_STATE for a writer; RV_ERROR_FAILURE when
  // the file is larger than kMaxFileBytes.
  int ReadRecords(std::list<CNotifyFileRecord*>& records, WORD, DWORD& count);
  // Exclusive (true) or released (false) whole-file lock; RV_ERROR_INVALID_ARG for a null file.
  int SetLock(FILE* fp, BOOL lock);

  // home + "/.notify.svr", followed by ".bak" for the backup.
  static int GetDefaultNotifyFile(std::string& path, BOOL bak);
  static void FreeRecords(std::list<CNotifyFileRecord*>& records);

  // Appends the records to this writer's file in one locked write.
  int AppendRecords(const std::list<CNotifyFileRecord*>& records);

  const std::string& GetFileName() const { return m_filename; }

 private:
  std::string m_filename;
  BOOL m_bRead = FALSE;
};

extern "C" {
CORVANE_EXPORT int Notify2Backsvr(long long id, const std::string& first, const std::string& second,
                                  BOOL main);
// Reads the main or backup file and hands nothing back; its first three arguments are not used.
CORVANE_EXPORT int ReadFromNotify(std::list<CNotifyFileRecord*>& records, WORD flag, DWORD& count, BOOL main);
// Removes every record with this identifier and first text from the backup file.
CORVANE_EXPORT int RemoveFromBackNotify(long long id, const std::string& first);
// Moves the backup file's records to the end of the main file, then deletes the backup.
CORVANE_EXPORT int NotifyAll2Back();
}
