// The name filter against texts written out byte by byte: encoded surrogates (the six-byte
// form of a character outside the basic plane, or a lone half) become "*"; Hangul syllables,
// which share the lead byte 0xED, and four-byte emoji stay.
#include <gtest/gtest.h>

#include "engine/include/corvane.h"

namespace {

struct FilterCase {
  const char* name;
  std::string in;
  std::string out;
};

TEST(NameStripSpecialEmoji, ReplacesOnlyEncodedSurrogates) {
  const std::string hangul = "\xED\x95\x9C\xEA\xB8\x80";  // U+D55C U+AE00
  const std::string lastHangul = "\xED\x9E\xA3";          // U+D7A3, the last syllable
  const std::string pair = "\xED\xA0\xBD\xED\xB8\x80";    // U+1F600 as two encoded halves
  const std::string emoji = "\xF0\x9F\x98\x80";           // U+1F600 in four bytes
  const FilterCase cases[] = {
      {"ascii", "Alice Smith", "Alice Smith"},
      {"empty", "", ""},
      {"pair between letters", "a" + pair + "b", "a*b"},
      {"two pairs", pair + pair, "**"},
      {"hangul", hangul, hangul},
      {"last syllable before the surrogates", lastHangul + "x", lastHangul + "x"},
      {"hangul then a pair then text", hangul + pair + "kim", hangul + "*kim"},
      {"four-byte emoji", "hi " + emoji, "hi " + emoji},
      {"lone high half",
       "a\xED\xA0\xBD"
       "b",
       "a*b"},
      {"lone low half",
       "a\xED\xB8\x80"
       "b",
       "a*b"},
      {"low before high is two halves", "\xED\xB8\x80\xED\xA0\xBD", "**"},
      {"half cut short at the end", "ab\xED\xA0", "ab*"},
      {"lone lead byte at the end", "ab\xED", "ab\xED"},
  };
  for (const FilterCase& c : cases) EXPECT_EQ(c.out, NameStripSpecialEmoji(c.in)) << c.name;
}

}  // namespace
