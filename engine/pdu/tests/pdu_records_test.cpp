#include "engine/pdu/pdu_records.h"

#include <gtest/gtest.h>

#include "engine/pdu/tests/pdu_test_support.h"

using namespace corvane_test;

namespace {

template <class R>
std::string RecordBytes(R& rec, int* rv = nullptr) {
  CDataPackage pkg(static_cast<unsigned>(rec.GetLength()));
  int result = rec.Encode(pkg);
  if (rv) *rv = result;
  return pkg.FlattenPackage();
}

}  // namespace

TEST(PduRecords, DefaultResourceHexExample) {
  CUCResource res;
  EXPECT_EQ(res.GetLength(), 14);
  EXPECT_EQ(Hex(RecordBytes(res)), "FF 00 FF FF FF FF 00 00 FF FF FF FF 00 00");
}

TEST(PduRecords, ResourceTextTravelsOnlyForATextValue) {
  CUCResource text;
  text.m_strDesc = "desc";
  text.m_value.m_strText = "t";
  EXPECT_EQ(text.GetLength(), 15 + 4);
  EXPECT_EQ(RecordBytes(text), Wire().u16(255).u32(0xFFFFFFFF).str("desc").u32(0xFFFFFFFF).str("t").bytes());

  CUCResource number;
  number.m_value.m_dwNumber = 5;
  number.m_value.m_strText = "ignored";
  EXPECT_EQ(number.GetLength(), 12);
  // Reading a number leaves the bytes behind it unread.
  BytesPackage in(Wire().u16(1).u32(2).str("").u32(5).str("zz").bytes());
  CUCResource back;
  EXPECT_EQ(back.Decode(in.pkg()), 0);
  EXPECT_EQ(back.m_value.m_dwNumber, 5u);
  EXPECT_EQ(back.m_value.m_strText, "");
  EXPECT_EQ(in.pkg().GetPackageLength(), 4u);
}

TEST(PduRecords, ResourceCutInsideItsDescriptionFails) {
  BytesPackage in(Wire().u16(1).u32(2).u16(6).raw("abc").bytes());
  CUCResource res;
  EXPECT_EQ(res.Decode(in.pkg()), RV_ERROR_FAILURE);
}

TEST(PduRecords, RosterEntryLayoutAndRoleByte) {
  CUCRosterInfo roster;
  roster.m_strUserName = "nm";
  roster.m_strUserData = "d";
  EXPECT_EQ(roster.GetLength(), 53 + 3);
  EXPECT_EQ(RecordBytes(roster), Wire().roster(roster).bytes());
  CUCRosterInfo defaults;
  EXPECT_EQ(defaults.m_dwRole, 8u);

  std::string bytes = Wire().roster(roster).bytes();
  bytes[12] = static_cast<char>(0x88);  // the role byte follows the u32 and the u64
  BytesPackage in(bytes);
  CUCRosterInfo back;
  EXPECT_EQ(back.Decode(in.pkg()), 0);
  EXPECT_EQ(back.m_dwRole, 136u);
}

TEST(PduRecords, RosterUpdateReportsOnlyItsKindByte) {
  CUCRosterUpdate update;
  update.m_dwUpdateType = UT_MODIFY;
  update.m_roster.m_strUserName = "u";
  EXPECT_EQ(RecordBytes(update), Wire().u8(2).roster(update.m_roster).bytes());

  BytesPackage cut(Wire().u8(1).u32(7).u64(99).bytes().substr(0, 9));
  CUCRosterUpdate back;
  EXPECT_EQ(back.Decode(cut.pkg()), 0);
  EXPECT_EQ(back.m_dwUpdateType, UT_REMOVE);
  EXPECT_EQ(back.m_roster.m_dwFirst, 7u);
  EXPECT_EQ(back.m_roster.m_dwRole, 8u);
  BytesPackage empty("");
  EXPECT_EQ(back.Decode(empty.pkg()), RV_ERROR_FAILURE);
}

TEST(PduRecords, UpdateResourceIsAKindByteAndTheResource) {
  CUCUpdateResource update;
  update.m_dwUpdateType = 0x101;  // only the low byte travels
  update.m_resource.m_wType = 3;
  EXPECT_EQ(update.GetLength(), 1 + 14);
  EXPECT_EQ(RecordBytes(update), Wire().u8(1).resource(update.m_resource).bytes());
}

TEST(PduRecords, TokenFlagAndEmptyDecode) {
  CTokenInfo token;
  token.m_strName = "n";
  token.m_bFlag = true;
  token.m_dwOwner = 7;
  EXPECT_EQ(token.GetLength(), 12 + 1);
  EXPECT_EQ(Hex(RecordBytes(token)), Hex(Wire().str("n").str("").u32(1).u32(7).bytes()));

  BytesPackage two(Wire().str("a").str("b").u32(2).u32(3).bytes());
  CTokenInfo back;
  EXPECT_EQ(back.Decode(two.pkg()), 0);
  EXPECT_TRUE(back.m_bFlag);

  BytesPackage empty("");
  CTokenInfo fresh;
  EXPECT_EQ(fresh.Decode(empty.pkg()), 0);
  EXPECT_EQ(fresh.m_strName, "");
  EXPECT_FALSE(fresh.m_bFlag);
  EXPECT_EQ(fresh.m_dwOwner, 0u);
}

TEST(PduRecords, UserDataIsTwoStrings) {
  CUserDataInfo data;
  data.m_strKey = "k";
  data.m_strValue = "vv";
  EXPECT_EQ(data.GetLength(), 4 + 3);
  EXPECT_EQ(RecordBytes(data), Wire().str("k").str("vv").bytes());
}

TEST(PduRecords, SessionRecordWireOrderDiffersFromItsFields) {
  CSessionInfo session(1, 2, 3, 4);
  EXPECT_EQ(session.GetLength(), 14);
  EXPECT_EQ(Hex(RecordBytes(session)), "02 00 00 00 03 00 00 00 01 00 00 00 04 00");
  BytesPackage in(RecordBytes(session));
  CSessionInfo back;
  EXPECT_EQ(back.Decode(in.pkg()), 0);
  EXPECT_EQ(back.m_dwFirstId, 1u);
  EXPECT_EQ(back.m_dwSecondId, 2u);
  EXPECT_EQ(back.m_dwThirdId, 3u);
  EXPECT_EQ(back.m_wSessionType, 4);
}

TEST(PduRecords, RoomRecordLinksItsResourcesBehindItsFixedBytes) {
  CRoomInfo empty(1, 2, 3, {});
  EXPECT_EQ(Hex(RecordBytes(empty)), Hex(Wire().u32(1).u32(2).u32(3).u16(0).bytes()));

  CUCResource a, b;
  a.m_strDesc = "a";
  b.m_value.m_dwNumber = 4;
  CRoomInfo room(1, 2, 3, {&a, &b});
  EXPECT_EQ(room.GetLength(), 14);
  const std::string bytes = RecordBytes(room);
  EXPECT_EQ(bytes, Wire().u32(1).u32(2).u32(3).u16(2).resource(a).resource(b).bytes());
  BytesPackage in(bytes);
  CRoomInfo back;
  EXPECT_EQ(back.Decode(in.pkg()), 0);
  EXPECT_EQ(back.m_dwRoomId, 1u);
  EXPECT_EQ(back.m_dwRootRoomId, 2u);
  EXPECT_EQ(back.m_dwRoomNodeId, 3u);
  ASSERT_EQ(back.GetResourceCount(), 2);
  EXPECT_EQ(back.GetResources()[0].m_strDesc, "a");
  EXPECT_EQ(back.GetResources()[1].m_value.m_dwNumber, 4u);
}

TEST(PduRecords, CachedEncodingIsMadeOnceAndSharedByCopies) {
  CUCResource res;
  res.m_wType = 1;
  ASSERT_EQ(res.EncodeSelf(), 0);
  const std::string cached = res.GetEncoding()->FlattenPackage();
  EXPECT_EQ(cached, RecordBytes(res));

  CUCResource copy(res);
  ASSERT_NE(copy.GetEncoding(), nullptr);
  EXPECT_NE(copy.GetEncoding(), res.GetEncoding());
  EXPECT_EQ(copy.GetEncoding()->GetTopLevelReadPtr(), res.GetEncoding()->GetTopLevelReadPtr());  // one block
  CUCResource assigned;
  assigned = res;
  EXPECT_EQ(assigned.GetEncoding()->FlattenPackage(), cached);

  // A later change is not seen by messages that link the cache; a failed EncodeSelf keeps it.
  res.m_strDesc = std::string(40000, 'd');
  EXPECT_EQ(res.EncodeSelf(), RV_ERROR_FAILURE);
  EXPECT_EQ(res.GetEncoding()->FlattenPackage(), cached);
  res.m_strDesc = "new";
  ASSERT_EQ(res.EncodeSelf(), 0);
  EXPECT_EQ(res.GetEncoding()->FlattenPackage(), RecordBytes(res));
}
