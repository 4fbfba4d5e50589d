// CHomeFiles: opening, creating and removing files below the engine's home directory.
//
// Without a usable HOME the engine's home is the shared "/tmp", where any local user can
// plant a name before the engine uses it. Below a shared folder every name of a path is
// therefore walked one at a time without following links, and a folder or file that is a
// link or belongs to another user is refused (errno EPERM); a FIFO or device is refused as
// well. Paths anywhere else get the plain system calls. Any thread.
#pragma once

#include <sys/types.h>

#include <string>

class CHomeFiles {
 public:
  static constexpr const char* kSharedHome = "/tmp";

  // The shared folder that guards this path: kSharedHome when the engine's home is it and
  // the path lies below it; empty otherwise.
  static std::string SharedFolderOf(const std::string& path);

  // open(2): a descriptor (close-on-exec) or -1 with errno set.
  static int Open(const std::string& path, int flags, mode_t mode = 0666) {
    return OpenIn(SharedFolderOf(path), path, flags, mode);
  }
  // mkdir(2) of the last name only; an existing folder of ours is success. 0 or -1.
  static int MakeFolder(const std::string& path, mode_t mode) {
    return MakeFolderIn(SharedFolderOf(path), path, mode);
  }
  // unlink(2). 0 or -1.
  static int Remove(const std::string& path) { return RemoveIn(SharedFolderOf(path), path); }
  // rename(2) within one folder tree. 0 or -1.
  static int Rename(const std::string& from, const std::string& to) {
    return RenameIn(SharedFolderOf(from), from, to);
  }
  // True when the path names something that Open could open.
  static bool Exists(const std::string& path) { return ExistsIn(SharedFolderOf(path), path); }

  // The same with the shared folder given; an empty shared folder means plain calls.
  static int OpenIn(const std::string& shared, const std::string& path, int flags, mode_t mode);
  static int MakeFolderIn(const std::string& shared, const std::string& path, mode_t mode);
  static int RemoveIn(const std::string& shared, const std::string& path);
  static int RenameIn(const std::string& shared, const std::string& from, const std::string& to);
  static bool ExistsIn(const std::string& shared, const std::string& path);
};
