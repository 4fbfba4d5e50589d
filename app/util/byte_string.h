// Byte-string operations over standard strings: the text operations of the platform's text
// objects, byte by byte (multi-byte characters are not known). Inputs are never changed, but for
// StringClear. White space and case follow the POSIX locale. Pure functions; any thread.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <list>
#include <string>

// printf-style formatting; a null format gives "". The buffer doubles while the formatter fails,
// up to 64 MiB, past which the answer is "".
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string& StringClear(std::string& text);
bool StringIsEmpty(const std::string& text);
std::string StringToUpper(const std::string& text);
std::string StringToLower(const std::string& text);
bool StringEqualsIgnoreCase(const std::string& a, const std::string& b);
std::string StringTrimLeft(const std::string& text);
std::string StringTrimRight(const std::string& text);
std::string StringTrim(const std::string& text);
// -1 for an empty pattern or no occurrence; a negative start finds nothing.
int32_t StringFind(const std::string& text, const std::string& pattern);
int32_t StringFind(const std::string& text, const std::string& pattern, int32_t start);
std::string StringLeft(const std::string& text, uint32_t count);
std::string StringRight(const std::string& text, uint32_t count);
std::string StringMid(const std::string& text, uint32_t position);
std::string StringMid(const std::string& text, uint32_t position, uint32_t count);
bool StringStartsWith(const std::string& text, const std::string& prefix);
bool StringEndsWith(const std::string& text, const std::string& suffix);
bool StringStartsWithIgnoreCase(const std::string& text, const std::string& prefix);
bool StringEndsWithIgnoreCase(const std::string& text, const std::string& suffix);
std::string StringRemove(const std::string& text, int32_t position);
std::string StringRemove(const std::string& text, int32_t position, int32_t count);
std::string StringInsert(const std::string& text, int32_t position, const std::string& insert);
std::string StringReplaceChar(const std::string& text, char from, char to);
// Text inserted by a replacement is not searched again.
std::string StringReplaceAll(const std::string& text, const std::string& from, const std::string& to);
// Every byte of `separators` separates on its own; no empty entries.
std::list<std::string> StringSplit(const std::string& text, const std::string& separators);
std::string StringJoin(const std::list<std::string>& entries, const std::string& separator);

namespace peltrix_util {
// The formatting step of StringFormat on an argument list (copied before each pass).
std::string StringFormatV(const char* format, va_list args);
}  // namespace peltrix_util
