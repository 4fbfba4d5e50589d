// INI texts and client versions: the reading rules of the launch INI and the launch
// parameters, and the version range check.
#include <gtest/gtest.h>

#include "engine/sdk/ini_parser.h"
#include "engine/sdk/version.h"

namespace {

std::string Lookup(const std::string& text, const std::string& section, const std::string& key) {
  IniParser ini(text);
  ini.m_strCurSection = section;
  return ini.GetString(key);
}

TEST(IniParser, TableOfTexts) {
  struct Case {
    const char* what;
    std::string text, section, key, value;
  } cases[] = {
      {"plain key before any header", "ConfID=900\n", "", "ConfID", "900"},
      {"keys and headers in any case", "[idc]\r\nCOUNT=2\r\n", "IDC", "count", "2"},
      {"value trimmed of blanks and tabs", "k = \t v w \t\n", "", "k", "v w"},
      {"value keeps equals signs", "ALBAddress=a=b\n", "", "ALBAddress", "a=b"},
      {"first occurrence wins", "k=1\nk=2\n", "", "k", "1"},
      {"keys after a header are in that section", "[IDC]\nConfID=9\n", "", "ConfID", ""},
      {"header with a leading blank is no header", " [IDC]\ncount=3\n", "IDC", "count", ""},
      {"header with inner blanks names that section", "[ IDC ]\ncount=3\n", "IDC", "count", ""},
      {"carriage return kept on the last unended line", "k=v\r", "", "k", "v\r"},
      {"empty key ignored", "=v\nk=w\n", "", "", ""},
      {"no comment syntax", ";k=v\n", "", ";k", "v"},
      {"header line is searched for an equals sign too", "[a=b]\n", "a=b", "[a", "b]"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, Lookup(c.text, c.section, c.key)) << c.what;
}

TEST(IniParser, NumbersReadAsAtoiReadsThem) {
  IniParser ini("a=12abc\nb=x\nc=-1\nd=99999999999999999999\ne=4294967296\n");
  EXPECT_EQ(12, ini.GetInt("a"));
  EXPECT_EQ(0, ini.GetInt("b"));
  EXPECT_EQ(-1, ini.GetInt("c"));
  EXPECT_EQ(INT32_MAX, ini.GetInt("d"));  // saturates rather than overflows
  EXPECT_EQ(4294967296LL, ini.GetLongLong("e"));
  EXPECT_EQ(0, ini.GetInt("missing"));
}

TEST(IniParser, BoundsTextsFromTheNetwork) {
  EXPECT_TRUE(IniParser::Bounded(std::string(1000, 'a')));
  EXPECT_FALSE(IniParser::Bounded(std::string(IniParser::kMaxBytes + 1, 'a')));
  EXPECT_FALSE(IniParser::Bounded(std::string(IniParser::kMaxLines, '\n')));
}

TEST(CVersion, ReadsEveryPart) {
  struct Case {
    const char* text;
    int major, minor, build, revision;
  } cases[] = {
      {"4.6.2.1", 4, 6, 2, 1},   {"4.6.2", 4, 6, 2, 0},
      {"4.6", 4, 6, 0, 0},       {"4", 4, 0, 0, 0},
      {"10.2.3.4", 10, 2, 3, 4}, {"", 0, 0, 0, 0},
      {"4.x.3", 4, 0, 3, 0},     {" 5.1", 5, 1, 0, 0},
      {"1.2.3.4.5", 1, 2, 3, 4}, {"99999999999.1", INT32_MAX, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const CVersion v(c.text);
    EXPECT_EQ(c.major, v.m_major) << c.text;
    EXPECT_EQ(c.minor, v.m_minor) << c.text;
    EXPECT_EQ(c.build, v.m_build) << c.text;
    EXPECT_EQ(c.revision, v.m_revision) << c.text;
  }
}

TEST(CVersion, RangesTable) {
  struct Case {
    const char* version;
    const char* lowest;
    const char* highest;
    bool inside;
  } cases[] = {
      {"4.6.2", "4.6.0.0", "4.6.9.9", true}, {"4.7.0.0", "4.6.0.0", "4.6.9.9", false},
      {"4.6.2", "4.6.2", "4.6.2", true},     {"4.6", "4.6.0.1", "4.9", false},
      {"4.6.10", "4.6.9", "4.6.11", true},   {"4.5.99", "4.6", "4.7", false},
      {"5", "4.6", "4.99.99.99", false},     {"4.6.3", "4.6.2", "4.6", false},
  };
  for (const Case& c : cases) {
    const CVersion v(c.version), lo(c.lowest), hi(c.highest);
    EXPECT_EQ(c.inside, lo <= v && v <= hi) << c.version << " in " << c.lowest << "," << c.highest;
  }
}

}  // namespace
