// URL encoding and parameters, XML escapes and the element and attribute finders.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/result_codes.h"
#include "engine/base/util_api.h"
#include "tests/support/log_capture.h"

using corvane_test::LogCapture;

namespace {

const BYTE* XmlBytes(const std::string& s) {
  return reinterpret_cast<const BYTE*>(s.data());
}

std::string Encode(const std::string& s) {
  std::string out = "stale";
  EXPECT_EQ(CUtilAPI::URLEncode(XmlBytes(s), static_cast<DWORD>(s.size()), out), RV_OK);
  return out;
}

std::string Decode(const char* s) {
  std::string out = "stale";
  EXPECT_EQ(CUtilAPI::URLDecode(s, out), RV_OK);
  return out;
}

}  // namespace

TEST(UrlEncode, FixtureTable) {
  const std::pair<std::string, std::string> table[] = {
      {"a b+c/\xC3\xA9", "a+b%2Bc%2F%C3%A9"},
      {"A-Z_a.z*09", "A-Z_a.z*09"},
      {"~=&%?#", "%7E%3D%26%25%3F%23"},
      {std::string("\0\x01\x7f\x80\xff", 5), "%00%01%7F%80%FF"},
      {"  ", "++"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "%E4%B8%AD%E6%96%87"},
      {"user@example.com", "user%40example.com"},
  };
  for (const auto& [plain, coded] : table) {
    EXPECT_EQ(Encode(plain), coded);
    EXPECT_EQ(Decode(coded.c_str()), plain) << coded;
  }
  // Every byte: kept, "+" or an escape of exactly three characters.
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    std::string coded = Encode(one);
    bool kept = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*' ||
                b == '-' || b == '.' || b == '_';
    EXPECT_EQ(coded.size(), kept || b == ' ' ? 1u : 3u) << b;
    EXPECT_EQ(Decode(coded.c_str()), one) << b;
  }
}

TEST(UrlEncode, NullOrEmptyInputFailsAndLeavesOutput) {
  std::string out = "kept";
  EXPECT_EQ(CUtilAPI::URLEncode(nullptr, 3, out), RV_ERROR_FAILURE);
  EXPECT_EQ(CUtilAPI::URLEncode(XmlBytes("abc"), 0, out), RV_ERROR_FAILURE);
  EXPECT_EQ(out, "kept");
}

TEST(UrlDecode, ShortAndMalformedEscapes) {
  EXPECT_EQ(Decode("a+b%2Bc%2F"), "a b+c/");
  EXPECT_EQ(Decode("abc%4"), "abc");
  EXPECT_EQ(Decode("%"), "");
  EXPECT_EQ(Decode("%c3%a9"), "\xC3\xA9");  // lowercase digits read as hexadecimal
  EXPECT_EQ(Decode("100%zz"), "100%zz");    // not an escape: kept as written
  EXPECT_EQ(Decode("%%41"), "%A");
  std::string out = "kept";
  EXPECT_EQ(CUtilAPI::URLDecode(nullptr, out), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(out, "kept");
}

TEST(UrlParameter, KeyMustStartAParameter) {
  struct Case {
    const char* url;
    const char* name;
    int rv;
    const char* value;
  } cases[] = {
      {"/p?id=5&name=x", "id", RV_OK, "5"},
      {"/p?id=5&name=x", "name", RV_OK, "x"},
      {"?xid=1&id=2", "id", RV_OK, "2"},
      {"?id=&b=1", "id", RV_OK, ""},
      {"?a=1&id=", "id", RV_OK, "unchanged"},
      {"?a=1", "id", RV_ERROR_NOT_FOUND, "unchanged"},
      {"id=7", "id", RV_OK, "7"},
      {"/x/id=3#f", "id", RV_OK, "3#f"},
      {"?ID=1", "id", RV_ERROR_NOT_FOUND, "unchanged"},
  };
  for (const auto& c : cases) {
    std::string value = "unchanged";
    EXPECT_EQ(CUtilAPI::GetURLParameter(c.url, c.name, value), c.rv) << c.url;
    EXPECT_EQ(value, c.value) << c.url;
  }
}

TEST(XmlEscape, FiveEntitiesBothWays) {
  std::string out;
  EXPECT_EQ(CUtilAPI::XMLSCEncode("a<b & 'c'", out), RV_OK);
  EXPECT_EQ(out, "a&lt;b &amp; &apos;c&apos;");
  std::string back;
  EXPECT_EQ(CUtilAPI::XMLSCDecode(out, back), RV_OK);
  EXPECT_EQ(back, "a<b & 'c'");
  EXPECT_EQ(CUtilAPI::XMLSCEncode("\"x>y\"", out), RV_OK);
  EXPECT_EQ(out, "&quot;x&gt;y&quot;");
  EXPECT_EQ(CUtilAPI::XMLSCDecode(out, back), RV_OK);
  EXPECT_EQ(back, "\"x>y\"");
  out = "stale";
  EXPECT_EQ(CUtilAPI::XMLSCEncode("", out), RV_OK);
  EXPECT_EQ(out, "");
}

TEST(XmlEscape, DecodeRefusesOtherEntities) {
  LogCapture capture;
  std::string out;
  EXPECT_EQ(CUtilAPI::XMLSCDecode("x &#65; y", out), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(out, "x ");
  EXPECT_EQ(capture.Count("Assert failed: FALSE"), 1u);
  capture.Clear();
  // An "&" at the very end: the short-text record, then the refusal.
  EXPECT_EQ(CUtilAPI::XMLSCDecode("ab&", out), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(capture.Count("Assert failed: dwLen >= (nPos2 + 3)"), 1u);
  EXPECT_EQ(CUtilAPI::XMLSCDecode("&AMP;", out), RV_ERROR_WRONG_STATE);  // case matters
}

TEST(XmlElement, SelfClosedAndClosedElementsInTurn) {
  const std::string xml = "<a><b id='1'/><b id='2'/></a>";
  ASSERT_EQ(xml.size(), 29u);
  unsigned pos = 0;
  std::string out;
  EXPECT_EQ(CUtilAPI::XMLGetElement(xml, pos, "b", out, TRUE), RV_OK);
  EXPECT_EQ(out, "<b id='1'/>");
  EXPECT_EQ(pos, 14u);
  EXPECT_EQ(CUtilAPI::XMLGetElement(xml, pos, "b", out, TRUE), RV_OK);
  EXPECT_EQ(out, "<b id='2'/>");
  EXPECT_EQ(pos, 25u);
  EXPECT_EQ(CUtilAPI::XMLGetElement(xml, pos, "b", out, TRUE), RV_ERROR_FAILURE);
  EXPECT_EQ(pos, 25u);
  pos = 0;
  EXPECT_EQ(CUtilAPI::XMLGetElement(xml, pos, "a", out, TRUE), RV_OK);
  EXPECT_EQ(out, xml);
  EXPECT_EQ(pos, 29u);  // just past the closing tag
  pos = 30;
  EXPECT_EQ(CUtilAPI::XMLGetElement(xml, pos, "a", out, TRUE), RV_ERROR_FAILURE);
}

// The position used to skip the character after a closing tag, losing an element that
// followed at once.
TEST(XmlElement, ElementRightAfterAClosingTagIsFound) {
  const std::string xml = "<c>1</c><c>2</c>";
  unsigned pos = 0;
  std::string out;
  EXPECT_EQ(CUtilAPI::XMLGetElement(xml, pos, "c", out, TRUE), RV_OK);
  EXPECT_EQ(out, "<c>1</c>");
  EXPECT_EQ(pos, 8u);
  EXPECT_EQ(CUtilAPI::XMLGetElement(xml, pos, "c", out, TRUE), RV_OK);
  EXPECT_EQ(out, "<c>2</c>");
  EXPECT_EQ(pos, 16u);
  EXPECT_EQ(CUtilAPI::XMLGetElement(xml, pos, "c", out, TRUE), RV_ERROR_FAILURE);
}

// A name used to match every element whose name began with it.
TEST(XmlElement, NameMustEndAtTheTagName) {
  std::string out = "unchanged";
  unsigned pos = 0;
  EXPECT_EQ(CUtilAPI::XMLGetElement("<ipowner>1</ipowner>", pos, "ip", out, TRUE), RV_ERROR_FAILURE);
  EXPECT_EQ(out, "unchanged");
  EXPECT_EQ(pos, 0u);
  // ">", "/" and white space end a name.
  const std::pair<std::string, std::string> found[] = {
      {"<pinginfo><ping idc='1'/></pinginfo>", "<ping idc='1'/>"},
      {"<ipowner>9</ipowner><ip>1</ip>", "<ip>1</ip>"},
      {"<ipx/><ip/>", "<ip/>"},
      {"<ip\tv='1'></ip>", "<ip\tv='1'></ip>"},
      {"<ip\n/>", "<ip\n/>"},
  };
  const std::string names[] = {"ping", "ip", "ip", "ip", "ip"};
  for (size_t k = 0; k < std::size(found); ++k) {
    pos = 0;
    EXPECT_EQ(CUtilAPI::XMLGetElement(found[k].first, pos, names[k], out, TRUE), RV_OK) << found[k].first;
    EXPECT_EQ(out, found[k].second);
  }
  pos = 0;
  EXPECT_EQ(CUtilAPI::XMLGetElement("<ip", pos, "ip", out, TRUE), RV_ERROR_FAILURE);
}

TEST(XmlElement, ContentMissingEndsAndNesting) {
  std::string out = "unchanged";
  unsigned pos = 0;
  EXPECT_EQ(CUtilAPI::XMLGetElement("<a>open", pos, "a", out, TRUE), RV_ERROR_FAILURE);
  EXPECT_EQ(CUtilAPI::XMLGetElement("<a x='1'", pos, "a", out, TRUE), RV_ERROR_FAILURE);
  EXPECT_EQ(CUtilAPI::XMLGetElement("", pos, "a", out, TRUE), RV_ERROR_FAILURE);
  EXPECT_EQ(CUtilAPI::XMLGetElement("<a/>", pos, "", out, TRUE), RV_ERROR_FAILURE);
  EXPECT_EQ(out, "unchanged");
  // Without the tags: the content after the whole opening tag, attributes and all.
  pos = 0;
  EXPECT_EQ(CUtilAPI::XMLGetElement("<s k='v'>text</s>", pos, "s", out, FALSE), RV_OK);
  EXPECT_EQ(out, "text");
  pos = 0;
  EXPECT_EQ(CUtilAPI::XMLGetElement("<s></s>", pos, "s", out, FALSE), RV_OK);
  EXPECT_EQ(out, "");
  // A self-closed element comes whole whatever the flag says.
  pos = 0;
  EXPECT_EQ(CUtilAPI::XMLGetElement("<s k='v'/>", pos, "s", out, FALSE), RV_OK);
  EXPECT_EQ(out, "<s k='v'/>");
  // Same-named nesting is not matched up: the first closing tag ends the element.
  pos = 0;
  EXPECT_EQ(CUtilAPI::XMLGetElement("<d><d>x</d></d>", pos, "d", out, TRUE), RV_OK);
  EXPECT_EQ(out, "<d><d>x</d>");
}

TEST(XmlAttribute, NameNeedsBlankBeforeAndEqualsOrSpaceAfter) {
  struct Case {
    const char* element;
    const char* name;
    int rv;
    const char* value;
  } cases[] = {
      {"<ping idc='3' ipowner='x'/>", "idc", RV_OK, "3"},
      {"<ping idc='3' ipowner='x'/>", "ipowner", RV_OK, "x"},
      {"<ping idc='3' ipowner='x'/>", "dc", RV_ERROR_NOT_FOUND, "unchanged"},
      {"<e x='a' y=\"b\"/>", "x", RV_OK, "a"},  // the nearest quote, not the first double quote
      {"<e x='a' y=\"b\"/>", "y", RV_OK, "b"},
      {"<e x=\"it's\"/>", "x", RV_OK, "it's"},
      {"<e x = \"v\"/>", "x", RV_OK, "v"},
      {"<e\tx='v'/>", "x", RV_ERROR_NOT_FOUND, "unchanged"},  // only a blank counts before the name
      {"<e x=v/>", "x", RV_ERROR_NOT_FOUND, "unchanged"},
      {"<e x='v/>", "x", RV_ERROR_NOT_FOUND, "unchanged"},
      {"<e x", "x", RV_ERROR_NOT_FOUND, "unchanged"},
      {"<e x='1'/>", "", RV_ERROR_NOT_FOUND, "unchanged"},
      {"<e xx='1' x='2'/>", "x", RV_OK, "2"},
      {"<e v='&lt;'/>", "v", RV_OK, "&lt;"},  // not unescaped
  };
  for (const auto& c : cases) {
    std::string value = "unchanged";
    EXPECT_EQ(CUtilAPI::XMLGetAttribute(c.element, c.name, value), c.rv) << c.element << " " << c.name;
    EXPECT_EQ(value, c.value) << c.element << " " << c.name;
  }
}

TEST(LastSubStr, LastOccurrenceIgnoringCase) {
  const char* challenge = "Digest Realm=a, nonce=1, realm=b";
  const char* found = CUtilAPI::GetLastSubStrNoCase(challenge, "realm=");
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found, "realm=b");
  EXPECT_STREQ(CUtilAPI::GetLastSubStrNoCase("Basic REALM=x", "realm="), "REALM=x");
  EXPECT_STREQ(CUtilAPI::GetLastSubStrNoCase("abc", "abc"), "abc");
  EXPECT_EQ(CUtilAPI::GetLastSubStrNoCase("ab", "abc"), nullptr);
  EXPECT_EQ(CUtilAPI::GetLastSubStrNoCase("abc", "x"), nullptr);
  EXPECT_EQ(CUtilAPI::GetLastSubStrNoCase("", "x"), nullptr);
  EXPECT_EQ(CUtilAPI::GetLastSubStrNoCase("abc", ""), nullptr);
  EXPECT_EQ(CUtilAPI::GetLastSubStrNoCase(nullptr, "x"), nullptr);
  EXPECT_EQ(CUtilAPI::GetLastSubStrNoCase("abc", nullptr), nullptr);
}

TEST(CopyString, CopiesWithTerminator) {
  char* copy = CUtilAPI::CopyString("text");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "text");
  delete[] copy;
  copy = CUtilAPI::CopyString("");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy[0], '\0');
  delete[] copy;
  EXPECT_EQ(CUtilAPI::CopyString(nullptr), nullptr);
}
