// The questions-and-answers texts: the cleaning of received content, and the three XML texts,
// exact as TinyXML prints them (a "]]>" inside a text splits its CDATA section) and read back by
// xmllint and python's xml.etree.
#include <gtest/gtest.h>

#include <string>

#include "engine/modules/qa/qa_text.h"
#include "engine/modules/qa/tests/qa_test_support.h"

namespace corvane_test {
namespace {

// Checks received-content cleaning and the three XML builders against exact expected strings. The
// fixture below fills one question with two answers whose texts hold markup, quotes and a CDATA
// end mark. Each XML test compares the builder's bytes first, then passes them to two outside
// parsers, so both the layout and the meaning are pinned. In the cleaning test a CR LF pair and a
// single tab each come out as two spaces.
TEST(QaText, ReceivedContentLosesLineBreaksAndTabs) {
  EXPECT_EQ(CleanQaContent("a\r\nb\tc"), "a  b  c");
  EXPECT_EQ(CleanQaContent("\t\t"), "    ");
  std::string text = "aaa";
  // Each "a" becomes "aa" exactly once, so three letters give six. Searching the inserted text
  // again would find a new "a" every time and never end.
  StringReplaceAll(text, "a", "aa");  // the replacement is not searched again
  EXPECT_EQ(text, "aaaaaa");
}

class QaXmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    question.strId = "q-1";
    question.strContent = "Why & how?";
    question.strOwnerName = "Li \"Lee\"";
    // Cast to unsigned 64 bits, -2 is 2^64 - 2, the 18446744073709551614 expected in all three
    // texts.
    question.llOwnerId = -2;  // printed as its unsigned 64 bits
    question.dwTime = 1700000000;
    for (int i = 1; i <= 2; ++i) {
      auto* a = new CQaAnswer;
      a->strId = "a-" + std::to_string(i);
      // The second text holds "]]>", which would end a CDATA section early if it were written
      // unchanged.
      a->strContent = i == 1 ? "Because <so>." : "x]]>y";
      a->strOwnerName = "u9";
      a->llOwnerId = kHost;
      a->dwTime = 1700000100 + static_cast<DWORD>(i);
      question.answers.push_back(a);
    }
  }
  // Takes the XML and the view the parser should give of it. The xmllint check shows that the text
  // is well-formed, the etree check that escapes and split sections read back as the original
  // strings.
  static void ExpectReadable(const std::string& xml, const std::string& etree) {
    EXPECT_TRUE(XmlLintAccepts(xml)) << xml;
    EXPECT_EQ(EtreeView(xml), etree);
  }
  CQaQuestion question;
};

TEST_F(QaXmlTest, TheVoiceAnswerMarkCarriesTheQuestion) {
  const std::string xml = QaTagAudioXml(question);
  // The name contains double quotes, so TinyXML puts single quotes around that attribute and still
  // writes the inner ones as &quot;. The two answers held by the question do not appear in this
  // text.
  EXPECT_EQ(xml,
            "<module name=\"qa\">\n"
            "    <qa id=\"q-1\" cmd=\"tagAudio\">\n"
            "        <question uid=\"18446744073709551614\" time=\"1700000000\" name='Li &quot;Lee&quot;'>\n"
            "            <![CDATA[Why & how?]]>\n"
            "        </question>\n"
            "    </qa>\n"
            "</module>\n");
  ExpectReadable(xml,
                 "/module name=qa\n"
                 "/module/qa id=q-1 cmd=tagAudio\n"
                 "/module/qa/question uid=18446744073709551614 time=1700000000 name=Li \"Lee\"|Why & how?\n");
}

TEST_F(QaXmlTest, TheHighlightCarriesQuestionAndAnswersAndItsEndNothing) {
  const std::string xml = QaHighlightXml(question, true);
  // "x]]>y" is cut after "]]" into two adjacent CDATA sections, which a parser joins again, as the
  // etree view below shows.
  EXPECT_EQ(xml,
            "<module name=\"qa\">\n"
            "    <qa id=\"q-1\" cmd=\"highlight\">\n"
            "        <question uid=\"18446744073709551614\" time=\"1700000000\" name='Li &quot;Lee&quot;'>\n"
            "            <![CDATA[Why & how?]]>\n"
            "        </question>\n"
            "        <answer uid=\"9\" time=\"1700000101\" name=\"u9\">\n"
            "            <![CDATA[Because <so>.]]>\n"
            "        </answer>\n"
            "        <answer uid=\"9\" time=\"1700000102\" name=\"u9\">\n"
            "            <![CDATA[x]]]]><![CDATA[>y]]>\n"
            "        </answer>\n"
            "    </qa>\n"
            "</module>\n");
  ExpectReadable(xml,
                 "/module name=qa\n"
                 "/module/qa id=q-1 cmd=highlight\n"
                 "/module/qa/question uid=18446744073709551614 time=1700000000 name=Li \"Lee\"|Why & how?\n"
                 "/module/qa/answer uid=9 time=1700000101 name=u9|Because <so>.\n"
                 "/module/qa/answer uid=9 time=1700000102 name=u9|x]]>y\n");
  // With false, the same filled question yields only its id and the cancel command.
  const std::string end = QaHighlightXml(question, false);
  EXPECT_EQ(end, "<module name=\"qa\">\n    <qa id=\"q-1\" cmd=\"cancelHighlight\" />\n</module>\n");
  ExpectReadable(end, "/module name=qa\n/module/qa id=q-1 cmd=cancelHighlight\n");
}

TEST_F(QaXmlTest, TheReplyToTheWebServiceEscapesItsTexts) {
  // Only the answer passed in is written, not the whole list. Texts here are entity-escaped
  // instead of wrapped in CDATA.
  const std::string xml = QaReplyXml("8830021", question, *question.answers.front());
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
            "<webcast id=\"8830021\">\n"
            "    <question id=\"q-1\" time=\"1700000000\" uid=\"18446744073709551614\" uname='Li &quot;Lee&quot;'>\n"
            "        Why &amp; how?\n"
            "        <answer id=\"a-1\" time=\"1700000101\" uid=\"9\" uname=\"u9\">Because &lt;so&gt;.</answer>\n"
            "    </question>\n"
            "</webcast>\n");
  ExpectReadable(xml,
                 "/webcast id=8830021\n"
                 "/webcast/question id=q-1 time=1700000000 uid=18446744073709551614 uname=Li \"Lee\"|Why & how?\n"
                 "/webcast/question/answer id=a-1 time=1700000101 uid=9 uname=u9|Because <so>.\n");
}

}  // namespace
}  // namespace corvane_test
