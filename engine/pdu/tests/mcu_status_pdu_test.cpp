#include "engine/pdu/mcu_status_pdu.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/pdu/tests/pdu_test_support.h"

using namespace corvane_test;

TEST(McuStatusPdu, EveryClassMatchesItsFormatAndRoundTrips) {
  std::vector<PduCase> cases = {
      Case<CUcSvrMcuConfStatusRq>(
          20030, [] { return new CUcSvrMcuConfStatusRq(1, 2, "st"); }, Wire().u32(1).u32(2).str("st")),
      Case<CUcSvrMcuIPDISABLENotify>(
          20223, [] { return new CUcSvrMcuIPDISABLENotify(1, 2, "ip"); }, Wire().u32(1).u32(2).str("ip")),
      Case<CUcSvrMcuConfStatusAn>(
          20023, [] { return new CUcSvrMcuConfStatusAn(1, 2, "st", 5); },
          Wire().u32(1).u32(2).str("st").u32(5)),
      Case<CUcSvrMcuConfStatusNotify>(
          20216, [] { return new CUcSvrMcuConfStatusNotify("st", 5); }, Wire().str("st").u32(5)),
      Case<CUcSvrMcuConfReOpenNotify>(
          20220, [] { return new CUcSvrMcuConfReOpenNotify(1, 2, 3); }, Wire().u32(1).u32(2).u32(3)),
      Case<CUcSvrMcuRoomSessQuery>(
          20024, [] { return new CUcSvrMcuRoomSessQuery(1, 2); }, Wire().u32(1).u32(2)),
      Case<CUcSvrMcuRoomSessQueryRspn>(
          20025, [] { return new CUcSvrMcuRoomSessQueryRspn(1, 2, -3); }, Wire().u32(1).u32(2).i32(-3)),
      Case<CUcSvrMcurRoomSessQueryUserIdRqst>(
          20026, [] { return new CUcSvrMcurRoomSessQueryUserIdRqst(1, 2, 3, 4, 5); },
          Wire().u32(1).u32(2).u32(5).u32(4).u16(3)),
      Case<CUcSvrMcuRoomSessOwnerIdNotify>(
          20027, [] { return new CUcSvrMcuRoomSessOwnerIdNotify(1, 2, 3, 4); },
          Wire().u32(1).u32(2).u32(3).u16(4)),
      Case<CUcSvrMcuNodeJLChannNotify>(
          20214, [] { return new CUcSvrMcuNodeJLChannNotify(1, 2, 3); }, Wire().u32(1).u32(2).u8(3)),
      Case<CUcSvrMcuSpeakerChannUserNumNotify>(
          20219, [] { return new CUcSvrMcuSpeakerChannUserNumNotify(7); }, Wire().u16(7)),
      Case<CUcSvrMcuBWReport>(
          20215, [] { return new CUcSvrMcuBWReport(100, 65535, 1); }, Wire().u32(100).u16(65535).u8(1)),
      Case<CUcSvrMcuClientBandwidthReport>(
          123, [] { return new CUcSvrMcuClientBandwidthReport(7, 1.0f, 2.0f, 3.0f); },
          Wire().u32(7).f32(3.0f).f32(2.0f).f32(1.0f)),
      Case<CUcSvrMcuDummyKeepAliveNotify>(
          20221, [] { return new CUcSvrMcuDummyKeepAliveNotify(7); }, Wire().u32(7)),
      Case<CUcSvrMcuDummyKeepAliveNotifyRspn>(
          20222, [] { return new CUcSvrMcuDummyKeepAliveNotifyRspn(8); }, Wire().u32(8)),
      Case<CUcSvrMcuVideoSubChangNotify>(
          20217, [] { return new CUcSvrMcuVideoSubChangNotify(9, 3); }, Wire().u32(9).u16(3)),
      Case<CUcSvrMcuClientSystemInfoReport>(
          122, [] { return new CUcSvrMcuClientSystemInfoReport("sys"); }, Wire().str("sys")),
  };
  CheckFamily(cases, GetMcuStatusPduClasses());
}

TEST(McuStatusPdu, DefaultBuiltLengthsAreTheFormats) {
  CheckDefaultLengths({{20030, 12},
                       {20023, 16},
                       {20216, 8},
                       {20220, 14},
                       {20024, 10},
                       {20025, 14},
                       {20026, 20},
                       {20027, 16},
                       {20214, 11},
                       {20219, 4},
                       {20215, 9},
                       {123, 18},
                       {20221, 6},
                       {20222, 6},
                       {20217, 8},
                       {20223, 12},
                       {122, 4}});
}

TEST(McuStatusPdu, BandwidthFlagReadsAsOneForAnyByte) {
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(Wire().u16(20215).u32(131072).u16(5).u8(2).bytes(), &rv);
  ASSERT_EQ(rv, 0);
  auto* report = static_cast<CUcSvrMcuBWReport*>(pdu.Get());
  EXPECT_EQ(report->GetBW(), 131072u);
  EXPECT_EQ(report->GetVoIPBW(), 5);
  EXPECT_EQ(report->GetFlag(), 1);
  EXPECT_EQ(Encoded(*report).back(), '\x01');
  CUcSvrMcuBWReport held(1, 2, 7);
  EXPECT_EQ(Encoded(held).back(), '\x07');  // written as held
}

TEST(McuStatusPdu, DestinationIdTravelsOnlyWhereTheFormatsPutIt) {
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(Wire().u16(20217).u32(42).u16(1).bytes(), &rv);
  EXPECT_EQ(pdu->GetDstId(), 42u);
  for (const std::string& bytes :
       {Wire().u16(20216).str("").u32(1).bytes(), Wire().u16(20214).u32(5).u32(6).u8(1).bytes(),
        Wire().u16(20219).u16(5).bytes(), Wire().u16(20215).u32(5).u16(6).u8(1).bytes(),
        Wire().u16(20221).u32(5).bytes(), Wire().u16(20222).u32(5).bytes(),
        Wire().u16(123).u32(5).f32(1).f32(2).f32(3).bytes(), Wire().u16(122).str("x").bytes()}) {
    pdu = Decoded(bytes, &rv);
    EXPECT_EQ(rv, 0);
    ASSERT_TRUE(pdu);
    EXPECT_EQ(pdu->GetDstId(), 0u);
  }
}

TEST(McuStatusPdu, ReportsAndKeepAlivesAlwaysSucceed) {
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(Wire().u16(20221).bytes(), &rv);
  EXPECT_EQ(rv, 0);
  EXPECT_EQ(static_cast<CUcSvrMcuDummyKeepAliveNotify*>(pdu.Get())->GetValue(), 0u);
  pdu = Decoded(Wire().u16(123).u32(7).f32(3).bytes(), &rv);
  EXPECT_EQ(rv, 0);
  auto* report = static_cast<CUcSvrMcuClientBandwidthReport*>(pdu.Get());
  EXPECT_EQ(report->Get4(), 3.0f);
  EXPECT_EQ(report->Get2(), 0.0f);
  CUcSvrMcuConfStatusNotify empty("", 0);
  EXPECT_EQ(Encoded(empty).size(), 8u);
  CUcSvrMcuClientSystemInfoReport info("");
  EXPECT_EQ(Encoded(info).size(), 4u);
  // Any other class fails on a short body.
  Decoded(Wire().u16(20219).u8(1).bytes(), &rv);
  EXPECT_EQ(rv, RV_ERROR_FAILURE);
}

// Layouts whose wire order differs from the constructor's, each from its format.
TEST(McuStatusPdu, ReorderedLayouts) {
  CUcSvrMcuClientBandwidthReport report(7, 1.0f, 2.0f, 3.0f);
  const std::string bytes = Encoded(report);
  EXPECT_EQ(bytes, Wire().u16(123).u32(7).f32(3.0f).f32(2.0f).f32(1.0f).bytes());
  EXPECT_EQ(bytes.size(), 18u);
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(bytes, &rv);
  auto* back = static_cast<CUcSvrMcuClientBandwidthReport*>(pdu.Get());
  EXPECT_EQ(back->GetValue(), 7u);
  EXPECT_EQ(back->Get2(), 1.0f);
  EXPECT_EQ(back->Get3(), 2.0f);
  EXPECT_EQ(back->Get4(), 3.0f);

  CUcSvrMcurRoomSessQueryUserIdRqst query(10, 11, 12, 1, 2);
  EXPECT_EQ(Hex(Encoded(query).substr(10)), "02 00 00 00 01 00 00 00 0C 00");
}
