// The server's compressed question history: messages the test encodes, compressed by python's
// zlib, arrive as 0x508. The switch turns it off; a history whose announcement exceeds the cap
// or its data, whose compressed length exceeds its bytes, or that does not inflate, changes
// nothing; the replay stops at a message it does not read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/modules/qa/tests/qa_test_support.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

std::string Deflate(const std::string& raw) {
  std::string out;
  if (!RunPythonScript("import sys, zlib\nsys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read()))\n", raw, out))
    return "";
  return out;
}

std::string ZipMessage(const std::string& zipped, uint32_t announced, uint32_t zipLength) {
  return Wire().head(0x508).u32(announced).u32(zipLength).b + zipped;
}

std::string ZipMessage(const std::string& raw) {
  const std::string zipped = Deflate(raw);
  return ZipMessage(zipped, static_cast<uint32_t>(raw.size()), static_cast<uint32_t>(zipped.size()));
}

// Two questions, an answer to the first, a command on it and its publication.
std::string History() {
  QuestionFields second;
  second.serial = 18;
  second.id = "q-2";
  second.content = "How?";
  return QuestionBytes(QuestionFields()) + QuestionBytes(second) + AnswerBytes(QuestionFields(), AnswerFields()) +
         CommandBytes(2, 17, "q-1", 0, "") + AnswerBytes(QuestionFields(), AnswerFields(), 0x505);
}

const std::vector<std::string> kReplayed = {
    "task q0 q-1 #17 \"Why?\" pub0 push0 tag0 phase0 to0: answers same",
    "task q0 q-2 #18 \"How?\" pub0 push0 tag0 phase0 to0: answers same",
    "task q1 q-1 #17 \"Why?\" pub0 push0 tag0 phase0 to0: answers a-1=Because. same",
    "task q4 q-1 #17 \"Why?\" pub0 push1 tag0 phase0 to0: answers a-1=Because. same",
    "task q2 q-1 #17 \"Why?\" pub1 push1 tag0 phase0 to0: answers a-1=Because. same",
};

TEST_F(QaModuleTest, TheHistorySwitchAtOneDropsItAndAnyOtherValueReplaysInOrder) {
  Register();
  const std::string message = ZipMessage(History());
  ASSERT_GT(message.size(), 11u);
  LogCapture log;
  set_qa_history_off(1);
  Hear(message);
  EXPECT_TRUE(events.Lines().empty());
  EXPECT_TRUE(qa->Questions().empty());
  for (int off : {0, 2}) {
    set_qa_history_off(off);
    events.Clear();
    Hear(message);
    EXPECT_EQ(events.Lines(), kReplayed) << off;
  }
  EXPECT_EQ(log.Count("QaProcessAsync::OnMsgHandled: finished"), 2u);
  EXPECT_EQ(log.Count("_history_off = 1"), 1u);
}

TEST_F(QaModuleTest, AHistoryThatDoesNotFitItsAnnouncementOrItsBytesChangesNothing) {
  Register();
  const std::string raw = History();
  const std::string zipped = Deflate(raw);
  ASSERT_FALSE(zipped.empty());
  const uint32_t size = static_cast<uint32_t>(raw.size());
  const uint32_t zsize = static_cast<uint32_t>(zipped.size());
  LogCapture log;
  struct Case {
    std::string message;
    std::string warning;
  } cases[] = {
      {ZipMessage(zipped, 64u * 1024 * 1024 + 1, zsize), "above the cap of 67108864"},
      {ZipMessage(zipped, size - 1, zsize), "does not inflate into"},  // shorter than its data
      {ZipMessage(zipped, size, zsize + 1), "is not what came"},       // more than the bytes here
      {ZipMessage(zipped.substr(0, zsize / 2), size, zsize / 2), "does not inflate into"},
      {ZipMessage(std::string(40, 'x'), size, 40), "does not inflate into"},
  };
  for (const Case& c : cases) {
    log.Clear();
    Hear(c.message);
    EXPECT_EQ(log.Count(c.warning), 1u) << c.warning;
  }
  EXPECT_TRUE(events.Lines().empty());
  EXPECT_TRUE(qa->Questions().empty());
  // The cap is a setting.
  qa->SetHistoryCap(size - 1);
  Hear(ZipMessage(zipped, size, zsize));
  EXPECT_TRUE(qa->Questions().empty());
  qa->SetHistoryCap(size);
  Hear(ZipMessage(zipped, size, zsize));
  EXPECT_EQ(events.Lines(), kReplayed);
}

TEST_F(QaModuleTest, TheReplayStopsAtAMessageItDoesNotRead) {
  Register();
  const std::string first = QuestionBytes(QuestionFields());
  QuestionFields later;
  later.id = "q-2";
  const std::string notify = Wire().head(0x504).u32(1).b;
  struct Case {
    std::string raw;
    std::string warning;
  } cases[] = {
      {first + notify + QuestionBytes(later), "type 1284"},
      {first + Wire().head(0x506).b + QuestionBytes(later), "type 1286"},
      {first + Wire().head(0x777).u32(0).b + QuestionBytes(later), "type 1911"},
      {first + QuestionBytes(later).substr(0, 20), "type 1281"},  // cut short: does not decode
  };
  LogCapture log;
  for (const Case& c : cases) {
    events.Clear();
    log.Clear();
    Hear(ZipMessage(c.raw));
    EXPECT_EQ(events.Lines(), std::vector<std::string>{kReplayed[0]}) << c.warning;
    EXPECT_EQ(log.Count("replay stopped at offset " + std::to_string(first.size()) + ", " + c.warning), 1u) << c.warning;
    EXPECT_EQ(log.Count("finished"), 0u);
  }
}

}  // namespace
}  // namespace corvane_test
