// The questions-and-answers messages against bytes written out field by field: every type
// encodes to them and decodes from them, a short message fails, and the history message never
// takes a compressed length beyond the bytes that came.
#include <gtest/gtest.h>

#include <string>

#include "engine/modules/qa/qa_pdu.h"
#include "engine/modules/qa/tests/qa_test_support.h"

namespace corvane_test {
namespace {

// A byte literal with its zero bytes.
template <size_t N>
std::string B(const char (&bytes)[N]) {
  // N counts the literal's terminating zero, so N - 1 drops it, and the explicit length keeps zero
  // bytes inside. A hex escape swallows every hex digit after it, so text starting with 0-9 or a-f
  // in either case needs a split literal: "\x00" "Because", not "\x00Because".
  return std::string(bytes, N - 1);
}

template <class Pdu>
std::string Encoded(Pdu& pdu) {
  // The bytes are copied out before the package is destroyed. A null package gives a text that
  // matches no expected message, so a failed encode shows up as a readable mismatch.
  CDataPackage* pkg = EncodeQaPdu(pdu);
  if (!pkg) return "(did not encode)";
  std::string bytes = pkg->FlattenPackage();
  pkg->DestroyPackage();
  return bytes;
}

template <class Pdu>
bool Decode(Pdu& pdu, const std::string& bytes) {
  // DONT_DELETE leaves the buffer with the string, which outlives the package here.
  CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
  return pdu.decode(pkg) != 0;
}

QaQuestionBody Body(const QuestionFields& f) {
  QaQuestionBody q;
  q.serial = f.serial;
  q.id = f.id;
  q.content = f.content;
  q.ownerId = f.owner;
  q.meetingUserId = f.meetingUser;
  q.pushed = f.pushed;
  q.ownerName = f.name;
  q.time = f.time;
  q.published = f.published;
  q.taggedAudio = f.tagged;
  q.assigneeId = f.assignee;
  q.assigneeName = f.assigneeName;
  return q;
}

// The bytes within the serial and within the owner id all differ, so a wrong byte order shows:
// 0x01020304 must appear as 04 03 02 01.
QuestionFields Sample() {
  QuestionFields f;
  f.serial = 0x01020304;
  f.owner = 0x1122334455667788;
  f.pushed = 1;
  f.published = 1;
  f.tagged = 5;
  f.assignee = kPanelist;
  f.assigneeName = "Pat";
  return f;
}

TEST(QaPdu, QuestionAnswerAndPublicationMatchTheirBytesBothWays) {
  const QuestionFields f = Sample();
  const AnswerFields af;
  // After the type (01 05 for 0x501) and the serial, each text has a 16-bit count before it, as 03
  // 00 before q-1. User ids take eight bytes, the meeting user and the time four, the flags one;
  // pushed stands before the owner's name, published and tagged after the time.
  const std::string expected = B("\x01\x01\x05\x04\x03\x02\x01\x03\x00q-1\x04\x00Why?\x88\x77\x66\x55\x44\x33\x22\x11"
                               "\x00\x02\x40\x00\x01\x02\x00u7\x00\xF1\x53\x65\x01\x05\x0E\x00\x00\x00\x00\x00\x00"
                               "\x00\x03\x00Pat");
  // Ties the QuestionBytes helper to the literal first, because the checks below use the helper as
  // their reference.
  ASSERT_EQ(QuestionBytes(f), expected);
  pdu_qa_question question;
  question.q = Body(f);
  EXPECT_EQ(Encoded(question), QuestionBytes(f));
  pdu_qa_question read;
  ASSERT_TRUE(Decode(read, QuestionBytes(f)));
  EXPECT_EQ(read.q.serial, f.serial);
  EXPECT_EQ(read.q.ownerId, f.owner);
  EXPECT_EQ(read.q.meetingUserId, f.meetingUser);
  EXPECT_EQ(read.q.assigneeName, "Pat");
  EXPECT_EQ(read.q.taggedAudio, 5);

  // Both types share one layout. The object decoded into is built without a type, so matching both
  // values shows that the type comes from the bytes.
  for (uint16_t type : {uint16_t{0x502}, uint16_t{0x505}}) {
    pdu_qa_answer answer(type);
    answer.q = Body(f);
    answer.a.id = af.id;
    answer.a.ownerId = af.owner;
    answer.a.ownerName = af.name;
    answer.a.content = af.content;
    answer.a.time = af.time;
    EXPECT_EQ(Encoded(answer), AnswerBytes(f, af, type)) << type;
    pdu_qa_answer back;
    ASSERT_TRUE(Decode(back, AnswerBytes(f, af, type)));
    EXPECT_EQ(back.type, type);
    EXPECT_EQ(back.q.id, "q-1");
    EXPECT_EQ(back.a.content, "Because.");
    EXPECT_EQ(back.a.time, af.time);
  }
}

TEST(QaPdu, CommandStateReportAndHistoryMatchTheirBytesBothWays) {
  pdu_qa_command command(QA_CMD_ASSIGN, 17, "q-1", kPanelist, "Pat");
  const std::string commandBytes = B("\x01\x03\x05\x04\x11\x00\x00\x00\x03\x00q-1\x0E\x00\x00\x00\x00\x00\x00\x00\x03\x00Pat");
  EXPECT_EQ(Encoded(command), commandBytes);
  EXPECT_EQ(CommandBytes(4, 17, "q-1", kPanelist, "Pat"), commandBytes);
  pdu_qa_command readCommand;
  ASSERT_TRUE(Decode(readCommand, commandBytes));
  EXPECT_EQ(readCommand.m_command, QA_CMD_ASSIGN);
  EXPECT_EQ(readCommand.m_numParam, kPanelist);
  EXPECT_EQ(readCommand.m_strText, "Pat");

  pdu_qa_state state(17, 90);
  const std::string stateBytes = B("\x01\x07\x05\x11\x00\x00\x00\x5A\x00\x00\x00");
  EXPECT_EQ(Encoded(state), stateBytes);
  pdu_qa_state readState;
  ASSERT_TRUE(Decode(readState, stateBytes));
  EXPECT_EQ(readState.m_duration, 90u);

  pdu_qa_report report(0x123);
  const std::string reportBytes = B("\x01\x09\x05\x23\x01\x00\x00");
  EXPECT_EQ(Encoded(report), reportBytes);

  pdu_qa_zipdata zip;
  // The three bytes are no zlib stream, yet decoding succeeds: the message only carries the
  // compressed data and the announced size of 16, and inflating is a separate step.
  const std::string zipBytes = B("\x01\x08\x05\x10\x00\x00\x00\x03\x00\x00\x00xyz");
  ASSERT_TRUE(Decode(zip, zipBytes));
  EXPECT_EQ(zip.m_unzipLength, 16u);
  EXPECT_EQ(zip.m_zipData, "xyz");
  CDataPackage out(64);
  ASSERT_TRUE(zip.encode(out));
  EXPECT_EQ(out.FlattenPackage(), zipBytes);
}

TEST(QaPdu, ShortMessagesFailAndAHistoryLongerThanItsBytesIsRefusedBeforeReading) {
  const std::string question = QuestionBytes(Sample());
  // The cuts fall inside the three-byte head, after the first byte of the id (3 + 4 + 2 + 1 = 10),
  // and one byte before the end of the assignee's name.
  for (size_t cut : {size_t{2}, size_t{10}, question.size() - 1}) {
    pdu_qa_question pdu;
    EXPECT_FALSE(Decode(pdu, question.substr(0, cut))) << cut;
  }
  pdu_qa_command command;
  // Twelve bytes end one byte into the eight-byte number: 3 head, 1 command, 4 serial, 2 count, 1
  // id, 1 of the number.
  EXPECT_FALSE(Decode(command, CommandBytes(4, 1, "q", 0, "t").substr(0, 12)));
  // Announces four gigabytes of compressed data and brings three bytes.
  pdu_qa_zipdata zip;
  EXPECT_FALSE(Decode(zip, B("\x01\x08\x05\x10\x00\x00\x00\xFF\xFF\xFF\xFFxyz")));
  EXPECT_TRUE(zip.m_zipData.empty());
  // A text too long for its 16-bit count does not encode.
  pdu_qa_question huge;
  // 70000 exceeds 65535; cut to 16 bits the count would read 4464 and the rest of the text would
  // be taken for the next fields.
  huge.q.content.assign(70000, 'x');
  EXPECT_EQ(EncodeQaPdu(huge), nullptr);
}

}  // namespace
}  // namespace corvane_test
