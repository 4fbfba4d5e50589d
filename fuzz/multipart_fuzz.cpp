// Upload extraction over arbitrary multipart bodies. Input: a line with the Content-Type
// value, a line with the field name, then the body. A file found must have a safe name and
// data that the body holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/http/http_upload_extractor.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string_view Line(std::string_view& rest) {
  size_t nl = rest.find('\n');
  std::string_view line = rest.substr(0, nl);
  rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string type(Line(rest));
  const std::string field(Line(rest));
  std::string name, bytes;
  if (CHttpUploadExtractor::GetUploadFileInfo(type, rest, field, name, bytes) == 0) {
    Check(CHttpUploadExtractor::IsSafeFileName(name));
    Check(rest.find(bytes) != std::string_view::npos);
  }
  return 0;
}
