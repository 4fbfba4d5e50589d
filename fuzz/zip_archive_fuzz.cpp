// Password-protected zip archives from outside, extracted into a folder of their own: whatever
// the entry names, links, timestamps and encryption headers say, nothing is written outside
// that folder and no link is left in it. Input: a byte giving the password's length (modulo
// 16), the password, then the archive.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/base/zip_archive.h"
#include "fuzz/fuzz_clock.h"
#include "fuzz/scratch_folder.h"

using fuzz_clock::Check;

namespace fs = std::filesystem;

namespace {

struct Scratch {
  fuzz_scratch::Folder folder{"zip-fuzz"};
  fs::path root = folder.Path();
  fs::path archive = root / "in.zip";
  // The output two levels down, so that an entry climbing out of it lands where it is seen.
  fs::path out = root / "a" / "out";
};

Scratch& Files() {
  static Scratch scratch;
  return scratch;
}

bool Within(const fs::path& path, const fs::path& folder) {
  const std::string p = path.string(), f = folder.string() + "/";
  return p.compare(0, f.size(), f) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  fuzz_clock::UseFakeClock();  // errors only in the log
  const size_t passwordLength = data[0] % 16;
  if (passwordLength + 1 > size) return 0;
  const std::string password(reinterpret_cast<const char*>(data + 1), passwordLength);
  Scratch& files = Files();
  {
    std::ofstream file(files.archive, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + 1 + passwordLength),
               static_cast<std::streamsize>(size - 1 - passwordLength));
  }
  fs::create_directories(files.out);
  CZipArchive::ExtractAll(files.archive.string(), files.out.string(), password);
  for (auto it = fs::recursive_directory_iterator(files.root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    if (path == files.archive || path == files.out.parent_path() || path == files.out) continue;
    Check(Within(path, files.out));
    Check(!it->is_symlink());
  }
  std::error_code ignored;
  fs::remove_all(files.out, ignored);
  return 0;
}
