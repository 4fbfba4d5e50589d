// The converter's media-item and vote conversions, both ways.
#include <gtest/gtest.h>

#include "app/bridge/yw_converter.h"
#include "app/bridge/yw_investigation.h"
#include "app/records/yw_liveod_item.h"
#include "engine/include/liveod_item.h"
#include "engine/include/vote_records.h"

namespace {

TEST(BridgeConverter, MediaItemsGoToTheEngineAndBackKeepingKindIdNameCountAndTimes) {
  for (int kind : {0, 1, 2, 3}) {
    SCOPED_TRACE(kind);
    YWLiveodItem item;
    item.type = kind;
    item.strID = QStringLiteral("m1");
    item.strName = QStringLiteral("Lied");
    item.strUrl = QStringLiteral("http://dropped");
    item.nPlayTimes = -1;
    item.dwCurrentTime = 4000000000u;
    item.dwTotalTime = (uint64_t{1} << 32) + 7;  // narrowed to 32 bits
    const std::unique_ptr<LiveodItem> engine = YWConverter::convertFromYWLiveodItem(&item);
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->totalTime, 7u);
    const YWLiveodItemPtr back = YWConverter::convertFromLiveodItem(engine.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, kind);
    EXPECT_EQ(back->bLocalFile, kind == 1);
    EXPECT_EQ(back->strID, QStringLiteral("m1"));
    EXPECT_EQ(back->strName, QStringLiteral("Lied"));
    EXPECT_TRUE(back->strUrl.isNull());
    EXPECT_EQ(back->nPlayTimes, -1);
    EXPECT_EQ(back->dwCurrentTime, 4000000000u);
    EXPECT_EQ(back->dwTotalTime, 7u);
    EXPECT_EQ(back->lodState, 0);
  }
  // Names are cut at a zero byte on the way to the engine.
  YWLiveodItem item;
  item.strName = QString::fromUtf8("a\0b", 3);
  EXPECT_EQ(YWConverter::convertFromYWLiveodItem(&item)->name, "a");
  EXPECT_EQ(YWConverter::convertFromLiveodItem(nullptr), nullptr);
  EXPECT_EQ(YWConverter::convertFromYWLiveodItem(nullptr), nullptr);
}

TEST(BridgeConverter, VoteGroupsCarryTheirFlagsQuestionsAndUsersInTheEnginesOrder) {
  CVoteGroup group;
  group.strId = "v1";
  group.strSubject = "Lunch";
  group.llOwner = -3;
  group.bForce = 1;
  group.bDeadline = 1;
  group.vecUser = {9, 4, 9007199254740993LL};
  CVoteQuestion choice;
  choice.strId = "q1";
  choice.strSubject = "Where?";
  choice.strType = "multi";
  choice.nScore = 5;
  choice.nTotal = 2;
  choice.vecUser = {4};
  CVoteAnwser yes;
  yes.strId = "o1";
  yes.strContent = std::string("\xC3\x28", 2);  // no UTF-8: the content is nil, the rest as usual
  yes.bCorrect = 1;
  yes.nTotal = -1;                              // an unsigned 32-bit count
  yes.vecUser = {4, 9};
  CVoteAnwser no;
  no.strId = "o2";
  no.bSelected = 1;
  choice.vecAnswer = {yes, no};
  CVoteQuestion essay;
  essay.strId = "q2";
  essay.strType = "text";
  essay.strText = "";
  group.vecQuestion = {choice, essay};

  const YWInvestigationPtr vote = YWConverter::convertFromVoteGroup(&group);
  ASSERT_TRUE(vote);
  EXPECT_EQ(vote->ID, QStringLiteral("v1"));
  EXPECT_EQ(vote->theme, QStringLiteral("Lunch"));
  EXPECT_EQ(vote->ownerID, -3);
  EXPECT_TRUE(vote->isForce);
  EXPECT_FALSE(vote->isPublished);
  EXPECT_FALSE(vote->isResultPublished);
  EXPECT_TRUE(vote->hasTerminated);
  EXPECT_EQ(vote->users, (QList<int64_t>{9, 4, 9007199254740993LL}));
  ASSERT_EQ(vote->questions.size(), 2);
  const YWInvestigationQuestionPtr& q1 = vote->questions[0];
  EXPECT_EQ(q1->ID, QStringLiteral("q1"));
  EXPECT_EQ(q1->content, QStringLiteral("Where?"));
  EXPECT_EQ(q1->questionType, 1u);
  EXPECT_EQ(q1->score, 5u);
  EXPECT_EQ(q1->totalSumOfUsers, 2u);
  EXPECT_EQ(q1->users, QList<int64_t>{4});
  ASSERT_EQ(q1->options.size(), 2);
  EXPECT_EQ(q1->options[0]->ID, QStringLiteral("o1"));
  EXPECT_TRUE(q1->options[0]->content.isNull());
  EXPECT_TRUE(q1->options[0]->isCorrectItem);
  EXPECT_FALSE(q1->options[0]->isSelected);
  EXPECT_EQ(q1->options[0]->totalSumOfUsers, 4294967295u);
  EXPECT_EQ(q1->options[0]->users, (QList<int64_t>{4, 9}));
  EXPECT_TRUE(q1->options[1]->isSelected);
  const YWInvestigationQuestionPtr& q2 = vote->questions[1];
  EXPECT_EQ(q2->questionType, 2u);
  EXPECT_FALSE(q2->essayAnswer.isNull());
  EXPECT_TRUE(q2->essayAnswer.isEmpty());
  EXPECT_TRUE(q2->options.isEmpty());
  EXPECT_TRUE(q2->users.isEmpty());

  // Published only: each flag lands on its own field.
  CVoteGroup published;
  published.bPublished = 1;
  published.bResultPublished = 1;
  const YWInvestigationPtr other = YWConverter::convertFromVoteGroup(&published);
  EXPECT_FALSE(other->isForce);
  EXPECT_TRUE(other->isPublished);
  EXPECT_TRUE(other->isResultPublished);
  EXPECT_FALSE(other->hasTerminated);
  EXPECT_TRUE(other->users.isEmpty());
  EXPECT_EQ(YWConverter::convertFromVoteGroup(nullptr), nullptr);
}

TEST(BridgeConverter, OnlyTheExactTypeTextsHaveTheirCodesEitherWay) {
  const std::pair<const char*, uint64_t> fromEngine[] = {
      {"single", 0}, {"multi", 1}, {"text", 2}, {"Single", 0}, {"single ", 0}, {"Multi", 0}, {"", 0}};
  for (const auto& [type, code] : fromEngine) {
    CVoteQuestion question;
    question.strType = type;
    EXPECT_EQ(YWConverter::convertFromVoteQuestion(question)->questionType, code) << type;
  }
  const std::pair<uint64_t, const char*> toEngine[] = {{0, "single"}, {1, "multi"}, {2, "text"}, {5, ""}};
  for (const auto& [code, type] : toEngine) {
    YWInvestigationQuestion question;
    question.questionType = code;
    EXPECT_EQ(YWConverter::convertFromInvestigationQuestion(&question).strType, type) << code;
  }
}

TEST(BridgeConverter, ApplicationVotesGoToTheEngineWithTheirCountsCutTo32Bits) {
  auto option = std::make_shared<YWInvestigationOption>();
  option->ID = QStringLiteral("o1");
  option->content = QStringLiteral("Yes");
  option->isSelected = true;
  option->totalSumOfUsers = (uint64_t{1} << 32) + 1;
  option->users = {7};
  auto question = std::make_shared<YWInvestigationQuestion>();
  question->ID = QStringLiteral("q1");
  question->questionType = 1;
  question->score = (uint64_t{1} << 32) + 3;
  question->totalSumOfUsers = 6;
  question->options = {option};
  YWInvestigation vote;
  vote.ID = QStringLiteral("v1");
  vote.theme = QStringLiteral("Lunch");
  vote.ownerID = 8;
  vote.isForce = true;
  vote.isResultPublished = true;
  vote.users = {7, 8};
  vote.questions = {question};

  const CVoteGroup group = YWConverter::convertFromInvestigation(&vote);
  EXPECT_EQ(group.strId, "v1");
  EXPECT_EQ(group.strSubject, "Lunch");
  EXPECT_EQ(group.llOwner, 8);
  EXPECT_EQ(std::vector<int>({group.bForce, group.bPublished, group.bDeadline, group.bResultPublished}),
            std::vector<int>({1, 0, 0, 1}));
  EXPECT_EQ(group.vecUser, (std::vector<LONGLONG>{7, 8}));
  ASSERT_EQ(group.vecQuestion.size(), 1u);
  const CVoteQuestion& q = group.vecQuestion[0];
  EXPECT_EQ(q.strId, "q1");
  EXPECT_EQ(q.strType, "multi");
  EXPECT_EQ(q.nScore, 3);
  EXPECT_EQ(q.nTotal, 6);
  EXPECT_TRUE(q.strSubject.empty());  // a nil text is the empty one
  ASSERT_EQ(q.vecAnswer.size(), 1u);
  EXPECT_EQ(q.vecAnswer[0].strContent, "Yes");
  EXPECT_EQ(q.vecAnswer[0].nTotal, 1);
  EXPECT_EQ(q.vecAnswer[0].bSelected, 1);
  EXPECT_EQ(q.vecAnswer[0].vecUser, std::vector<LONGLONG>{7});

  // The local user's answers, both ways; a nil text is the empty one.
  YWInvestigationMyAnswer mine;
  mine.questionID = QStringLiteral("q2");
  mine.essayAnswer = QStringLiteral("soup");
  const CVoteResultItem item = YWConverter::convertFromInvestigationMyAnswer(&mine);
  EXPECT_EQ(item.strQuestionId, "q2");
  EXPECT_EQ(item.strAnswerId, "");
  EXPECT_EQ(item.strText, "soup");
  const YWInvestigationMyAnswerPtr back = YWConverter::convertFromVoteResultItem(item);
  EXPECT_EQ(back->questionID, QStringLiteral("q2"));
  EXPECT_EQ(back->optionID, QStringLiteral(""));
  EXPECT_EQ(back->essayAnswer, QStringLiteral("soup"));
}

}  // namespace
