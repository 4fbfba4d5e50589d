// UTF-8 and code points: against python3's codecs for the one-to-four-byte forms, by hand
// for the five- and six-byte forms, and with malformed input.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/util_api.h"
#include "tests/support/log_capture.h"
#include "tests/support/python_script.h"

using corvane_test::LogCapture;

namespace {

std::string Utf8(std::vector<DWORD> cps) {
  std::string out;
  EXPECT_TRUE(CUtilAPI::Unicode2UTF8(cps.data(), static_cast<int>(cps.size()), out));
  return out;
}

std::vector<DWORD> CodePoints(const std::string& text) {
  int n = CUtilAPI::UTF82Unicode(text, nullptr, 0);
  std::vector<DWORD> cps(static_cast<size_t>(n) + 1, 0xDEADBEEF);
  EXPECT_EQ(CUtilAPI::UTF82Unicode(text, cps.data(), n), n);
  EXPECT_EQ(cps.back(), 0xDEADBEEF);  // nothing stored past max
  cps.pop_back();
  return cps;
}

std::string HexBytes(const std::string& s) {
  std::ostringstream out;
  for (unsigned char c : s) out << std::hex << (c >> 4) << (c & 15);
  return out.str();
}

}  // namespace

TEST(Utf8, LengthFromLeadByte) {
  const std::pair<BYTE, int> table[] = {{0x00, 1}, {0x41, 1}, {0x7F, 1}, {0x80, -1}, {0xBF, -1},
                                        {0xC0, 2}, {0xDF, 2}, {0xE4, 3}, {0xF0, 4},  {0xF7, 4},
                                        {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFE, 6},  {0xFF, 6}};
  for (const auto& [lead, len] : table) EXPECT_EQ(CUtilAPI::GetUTF8Len(lead), len) << int(lead);
}

TEST(Utf8, LegalityRules) {
  const std::pair<std::string, bool> plain[] = {
      {"", true},
      {"\xC3\xA9", true},
      {"\xE4\xB8\xAD", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xF8\x88\x80\x80\x80", true},       // five bytes are accepted
      {"\xFC\x84\x80\x80\x80\x80", false},  // six are not
      {"\x80", false},
      {"a\xE4\xB8", false},
      {"\xE4\x41\xAD", false},
      {"\xFF", false},
      {"a\tb\x7F", true},
      {std::string("a\0b", 3), true},
  };
  for (const auto& [text, legal] : plain) EXPECT_EQ(CUtilAPI::IsLegalUTF8(text, FALSE), legal) << HexBytes(text);
  EXPECT_FALSE(CUtilAPI::IsLegalUTF8("a\tb", TRUE));
  EXPECT_FALSE(CUtilAPI::IsLegalUTF8(std::string("a\0b", 3), TRUE));
  EXPECT_FALSE(CUtilAPI::IsLegalUTF8("\x1F", TRUE));
  EXPECT_TRUE(CUtilAPI::IsLegalUTF8("a\r\nb\x7F\xC3\xA9", TRUE));
}

TEST(Utf8, FiveAndSixByteFormsByHand) {
  const std::pair<DWORD, std::string> table[] = {
      {0x7F, "\x7F"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
      {0x200000, "\xF8\x88\x80\x80\x80"},
      {0x3FFFFFF, "\xFB\xBF\xBF\xBF\xBF"},
      {0x4000000, "\xFC\x84\x80\x80\x80\x80"},
      {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
  };
  for (const auto& [cp, bytes] : table) {
    BYTE out[6];
    int size = 6;
    CUtilAPI::Unicode2UTF8(cp, out, size);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(size)), bytes) << std::hex << cp;
    DWORD back = 0;
    CUtilAPI::UTF82Unicode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()), back);
    EXPECT_EQ(back, cp);
    EXPECT_EQ(CodePoints(bytes), std::vector<DWORD>{cp});
  }
  // The lead 0xFE and 0xFF take six bytes, the lead's low bit only.
  DWORD cp = 0;
  CUtilAPI::UTF82Unicode(reinterpret_cast<const BYTE*>("\xFF\x80\x80\x80\x80\x81"), 6, cp);
  EXPECT_EQ(cp, 0x40000001u);
}

TEST(Utf8, ValuesOutOfRangeAndShortBuffers) {
  LogCapture capture;
  BYTE out[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  int size = 6;
  CUtilAPI::Unicode2UTF8(0x80000000u, out, size);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(capture.Count("Assert failed: FALSE"), 1u);
  capture.Clear();
  // Too little room is logged and nothing is written past it.
  size = 2;
  CUtilAPI::Unicode2UTF8(0x4E2D, out, size);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(out[0], 0xAA);
  EXPECT_EQ(capture.Count("Assert failed: pOutput && outSize>=6"), 1u);
  size = 2;
  CUtilAPI::Unicode2UTF8(0xE9, out, size);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(out[0], 0xC3);
  size = 6;
  CUtilAPI::Unicode2UTF8(0x41, nullptr, size);
  EXPECT_EQ(size, 0);
  capture.Clear();
  DWORD cp = 7;
  CUtilAPI::UTF82Unicode(out, 7, cp);
  EXPECT_EQ(cp, 0u);
  EXPECT_EQ(capture.Count("Assert failed: FALSE"), 1u);
}

TEST(Utf8, ArrayConversionAppendsAndSkipsBadValues) {
  std::vector<DWORD> cps = {0x41, 0x4E2D, 0x1F600};
  std::string out;
  EXPECT_TRUE(CUtilAPI::Unicode2UTF8(cps.data(), 3, out));
  EXPECT_TRUE(CUtilAPI::Unicode2UTF8(cps.data(), 3, out));
  EXPECT_EQ(out,
            "A\xE4\xB8\xAD\xF0\x9F\x98\x80"
            "A\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_FALSE(CUtilAPI::Unicode2UTF8(cps.data(), 0, out));
  EXPECT_FALSE(CUtilAPI::Unicode2UTF8(nullptr, 3, out));
  EXPECT_TRUE(CUtilAPI::Unicode2UTF8(cps.data(), -1, out));
  EXPECT_EQ(out.size(), 16u);
  LogCapture capture;
  std::vector<DWORD> bad = {0x41, 0x80000000u, 0x42};
  out.clear();
  EXPECT_TRUE(CUtilAPI::Unicode2UTF8(bad.data(), 3, out));
  EXPECT_EQ(out, "AB");
  EXPECT_EQ(capture.Count("Assert failed: FALSE"), 2u);
}

TEST(Utf8, DecodingMalformedTextMovesOnAndEnds) {
  LogCapture capture;
  // A text cut inside a three-byte sequence counts it, with one record.
  std::string cut = "ab\xE4\xB8";
  EXPECT_EQ(CUtilAPI::UTF82Unicode(cut, nullptr, 0), 3);
  EXPECT_EQ(capture.Count("Assert failed: n<=nSize"), 1u);
  EXPECT_EQ(CodePoints(cut), (std::vector<DWORD>{'a', 'b', 0xFFFD}));
  // Stray continuation bytes are one replacement character each.
  EXPECT_EQ(CodePoints("\x80\xBF"
                       "a"),
            (std::vector<DWORD>{0xFFFD, 0xFFFD, 'a'}));
  EXPECT_EQ(CodePoints(std::string("a\0b", 3)), (std::vector<DWORD>{'a', 0, 'b'}));
  // The store stops at max, and max 0 stores nothing.
  DWORD two[2] = {0, 0};
  EXPECT_EQ(CUtilAPI::UTF82Unicode("abcdef", two, 2), 2);
  EXPECT_EQ(two[1], DWORD('b'));
  EXPECT_EQ(CUtilAPI::UTF82Unicode("abc", two, 0), 0);
  EXPECT_EQ(CUtilAPI::UTF82Unicode("", nullptr, 0), 0);
}

TEST(Utf8, EmojiAndXmlCharacters) {
  for (DWORD cp : {0x1F600u, 0x2702u, 0x24C2u, 0x2194u, 0x1F6C5u}) EXPECT_TRUE(CUtilAPI::IsEmoji(cp)) << cp;
  for (DWORD cp : {0x1F5EFu, 0x1F650u, 0x2701u, 0x24C1u, 0x41u}) EXPECT_FALSE(CUtilAPI::IsEmoji(cp)) << cp;
  for (DWORD cp : {0x0Bu, 0x0Cu, 0x1Fu, 0xD800u, 0xFFFEu, 0x110000u, 0x1F600u, 0u})
    EXPECT_FALSE(CUtilAPI::IsValidXMLChar(cp)) << cp;
  for (DWORD cp : {0x09u, 0x0Au, 0x0Du, 0x20u, 0xE000u, 0x1F700u, 0x10FFFFu})
    EXPECT_TRUE(CUtilAPI::IsValidXMLChar(cp)) << cp;
}

TEST(Utf8, UnLegalXmlCharactersBecomeBlanks) {
  const std::pair<std::string, std::string> table[] = {
      {"a\xF0\x9F\x98\x80"
       "b",
       "a    b"},
      {"x\x01y", "x y"},
      {"\xE4\xB8\xAD\xE6\x96\x87\n\r\t", "\xE4\xB8\xAD\xE6\x96\x87\n\r\t"},
      {"\xEF\xBF\xBE", "   "},            // U+FFFE
      {"\xF8\x88\x80\x80\x80", "     "},  // beyond U+10FFFF
      {"", ""},
      // Malformed bytes are blanked one by one, so that what follows survives.
      {"\x80"
       "abcdef",
       " abcdef"},
      {"\xE4\x41\x42", " AB"},
      {"ok\xE4\xB8", "ok  "},
      {"\xFE\xFF"
       "z",
       "  z"},
  };
  LogCapture capture;
  for (const auto& [text, blanked] : table) {
    std::string s = text;
    CUtilAPI::UnLegalXMLUTF82Space(s);
    EXPECT_EQ(s, blanked) << HexBytes(text);
  }
  EXPECT_EQ(capture.Count("Assert failed: FALSE"), 1u);  // the sequence cut by the end
}

// python3's codecs encode and decode the one-to-four-byte forms (surrogates passed through).
TEST(Utf8, AgreesWithPythonCodecs) {
  std::mt19937 rng(2279);
  std::vector<DWORD> cps;
  const DWORD ranges[][2] = {{0, 0x7F}, {0x80, 0x7FF}, {0x800, 0xFFFF}, {0x10000, 0x10FFFF}};
  for (const auto& r : ranges) {
    cps.push_back(r[0]);
    cps.push_back(r[1]);
    for (int k = 0; k < 300; ++k) cps.push_back(r[0] + rng() % (r[1] - r[0] + 1));
  }
  // Random byte strings, some of them valid UTF-8, for the legality check.
  std::vector<std::string> samples;
  for (int k = 0; k < 400; ++k) {
    std::string s;
    for (int n = rng() % 12; n > 0; --n) {
      if (rng() % 2) {
        s += Utf8({cps[rng() % cps.size()]});
      } else {
        s += static_cast<char>(rng() % 2 ? 0x80 + rng() % 0x80 : rng() % 0x100);
      }
    }
    samples.push_back(s);
  }
  std::string input;
  std::string cpText;
  for (DWORD cp : cps) cpText += std::to_string(cp) + " ";
  corvane_test::AppendFramed(input, cpText);
  for (const auto& s : samples) corvane_test::AppendFramed(input, s);
  std::string script = std::string(corvane_test::PythonFramedReader()) +
                       "f = list(frames())\n"
                       "for cp in f[0].split():\n"
                       "    print(chr(int(cp)).encode('utf-8', 'surrogatepass').hex())\n"
                       "for s in f[1:]:\n"
                       "    try:\n"
                       "        print('ok', ','.join(str(ord(c)) for c in s.decode('utf-8')) or '-')\n"
                       "    except UnicodeDecodeError:\n"
                       "        print('bad -')\n";
  std::string output;
  if (!corvane_test::RunPythonScript(script, input, output)) GTEST_SKIP() << "python3 is not available";
  std::istringstream lines(output);
  for (DWORD cp : cps) {
    std::string hex;
    ASSERT_TRUE(lines >> hex);
    std::string ours = Utf8({cp});
    EXPECT_EQ(HexBytes(ours), hex) << std::hex << cp;
    EXPECT_EQ(CodePoints(ours), std::vector<DWORD>{cp});
  }
  for (const auto& s : samples) {
    std::string verdict, values;
    ASSERT_TRUE(lines >> verdict >> values);
    if (verdict == "ok") {
      // What python accepts is legal here too, and decodes to the same code points.
      EXPECT_TRUE(CUtilAPI::IsLegalUTF8(s, FALSE)) << HexBytes(s);
      std::string ours;
      for (DWORD cp : CodePoints(s)) ours += (ours.empty() ? "" : ",") + std::to_string(cp);
      EXPECT_EQ(ours.empty() ? "-" : ours, values) << HexBytes(s);
    } else if (!CUtilAPI::IsLegalUTF8(s, FALSE)) {
      SUCCEED();
    } else {
      // Legal here but not for python: only the forms python refuses by design.
      std::vector<DWORD> ours = CodePoints(s);
      bool explained = false;
      for (size_t k = 0; k < s.size(); ++k) {
        BYTE b = static_cast<BYTE>(s[k]);
        if (b == 0xC0 || b == 0xC1 || b >= 0xF5) explained = true;  // overlong or beyond U+10FFFF
        if (b == 0xE0 && k + 1 < s.size() && static_cast<BYTE>(s[k + 1]) < 0xA0) explained = true;
        if (b == 0xF0 && k + 1 < s.size() && static_cast<BYTE>(s[k + 1]) < 0x90) explained = true;
        if (b == 0xF4 && k + 1 < s.size() && static_cast<BYTE>(s[k + 1]) > 0x8F) explained = true;
        if (b == 0xED && k + 1 < s.size() && static_cast<BYTE>(s[k + 1]) > 0x9F)
          explained = true;  // surrogate
      }
      EXPECT_TRUE(explained) << HexBytes(s);
    }
  }
}
