// The vote XML documents: the exact text TinyXML's printer gives for the vote, result and submit
// streams, what outside parsers read in them, and how received streams are read and merged.
#include <regex>

#include "engine/modules/vote/tests/vote_test_support.h"

namespace corvane_test {
namespace {

class VoteStreamTest : public ::testing::Test {
 protected:
  // The streams name the local site, meeting and user, which come from this identity: 42, c77,
  // 5000000000 and, in submissions, Kim.
  void SetUp() override { SetLocalIdentity(); }
  // Both singletons outlive a test unless released, and the next test must not inherit this
  // identity.
  void TearDown() override {
    Singleton<Config>::release();
    Singleton<UserMgr>::release();
  }
  // A compulsory vote with a comment section, a question whose first and third options are
  // correct and a text question without any.
  static CVoteGroup Sample() {
    CVoteGroup g;
    g.strId = "v1";
    g.strSubject = "Lunch <today> & \"more\"";
    // The streams write this the other way round: bForce 1 becomes skip="false".
    g.bForce = 1;
    CVoteComment scale;
    scale.nType = 3;
    scale.strFirst = "bad";
    scale.strLast = "good";
    scale.strComment = "why";
    g.vecComment.push_back(scale);
    CVoteQuestion q;
    q.strId = "q1";
    q.strType = "multi";
    q.nScore = 5;
    q.strSubject = "Which?";
    for (int i = 1; i <= 3; ++i) {
      CVoteAnwser a;
      a.strId = "a" + std::to_string(i);
      a.strContent = "opt" + std::to_string(i);
      // Options 1 and 3 are correct, which the question's answer attribute lists as 1,3: places
      // counted from 1, not option ids.
      a.bCorrect = i != 2;
      q.vecAnswer.push_back(a);
    }
    g.vecQuestion.push_back(q);
    CVoteQuestion t;
    t.strId = "q2";
    t.strType = "text";
    t.strSubject = "Why?";
    g.vecQuestion.push_back(t);
    return g;
  }
};

TEST_F(VoteStreamTest, TheVoteStreamIsPrintedExactlyAndOutsideParsersReadItsValues) {
  CVoteGroup g = Sample();
  std::string xml;
  // The comparison covers indentation, attribute order and empty attributes, so a change in the
  // writer's layout shows here. Texts go into CDATA sections, which is why <today>, & and the
  // quotes stand unescaped.
  ASSERT_TRUE(encode_vote_stream(xml, {&g}, CVoteManager::ACTION_QUESTION));
  EXPECT_EQ(
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
      "<module name=\"vote\" siteid=\"42\" confid=\"c77\" userid=\"5000000000\" live=\"true\" ver=\"2\">\n"
      "    <command version=\"2\" id=\"v1\" type=\"question\" skip=\"false\" statistics=\"true\" timestamp=\"\">\n"
      "        <subject>\n"
      "            <![CDATA[Lunch <today> & \"more\"]]>\n"
      "        </subject>\n"
      "        <comment type=\"3\">\n"
      "            <scale first=\"bad\" last=\"good\" comment=\"why\" />\n"
      "        </comment>\n"
      "        <question id=\"q1\" type=\"multi\" score=\"5\" answer=\"1,3\">\n"
      "            <subject>\n"
      "                <![CDATA[Which?]]>\n"
      "            </subject>\n"
      "            <item id=\"a1\" correct=\"true\">\n"
      "                <![CDATA[opt1]]>\n"
      "            </item>\n"
      "            <item id=\"a2\" correct=\"false\">\n"
      "                <![CDATA[opt2]]>\n"
      "            </item>\n"
      "            <item id=\"a3\" correct=\"true\">\n"
      "                <![CDATA[opt3]]>\n"
      "            </item>\n"
      "        </question>\n"
      "        <question id=\"q2\" type=\"text\" score=\"0\" answer=\"\">\n"
      "            <subject>\n"
      "                <![CDATA[Why?]]>\n"
      "            </subject>\n"
      "        </question>\n"
      "    </command>\n"
      "</module>\n",
      xml);
  // The printer puts a CDATA section on a line of its own, so the value arrives with line breaks
  // and spaces around it; strip() takes them off before comparing.
  ExpectOutsideParsersAccept(xml,
                             "c = root.find('command')\n"
                             "assert list(root.attrib) == ['name', 'siteid', 'confid', 'userid', 'live', 'ver']\n"
                             "assert c.find('subject').text.strip() == 'Lunch <today> & \"more\"'\n"
                             "qs = c.findall('question')\n"
                             "assert [q.get('answer') for q in qs] == ['1,3', '']\n"
                             "assert [i.text.strip() for i in qs[0].findall('item')] == ['opt1', 'opt2', 'opt3']\n"
                             "print('ok')");
}

TEST_F(VoteStreamTest, AStreamOfTwoVotesHasTwoModulesAndAnEmptyOneOnlyTheDeclaration) {
  CVoteGroup a = Sample(), b = Sample();
  b.strId = "v2";
  std::string xml;
  encode_vote_stream(xml, {&a, &b}, CVoteManager::ACTION_QUESTION);
  // Two votes make two top-level modules, which is not one XML document. The last argument is true
  // for such a stream, and the script then finds the modules below a common root.
  ExpectOutsideParsersAccept(
      xml, "assert [m.find('command').get('id') for m in root.findall('module')] == ['v1', 'v2']\nprint('ok')",
      true);
  // xml still holds the previous stream here; the encoder replaces it and does not append.
  encode_vote_stream(xml, {}, CVoteManager::ACTION_QUESTION);
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n", xml);
}

TEST_F(VoteStreamTest, ATextHoldingTheCdataEndIsWrittenAsCharacterDataAndReadsBackTheSame) {
  CVoteGroup g = Sample();
  // Inside a CDATA section the first ]]> would end it and the rest would become a real item.
  // Written as escaped character data instead, the subject adds no element: the question keeps its
  // 3 options and the command has no item of its own.
  g.strSubject = "a]]><item id=\"x\" correct=\"true\">forged</item><![CDATA[";
  std::string xml;
  encode_vote_stream(xml, {&g}, CVoteManager::ACTION_QUESTION);
  ExpectOutsideParsersAccept(xml, "assert len(root.find('command').findall('question')[0].findall('item')) == 3\n"
                                  "assert root.find('command').find('item') is None\nprint('ok')");
  std::list<CVoteGroup*> read;
  decode_vote_stream(read, xml, 0);
  ASSERT_EQ(1u, read.size());
  EXPECT_EQ(g.strSubject, read.front()->strSubject);
  EXPECT_EQ(3u, read.front()->vecQuestion[0].vecAnswer.size());
  // decode_vote_stream fills the list with allocated groups, and the caller must delete them.
  for (CVoteGroup* r : read) delete r;
}

TEST_F(VoteStreamTest, TheResultStreamCarriesCountsRankAndOptionallyTheUsers) {
  CVoteGroup g = Sample();
  g.strRank = "r1";
  // The totals come from these user lists, as no nTotal is set: 2 for the vote, 1 for q1, 2 for a3
  // and 0 for the other options.
  g.vecUser = {7, 8};
  g.vecQuestion[0].vecUser = {7};
  g.vecQuestion[0].vecAnswer[2].vecUser = {7, 5000000000};
  g.vecQuestion.pop_back();
  std::string xml = "untouched";
  // A null vote, or an action this stream does not take, returns false before the output is
  // touched.
  EXPECT_FALSE(encode_result_stream(xml, nullptr, CVoteManager::ACTION_PUBLISH, 0));
  EXPECT_FALSE(encode_result_stream(xml, &g, CVoteManager::ACTION_SUBMIT, 0));
  EXPECT_EQ("untouched", xml);
  // The last argument 1 writes the user elements under their option; 0, as further down, leaves
  // them out.
  ASSERT_TRUE(encode_result_stream(xml, &g, CVoteManager::ACTION_PUBLISH, 1));
  EXPECT_EQ(
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
      "<module name=\"vote\" siteid=\"42\" confid=\"c77\" userid=\"5000000000\" live=\"true\" ver=\"2\">\n"
      "    <command id=\"v1\" type=\"publish\" rank=\"r1\" skip=\"false\" statistics=\"true\" total=\"2\" "
      "timestamp=\"\">\n"
      "        <subject>\n"
      "            <![CDATA[Lunch <today> & \"more\"]]>\n"
      "        </subject>\n"
      "        <question id=\"q1\" type=\"multi\" total=\"1\" score=\"5\" answer=\"1,3\">\n"
      "            <subject>\n"
      "                <![CDATA[Which?]]>\n"
      "            </subject>\n"
      "            <item id=\"a1\" total=\"0\" correct=\"true\">\n"
      "                <![CDATA[opt1]]>\n"
      "            </item>\n"
      "            <item id=\"a2\" total=\"0\" correct=\"false\">\n"
      "                <![CDATA[opt2]]>\n"
      "            </item>\n"
      "            <item id=\"a3\" total=\"2\" correct=\"true\">\n"
      "                <![CDATA[opt3]]>\n"
      "                <user id=\"7\" />\n"
      "                <user id=\"5000000000\" />\n"
      "            </item>\n"
      "        </question>\n"
      "    </command>\n"
      "</module>\n",
      xml);
  ExpectOutsideParsersAccept(xml, "c = root.find('command')\n"
                                  "assert list(c.attrib) == ['id', 'type', 'rank', 'skip', 'statistics', 'total', "
                                  "'timestamp']\n"
                                  "assert c.get('total') == '2'\nprint('ok')");
  ASSERT_TRUE(encode_result_stream(xml, &g, CVoteManager::ACTION_QUESTION, 0));
  EXPECT_NE(std::string::npos, xml.find("<command id=\"v1\" type=\"question\" skip="));
  EXPECT_EQ(std::string::npos, xml.find("<user"));
}

TEST_F(VoteStreamTest, TheSubmitStreamListsChosenOptionsAndTextAnswersOnly) {
  CVoteGroup g = Sample();
  std::string xml = "untouched";
  EXPECT_FALSE(encode_submit_stream(xml, CVoteManager::ACTION_SUBMIT, &g));  // nothing chosen
  EXPECT_FALSE(encode_submit_stream(xml, CVoteManager::ACTION_PUBLISH, &g));
  EXPECT_EQ("untouched", xml);
  // Choices are read from the vote itself: bSelected for options and strText for text questions.
  // idx counts from 0, so a2 gets 1 and a3 gets 2, while the answer text of q2 goes out as an item
  // with idx 0 and no id.
  g.vecQuestion[0].vecAnswer[1].bSelected = 1;
  g.vecQuestion[0].vecAnswer[2].bSelected = 1;
  g.vecQuestion[1].strText = "because";
  CVoteQuestion odd;  // a type that is never sent
  odd.strId = "q3";
  odd.strType = "Single";
  // The option is chosen, so nothing but the type can keep q3 out of the stream.
  odd.vecAnswer.resize(1);
  odd.vecAnswer[0].bSelected = 1;
  g.vecQuestion.push_back(odd);
  ASSERT_TRUE(encode_submit_stream(xml, CVoteManager::ACTION_SUBMIT, &g));
  EXPECT_EQ(
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
      "<module name=\"vote\" siteid=\"42\" confid=\"c77\" userid=\"5000000000\" live=\"true\" username=\"Kim\" "
      "ver=\"2\">\n"
      "    <command id=\"v1\" type=\"submit\" userid=\"5000000000\">\n"
      "        <question id=\"q1\" score=\"5\">\n"
      "            <item id=\"a2\" idx=\"1\" />\n"
      "            <item id=\"a3\" idx=\"2\" />\n"
      "        </question>\n"
      "        <question id=\"q2\" score=\"0\">\n"
      "            <item idx=\"0\">\n"
      "                <![CDATA[because]]>\n"
      "            </item>\n"
      "        </question>\n"
      "    </command>\n"
      "</module>\n",
      xml);
  ExpectOutsideParsersAccept(xml, "assert [q.get('id') for q in root.iter('question')] == ['q1', 'q2']\nprint('ok')");
}

TEST_F(VoteStreamTest, ReadingAStreamKeepsTheRulesOfEachAttribute) {
  // Of the module names, survey and vote are read and other is not; of the command types, simple
  // and question are read and publish is not. That leaves s1 and v2.
  const std::string xml =
      "<module name=\"survey\"><command type=\"simple\" id=\"s1\" skip=\"TRUE\" statistics=\"true\">"
      "<subject>S</subject>"
      "<comment type=\"2\"><scale first=\"f\" last=\"l\" comment=\"c\"/></comment>"
      "<comment><scale first=\"x\"/></comment><comment type=\"4\"><scale first=\"y\"/></comment>"
      "<question id=\"q1\" type=\"single\" score=\"3\" total=\"9\" answer=\"2\">"
      "<subject>Q</subject>"
      "<item id=\"a1\" correct=\"true\" total=\"4\">one<user id=\"7\"/><user id=\"18446744073709551615\"/></item>"
      "<item id=\"a2\" correct=\"yes\">two</item>"
      "<item id=\"a3\"></item>"
      "<item id=\"a1\">again</item>"
      "</question><question id=\"q1\" type=\"multi\"/></command>"
      "<command type=\"publish\" id=\"skipped\"/></module>"
      "<module name=\"other\"><command type=\"question\" id=\"o\"/></module>"
      "<module name=\"vote\"><command type=\"question\" id=\"v2\"/></module>";
  std::list<CVoteGroup*> read;
  ASSERT_TRUE(decode_vote_stream(read, xml, 0));
  ASSERT_EQ(2u, read.size());
  const CVoteGroup& s = *read.front();
  EXPECT_EQ("s1", s.strId);
  // A skip value that is not exactly true sets bForce, while a missing skip leaves it 0, as v2
  // shows below.
  EXPECT_EQ(1, s.bForce);          // "TRUE" is not "true"
  EXPECT_EQ(0, s.bNoStatistics);
  EXPECT_EQ("S", s.strSubject);
  // The scale with type 4 stands behind the untyped comment and so is not reached.
  ASSERT_EQ(1u, s.vecComment.size());  // the comment without a type ends the scales
  EXPECT_EQ(2, s.vecComment[0].nType);
  ASSERT_EQ(1u, s.vecQuestion.size());  // the second q1 is dropped
  const CVoteQuestion& q = s.vecQuestion[0];
  EXPECT_EQ(3, q.nScore);
  EXPECT_EQ(9, q.nTotal);
  ASSERT_EQ(2u, q.vecAnswer.size());  // no text, and a used id, are dropped
  // Correctness is taken from the item's own attribute and needs the exact word true. The
  // question's answer="2" does not make a2 correct, and neither does yes.
  EXPECT_EQ(1, q.vecAnswer[0].bCorrect);
  EXPECT_EQ(0, q.vecAnswer[1].bCorrect);
  EXPECT_EQ(4, q.vecAnswer[0].nTotal);
  // The second id is 2^64 - 1, which in a signed 64-bit number is -1. Users found under an option
  // are also collected for the vote as a whole, so s.vecUser holds the same two.
  EXPECT_EQ((std::vector<LONGLONG>{7, -1}), q.vecAnswer[0].vecUser);
  EXPECT_EQ((std::vector<LONGLONG>{7, -1}), s.vecUser);
  EXPECT_EQ(0, read.back()->bForce);  // no "skip": clear
  EXPECT_TRUE(read.back()->vecQuestion.empty());
  for (CVoteGroup* g : read) delete g;
  read.clear();

  for (const char* bad : {"", "<module name=\"vote\"><command", "not xml", "<other/>"}) {
    // Success is returned even for text that yields nothing, so a caller has to look at the list.
    EXPECT_TRUE(decode_vote_stream(read, bad, 0));
    EXPECT_TRUE(read.empty()) << bad;
  }
}

// Multi-byte characters read and print back unchanged; a malformed sequence, which the parser
// would step over together with the quote behind it, makes the text one that does not parse.
TEST_F(VoteStreamTest, OnlyWellFormedUtf8IsReadAndItPrintsBackUnchanged) {
  CVoteGroup g = Sample();
  g.strSubject = "Gr\xC3\xBC\xC3\x9F \xED\x95\x9C \xF0\x9F\x98\x80";
  g.vecQuestion[0].strId = "q\xE4\xB8\xAD";
  std::string xml;
  encode_vote_stream(xml, {&g}, CVoteManager::ACTION_QUESTION);
  std::list<CVoteGroup*> read;
  decode_vote_stream(read, xml, 0);
  ASSERT_EQ(1u, read.size());
  EXPECT_EQ(g.strSubject, read.front()->strSubject);
  EXPECT_EQ(g.vecQuestion[0].strId, read.front()->vecQuestion[0].strId);
  std::string again;
  // Encoding what was read gives the same text, which holds because the ids were kept (last decode
  // argument 0) and the local identity did not change.
  encode_vote_stream(again, read, CVoteManager::ACTION_QUESTION);
  EXPECT_EQ(xml, again);
  for (CVoteGroup* r : read) delete r;
  read.clear();
  // E4 opens a three-byte character but is followed by the quote and a slash; A2 is a continuation
  // byte with nothing to continue.
  for (const char* bad : {"<module name=\"vote\"><command type=\"question\" id=\"v\xE4\"/></module>",
                          "<module name=\"vote\"><command type=\"question\" id=\"v\xA2\"/></module>"}) {
    decode_vote_stream(read, bad, 0);
    EXPECT_TRUE(read.empty()) << bad;
  }
}

TEST_F(VoteStreamTest, FreshIdsReplaceVoteAndQuestionIdsButKeepOptionIds) {
  CVoteGroup g = Sample();
  std::string xml;
  encode_vote_stream(xml, {&g}, CVoteManager::ACTION_QUESTION);
  std::list<CVoteGroup*> read;
  // The last argument 1 asks for fresh ids; the tests above pass 0 to keep those in the text.
  decode_vote_stream(read, xml, 1);
  ASSERT_EQ(1u, read.size());
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(read.front()->strId, uuid)) << read.front()->strId;
  EXPECT_TRUE(std::regex_match(read.front()->vecQuestion[0].strId, uuid));
  EXPECT_NE(read.front()->vecQuestion[0].strId, read.front()->vecQuestion[1].strId);
  EXPECT_EQ("a1", read.front()->vecQuestion[0].vecAnswer[0].strId);
  for (CVoteGroup* r : read) delete r;
}

TEST_F(VoteStreamTest, SubmissionsCountOncePerUserAndOnlyForHeldVotes) {
  CVoteGroup held = Sample();
  // The list points at held itself, so submissions change it in place.
  std::list<CVoteGroup*> groups{&held};
  // Builds a submission with one valid option, a2, next to an unknown option zz and an unknown
  // question nope; these are passed over without spoiling the valid one. a1 stands under nope, so
  // it must not count for q1. A null user leaves the userid attribute out.
  auto submit = [](const char* user, const char* vote, const char* name = "vote") {
    return std::string("<module name=\"") + name + "\"><command type=\"submit\" id=\"" + vote + "\"" +
           (user ? std::string(" userid=\"") + user + "\"" : std::string()) +
           "><question id=\"q1\"><item id=\"a2\" total=\"6\"/><item id=\"zz\"/></question>"
           "<question id=\"nope\"><item id=\"a1\"/></question></command></module>";
  };
  decode_submit_and_update(groups, submit("7", "v1"), 0);
  decode_submit_and_update(groups, submit("7", "v1"), 0);         // the first one counts
  decode_submit_and_update(groups, submit("8", "other"), 0);      // not held
  decode_submit_and_update(groups, submit(nullptr, "v1"), 0);     // user 0
  decode_submit_and_update(groups, submit("8", "v1", "survey"), 0);  // only "vote"
  EXPECT_EQ((std::vector<LONGLONG>{7}), held.vecUser);
  EXPECT_EQ((std::vector<LONGLONG>{7}), held.vecQuestion[0].vecUser);
  EXPECT_EQ((std::vector<LONGLONG>{7}), held.vecQuestion[0].vecAnswer[1].vecUser);
  // The item's total is taken over as 6; it is not a count of the users, of whom there is one.
  EXPECT_EQ(6, held.vecQuestion[0].vecAnswer[1].nTotal);
  EXPECT_TRUE(held.vecQuestion[0].vecAnswer[0].vecUser.empty());
  // A submitter the session names stands for whatever the text says.
  decode_submit_and_update(groups, submit("7", "v1"), 9);
  // The text names 7, who has already been counted; with the session's 9 in its place this is a
  // new submitter.
  EXPECT_EQ((std::vector<LONGLONG>{7, 9}), held.vecUser);
}

TEST(VoteManagerTest, AddFillsEmptyIdsAndAnEditKeepsTheHeldStateFlags) {
  CVoteManager model;
  CVoteGroup g;
  g.vecQuestion.resize(1);
  g.vecQuestion[0].vecAnswer.resize(2);
  // Add writes the missing ids into the caller's own g, questions and options included, and holds
  // a separate copy, so later changes to g do not reach the model.
  model.Add(&g);
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(g.strId, uuid)) << g.strId;
  EXPECT_TRUE(std::regex_match(g.vecQuestion[0].strId, uuid));
  EXPECT_NE(g.vecQuestion[0].vecAnswer[0].strId, g.vecQuestion[0].vecAnswer[1].strId);
  CVoteGroup* held = model.Query(g.strId);
  ASSERT_NE(nullptr, held);
  ASSERT_NE(&g, held);
  held->bPublished = held->bDeadline = 1;
  CVoteGroup edit;
  edit.strId = g.strId;
  edit.strSubject = "new";
  edit.bForce = 1;
  edit.bResultPublished = 1;
  model.Add(&edit);
  // The edit overwrites the held object rather than replacing it, so a pointer from Query stays
  // good across an Add of the same id. Subject, questions and bForce come from the edit; the three
  // state flags do not.
  EXPECT_EQ(held, model.Query(g.strId));
  EXPECT_EQ("new", held->strSubject);
  EXPECT_TRUE(held->vecQuestion.empty());
  EXPECT_EQ(1, held->bForce);
  EXPECT_EQ(1, held->bPublished);
  EXPECT_EQ(1, held->bDeadline);
  EXPECT_EQ(0, held->bResultPublished);
  EXPECT_FALSE(CVoteManager::Group_IsExistUser(&edit, 7));
  model.Del(g.strId);
  EXPECT_EQ(nullptr, model.Query(g.strId));
}

}  // namespace
}  // namespace corvane_test
