// Launch codes written out as hexadecimal in the test (lower-case digits, as the portal writes
// them) and the event-parameter request built from their values, held against the document
// text written out here.
#include <gtest/gtest.h>

#include "engine/sdk/launch_code.h"

namespace {

std::string Hex(const std::string& text, bool upper = false) {
  static const char lower[] = "0123456789abcdef";
  static const char capital[] = "0123456789ABCDEF";
  const char* digits = upper ? capital : lower;
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

const std::string kLines =
    "api=https://portal.example/api\nevtID=E77\nuserID=1234567890123\nsiteID=42\n"
    "updateRoot=https://up.example/\nproductName=Peltrix\nproductLang=zh_CN\n";

struct Decoded {
  bool ok;
  std::string api, evt, user, site, root, name, lang;
};

Decoded Parse(const std::string& code) {
  Decoded d;
  d.ok = parse_param(code, d.api, d.evt, d.user, d.site, d.root, d.name, d.lang);
  return d;
}

TEST(LaunchCode, DecodesTheSevenValuesInAnyOrder) {
  for (const std::string& text :
       {kLines, std::string("productLang=zh_CN\nproductName=Peltrix\nupdateRoot=https://up.example/\n"
                            "siteID=42\nuserID=1234567890123\nevtID=E77\napi=https://portal.example/api\n"
                            "extra=ignored\n")}) {
    const Decoded d = Parse(Hex(text));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ("https://portal.example/api", d.api);
    EXPECT_EQ("E77", d.evt);
    EXPECT_EQ("1234567890123", d.user);
    EXPECT_EQ("42", d.site);
    EXPECT_EQ("https://up.example/", d.root);
    EXPECT_EQ("Peltrix", d.name);
    EXPECT_EQ("zh_CN", d.lang);
  }
}

TEST(LaunchCode, TableOfMalformedAndOddCodes) {
  struct Case {
    const char* what;
    std::string code;
    bool ok;
  } cases[] = {
      {"empty", "", false},
      {"one character", "6", false},
      {"upper-case digits decode to other bytes", Hex(kLines, true), false},
      {"a key missing", Hex("api=a\nevtID=e\nuserID=1\nsiteID=2\nupdateRoot=r\nproductName=n\n"), false},
      {"last line without its line feed", Hex(kLines.substr(0, kLines.size() - 1)), false},
      {"odd length: the last digit is ignored", Hex(kLines) + "7", true},
      {"non-hex characters count as 0", Hex(kLines) + "zz", true},
      {"longer than a launch code can be", Hex(std::string(kMaxLaunchCodeLength, 'a')) + Hex(kLines), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ok, Parse(c.code).ok) << c.what;
}

TEST(LaunchCode, ByteRulesAndValueEdges) {
  // "4A" is 4 and 0; "a4" is 0xA4: the byte stands in the value unchanged.
  std::string code = Hex("api=") + "4A" + "a4" +
                     Hex("\nevtID=\r\nuserID=u\nsiteID=x9\nupdateRoot=\n"
                         "productName=p\nproductLang=l\n");
  const Decoded d = Parse(code);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(std::string("\x40\xA4"), d.api);
  EXPECT_EQ("\r", d.evt);  // a carriage return stays in the value
  EXPECT_EQ("x9", d.site);
  EXPECT_EQ("", d.root);
  // A key text that ends an earlier key is taken at its first place.
  const Decoded shadow = Parse(Hex("xapi=first\n") + Hex(kLines));
  ASSERT_TRUE(shadow.ok);
  EXPECT_EQ("first", shadow.api);
}

TEST(EventParamRequest, IsTheDocumentWithEscapedValues) {
  std::string doc;
  ASSERT_TRUE(BuildEventParamRequest("E<1>&'\"", "7", "42", doc));
  EXPECT_EQ(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><getEventParam "
      "os=\"Mac\"><eventId>E&lt;1&gt;&amp;&apos;&quot;"
      "</eventId><userId>7</userId><siteId>42</siteId></getEventParam>",
      doc);
  // 131 bytes of fixed text leave 1916 for the three escaped values.
  EXPECT_TRUE(BuildEventParamRequest(std::string(1914, 'e'), "7", "4", doc));
  EXPECT_EQ(2047u, doc.size());
  EXPECT_FALSE(BuildEventParamRequest(std::string(1915, 'e'), "7", "4", doc));
  EXPECT_FALSE(BuildEventParamRequest(std::string(400, '&'), "7", "4", doc));  // escaped, 2000 bytes
}

}  // namespace
