#include "app/util/byte_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kFirstBuffer = 256;
constexpr size_t kLargestBuffer = size_t{64} << 20;

// The POSIX locale's classes, whatever locale the process runs in.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

namespace peltrix_util {

std::string StringFormatV(const char* format, va_list args) {
  if (format == nullptr) return std::string();
  size_t size = kFirstBuffer;
  char* buffer = static_cast<char*>(std::malloc(size));
  if (buffer == nullptr) return std::string();
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, size, format, copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < size) {
      std::string result(buffer, static_cast<size_t>(n));
      std::free(buffer);
      return result;
    }
    const size_t wanted = n >= 0 ? static_cast<size_t>(n) + 1 : size * 2;
    char* grown = wanted <= kLargestBuffer ? static_cast<char*>(std::realloc(buffer, wanted)) : nullptr;
    if (grown == nullptr) {
      std::free(buffer);
      return std::string();
    }
    buffer = grown;
    size = wanted;
  }
}

}  // namespace peltrix_util

std::string StringFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = peltrix_util::StringFormatV(format, args);
  va_end(args);
  return result;
}

std::string& StringClear(std::string& text) {
  text.erase(0);
  return text;
}

bool StringIsEmpty(const std::string& text) { return text.empty(); }

std::string StringToUpper(const std::string& text) {
  std::string result(text);
  for (char& c : result) c = Upper(c);
  return result;
}

std::string StringToLower(const std::string& text) {
  std::string result(text);
  for (char& c : result) c = Lower(c);
  return result;
}

bool StringEqualsIgnoreCase(const std::string& a, const std::string& b) {
  return StringToLower(a) == StringToLower(b);
}

std::string StringTrimLeft(const std::string& text) {
  size_t start = 0;
  while (start < text.size() && IsSpace(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

std::string StringTrimRight(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(0, end);
}

std::string StringTrim(const std::string& text) { return StringTrimRight(StringTrimLeft(text)); }

int32_t StringFind(const std::string& text, const std::string& pattern) { return StringFind(text, pattern, 0); }

int32_t StringFind(const std::string& text, const std::string& pattern, int32_t start) {
  if (pattern.empty() || start < 0) return -1;
  const size_t found = text.find(pattern, static_cast<size_t>(start));
  return found == std::string::npos ? -1 : static_cast<int32_t>(found);
}

std::string StringLeft(const std::string& text, uint32_t count) { return text.substr(0, count); }

std::string StringRight(const std::string& text, uint32_t count) {
  return count >= text.size() ? text : text.substr(text.size() - count);
}

std::string StringMid(const std::string& text, uint32_t position) {
  return position >= text.size() ? std::string() : text.substr(position);
}

std::string StringMid(const std::string& text, uint32_t position, uint32_t count) {
  return position >= text.size() ? std::string() : text.substr(position, count);
}

bool StringStartsWith(const std::string& text, const std::string& prefix) {
  return StringLeft(text, static_cast<uint32_t>(prefix.size())) == prefix;
}

bool StringEndsWith(const std::string& text, const std::string& suffix) {
  return suffix.size() <= text.size() && StringRight(text, static_cast<uint32_t>(suffix.size())) == suffix;
}

bool StringStartsWithIgnoreCase(const std::string& text, const std::string& prefix) {
  return prefix.size() <= text.size() &&
         StringEqualsIgnoreCase(StringLeft(text, static_cast<uint32_t>(prefix.size())), prefix);
}

bool StringEndsWithIgnoreCase(const std::string& text, const std::string& suffix) {
  return suffix.size() <= text.size() &&
         StringEqualsIgnoreCase(StringRight(text, static_cast<uint32_t>(suffix.size())), suffix);
}

std::string StringRemove(const std::string& text, int32_t position) {
  const size_t from = position < 0 ? 0 : static_cast<size_t>(position);
  return from >= text.size() ? text : text.substr(0, from);
}

std::string StringRemove(const std::string& text, int32_t position, int32_t count) {
  const size_t from = position < 0 ? 0 : static_cast<size_t>(position);
  if (count <= 0 || from >= text.size()) return text;
  std::string result(text);
  result.erase(from, static_cast<size_t>(count));
  return result;
}

std::string StringInsert(const std::string& text, int32_t position, const std::string& insert) {
  const size_t at = position < 0 ? 0 : static_cast<size_t>(position);
  std::string result(text);
  if (at >= result.size()) {
    result += insert;
  } else {
    result.insert(at, insert);
  }
  return result;
}

std::string StringReplaceChar(const std::string& text, char from, char to) {
  std::string result(text);
  for (char& c : result) {
    if (c == from) c = to;
  }
  return result;
}

std::string StringReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  std::string result(text);
  size_t position = 0;
  while (position < result.size()) {
    const size_t found = result.find(from, position);
    if (found == std::string::npos) break;
    result.replace(found, from.size(), to);
    position = found + to.size();
  }
  return result;
}

std::list<std::string> StringSplit(const std::string& text, const std::string& separators) {
  std::list<std::string> entries;
  size_t start = 0;
  for (;;) {
    const size_t found = separators.empty() ? std::string::npos : text.find_first_of(separators, start);
    if (found == std::string::npos) break;
    if (found > start) entries.push_back(text.substr(start, found - start));
    start = found + 1;
  }
  if (start < text.size()) entries.push_back(text.substr(start));
  return entries;
}

std::string StringJoin(const std::list<std::string>& entries, const std::string& separator) {
  std::string result;
  for (const std::string& entry : entries) {
    result += entry;
    result += separator;
  }
  if (!result.empty()) result.erase(result.size() - separator.size());
  return result;
}
