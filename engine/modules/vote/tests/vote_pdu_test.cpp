// The vote session's messages and the imported-vote list, byte for byte.
#include "engine/modules/vote/tests/vote_test_support.h"

namespace corvane_test {
namespace {

// Encodes into a package of the given size and hands back its bytes. They are returned even when
// ok comes back false, so look at ok first.
template <class M>
std::string Encoded(M& msg, size_t size, bool* ok) {
  CDataPackage pkg(static_cast<unsigned>(size));
  *ok = msg.encode(pkg) != 0;
  return pkg.FlattenPackage();
}

TEST(VotePduTest, VoteDataAndPostUrlHaveTheirFieldsInTableOrder) {
  pdu_vote_data data(VOTE_CMD_PUSHRESULT, "v1");
  // A negative owner shows that the field is a signed 64-bit number: -2 is written as
  // 0xFFFFFFFFFFFFFFFE and must read back as -2.
  data.owner = -2;
  data.xml = "<x/>";
  bool ok = false;
  const std::string bytes = Encoded(data, data.GetLength(), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(Wire().head(0x702).u8(6).s16("v1").u64(0xFFFFFFFFFFFFFFFEull).s16("<x/>").b, bytes);
  // 28 is the fixed part; the id adds 2 characters and the XML 4, which makes 34.
  EXPECT_EQ(2u + 4 + 28, data.GetLength());
  pdu_vote_data back;
  CDataPackage in(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                  static_cast<unsigned>(bytes.size()));
  ASSERT_TRUE(back.decode(in));
  EXPECT_EQ(6, back.command);
  EXPECT_EQ(-2, back.owner);
  EXPECT_EQ("<x/>", back.xml);

  pdu_vote_posturl url("http://p/v");
  EXPECT_EQ(Wire().head(0x701).s16("http://p/v").b, Encoded(url, url.GetLength(), &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(21u, url.GetLength());

  // A text beyond the 16-bit length does not encode.
  data.xml.assign(65535, 'x');
  Encoded(data, data.GetLength(), &ok);
  EXPECT_FALSE(ok);
}

TEST(ImportedVoteListTest, EachIdTravelsBehindItsLengthByte) {
  RecordingSession session;
  ResourceMgr table;
  // Without a stored list the call returns false and leaves the vector alone; with one it replaces
  // the contents, so stale is gone further down.
  std::vector<std::string> ids{"stale"};
  EXPECT_FALSE(table.GetImportVoteId(ids));
  EXPECT_EQ(std::vector<std::string>{"stale"}, ids);
  table.session = &session;
  ASSERT_TRUE(table.SetImportVoteId({"A1", "B22", std::string(256, 'L')}, 0xFFFFFFFF));
  ASSERT_EQ(1u, session.sent.size());
  const CSimpleResource& sent = session.sent[0].m_resource;
  EXPECT_EQ(static_cast<uint32>(UT_ADD), session.sent[0].m_dwUpdateType);
  EXPECT_EQ(29, sent.m_wType);
  EXPECT_EQ(4294967295LL, sent.m_llId);
  EXPECT_EQ(std::string("\x02" "A1" "\x03" "B22"), sent.m_strValue);  // the long id is left out
  ASSERT_TRUE(table.GetImportVoteId(ids));
  EXPECT_EQ((std::vector<std::string>{"A1", "B22"}), ids);
  // Empty entries are skipped; an entry longer than the data ends the list.
  table.resources.front().m_strValue = std::string("\x00\x01z\x05" "ab", 6);
  // The six bytes are an empty entry, z behind a length of 1, and a length of 5 with two bytes
  // left. The size was given explicitly because the first byte is zero.
  ASSERT_TRUE(table.GetImportVoteId(ids));
  EXPECT_EQ((std::vector<std::string>{"z"}), ids);
  ASSERT_TRUE(table.SetImportVoteId({"C"}, 0xFFFFFFFF));
  // The list lives in one resource: the first write was an add, this one modifies it.
  EXPECT_EQ(static_cast<uint32>(UT_MODIFY), session.sent[1].m_dwUpdateType);
  EXPECT_EQ(1u, table.resources.size());
}

}  // namespace
}  // namespace corvane_test
