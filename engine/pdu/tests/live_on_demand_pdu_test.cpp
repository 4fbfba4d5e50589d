/*
 * Checks the live on demand messages against hand-written bytes and pins down how little their
 * factory reports. The return code stays 0 for empty, unknown and short input alike. An unknown
 * type shows only in the null pointer, and a short message only in a log line and in fields that
 * keep their defaults. The tests therefore look at the pointer, the getters and LogCapture, and
 * not at the code alone.
 */
#include "engine/pdu/live_on_demand_pdu.h"

#include <gtest/gtest.h>

#include "engine/pdu/tests/pdu_test_support.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {
using Lod = CUcLiveOnDemandBase;
// Eight different bytes show a wrong byte order or a shortened 64-bit write.
const int64 kBigLod = 0x0102030405060708LL;
}  // namespace

TEST(LiveOnDemandPdu, EveryClassMatchesItsFormatAndRoundTrips) {
  // The case for 2021 captures this package by reference, so it must outlive the table. Its 3
  // bytes travel behind the header, and that case therefore reports length 8, not 11.
  BytesPackage block("blk");
  std::vector<PduCaseT<Lod>> cases = {
      Case<CUcLiveOnDemandStartRqst>(
          2001, [] { return new CUcLiveOnDemandStartRqst(); }, Wire()),
      Case<CUcLiveOnDemandStartRspn>(
          2002, [] { return new CUcLiveOnDemandStartRspn(-3); }, Wire().i32(-3)),
      Case<CUcLiveOnDemandStopRqst>(
          2003, [] { return new CUcLiveOnDemandStopRqst(7); }, Wire().u32(7)),
      Case<CUcLiveOnDemandStopRspn>(
          2004, [] { return new CUcLiveOnDemandStopRspn(8); }, Wire().u32(8)),
      Case<CUcLiveOnDemandLiveFile>(
          2005, [] { return new CUcLiveOnDemandLiveFile(uc_live_on_demand_opt_pause, "f", 5, 0); },
          Wire().u16(3).u32(5).str("f").i32(0)),
      Case<CUcLiveOnDemandLiveFileRspn>(
          2006, [] { return new CUcLiveOnDemandLiveFileRspn(-1, uc_live_on_demand_opt_skip, "f", 5); },
          Wire().i32(-1).u16(1).u32(5).str("f")),
      Case<CUcLiveOnDemandtypeLiveStatus>(
          2007, [] { return new CUcLiveOnDemandtypeLiveStatus("f", 9); }, Wire().u32(9).str("f")),
      Case<CUcLiveOnDemandLiveFileRspnEx>(
          2009, [] { return new CUcLiveOnDemandLiveFileRspnEx(0, uc_live_on_demand_opt_play, "f", 100, 1); },
          Wire().i32(0).u16(0).u32(100).u32(1).str("f")),
      Case<CUcLiveOnDemandLiveFileRspnEx1>(
          2010,
          [] {
            // The operation file_init is sent as 4. With play 0, skip 1, stop 2 and pause 3 in the
            // other cases, the table fixes the numbers of the operations on the wire.
            return new CUcLiveOnDemandLiveFileRspnEx1(0, uc_live_on_demand_opt_file_init, "f", 100, 1, 7);
          },
          Wire().i32(0).u16(4).u32(100).u32(1).u32(7).str("f")),
      Case<CUcLiveOnDemandLocalFileInfo>(
          2020, [] { return new CUcLiveOnDemandLocalFileInfo(1, 2, 1, 640, 480, 20, kBigLod, "f", 3, 4, 5); },
          Wire().u8(1).u8(1).i32(2).i32(640).i32(480).i32(20).i64(kBigLod).u32(3).i32(4).u32(5).str("f")),
      Case<CUcLiveOnDemandLocalFileData>(
          2021, [&] { return new CUcLiveOnDemandLocalFileData(block.pkg(), 7, 8); },
          Wire().u16(7).u32(8).raw("blk"), 8),
      Case<CUcLiveOnDemandLiveFile_extension>(
          2022, [] { return new CUcLiveOnDemandLiveFile_extension(uc_live_on_demand_opt_stop, "abc", 5, 0); },
          Wire().u16(2).u32(5).str("abc").i32(0)),
  };
  CheckFamily(cases, GetLiveOnDemandPduClasses());
  // For 2020 the sum is 2 + 1 + 1 + 4 * 4 + 8 + 3 * 4 + 2 = 42, the last 2 being the length of an
  // empty string.
  CheckDefaultLengths<Lod>({{2001, 2},
                            {2002, 6},
                            {2003, 6},
                            {2004, 6},
                            {2005, 14},
                            {2006, 14},
                            {2007, 8},
                            {2009, 18},
                            {2010, 22},
                            {2020, 42},
                            {2021, 8},
                            {2022, 14}});
}

TEST(LiveOnDemandPdu, ExtensionHexExampleAndDefaults) {
  CUcLiveOnDemandLiveFile_extension play(uc_live_on_demand_opt_play, "abc", 5, 1);
  // Type 2022 is 0x07E6, hence E6 07. Operation 0 follows in two bytes, 5 in four, the string
  // length 3 with abc, and the loop count 1 in four: 14 fixed bytes and 3 letters.
  EXPECT_EQ(Hex(Encoded(play)), "E6 07 00 00 05 00 00 00 03 00 61 62 63 01 00 00 00");
  EXPECT_EQ(CUcLiveOnDemandLiveFile().GetExtenValue(), 1);
  EXPECT_EQ(CUcLiveOnDemandLiveFile_extension().GetLoopCount(), 1);
  // The default 255 is outside the operations 0 to 4, so an answer that was never filled cannot be
  // taken for play, which is 0.
  EXPECT_EQ(CUcLiveOnDemandLiveFileRspn().GetOperation(), 255u);
  EXPECT_EQ(CUcLiveOnDemandLiveFileRspnEx().GetOperation(), 255u);
  EXPECT_EQ(CUcLiveOnDemandLiveFileRspnEx1().GetOperation(), 255u);
}

TEST(LiveOnDemandPdu, FactoryReportsNothingButExceptions) {
  LogCapture log;
  int rv = -1;
  CSmartPointer<Lod> pdu = DecodedBy<Lod>("", &rv);
  EXPECT_EQ(rv, 0);
  EXPECT_FALSE(pdu);
  // 2008 and 2015 are gaps inside the used range; 2000 and 2023 lie just outside it.
  for (int type : {2008, 2015, 2000, 2023}) {
    pdu = DecodedBy<Lod>(Wire().u16(type).u32(1).bytes(), &rv);
    EXPECT_EQ(rv, 0);
    EXPECT_FALSE(pdu);
  }
  EXPECT_EQ(log.Count("can't decode this pdu"), 0u);
  pdu = DecodedBy<Lod>(Wire().u16(2004).u32(3).bytes(), &rv);
  EXPECT_EQ(pdu->GetType(), 2004);
  EXPECT_EQ(static_cast<CUcLiveOnDemandStopRspn*>(pdu.Get())->GetValue(), 3u);

  // The body ends behind the operation, so the time stamp and the url are missing.
  pdu = DecodedBy<Lod>(Wire().u16(2006).i32(0).u16(3).bytes(), &rv);
  EXPECT_EQ(rv, 0);
  ASSERT_TRUE(pdu);
  auto* rspn = static_cast<CUcLiveOnDemandLiveFileRspn*>(pdu.Get());
  // The operation had arrived before the data ended; the two fields after it are still 0 and
  // empty. With code 0 and an object in hand, the caller has no other sign of the failure than the
  // log line.
  EXPECT_EQ(rspn->GetOperation(), uc_live_on_demand_opt_pause);
  EXPECT_EQ(rspn->GetTimeStamp(), 0u);
  EXPECT_EQ(rspn->GetFileUrl(), "");
  EXPECT_EQ(log.Count("CUcLiveOnDemandBase::DecodePdu, can't decode this pdu, type= 2006"), 1u);
}

TEST(LiveOnDemandPdu, LocalFileBlockTravelsBehindItsHeader) {
  const std::string data(4096, 'd');
  BytesPackage block(data);
  CUcLiveOnDemandLocalFileData msg(block.pkg(), 3, 9);
  EXPECT_EQ(msg.GetLength(), 8);
  const std::string bytes = Encoded(msg);
  // The header is 2 + 2 + 4 = 8 bytes. The block counts in the encoded size but not in GetLength.
  EXPECT_EQ(bytes.size(), 8u + 4096u);
  int rv = -1;
  CSmartPointer<Lod> pdu = DecodedBy<Lod>(bytes, &rv);
  ASSERT_TRUE(pdu);
  auto* got = static_cast<CUcLiveOnDemandLocalFileData*>(pdu.Get());
  EXPECT_EQ(got->GetKind(), 3);
  EXPECT_EQ(got->GetDataLength(), 4096u);
}
