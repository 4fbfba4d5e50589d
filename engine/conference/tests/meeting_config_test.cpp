// The meeting configuration as the load balancer writes it: each setting read from its own
// element, missing pieces leaving the settings alone, and the audio codec fixed by the first
// configuration that names one.
#include <gtest/gtest.h>

#include <string>

#include "engine/conference/meeting_config.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

// Feeds XML texts to ParseMeetingConfig and checks which fields change, which keep their earlier
// value and when the parse is refused. Most cases go through Parsed, which fills a fresh
// configuration with marker values first, so an untouched field can be told from one that was
// read. The codec test instead carries one configuration through several parses, because its rule
// depends on what an earlier parse stored. This service type is the default and leaves flag 0x20
// unset.
const ServiceType kPlain = static_cast<ServiceType>(2);

CMeetingConfig Parsed(const std::string& xml, ServiceType service = kPlain, bool* ok = nullptr) {
  CMeetingConfig c;
  c.strErrReport = "http://old/";
  // The marker 9 shows up in later expectations wherever a number was not read.
  c.dwSiteLicense = c.dwConfLicense = c.dwPanelist = c.dwEndTime = 9;
  const bool result = ParseMeetingConfig(xml, service, c);
  if (ok) *ok = result;
  return c;
}

TEST(MeetingConfigTest, EverySettingComesFromItsElement) {
  // The values are deliberately uneven: a CDATA address with a bare ampersand, a number after a
  // blank, one with a sign and trailing letter, and an end time of 2^32 + 1, which is stored as 1.
  const std::string xml =
      "<?xml version=\"1.0\"?><conf usernotify=\"false\"><chat><sensitiveWord>http://w.example/list.txt"
      "</sensitiveWord></chat><broadcast><errReportUrl><![CDATA[http://r.example/err?a=1&b=2]]></errReportUrl>"
      "</broadcast></conf><license site=\"100\" conf=\" 20\" panelist=\"+3x\"/><time end=\"4294967297\"/>"
      "<audio codec=\"3\"/>";
  bool ok = false;
  CMeetingConfig c = Parsed(xml, kPlain, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(c.bNotifyUser, 0);
  EXPECT_EQ(c.strKeyWordUrl, "http://w.example/list.txt");
  // The closing slash is not in the XML; the parser appends it.
  EXPECT_EQ(c.strErrReport, "http://r.example/err?a=1&b=2/");
  EXPECT_EQ(c.dwSiteLicense, 100u);
  EXPECT_EQ(c.dwConfLicense, 20u);
  EXPECT_EQ(c.dwPanelist, 3u);
  EXPECT_EQ(c.dwEndTime, 1u);  // the low 32 bits
  EXPECT_EQ(c.wAudioCodec, 3);
  EXPECT_EQ(c.dwConfFlag & 0x20u, 0u);
}

TEST(MeetingConfigTest, MissingAndOddPiecesLeaveTheirSettingsAlone) {
  struct Case {
    const char* name;
    const char* xml;
    uint8 notify;
    const char* report;
    uint32 site, end;
  };
  const Case cases[] = {
      {"no conf: notified, report kept, licence still read", "<license site=\"5\"/><time end=\"6\"/>", 1,
       "http://old/", 5, 6},
      {"upper-case FALSE notifies", "<conf usernotify=\"FALSE\"></conf>", 1, "http://old/", 9, 9},
      {"report with slash kept", "<conf><broadcast><errReportUrl>http://r/x/</errReportUrl></broadcast></conf>", 1,
       "http://r/x/", 9, 9},
      {"report without slash gets one", "<conf><broadcast><errReportUrl>http://r/x</errReportUrl></broadcast></conf>",
       1, "http://r/x/", 9, 9},
      {"empty report element empties it", "<conf><broadcast><errReportUrl/></broadcast></conf>", 1, "", 9, 9},
      {"broadcast without report empties it", "<conf><broadcast></broadcast></conf>", 1, "", 9, 9},
      {"time before the licence is not read", "<time end=\"7\"/><license site=\"5\"/>", 1, "http://old/", 5, 9},
      {"empty attribute leaves the field", "<license site=\"\"/>", 1, "http://old/", 9, 9},
      {"no digits give 0", "<license site=\"x1\"/>", 1, "http://old/", 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    CMeetingConfig out = Parsed(c.xml, kPlain, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out.bNotifyUser, c.notify);
    EXPECT_EQ(out.strErrReport, c.report);
    EXPECT_EQ(out.dwSiteLicense, c.site);
    EXPECT_EQ(out.dwEndTime, c.end);
  }
}

TEST(MeetingConfigTest, ASensitiveWordTagWithAttributesIsLoggedAndIgnored) {
  // Must exist before the parse, or the logged line would be missed.
  LogCapture log;
  CMeetingConfig c = Parsed("<conf><chat><sensitiveWord kind=\"a\">http://w/</sensitiveWord></chat></conf>");
  EXPECT_EQ(c.strKeyWordUrl, "");
  EXPECT_NE(log.Text().find("somethingwrong,strKeyURLXML="), std::string::npos);
}

TEST(MeetingConfigTest, TheFirstCodecIsKeptAndADifferentOneIsRefused) {
  // The codec is read only after a licence and its time element.
  const std::string head = "<license site=\"1\"/><time end=\"2\"/>";
  // Shared by all the parses below, since the codec stored by one decides whether the next is
  // accepted.
  CMeetingConfig c;
  EXPECT_TRUE(ParseMeetingConfig("<audio codec=\"3\"/>", kPlain, c));
  // Without the licence and time elements the codec is skipped, yet the parse still succeeds.
  EXPECT_EQ(c.wAudioCodec, 0);
  EXPECT_TRUE(ParseMeetingConfig(head + "<audio codec=\"3\"/>", kPlain, c));
  EXPECT_EQ(c.wAudioCodec, 3);
  EXPECT_TRUE(ParseMeetingConfig(head, kPlain, c));  // none named: accepted
  EXPECT_TRUE(ParseMeetingConfig(head + "<audio codec=\"3\"/>", kPlain, c));
  EXPECT_FALSE(ParseMeetingConfig(head + "<audio codec=\"5\"/>", kPlain, c));
  // The refused parse leaves the stored codec at 3 and does not take over 5.
  EXPECT_EQ(c.wAudioCodec, 3);
}

TEST(MeetingConfigTest, ServiceTypesThreeSevenAndEightMarkTheFlagsWhenALicenceIsGiven) {
  // Types 2 and 9 are the counterexamples that must leave the flag unset.
  for (uint32 type : {3u, 7u, 8u, 2u, 9u}) {
    SCOPED_TRACE(type);
    const bool marks = type == 3 || type == 7 || type == 8;
    EXPECT_EQ(Parsed("<license site=\"1\"/>", static_cast<ServiceType>(type)).dwConfFlag & 0x20u, marks ? 0x20u : 0u);
    // Without a licence element even types 3, 7 and 8 leave the flag unset.
    EXPECT_EQ(Parsed("<conf/>", static_cast<ServiceType>(type)).dwConfFlag & 0x20u, 0u);
  }
}

}  // namespace
}  // namespace corvane_test
