// Replies of the web portal, and the bounds every XML document from the network is held to
// before the parser sees it.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>

#include "engine/sdk/event_param_reply.h"
#include "engine/sdk/xml_bounds.h"

namespace {

const char* const kOk =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><getEventParamResponse><result>ok</result>"
    "<param>Q29uZklEPTkwMAo=</param><iniUrl>https://portal.example/l.ini</iniUrl></getEventParamResponse>";

TEST(EventParamReply, ReadsTheAnswer) {
  const EventParamReply reply = EventParamReply::Decode(kOk);
  EXPECT_TRUE(reply.usable);
  EXPECT_TRUE(reply.ok);
  ASSERT_TRUE(reply.hasParam);
  EXPECT_EQ("ConfID=900\n", reply.param);
  EXPECT_EQ("https://portal.example/l.ini", reply.iniUrl);
}

TEST(EventParamReply, TableOfReplies) {
  struct Case {
    const char* what;
    std::string body;
    bool usable, ok, hasReason;
    std::string reason, param;
    bool hasIniUrl;
  } cases[] = {
      {"not XML", "Internal Server Error", false, false, false, "", "", false},
      {"no root", "<other><result>ok</result></other>", false, false, false, "", "", false},
      {"no result", "<getEventParamResponse><iniUrl>u</iniUrl></getEventParamResponse>", false, false, false,
       "", "", false},
      {"OK is not ok", "<getEventParamResponse><result>OK</result><reason>r</reason></getEventParamResponse>",
       true, false, true, "r", "", false},
      {"ok in other letters", "<getEventParamResponse><result>Ok</result></getEventParamResponse>", true,
       false, false, "", "", false},
      {"empty reason", "<getEventParamResponse><result>fail</result><reason/></getEventParamResponse>", true,
       false, true, "", "", false},
      {"param over two lines stops at the break",
       "<getEventParamResponse><result>ok</result><param>YWJj\nZGVm</param><iniUrl>u</iniUrl>"
       "</getEventParamResponse>",
       true, true, false, "", "abc", true},
      {"param with padding",
       "<getEventParamResponse><result>ok</result><param>YWI=</param></getEventParamResponse>", true, true,
       false, "", "ab", false},
      {"order free, first of a name counts",
       "<getEventParamResponse><iniUrl>one</iniUrl><result>ok</result><iniUrl>two</iniUrl>"
       "</getEventParamResponse>",
       true, true, false, "", "", true},
  };
  for (const Case& c : cases) {
    const EventParamReply r = EventParamReply::Decode(c.body);
    EXPECT_EQ(c.usable, r.usable) << c.what;
    EXPECT_EQ(c.ok, r.ok) << c.what;
    EXPECT_EQ(c.hasReason, r.hasReason) << c.what;
    EXPECT_EQ(c.reason, r.reason) << c.what;
    EXPECT_EQ(c.param, r.param) << c.what;
    EXPECT_EQ(c.hasIniUrl, r.hasIniUrl) << c.what;
  }
}

std::string Nested(const std::string& open, const std::string& close, int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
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
      {"siblings do not nest", "<r>" + Nested("<a/>", "", 50) + "</r>", true},
      {"too many elements", "<r>" + Nested("<a/>", "", 100) + "</r>", false},
      {"self-closing with a value", "<r>" + Nested("<a b=\"/>\"/>", "", 20) + "</r>", true},
      {"a quoted '>' hides nothing", "<r a=\"x>\">" + Nested("<b>", "</b>", 16) + "</r>", false},
      {"markup in a comment is no markup", "<r><!--" + Nested("<a>", "", 40) + "--></r>", true},
      {"markup in CDATA is no markup", "<r><![CDATA[" + Nested("<a>", "", 40) + "]]></r>", true},
      {"an unknown node ends at its first '>'", "<r><! \">\"" + Nested("<a>", "", 20) + "\"></r>", false},
      {"a declaration that could hide markup", "<?xml version=\"> " + Nested("<a>", "", 20) + "\"?><r/>",
       false},
      {"a plain declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", true},
      {"too large", std::string(64 * 1024 + 1, ' '), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ok, XmlBounds::Check(c.text, limits)) << c.what;
}

TEST(XmlBounds, AParsedDocumentNeverNestsDeeperThanTheCheckAllowed) {
  // Whatever passes the check must parse to a tree no deeper than the limit.
  const XmlLimits limits{64 * 1024, 8, 1000};
  const std::string texts[] = {
      Nested("<a>", "</a>", 8),
      "<r x='a\"b'>" + Nested("<a>", "</a>", 7) + "</r>",
      "<r><!-- <a><a> -->" + Nested("<a>", "</a>", 7) + "</r>",
      "<r/><r2>" + Nested("<a>", "</a>", 7) + "</r2>",
  };
  for (const std::string& text : texts) {
    ASSERT_TRUE(XmlBounds::Check(text, limits)) << text;
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    int deepest = 0;
    for (const TiXmlNode* root = doc.FirstChild(); root; root = root->NextSibling()) {
      std::vector<std::pair<const TiXmlNode*, int>> stack{{root, 1}};
      while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (node->ToElement()) deepest = std::max(deepest, depth);
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
          stack.push_back({child, depth + 1});
      }
    }
    EXPECT_LE(deepest, 8) << text;
  }
}

// A UTF-8 lead byte among the last bytes of a document from outside: the parser reads no
// further than the text. Behind each text's end, in its own buffer, lie the bytes that would
// close the document, so a parser that went past the end would read a whole one.
TEST(XmlBounds, ALeadByteAtTheEndKeepsTheParserInsideTheText) {
  const XmlLimits limits{64 * 1024, 8, 1000};
  const std::string ends[] = {"\xe5", "\xf0", "\xf0\x9f", "\xe5\xa1", "&\xf0"};
  for (const std::string& end : ends) {
    const std::string text = "<r>" + std::string(40, 'x') + end;
    const std::string behind = "yy</r>";
    std::string buffer;
    buffer.reserve(text.size() + 1 + behind.size());
    buffer = text;
    std::copy(behind.begin(), behind.end(), buffer.data() + buffer.size() + 1);
    TiXmlDocument doc;
    std::string why;
    EXPECT_FALSE(XmlBounds::Parse(buffer, limits, doc, why)) << end;
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
