// The resource table's identity rules, the channel look-ups and requests, the key-value store
// (sends, local changes, 64-bit values), the record header and strings with a 32-bit length.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/byte_stream.h"
#include "engine/base/data_package.h"
#include "engine/room/pdu_base.h"
#include "engine/room/resource_mgr.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/tests/room_test_support.h"

namespace corvane_test {
namespace {

using Stream = CByteStreamT<CDataPackage, CLittleEndianConvertor>;

CSimpleResource Res(uint16 type, const std::string& desc, uint32 value, const std::string& text = "") {
  CSimpleResource r;
  r.m_wType = type;
  r.m_strDesc = desc;
  r.m_dwValue = value;
  r.m_strValue = text;
  return r;
}

std::string Dump(const ResourceMgr::_Resource& table) {
  std::string out;
  for (const CSimpleResource& r : table)
    out += std::to_string(r.m_wType) + ":" + r.m_strDesc + ":" + std::to_string(r.m_dwValue) + ":" + r.m_strValue + " ";
  return out;
}

using FakeSession = RecordingSession;

TEST(ResourceTableTest, AddModifyAndRemoveFollowTheirIdentityRules) {
  ResourceMgr mgr;
  CUpdateResource updates[6];
  updates[0] = {UT_ADD, Res(0, "A", 5, "first")};
  updates[1] = {UT_ADD, Res(0, "A", 6, "second")};  // same type and name: the first stays
  updates[2] = {UT_ADD, Res(0, "B", 5)};
  updates[3] = {UT_MODIFY, Res(0, "A", 9, "changed")};
  updates[4] = {3, Res(0, "C", 1)};                  // join channel: not a table change
  updates[5] = {UT_REMOVE, Res(0, "other name", 5)};  // by type and value: B, not A (now 9)
  mgr.resources.Update(6, updates);
  EXPECT_EQ(Dump(mgr.resources), "0:A:9:changed ");
  mgr.resources.Append(Res(7, "GEN_ROOM_DEF_CHANN_A", 44));
  CSimpleResource out = Res(1, "untouched", 1);
  EXPECT_FALSE(mgr.QueryChannel("GEN_ROOM_DEF_CHANN_A", out));  // another type
  EXPECT_EQ(out.m_strDesc, "untouched");
  EXPECT_EQ(mgr.GetRoomAllChannel(), 0u);
  mgr.resources.Append(Res(0, "GEN_ROOM_DEF_CHANN_A", 45));
  mgr.resources.Append(Res(0, "GEN_SESS_DEF_CHANN_A", 46));
  EXPECT_EQ(mgr.GetRoomAllChannel(), 45u);
  EXPECT_EQ(mgr.GetSessDefaultChan(), 46u);
  EXPECT_TRUE(mgr.QueryChannel("A", out));
  EXPECT_EQ(out.m_dwValue, 9u);
}

TEST(ResourceTableTest, ChannelRequestsGoThroughTheSessionOnly) {
  ResourceMgr mgr;
  EXPECT_FALSE(mgr.JoinChannel(12));
  FakeSession session;
  mgr.session = &session;
  EXPECT_TRUE(mgr.JoinChannel(12));
  EXPECT_TRUE(mgr.LeaveChannel(12));
  session.result = 5;
  EXPECT_FALSE(mgr.JoinChannel(13));
  ASSERT_EQ(session.sent.size(), 3u);
  EXPECT_EQ(session.sent[0].m_dwUpdateType, 3u);
  EXPECT_EQ(session.sent[1].m_dwUpdateType, 4u);
  EXPECT_EQ(session.sent[0].m_resource.m_wType, 0);
  EXPECT_EQ(session.sent[0].m_resource.m_dwValue, 12u);
  EXPECT_EQ(session.sent[0].m_resource.m_strValue, "");
  EXPECT_EQ(mgr.resources.size(), 0u);
}

TEST(ResourceTableTest, PanelistChannelIsFoundByNameAndMadeByAnAddRequest) {
  ResourceMgr mgr;
  EXPECT_EQ(mgr.GetChatChan4Panelist(), 0u);
  EXPECT_FALSE(mgr.CreateChatChan4Panelist());  // no session
  mgr.resources.Append(Res(1, "PANELIST", 40));  // not a channel
  mgr.resources.Append(Res(0, "PANELISTS", 41));
  EXPECT_EQ(mgr.GetChatChan4Panelist(), 0u);
  mgr.resources.Append(Res(0, "PANELIST", 42));
  EXPECT_EQ(mgr.GetChatChan4Panelist(), 42u);
  FakeSession session;
  mgr.session = &session;
  EXPECT_TRUE(mgr.CreateChatChan4Panelist());
  session.result = 5;
  EXPECT_FALSE(mgr.CreateChatChan4Panelist());
  ASSERT_EQ(session.sent.size(), 2u);
  EXPECT_EQ(session.sent[0].m_dwUpdateType, static_cast<uint32>(UT_ADD));
  EXPECT_EQ(session.sent[0].m_resource.m_wType, 0);
  EXPECT_EQ(session.sent[0].m_resource.m_strDesc, "PANELIST");
  EXPECT_EQ(session.sent[0].m_resource.m_dwValue, 0u);
  EXPECT_EQ(mgr.resources.size(), 3u);  // the server announces the channel with its id
}

TEST(KeyValueStoreTest, AddsOnlyWhenAcceptedAndModifiesLocallyFirst) {
  ResourceMgr mgr;
  EXPECT_FALSE(mgr._setKV(10, DWORD{1}, 0, nullptr));  // neither facade nor session
  FakeMeeting meeting;
  meeting.updateResult = 3;
  EXPECT_FALSE(mgr._setKV(10, DWORD{1}, 0, &meeting));
  EXPECT_TRUE(mgr.resources.empty());  // a refused add is not kept
  meeting.updateResult = 0;
  EXPECT_TRUE(mgr._setKV(10, DWORD{7}, 0, &meeting));
  EXPECT_EQ(Dump(mgr.resources), "10::7: ");
  meeting.updateResult = 3;
  EXPECT_FALSE(mgr._setKV(10, DWORD{8}, 99, &meeting));
  EXPECT_EQ(Dump(mgr.resources), "10::8: ");  // a refused modify stays changed
  EXPECT_EQ(mgr.resources.front().m_llId, 99);
  ASSERT_EQ(meeting.updates.size(), 3u);
  EXPECT_EQ(meeting.updates[1].m_dwUpdateType, static_cast<uint32>(UT_ADD));
  EXPECT_EQ(meeting.updates[2].m_dwUpdateType, static_cast<uint32>(UT_MODIFY));
  EXPECT_EQ(meeting.updates[2].m_resource.m_dwValue, 8u);

  // Text: the add carries 0xFFFFFFFF; the number form on it leaves the text as it was.
  meeting.updateResult = 0;
  EXPECT_TRUE(mgr._setKV(27, std::string("<tel/>"), 0, &meeting));
  EXPECT_EQ(meeting.updates.back().m_resource.m_dwValue, 0xFFFFFFFFu);
  LONGLONG value = 5;
  EXPECT_TRUE(mgr._getKV(10, value));  // number form: no text, reads 0
  EXPECT_EQ(value, 0);
  value = 5;
  EXPECT_FALSE(mgr._getKV(11, value));
  EXPECT_EQ(value, 5);

  // Without a facade the module session takes it.
  FakeSession session;
  mgr.session = &session;
  EXPECT_TRUE(mgr._setKV(12, DWORD{4}, 0, nullptr));
  EXPECT_EQ(session.sent.size(), 1u);
}

TEST(KeyValueStoreTest, SixtyFourBitValuesRoundTrip) {
  const LONGLONG cases[] = {std::numeric_limits<LONGLONG>::min(), -1, 0, 42, (LONGLONG{1} << 53) + 1,
                            std::numeric_limits<LONGLONG>::max()};
  FakeMeeting meeting;
  for (LONGLONG v : cases) {
    SCOPED_TRACE(v);
    ResourceMgr mgr;
    ASSERT_TRUE(mgr._setKV(30, v, 0, &meeting));
    LONGLONG back = 17;
    ASSERT_TRUE(mgr._getKV(30, back));
    EXPECT_EQ(back, v);
    // The text on the wire stays the unsigned decimal other clients read and write.
    EXPECT_EQ(mgr.resources.front().m_strValue, std::to_string(static_cast<unsigned long long>(v)));
  }
  // Texts written by others, read as a signed number would be.
  struct Text {
    const char* text;
    LONGLONG value;
  };
  const Text texts[] = {{"  -12abc", -12}, {"+7", 7}, {"x1", 0}, {"", 0},
                        {"99999999999999999999999", std::numeric_limits<LONGLONG>::max()},
                        {"-99999999999999999999999", std::numeric_limits<LONGLONG>::min()}};
  for (const Text& t : texts) EXPECT_EQ(ParseKeyValue64(t.text), t.value) << t.text;
}

TEST(RecordHeaderTest, VersionThenLittleEndianType) {
  pdu_base header(4097);
  CDataPackage pkg(16);
  ASSERT_TRUE(header.encode(pkg));
  EXPECT_EQ(pkg.FlattenPackage(), std::string("\x01\x01\x10", 3));
  pdu_base read;
  ASSERT_TRUE(read.decode(pkg));
  EXPECT_EQ(read.type, 4097);
  EXPECT_EQ(read.version, 1);
  CDataPackage shortPkg(2, "\x01\x02", CDataPackage::DONT_DELETE, 2);
  EXPECT_FALSE(read.decode(shortPkg));
}

TEST(LongStringTest, EmptyAndShortAndLengthsBeyondTheData) {
  CDataPackage empty(8);
  Stream(empty).WriteStringWith4BytesLength("", 0);
  EXPECT_EQ(empty.FlattenPackage(), std::string(4, '\0'));
  std::string s = "old";
  Stream in(empty);
  in.ReadStringWith4BytesLength(s);
  EXPECT_TRUE(in.IsGood());
  EXPECT_EQ(s, "");

  CDataPackage pkg(16);
  Stream(pkg).WriteStringWith4BytesLength("hello", 5);
  EXPECT_EQ(pkg.FlattenPackage(), std::string("\x05\0\0\0hello", 9));
  Stream back(pkg);
  back.ReadStringWith4BytesLength(s);
  EXPECT_EQ(s, "hello");

  // A length of 4 GiB - 1 with three bytes behind it: the read fails and the string is never
  // sized beyond those three bytes.
  const std::string bytes("\xFF\xFF\xFF\xFF" "abc", 7);
  CDataPackage lying(7, bytes.data(), CDataPackage::DONT_DELETE, 7);
  Stream bad(lying);
  bad.ReadStringWith4BytesLength(s);
  EXPECT_FALSE(bad.IsGood());
  EXPECT_LE(s.size(), 3u);
  EXPECT_LE(s.capacity(), 64u);
}

}  // namespace
}  // namespace corvane_test
