// The update extractor's central-directory walk and entry checks on arbitrary archives, and the
// inflating of what passes into a memory sink: nothing outside the bundle is ever asked for and
// nothing beyond an entry's declared size is ever written.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "updater/install/bundle_archive.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

class MemorySink : public update_install::ArchiveSink {
 public:
  bool makeDirectory(const std::string& path) override { return named(path); }
  bool beginFile(const std::string& path, bool) override {
    current_ = path;
    return named(path);
  }
  bool write(const char*, size_t length) override {
    sizes_[current_] += length;
    return true;
  }
  bool endFile() override { return true; }
  uint64_t size(const std::string& path) const {
    auto it = sizes_.find(path);
    return it == sizes_.end() ? 0 : it->second;
  }

 private:
  // A path inside the bundle: relative, and no part of it empty, "." or ".." (a name such as
  // "..+x" is an ordinary file).
  static bool named(const std::string& path) {
    Check(!path.empty() && path.front() != '/');
    size_t start = 0;
    for (;;) {
      const size_t slash = path.find('/', start);
      const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      Check(!part.empty() && part != "." && part != "..");
      if (slash == std::string::npos) return true;
      start = slash + 1;
    }
  }
  std::string current_;
  std::map<std::string, uint64_t> sizes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  auto archive = update_install::BundleArchive::openMemory(reinterpret_cast<const char*>(data), size);
  if (archive == nullptr) return 0;
  update_install::ArchiveLimits limits;
  limits.max_total_bytes = 1 << 24;
  std::vector<update_install::ArchiveEntry> entries;
  std::string reason;
  if (!archive->plan("Peltrix.app", limits, entries, reason)) return 0;
  MemorySink sink;
  archive->extract("Peltrix.app", entries, sink, reason);
  for (const auto& entry : entries) Check(sink.size(entry.path) <= entry.size);
  return 0;
}
