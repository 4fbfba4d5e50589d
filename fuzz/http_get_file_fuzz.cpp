// A download's Content-Range answer ("bytes a-b/t" of a 206), which decides where a resumed
// download goes on: an accepted range starts inside a known total, and its canonical form
// reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/http/http_get_file.h"
#include "fuzz/fuzz_clock.h"

using fuzz_clock::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  const std::string value(reinterpret_cast<const char*>(data), size);
  uint64_t first = 7, total = 7;
  if (!CHttpGetFile::ParseContentRange(value, first, total)) {
    Check(first == 7 && total == 7);  // untouched
    return 0;
  }
  Check(total == 0 || first < total);
  const std::string canonical =
      "bytes " + std::to_string(first) + "-" + std::to_string(first) + "/" + (total ? std::to_string(total) : "*");
  uint64_t first2 = 0, total2 = 0;
  Check(CHttpGetFile::ParseContentRange(canonical, first2, total2));
  Check(first2 == first && total2 == total);
  return 0;
}
