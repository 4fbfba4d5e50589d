// The engine's exported compression commands. Plain archives are made and unpacked by the
// "zip" and "unzip" tools, started directly (no shell) with operands that no tool can take
// for an option or a wildcard; password-protected archives are handled in the process.
// Any thread; each call waits for its tool.
#pragma once

#include <string>
#include <vector>

#include "engine/base/export.h"

extern "C" {
// Adds the file to the archive, with the password when it is not empty. 0 or 10001.
CORVANE_EXPORT int CompressFile(const std::string& file, const std::string& archive,
                                const std::string& password);
// With a password: extracts into the working folder (the second argument is not used).
// Without one: extracts into the folder named by the second argument; an empty one does
// nothing. Only files new or newer than those on disk are written. 0 or 10001.
CORVANE_EXPORT int DecompressFile(const std::string& archive, const std::string& folder,
                                  const std::string& password);
// Placeholders: 10004.
CORVANE_EXPORT int CompressPath2File(const std::string&, const std::string&, const std::string&);
CORVANE_EXPORT int DecompressFile2Path(const std::string&, const std::string&, const std::string&);
CORVANE_EXPORT int DecompressOneFile(const std::string&, const std::string&, const std::string&);
}

class CFileCompression {
 public:
  // A relative name that begins with "-" gets "./" before it.
  static std::string ToolOperand(const std::string& name);
  // unzip reads its archive name as a pattern: "*", "?" and "[" of the last name are
  // turned into the bracket forms that match only themselves.
  static std::string UnzipLiteral(const std::string& archive);
  static std::vector<std::string> ZipArguments(const std::string& file, const std::string& archive);
  static std::vector<std::string> UnzipArguments(const std::string& archive, const std::string& folder);
  // Runs the tool found through the search path with standard input from /dev/null and
  // waits for it: 0 for an exit status of 0, RV_ERROR_FAILURE otherwise.
  static int RunTool(const std::vector<std::string>& arguments);
};
