#include "engine/pdu/room_token_pdu.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/pdu/tests/pdu_test_support.h"

using namespace corvane_test;

namespace {

CTokenInfo Token(const std::string& name, const std::string& desc, bool flag, CUcID owner) {
  CTokenInfo t;
  t.m_strName = name;
  t.m_strDesc = desc;
  t.m_bFlag = flag;
  t.m_dwOwner = owner;
  return t;
}

CUserDataInfo Datum(const std::string& key, const std::string& value) {
  CUserDataInfo d;
  d.m_strKey = key;
  d.m_strValue = value;
  return d;
}

}  // namespace

TEST(RoomTokenPdu, EveryClassMatchesItsFormatAndRoundTrips) {
  CTokenInfo t1 = Token("t", "one", true, 7), t2 = Token("", "", false, 0xFFFFFFFF);
  CUserDataInfo d1 = Datum("k", "v"), d2 = Datum("kk", "");
  std::vector<PduCase> cases = {
      Case<CUcSvrRoomPublish_Rqst>(
          250, [] { return new CUcSvrRoomPublish_Rqst(1, 2, START, 30); },
          Wire().u32(1).u32(2).u32(1).u32(30)),
      Case<CUcSvrRoomPublish_Rspn>(
          251, [] { return new CUcSvrRoomPublish_Rspn(1, 2, 3, PAUSE, 4); },
          Wire().u32(1).u32(2).u32(3).u32(4).u32(3)),
      Case<CUcSvrRoomRecord_Rqst>(
          252, [] { return new CUcSvrRoomRecord_Rqst(1, 2, START); }, Wire().u32(1).u32(2).u32(1)),
      Case<CUcSvrRoomRecord_Rspn>(
          253, [] { return new CUcSvrRoomRecord_Rspn(1, 2, 3, PAUSE); }, Wire().u32(1).u32(2).u32(3).u32(3)),
      Case<CUcSvrRoomToken_Rqst>(
          254, [] { return new CUcSvrRoomToken_Rqst(1, 2, 3, "name", 1, "desc"); },
          Wire().u32(1).u32(2).u32(3).str("name").str("desc").u32(1)),
      Case<CUcSvrRoomToken_Rspn>(
          255, [] { return new CUcSvrRoomToken_Rspn(1, 2, -4, 5, 6, "nm", 1, "ds"); },
          Wire().u32(1).u32(2).str("nm").str("ds").u32(1).i32(-4).u32(5).u32(6)),
      Case<CUcSvrRoomTokenListNotify>(
          256,
          [&] {
            return new CUcSvrRoomTokenListNotify(1, 2, {&t1, &t2});
          },
          Wire().u32(1).u32(2).u16(2).str("t").str("one").u32(1).u32(7).str("").str("").u32(0).u32(
              0xFFFFFFFF)),
      Case<CUcSvrRoomUserData_Rqst>(
          257, [] { return new CUcSvrRoomUserData_Rqst(1, 2, "k", "v"); },
          Wire().u32(1).u32(2).str("k").str("v")),
      Case<CUcSvrRoomUserData_Rspn>(
          258, [] { return new CUcSvrRoomUserData_Rspn(1, 2, "roomuserdata_value_k", "5"); },
          Wire().u32(1).u32(2).str("roomuserdata_value_k").str("5")),
      Case<CUcSvrRoomUserDataListNotify>(
          259,
          [&] {
            return new CUcSvrRoomUserDataListNotify(1, 2, {&d1, &d2});
          },
          Wire().u32(1).u32(2).u16(2).str("k").str("v").str("kk").str("")),
      Case<CUcSvrRoomRecord_Status>(
          260, [] { return new CUcSvrRoomRecord_Status(1, 2, STOP, "rtmp://x"); },
          Wire().u32(1).u32(2).u32(2).str("rtmp://x")),
  };
  CheckFamily(cases, GetRoomTokenPduClasses());
}

TEST(RoomTokenPdu, DefaultBuiltLengthsAreTheFormats) {
  CheckDefaultLengths({{250, 18},
                       {251, 22},
                       {252, 14},
                       {253, 18},
                       {254, 22},
                       {255, 30},
                       {256, 12},
                       {257, 14},
                       {258, 14},
                       {259, 12},
                       {260, 16}});
  EXPECT_EQ(CUcSvrRoomPublish_Rqst().GetActionType(), STOP);
  EXPECT_EQ(CUcSvrRoomPublish_Rspn().GetActionType(), STOP);
  EXPECT_EQ(CUcSvrRoomRecord_Rqst().GetActionType(), STOP);
  EXPECT_EQ(CUcSvrRoomRecord_Rspn().GetActionType(), STOP);
  EXPECT_EQ(CUcSvrRoomRecord_Status().GetActionType(), STOP);
}

TEST(RoomTokenPdu, SetFlagIsWrittenAsOneAndOnlyOneReadsAsSet) {
  CUcSvrRoomToken_Rqst rqst(1, 2, 3, "", 5, "");
  const std::string bytes = Encoded(rqst);
  EXPECT_EQ(Hex(bytes.substr(bytes.size() - 4)), "01 00 00 00");
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(bytes, &rv);
  EXPECT_EQ(static_cast<CUcSvrRoomToken_Rqst*>(pdu.Get())->IsSet(), 1);

  pdu = Decoded(Wire().u16(255).u32(1).u32(2).str("").str("").u32(2).i32(0).u32(3).u32(4).bytes(), &rv);
  ASSERT_EQ(rv, 0);
  auto* rspn = static_cast<CUcSvrRoomToken_Rspn*>(pdu.Get());
  EXPECT_EQ(rspn->IsSet(), 0);
  EXPECT_EQ(Hex(Encoded(*rspn).substr(14, 4)), "00 00 00 00");
}

TEST(RoomTokenPdu, TokenListKeepsOnlyTheRecordsTheBytesHold) {
  const Wire one = Wire().u16(256).u32(1).u32(2).u16(3).str("a").str("b").u32(1).u32(9);
  // A count beyond the data, with nothing or half a record behind the first.
  for (const std::string& bytes : {one.bytes(), Wire(one).str("c").u8(0).bytes()}) {
    int rv = -1;
    CSmartPointer<CUcPduBase> pdu = Decoded(bytes, &rv);
    EXPECT_EQ(rv, 0);
    const auto& list = static_cast<CUcSvrRoomTokenListNotify*>(pdu.Get())->GetList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->m_strName, "a");
    EXPECT_EQ(list[0]->m_dwOwner, 9u);
  }
}

TEST(RoomTokenPdu, UserDataListLengthCountsEachEntry) {
  CUserDataInfo d1 = Datum("k", "v"), d2 = Datum("kk", "");
  CUcSvrRoomUserDataListNotify notice(1, 2, {&d1, &d2});
  EXPECT_EQ(notice.GetLength(), 24);
  EXPECT_EQ(Encoded(notice).size(), 24u);
  // The list holds copies: the caller's records are not the message's.
  EXPECT_NE(notice.GetList()[0], &d1);
  EXPECT_EQ(notice.GetList()[1]->m_strKey, "kk");
}

TEST(RoomTokenPdu, RecordListCopiesTheListSizeModulo65536) {
  CTokenInfo t = Token("x", "", false, 1);
  std::vector<CTokenInfo*> many(65537, &t);
  CUcSvrRoomTokenListNotify notice(1, 2, many);
  EXPECT_EQ(notice.GetList().size(), 1u);
  EXPECT_EQ(Encoded(notice), Wire().u16(256).u32(1).u32(2).u16(1).str("x").str("").u32(0).u32(1).bytes());
}

TEST(RoomTokenPdu, NoneAndEmptyAddressStillEncode) {
  CUcSvrRoomRecord_Rqst none(1, 2, NONE);
  int rv = -1;
  EXPECT_EQ(Encoded(none, &rv), Wire().u16(252).u32(1).u32(2).u32(0).bytes());
  EXPECT_EQ(rv, 0);
  CUcSvrRoomRecord_Status status(1, 2, STOP, "");
  const std::string bytes = Encoded(status);
  EXPECT_EQ(bytes.size(), 16u);
  CSmartPointer<CUcPduBase> pdu = Decoded(bytes, &rv);
  EXPECT_EQ(rv, 0);
  EXPECT_EQ(static_cast<CUcSvrRoomRecord_Status*>(pdu.Get())->GetAddress(), "");
}
