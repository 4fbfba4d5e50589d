/*
 * Fixes the wire layout of the mcu messages, their default values and the places where they behave
 * unlike their constructors suggest. A case table compares the classes with hand-written bytes.
 * The later tests cover answers that leave out their records, two lists merged into one, arrays
 * sent in reverse order, and record counts larger than the data. Most of them encode a message,
 * change or cut nothing or only a little, and read it back through Decoded; one calls DecodePdu
 * itself to see what is left in the package.
 */
#include "engine/pdu/mcu_pdu.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/pdu/tests/pdu_test_support.h"

using namespace corvane_test;

namespace {

// The id equals the type and the number is ten times the type, so type 2 gives id 2 and number 20,
// and a record out of place shows in several fields. The text stays at its default.
CUCResource McuResource(uint16 type, const std::string& desc) {
  CUCResource r;
  r.m_wType = type;
  r.m_dwId = type;
  r.m_strDesc = desc;
  r.m_value.m_dwNumber = type * 10u;
  return r;
}

const int64 kBigMcu = 0x0102030405060708LL;

}  // namespace

TEST(McuPdu, EveryClassMatchesItsFormatAndRoundTrips) {
  CUCResource a = McuResource(1, "a"), b = McuResource(2, "bb"), c = McuResource(3, "");
  CUCResource first[] = {McuResource(4, "f")};
  CUCResource second[] = {McuResource(5, "s1"), McuResource(6, "s2")};
  // The service type takes two bytes in these messages, but one in the conference join request.
  const ServiceType service = static_cast<ServiceType>(7);
  // The body that 20011 and 20019 share. The longer request sends these bytes unchanged and adds 4
  // + 1 + 1 behind them.
  const Wire connect =
      Wire().str("a").str("bb").str("c").i64(kBigMcu).str("d").str("").str("e").u16(7).u32(8).u8(9);
  std::vector<PduCase> cases = {
      Case<CUcMcuConnectRqst>(
          20011, [&] { return new CUcMcuConnectRqst("a", "bb", "c", kBigMcu, "d", "", "e", service, 8, 9); },
          connect),
      Case<CUcMcuConnectRqstEx>(
          20019,
          [&] {
            return new CUcMcuConnectRqstEx("a", "bb", "c", kBigMcu, "d", "", "e", service, 8, 9, 10, 11, 1);
          },
          Wire().wire(connect).i32(10).u8(11).u8(1)),
      Case<CUcMcuConnectRspn>(
          20012, [] { return new CUcMcuConnectRspn("a", "b", 3, "c", 4, 5, 6); },
          Wire().str("a").str("b").u32(3).str("c").i32(4).u16(5).u8(6)),
      Case<CUcMcuConnectRspnEx>(
          20031, [] { return new CUcMcuConnectRspnEx("a", "b", 3, "c", 4, 5, 6, 7); },
          Wire().str("a").str("b").u32(3).str("c").i32(4).u16(5).u16(6).u8(7)),
      Case<CUcMcuConfInfoSync>(
          20029, [&] { return new CUcMcuConfInfoSync(1, 2, 1, first, 2, second, 7, 8, 9, 10); },
          Wire()
              .u32(1)
              .u32(2)
              .u32(7)
              .u32(8)
              .u32(9)
              .u32(10)
              .u32(2)
              .resource(second[0])
              .resource(second[1])
              .u32(1)
              .resource(first[0])),
      Case<CUcMcuBindDataRqst>(
          20013, [] { return new CUcMcuBindDataRqst("x", 5); }, Wire().str("x").u32(5)),
      Case<CUcMcuBindDataRqstEx>(
          20028, [] { return new CUcMcuBindDataRqstEx("x", 5, 6); }, Wire().str("x").u32(5).u8(6)),
      Case<CUcMcuBindDataRspn>(
          20014, [] { return new CUcMcuBindDataRspn("x", 5, 6, -7); }, Wire().str("x").u32(5).u32(6).i32(-7)),
      Case<CUcMcuIndexNotify>(
          20015, [] { return new CUcMcuIndexNotify(3, 4); }, Wire().u16(3).u8(4)),
      Case<CUcMcuUserNumNotify>(
          20017, [] { return new CUcMcuUserNumNotify(3, 2, 1); }, Wire().u32(1).u32(2).u32(3)),
      Case<CUcMcuLicenseUpdateNotify>(
          20018, [] { return new CUcMcuLicenseUpdateNotify(3, 4, 2, 1); },
          Wire().u32(1).u32(2).u32(3).u32(4)),
      Case<CUcSvrMcuJoinConfRqst>(
          134, [] { return new CUcSvrMcuJoinConfRqst("conf", 5); }, Wire().str("conf").u32(5)),
      Case<CUcSvrMcuJoinConfRspn>(
          135, [&] { return new CUcSvrMcuJoinConfRspn(1, 2, 3, 0, {&a}, 6, 7, 8); },
          Wire().u32(1).u32(2).u32(3).u32(6).u32(7).i32(0).u32(8).u16(1).resource(a), 32),
      Case<CUcSvrMcuJoinRoomRqst>(
          136, [] { return new CUcSvrMcuJoinRoomRqst(1, 2); }, Wire().u32(1).u32(2)),
      Case<CUcSvrMcuJoinRoomRspn>(
          137,
          [&] {
            // Both lists go out under a single count, 2 + 1 = 3, so nothing on the wire tells
            // where the second one begins.
            return new CUcSvrMcuJoinRoomRspn(1, 2, 3, -4, {&a, &b}, {&c});
          },
          Wire().u32(1).u32(2).u32(3).i32(-4).u16(3).resource(a).resource(b).resource(c), 20),
      Case<CUcSvrMcuJoinSessionRqst>(
          138, [] { return new CUcSvrMcuJoinSessionRqst(1, 2); }, Wire().u32(1).u32(2)),
      Case<CUcSvrMcuJoinSessionRspn>(
          139, [&] { return new CUcSvrMcuJoinSessionRspn(1, 2, -3, {&a}); },
          Wire().u32(1).u32(2).i32(-3).u16(1).resource(a), 16),
      Case<CUcSvrMcuRosterDuplicateNotify>(
          140, [] { return new CUcSvrMcuRosterDuplicateNotify(1, 2, -5); }, Wire().u32(1).u32(2).i32(-5)),
      Case<CUcSvrMcuJoinChannRqst>(
          20210, [] { return new CUcSvrMcuJoinChannRqst(1, 2); }, Wire().u32(1).u32(2)),
      Case<CUcSvrMcuJoinChannRqstEx>(
          20224, [] { return new CUcSvrMcuJoinChannRqstEx(1, 2, 3); }, Wire().u32(1).u32(2).u32(3)),
      Case<CUcSvrMcuJoinChannRspn>(
          20211, [] { return new CUcSvrMcuJoinChannRspn(1, 2, -3); }, Wire().u32(1).u32(2).i32(-3)),
      Case<CUcSvrMcuLeaveChannRqst>(
          20212, [] { return new CUcSvrMcuLeaveChannRqst(1, 2, -3); }, Wire().u32(1).u32(2).i32(-3)),
      Case<CUcSvrMcuLeaveChannRspn>(
          20213, [] { return new CUcSvrMcuLeaveChannRspn(1, 2, -3); }, Wire().u32(1).u32(2).i32(-3)),
      Case<CUcSvrMcuNodeDetachRqst>(
          20020, [] { return new CUcSvrMcuNodeDetachRqst(1, 2, -3, 4); }, Wire().u32(1).u32(2).i32(-3).u8(4)),
      Case<CUcSvrMcuNodeDetachRspn>(
          20021, [] { return new CUcSvrMcuNodeDetachRspn(1, 2, -3); }, Wire().u32(1).u32(2).i32(-3)),
  };
  CheckFamily(cases, GetMcuPduClasses());
}

TEST(McuPdu, DefaultBuiltLengthsAndValuesAreTheFormats) {
  // Six empty strings make 20011 come to 2 + 6 * 2 + 8 + 2 + 4 + 1 = 29; the three extra fields of
  // 20019 bring it to 35.
  CheckDefaultLengths({{20011, 29}, {20019, 35}, {20012, 19}, {20031, 21}, {20029, 34},
                       {20013, 8},  {20028, 9},  {20014, 16}, {20015, 5},  {20017, 14},
                       {20018, 18}, {134, 8},    {135, 32},   {136, 10},   {137, 20},
                       {138, 10},   {139, 16},   {140, 14},   {20210, 10}, {20224, 14},
                       {20211, 14}, {20212, 14}, {20213, 14}, {20020, 15}, {20021, 14}});
  EXPECT_EQ(CUcSvrMcuRosterDuplicateNotify().GetValue(), 11);
  // These defaults go out whenever a sender leaves the fields alone, so a change to one of them
  // changes the bytes on the wire.
  CUcMcuConnectRqstEx rqst;
  EXPECT_EQ(rqst.GetValue9(), 0u);
  EXPECT_EQ(rqst.GetValue10(), 1);
  EXPECT_EQ(rqst.GetValue11(), 97);
  EXPECT_EQ(rqst.GetValue12(), 0);
  EXPECT_FALSE(rqst.GetFlag13());
  EXPECT_EQ(CUcMcuConnectRqst().GetValue10(), 1);
  CUcMcuConnectRspn rspn;
  // An answer starts out as a failure: 10001 is RV_ERROR_FAILURE, and a result has to be set
  // before it reads as success.
  EXPECT_EQ(rspn.GetResult(), 10001);
  EXPECT_EQ(rspn.GetValue6(), 0);
  EXPECT_EQ(rspn.GetLast(), 1);
  CUcMcuConnectRspnEx rspnEx;
  EXPECT_EQ(rspnEx.GetResult(), 10001);
  EXPECT_EQ(rspnEx.GetValue7(), 80);
  EXPECT_EQ(rspnEx.GetLast(), 1);
}

TEST(McuPdu, JoinConfResponseCountsItsRecordsOnlyWhenDone) {
  CUCResource a = McuResource(1, "a"), b = McuResource(2, "b"), c = McuResource(3, "c");
  // The result 5 keeps the three records off the wire. Their count sits at offset 2 + 7 * 4 = 30
  // and is written as 0, with nothing behind it. GetLength gives 32 with or without records, so it
  // does not show the difference.
  CUcSvrMcuJoinConfRspn failed(1, 2, 3, 5, {&a, &b, &c}, 6, 7, 8);
  EXPECT_EQ(failed.GetLength(), 32);
  const std::string none = Encoded(failed);
  EXPECT_EQ(none.size(), 32u);
  EXPECT_EQ(Hex(none.substr(30)), "00 00");
  CUcSvrMcuJoinConfRspn done(1, 2, 3, 0, {&a, &b, &c}, 6, 7, 8);
  EXPECT_EQ(done.GetLength(), 32);
  EXPECT_EQ(Encoded(done).substr(30), Wire().u16(3).resource(a).resource(b).resource(c).bytes());
}

TEST(McuPdu, JoinRoomResponseDecodesBothListsIntoOne) {
  CUCResource a = McuResource(1, "a"), b = McuResource(2, "b"), c = McuResource(3, "c");
  CUcSvrMcuJoinRoomRspn rspn(1, 2, 3, 0, {&a, &b}, {&c});
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(Encoded(rspn), &rv);
  ASSERT_EQ(rv, 0);
  auto* got = static_cast<CUcSvrMcuJoinRoomRspn*>(pdu.Get());
  ASSERT_EQ(got->GetResNum(), 3);
  // The order is kept: index 2, behind the two records of the first list, is the only record of
  // the second.
  EXPECT_EQ(got->GetRes()[2].m_strDesc, "c");
}

TEST(McuPdu, ConnectFlagReadsSetOnlyForOne) {
  CUcMcuConnectRqstEx rqst("", "", "", 0, "", "", "", ServiceType{}, 0, 1, 97, 0, 1);
  std::string bytes = Encoded(rqst);
  // The flag is the last byte, so nothing else in the message changes. A 2 reads as not set, and
  // encoding the decoded message again writes 0, so the odd value is not passed on.
  bytes.back() = 2;
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(bytes, &rv);
  ASSERT_EQ(rv, 0);
  auto* got = static_cast<CUcMcuConnectRqstEx*>(pdu.Get());
  EXPECT_FALSE(got->GetFlag13());
  EXPECT_EQ(Encoded(*got).back(), '\0');
  EXPECT_EQ(Encoded(*got).size(), 35u);
}

TEST(McuPdu, ChannelJoinCarriesNoDestinationAndDetachAnswerReadsTwelveBytes) {
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(Wire().u16(20210).u32(7).u32(9).bytes(), &rv);
  ASSERT_EQ(rv, 0);
  EXPECT_EQ(pdu->GetDstId(), 0u);
  // Of the two numbers sent, 7 and 9, the second is the channel; the destination stays 0 whatever
  // the first one is.
  EXPECT_EQ(static_cast<CUcSvrMcuJoinChannRqst*>(pdu.Get())->GetChannelId(), 9u);
  // A short join request still decodes: the class reports success whatever the stream did.
  pdu = Decoded(Wire().u16(20210).u32(7).bytes(), &rv);
  // A caller therefore cannot conclude from code 0 that the channel id was in the data.
  EXPECT_EQ(rv, 0);

  // DecodePdu is called directly because the package is needed afterwards, to see what decoding
  // left in it. It hands out a raw pointer, which the smart pointer takes over at once.
  BytesPackage in(Wire().u16(20021).u32(1).u32(2).i32(-9).raw("rest").bytes());
  CUcPduBase* raw = nullptr;
  ASSERT_EQ(CUcPduBase::DecodePdu(in.pkg(), raw), 0);
  CSmartPointer<CUcPduBase> held(raw);
  EXPECT_EQ(static_cast<CUcSvrMcuNodeDetachRspn*>(raw)->GetResult(), -9);
  // Behind the type exactly two ids and the result are consumed, 3 * 4 = 12 bytes.
  EXPECT_EQ(in.pkg().FlattenPackage(), "rest");
}

TEST(McuPdu, ConfInfoSyncCountsAreBoundedByTheData) {
  CUcMcuConfInfoSync empty(1, 2, 0, nullptr, 0, nullptr, 7, 8, 9, 10);
  const std::string bytes = Encoded(empty);
  EXPECT_EQ(bytes.size(), 34u);
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(bytes, &rv);
  ASSERT_EQ(rv, 0);
  auto* got = static_cast<CUcMcuConfInfoSync*>(pdu.Get());
  // A count of 0 makes no array, so both pointers are null and there is nothing to own.
  EXPECT_EQ(got->GetFirstRecords(), nullptr);
  EXPECT_EQ(got->GetSecondRecords(), nullptr);
  EXPECT_FALSE(got->IsOwned());

  // The mend: a count that the bytes left cannot hold is refused before anything is made.
  const std::string head = Wire().u16(20029).u32(1).u32(2).u32(7).u32(8).u32(9).u32(10).bytes();
  const std::string one = Wire().resource(McuResource(1, "")).bytes();
  pdu = Decoded(head + Wire().u32(0xFFFFFFFF).bytes(), &rv);
  EXPECT_EQ(rv, RV_ERROR_FAILURE);
  ASSERT_TRUE(pdu);
  EXPECT_EQ(static_cast<CUcMcuConfInfoSync*>(pdu.Get())->GetSecondRecords(), nullptr);
  // Two records are announced, but there are bytes for only one, so a count just one too high is
  // refused like the huge one.
  pdu = Decoded(head + Wire().u32(2).raw(one).bytes(), &rv);
  EXPECT_EQ(rv, RV_ERROR_FAILURE);
  // As many records as the bytes can carry are accepted, the missing ones keep their defaults.
  pdu = Decoded(head + Wire().u32(1).raw(one).u32(1).raw(one).bytes(), &rv);
  EXPECT_EQ(rv, 0);
  got = static_cast<CUcMcuConfInfoSync*>(pdu.Get());
  // Ownership turns true once decoding has made arrays, unlike in the empty message above.
  EXPECT_TRUE(got->IsOwned());
  EXPECT_EQ(got->GetFirstCount(), 1u);
  EXPECT_EQ(got->GetSecondRecords()[0].m_wType, 1);
}

// Layouts whose wire order differs from the constructor's, each from its format.
TEST(McuPdu, ReorderedLayouts) {
  CUcMcuUserNumNotify users(300, 2, 1);
  // The constructor's first argument goes out last: 300 is 0x012C and ends the message as 2C 01 00
  // 00. The type 20017 is 0x4E31, hence 31 4E.
  EXPECT_EQ(Hex(Encoded(users)), "31 4E 01 00 00 00 02 00 00 00 2C 01 00 00");
  EXPECT_EQ(users.GetDstId(), 2u);
  CUcMcuLicenseUpdateNotify license(5, 6, 2, 1);
  // Built from (5, 6, 2, 1) and sent as 1, 2, 5, 6: the last two arguments move to the front in
  // reverse.
  EXPECT_EQ(Hex(Encoded(license)), "32 4E 01 00 00 00 02 00 00 00 05 00 00 00 06 00 00 00");
  // 20029 sends its second array before its first.
  CUCResource first[] = {McuResource(1, "first")};
  CUCResource second[] = {McuResource(2, "second")};
  CUcMcuConfInfoSync sync(1, 2, 1, first, 1, second, 7, 8, 9, 10);
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(Encoded(sync), &rv);
  ASSERT_EQ(rv, 0);
  auto* back = static_cast<CUcMcuConfInfoSync*>(pdu.Get());
  EXPECT_EQ(back->GetFirstRecords()[0].m_strDesc, "first");
  EXPECT_EQ(back->GetSecondRecords()[0].m_strDesc, "second");
  // Offset 26 follows the type and six 4-byte values. The 4-byte count stands there, and the first
  // record starts at 30 with its 2-byte type.
  EXPECT_EQ(Encoded(sync).substr(26, 4), Wire().u32(1).bytes());
  EXPECT_EQ(Encoded(sync).substr(30, 2), Wire().u16(2).bytes());  // the second array's record first
}
