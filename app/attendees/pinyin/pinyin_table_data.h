// The generated pinyin data (make_pinyin_table.py, from the Unihan readings, at build time):
// distinct reading texts ("chang|zhang"), the text of each code point from U+4E00 to U+9FA4 (its
// index into kReadings plus one; 0: none), and the initial of each code point from U+4E00 to
// U+9FA5 ('-': none). Constant data: any thread.
#pragma once

#include <cstdint>

namespace pinyin_table_data {

inline constexpr char16_t kFirstCode = 0x4E00;
inline constexpr int kReadingEntries = 0x9FA4 - 0x4E00 + 1;
inline constexpr int kLetterEntries = 0x9FA5 - 0x4E00 + 1;

extern const char* const kReadings[];
extern const int kReadingCount;
extern const uint16_t kReadingOf[kReadingEntries];
extern const char kInitials[kLetterEntries + 1];

}  // namespace pinyin_table_data
