// CZipArchive: password-protected zip archives made and unpacked in the process (minizip,
// traditional PKWARE encryption), so that the password never appears in a process list.
// Any thread; nothing is shared between calls.
#pragma once

#include <string>

class CZipArchive {
 public:
  // Adds a file (or a folder, as a folder entry only) to the archive, creating it or
  // replacing an entry of the same name and keeping every other entry as it is. The entry is
  // named as the zip tool names it: the path without leading "/" and "./". 0 or 10001.
  static int AddFile(const std::string& file, const std::string& archive, const std::string& password);

  // Extracts every entry into the folder (the working folder when empty), only where the
  // entry is new or newer than the file on disk. Entries with absolute names, ".." or links
  // are not extracted. 0 when every entry is extracted or kept, else 10001.
  static int ExtractAll(const std::string& archive, const std::string& folder, const std::string& password);

  // The name the entry for a path gets; empty when none can be formed.
  static std::string EntryName(const std::string& path, bool folder);
  // Whether an entry name stays inside the folder it is extracted into.
  static bool IsSafeEntryName(const std::string& name);
};
