// The bounds every XML document from the network is held to before the parser sees it: the
// scan must read each text as the parser does, so that what it passes never nests deeper, holds
// more elements or more attributes for the parser than the limits allow.
#include "engine/sdk/xml_bounds.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "tests/support/xml_tree_shape.h"

namespace {

using corvane_test::MeasureXmlTree;
using corvane_test::XmlTreeShape;

std::string Repeat(const std::string& part, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += part;
  return text;
}

std::string Nested(const std::string& open, const std::string& close, int depth) {
  return Repeat(open, depth) + Repeat(close, depth);
}

std::string Attributes(int count) {
  std::string text = "<r";
  for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"\"";
  return text + "/>";
}

// The parser's tree of text as the parser alone reads it, behind zero bytes as Parse gives it.
XmlTreeShape ParsedUnchecked(const std::string& text) {
  TiXmlDocument doc;
  doc.Parse((text + std::string(4, '\0')).c_str(), nullptr, TIXML_ENCODING_UTF8);
  return MeasureXmlTree(doc);
}

TEST(XmlBounds, CountsDepthAndElementsAsTheParserWould) {
  const XmlLimits limits{64 * 1024, 16, 100};
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  } cases[] = {
      {"sixteen levels", Nested("<a>", "</a>", 16), true},
      {"seventeen levels", Nested("<a>", "</a>", 17), false},
      {"siblings do not nest", "<r>" + Repeat("<a/>", 50) + "</r>", true},
      {"too many elements", "<r>" + Repeat("<a/>", 100) + "</r>", false},
      {"self-closing with a value", "<r>" + Repeat("<a b=\"/>\"/>", 20) + "</r>", true},
      {"a quoted '>' hides nothing", "<r a=\"x>\">" + Nested("<b>", "</b>", 16) + "</r>", false},
      {"markup in a comment is no markup", "<r><!--" + Repeat("<a>", 40) + "--></r>", true},
      {"markup in CDATA is no markup", "<r><![CDATA[" + Repeat("<a>", 40) + "]]></r>", true},
      {"an unknown node ends at its first '>'", "<r><! \">\"" + Repeat("<a>", 20) + "\"></r>", false},
      {"a declaration that could hide markup", "<?xml version=\"> " + Repeat("<a>", 20) + "\"?><r/>", false},
      {"a plain declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", true},
      {"256 attributes", Attributes(256), true},
      {"257 attributes", Attributes(257), false},
      {"too large", std::string(64 * 1024 + 1, ' '), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ok, XmlBounds::Check(c.text, limits)) << c.what;
}

// Texts made to be read one way by a scan that looks at bytes and another by the parser, which
// steps over a character reference or a multi-byte character at once and takes any byte from
// 0x7F up for a letter. Each is refused, for the reason given, and would have nested past the
// limit had the parser been given it unchecked.
TEST(XmlBounds, TextsTheParserWouldReadOtherwiseAreRefused) {
  const XmlLimits limits{64 * 1024, 8, 1000};
  const std::string deep = Repeat("<a>", 40);
  struct Case {
    const char* what;
    std::string text;
    const char* why;
  } cases[] = {
      {"a lead byte before a closing quote", "<r a=\"\xF0\" b=\">" + deep + "\"/>", "not UTF-8"},
      {"a lead byte before an end tag", Repeat("<b>\xF0</b>", 40), "not UTF-8"},
      {"byte 0x7F after '<'", "<a>" + Repeat("<\x7F>", 40), "nested too deep"},
      {"a reference that reaches into a comment", "<r>&#<!--#1;" + deep + "--></r>", "nested too deep"},
      {"a reference that reaches past a closing quote", "<r a=\"&#\" #;\">" + deep + "\"/>", "nested too deep"},
      {"a hexadecimal reference over markup", "<r a=\"&#x\" x1;\">" + deep + "\"/>", "nested too deep"},
      {"a declaration whose value holds its end", "<?xml version=\"?><r b=\"x>" + deep + "\">", "odd declaration"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(XmlBounds::Check(c.text, limits, &why)) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
    EXPECT_GT(ParsedUnchecked(c.text).depth, limits.maxDepth) << c.what;
  }
}

TEST(XmlBounds, TextsNotOfXmlCharactersAreRefused) {
  const XmlLimits limits{64 * 1024, 8, 1000};
  struct Case {
    const char* what;
    std::string text;
    const char* why;
  } cases[] = {
      {"a sequence cut short at the end", "<r>abc\xE4\xB8", "not UTF-8"},
      {"an overlong '<'", "<r>\xC0\xBC</r>", "not UTF-8"},
      {"an overlong three-byte form", "<r>\xE0\x80\xBC</r>", "not UTF-8"},
      {"a surrogate", "<r>\xED\xA0\x80</r>", "not UTF-8"},
      {"past U+10FFFF", "<r>\xF4\x90\x80\x80</r>", "not UTF-8"},
      {"a lone continuation byte", "<r>\x80</r>", "not UTF-8"},
      {"a lead byte inside a name", "<a\xE5>x</a\xE5>", "not UTF-8"},
      {"a zero byte", std::string("<r>\0</r>", 8), "a control character"},
      {"a bad decimal reference", "<r>&#12a;</r>", "a bad character reference"},
      {"a reference never ended", "<r a=\"&#x41\"/>", "a bad character reference"},
  };
  for (const Case& c : cases) {
    std::string why;
    TiXmlDocument doc;
    EXPECT_FALSE(XmlBounds::Parse(c.text, limits, doc, why)) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
  }
}

// The check refuses the control characters XML forbids, which the parser reads otherwise (it
// takes a form feed or a vertical tab for white space); Parse drops them first, so that a peer's
// text holding them, as older clients write what was typed into a chat, loses them and not
// itself, and parses as the check reads it. A zero byte, where the parser stops, is still refused.
TEST(XmlBounds, ParseDropsTheControlCharactersTheCheckRefuses) {
  const XmlLimits limits{64 * 1024, 2, 10};
  const struct Case {
    const char* what;
    std::string text;
    const char* kept;  // the element's text, or why Parse refuses what is left
    bool parses;
  } cases[] = {
      {"in CDATA", "<r><![CDATA[form\ffeed\x1B[0m\ttab\nline\r]]></r>", "formfeed[0m\ttab\nline\r", true},
      {"in text",
       "<r>a\x01\x08\x0B\x0E\x1F"
       "b</r>",
       "ab", true},
      {"in a name and between attributes", "<r\x0C a='1'\x1B b='2'>x</r\x1B>", "x", true},
      {"a zero byte", std::string("<r>a\0b</r>", 10), "a control character", false},
      {"deeper than the limit once they are gone",
       "<r>\x0C<a><a>\x1B<a>"
       "</a></a></a></r>",
       "nested too deep", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_FALSE(XmlBounds::Check(c.text, limits, &why));
    EXPECT_EQ(why, "a control character");
    TiXmlDocument doc;
    EXPECT_EQ(XmlBounds::Parse(c.text, limits, doc, why), c.parses) << why;
    if (c.parses) {
      EXPECT_STREQ(doc.RootElement()->FirstChild()->Value(), c.kept);
    } else {
      EXPECT_EQ(why, c.kept);
    }
  }
  EXPECT_EQ(XmlBounds::DropControls(std::string("a\0\x7F\x1B\t", 5)), "a\x7F\t");
  EXPECT_EQ(XmlBounds::DropControls(std::string("a\0\x1B", 3), true), std::string("a\0", 2));
}

// What peers send passes and reads as they meant it; and what the parser never reads (text
// after the last top-level node ends its reading) is not held against the text.
TEST(XmlBounds, WellFormedTextsPassAndParseWithinTheLimits) {
  const XmlLimits limits{64 * 1024, 8, 1000};
  const std::string texts[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ems a=\"中文 😀 &#x4E2D;\">文字 &#20013;&amp;\t"
      "<![CDATA[<a>&#]]>\x7F</ems>",
      "\xEF\xBB\xBF<r/>",
      "<r x='a\"b'>" + Nested("<a>", "</a>", 7) + "</r>",
      "<r><!-- <a><a> -->" + Nested("<a>", "</a>", 7) + "</r>",
      "<r/><r2>" + Nested("<a>", "</a>", 7) + "</r2>",
      "<r/>after the root" + Repeat("<a>", 40),
  };
  for (const std::string& text : texts) {
    std::string why;
    TiXmlDocument doc;
    ASSERT_TRUE(XmlBounds::Parse(text, limits, doc, why)) << text << ": " << why;
    const XmlTreeShape shape = MeasureXmlTree(doc);
    EXPECT_LE(shape.depth, limits.maxDepth) << text;
    EXPECT_LE(shape.elements, limits.maxElements) << text;
  }
  TiXmlDocument doc;
  std::string why;
  ASSERT_TRUE(XmlBounds::Parse(texts[0], limits, doc, why)) << why;
  const TiXmlElement* ems = doc.FirstChildElement("ems");
  ASSERT_NE(ems, nullptr);
  EXPECT_STREQ(ems->Attribute("a"), "中文 😀 中");
  EXPECT_STREQ(ems->FirstChild()->Value(), "文字 中&");
}

// A UTF-8 lead byte among the last bytes of a document from outside: refused, and the parser
// reads no further than the text. The parser reads up to a zero byte, which the text ends with
// here; behind it lie the bytes that would close the document, so a parser that stepped over the
// end by the length the lead byte announces would read a whole one. The text cut short at the
// lead byte is refused as well.
TEST(XmlBounds, ALeadByteAtTheEndKeepsTheParserInsideTheText) {
  const XmlLimits limits{64 * 1024, 8, 1000};
  const std::string ends[] = {"\xe5", "\xf0", "\xf0\x9f", "\xe5\xa1", "&\xf0"};
  for (const std::string& end : ends) {
    const std::string text = "<r>" + std::string(40, 'x') + end;
    for (const std::string& sent : {text, text + std::string(1, '\0') + "yy</r>"}) {
      TiXmlDocument doc;
      std::string why;
      EXPECT_FALSE(XmlBounds::Parse(sent, limits, doc, why)) << end << " " << sent.size();
      EXPECT_FALSE(why.empty());
    }
  }
}

}  // namespace
