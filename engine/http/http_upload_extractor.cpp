#include "engine/http/http_upload_extractor.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/http/http_text.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kMultipart = "multipart/form-data";

// A parameter of a Content-Disposition or Content-Type value: name=value or name="value",
// parameter names compared without case; false when absent or its quote is not closed.
bool FindParameter(std::string_view header, std::string_view name, std::string& value, bool& unclosed) {
  unclosed = false;
  size_t pos = header.find(';');  // behind the value the parameters qualify ("form-data")
  if (pos == std::string_view::npos) return false;
  ++pos;
  while (pos < header.size()) {
    size_t keyEnd = pos;
    while (keyEnd < header.size() && header[keyEnd] != '=' && header[keyEnd] != ';') ++keyEnd;
    if (keyEnd == header.size()) return false;
    const std::string_view key = CHttpText::TrimmedView(header.substr(pos, keyEnd - pos));
    if (header[keyEnd] == ';') {  // a parameter without value
      pos = keyEnd + 1;
      continue;
    }
    const bool wanted = CHttpText::EqualsNoCase(key, name);
    size_t at = keyEnd + 1;
    while (at < header.size() && header[at] == ' ') ++at;
    std::string_view text;
    if (at < header.size() && header[at] == '"') {
      const size_t close = header.find('"', at + 1);
      if (close == std::string_view::npos) {
        unclosed = wanted;
        return false;
      }
      text = header.substr(at + 1, close - at - 1);
      pos = header.find(';', close + 1);
    } else {
      pos = header.find(';', at);
      text = CHttpText::TrimmedView(
          header.substr(at, pos == std::string_view::npos ? std::string_view::npos : pos - at));
    }
    if (wanted) {
      value.assign(text);
      return true;
    }
    if (pos == std::string_view::npos) return false;
    ++pos;
  }
  return false;
}

// The value of one header of a part's head block (lines separated by CRLF), name without case.
bool PartHeader(std::string_view head, std::string_view name, std::string_view& value) {
  size_t pos = 0;
  while (pos <= head.size()) {
    size_t end = head.find(kCrLf, pos);
    if (end == std::string_view::npos) end = head.size();
    std::string_view line = head.substr(pos, end - pos);
    size_t colon = line.find(':');
    if (colon != std::string_view::npos &&
        CHttpText::EqualsNoCase(CHttpText::TrimmedView(line.substr(0, colon)), name)) {
      value = CHttpText::TrimmedView(line.substr(colon + 1));
      return true;
    }
    pos = end + kCrLf.size();
  }
  return false;
}

}  // namespace

std::string CHttpUploadExtractor::Boundary(std::string_view contentType) {
  std::string value;
  bool unclosed = false;
  if (!FindParameter(contentType, "boundary", value, unclosed)) return std::string();
  return value;
}

std::string CHttpUploadExtractor::LastPathComponent(std::string_view name) {
  size_t cut = name.rfind('\\');
  if (cut == std::string_view::npos) cut = name.rfind('/');
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

bool CHttpUploadExtractor::IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > kMaxFileName) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

int CHttpUploadExtractor::GetUploadFileInfo(const std::string& contentType, std::string_view body,
                                            const std::string& fieldName, std::string& fileName,
                                            std::string& fileData) {
  if (!CHttpText::StartsWithNoCase(contentType, kMultipart)) {
    LOG_WARN("invalid Content-Type:" << CHttpText::LogExcerpt(contentType));
    return RV_ERROR_FAILURE;
  }
  const std::string boundary = Boundary(std::string_view(contentType).substr(kMultipart.size()));
  // RFC 2046 section 5.1.1: 1 to 70 characters.
  if (boundary.empty() || boundary.size() > 70) {
    LOG_WARN("boundary param not found!");
    return RV_ERROR_FAILURE;
  }
  const std::string delimiter = "--" + boundary;
  const std::string innerDelimiter = "\r\n" + delimiter;

  // The first delimiter opens the body, or follows a preamble on a line of its own.
  size_t pos;
  if (body.substr(0, delimiter.size()) == delimiter) {
    pos = delimiter.size();
  } else {
    pos = body.find(innerDelimiter);
    if (pos == std::string_view::npos) {
      LOG_WARN("beginning boundary string not found!");
      return RV_ERROR_FAILURE;
    }
    pos += innerDelimiter.size();
  }

  for (;;) {
    // Behind a delimiter: "--" closes the body, else optional blanks and CRLF open a part.
    if (body.substr(pos, 2) == "--") break;
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
    if (body.substr(pos, 2) != kCrLf) {
      LOG_WARN("beginning boundary string not found!");
      return RV_ERROR_FAILURE;
    }
    pos += 2;
    const size_t headEnd = body.find("\r\n\r\n", pos);
    const size_t nextDelimiter = body.find(innerDelimiter, pos);
    // A part without headers begins with its empty line at once.
    const bool bare = body.substr(pos, 2) == kCrLf;
    if (!bare && (headEnd == std::string_view::npos || headEnd > nextDelimiter)) {
      LOG_WARN("double 'cr-ln' not found!");
      return RV_ERROR_FAILURE;
    }
    const std::string_view head = bare ? std::string_view() : body.substr(pos, headEnd - pos);
    const size_t dataStart = bare ? pos + 2 : headEnd + 4;
    const size_t dataEnd = body.find(innerDelimiter, dataStart);
    if (dataEnd == std::string_view::npos) {
      LOG_WARN("ending boundary string not found!");
      return RV_ERROR_FAILURE;
    }

    std::string_view disposition;
    std::string name;
    bool unclosed = false;
    if (PartHeader(head, "Content-Disposition", disposition) &&
        FindParameter(disposition, "name", name, unclosed) && CHttpText::EqualsNoCase(name, fieldName)) {
      std::string rawName;
      if (!FindParameter(disposition, "filename", rawName, unclosed)) {
        if (unclosed) {
          LOG_WARN(" '\"' not found!");
        } else {
          LOG_WARN("'filename=\"' not found!");
        }
        return RV_ERROR_FAILURE;
      }
      fileName = LastPathComponent(rawName);
      if (!IsSafeFileName(fileName)) {
        LOG_WARN("unsafe file name, filename=" << CHttpText::LogExcerpt(rawName));
        return RV_ERROR_FAILURE;
      }
      fileData.assign(body.substr(dataStart, dataEnd - dataStart));
      return RV_OK;
    }
    pos = dataEnd + innerDelimiter.size();
  }
  LOG_WARN("'name=\"' not found!");
  return RV_ERROR_FAILURE;
}
