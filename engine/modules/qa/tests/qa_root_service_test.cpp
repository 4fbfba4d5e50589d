// The test conference server's root server of the session against the module: a question an
// attendee sent comes back numbered, and the history it answers a report with replays in the
// module as it happened, the questions above the reported serial only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/modules/qa/tests/qa_test_support.h"
#include "tools/test_conference_server/qa_root_service.h"

namespace corvane_test {
namespace {

TEST_F(QaModuleTest, TheRootServerNumbersQuestionsAndAnswersAReportWithTheNewerHistory) {
  Register();
  QaRootService root;
  QuestionFields asked;
  asked.serial = 0xFFFFFFFF;
  const std::string first = root.Number(QuestionBytes(asked));
  asked.id = "q-2";
  const std::string second = root.Number(QuestionBytes(asked));
  EXPECT_EQ(root.Number(CommandBytes(2, 1, "q-1", 0, "")), "");  // no question
  asked.id = "q-1";
  asked.serial = 1;
  EXPECT_EQ(first, QuestionBytes(asked));
  Hear(first);
  Hear(second);
  QuestionFields held = asked;
  const std::string answer = AnswerBytes(held, AnswerFields());
  root.Seen(answer);
  root.Seen(CommandBytes(2, 1, "q-1", 0, ""));
  root.Seen(QuestionBytes(held));  // a question on the channel is not the server's: not kept
  EXPECT_EQ(root.m_requests, (std::vector<std::string>{"question 1", "question 2"}));

  // A late joiner holding nothing replays both questions, the answer and the command.
  Singleton<ModuleQa>::release();
  qa = Singleton<ModuleQa>::instance();
  ASSERT_TRUE(qa->Init(&session, nullptr, nullptr));
  Register();
  Hear(root.History(0));
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{
                                "task q0 q-1 #1 \"Why?\" pub0 push0 tag0 phase0 to0: answers same",
                                "task q0 q-2 #2 \"Why?\" pub0 push0 tag0 phase0 to0: answers same",
                                "task q1 q-1 #1 \"Why?\" pub0 push0 tag0 phase0 to0: answers a-1=Because. same",
                                "task q4 q-1 #1 \"Why?\" pub0 push1 tag0 phase0 to0: answers a-1=Because. same",
                            }));
  // One that holds serial 1 gets only the second question.
  events.Clear();
  Hear(root.History(1));
  EXPECT_EQ(events.Lines(),
            std::vector<std::string>{"task q0 q-2 #2 \"Why?\" pub0 push0 tag0 phase0 to0: answers same"});
}

}  // namespace
}  // namespace corvane_test
