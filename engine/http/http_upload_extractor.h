// CHttpUploadExtractor: takes one uploaded file out of a multipart/form-data body (RFC 7578):
// the part whose name parameter equals the field name (case ignored), its file name reduced to
// a safe last path component, and its bytes. The body is walked by its boundary delimiters, so
// a part's parameters and data are looked for inside that part only, and a body whose framing
// is broken is refused. Stateless; any thread.
#pragma once

#include <string>
#include <string_view>

class CHttpUploadExtractor {
 public:
  // The longest file name accepted (a common file-system limit).
  static constexpr size_t kMaxFileName = 255;

  // 0 with fileName and fileData set, or RV_ERROR_FAILURE with a warning record; on failure fileName may
  // already hold the name.
  static int GetUploadFileInfo(const std::string& contentType, std::string_view body,
                               const std::string& fieldName, std::string& fileName, std::string& fileData);

  // The boundary parameter of a multipart Content-Type (quotes removed); empty when absent.
  static std::string Boundary(std::string_view contentType);
  // The text behind the last backslash or, without one, the last slash.
  static std::string LastPathComponent(std::string_view name);
  // Not empty, not "." or "..", no control byte, not longer than kMaxFileName.
  static bool IsSafeFileName(std::string_view name);
};
