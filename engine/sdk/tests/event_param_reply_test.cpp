// Replies of the web portal.
#include <gtest/gtest.h>

#include <string>

#include "engine/sdk/event_param_reply.h"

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

}  // namespace
