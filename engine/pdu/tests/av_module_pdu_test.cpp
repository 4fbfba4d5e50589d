/*
 * Checks how the av module messages look on the wire, behind a type of a single byte, and what
 * their factory gives back for good, short and unknown input. A case table holds built messages
 * against hand-written Wire bytes. The other tests feed raw bytes to DecodedBy and look at the
 * return code and the object separately, since a failure code can come with an object and a
 * success code without one.
 */
#include "engine/pdu/av_module_pdu.h"

#include <gtest/gtest.h>

#include "engine/pdu/tests/pdu_test_support.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {
using AvModule = CUcAvModulePduBase;
}

TEST(AvModulePdu, EveryClassMatchesItsFormatAndRoundTrips) {
  BytesPackage mp3("mp3");
  std::vector<PduCaseT<AvModule>> cases = {
      Case<CUcAvModulePduMp3DataNotify>(
          7, [&] { return new CUcAvModulePduMp3DataNotify(mp3.pkg(), 1, 2); },
          Wire().u32(1).u32(2).raw("mp3"), 9),
      Case<CUcAvModulePduAvBroadNotify>(
          8, [] { return new CUcAvModulePduAvBroadNotify(1); }, Wire().u8(1)),
      Case<CUcAvModulePduAvRecordNotify>(
          9, [] { return new CUcAvModulePduAvRecordNotify(2); }, Wire().u8(2)),
      Case<CUcAvModuleAvActiveNotify>(
          10, [] { return new CUcAvModuleAvActiveNotify(9, 1, 0); }, Wire().u32(9).u8(1).u8(0)),
      Case<CUcAvModuleChannLostorAdd>(
          11, [] { return new CUcAvModuleChannLostorAdd(1, 9); }, Wire().u32(9).u8(1)),
      Case<CUcAvModuleForceKeyFrame>(
          12, [] { return new CUcAvModuleForceKeyFrame(9, 1); }, Wire().u32(9).u8(1)),
      Case<CUcAvModuleVideoParamForce>(
          13, [] { return new CUcAvModuleVideoParamForce(9, 640, 480, (2 << 8) | 15); },
          Wire().u32(9).u16(640).u16(480).i32(0x20F)),
      Case<CUcAvModuleAvActiveNotify_appsvr>(
          14, [] { return new CUcAvModuleAvActiveNotify_appsvr(9, 0, 1); }, Wire().u32(9).u8(0).u8(1)),
      Case<CUcAvModuleAvActiveNotify_rqst>(
          15, [] { return new CUcAvModuleAvActiveNotify_rqst(9, 1, 1); }, Wire().u32(9).u8(1).u8(1)),
      Case<CUcAvModulePduNoAudio>(
          17, [] { return new CUcAvModulePduNoAudio(7); }, Wire()),
  };
  // Code 16 is passed separately because it has no case: its notice encodes, but the factory does
  // not decode it, so it cannot make the round trip.
  CheckFamily(cases, GetAvModulePduClasses(), {16});
  // The type byte is included, so 13 has 1 + 4 + 2 + 2 + 4 = 13 bytes.
  CheckDefaultLengths<AvModule>(
      {{7, 9}, {8, 2}, {9, 2}, {10, 7}, {11, 6}, {12, 6}, {13, 13}, {14, 7}, {15, 7}, {17, 1}});
}

TEST(AvModulePdu, FactoryResults) {
  LogCapture log;
  int rv = -1;
  CSmartPointer<AvModule> pdu = DecodedBy<AvModule>("", &rv);
  EXPECT_EQ(rv, RV_ERROR_NOT_FOUND);
  EXPECT_FALSE(pdu);
  EXPECT_EQ(log.Count("CUcAvModulePduBase::DecodePdu, can't decode this pdu, type= 5]"), 1u);
  // Type 6 reports success although no object comes back, so a caller must test the pointer as
  // well as the code.
  pdu = DecodedBy<AvModule>(Wire().u8(6).u32(1).bytes(), &rv);
  EXPECT_EQ(rv, 0);
  EXPECT_FALSE(pdu);
  for (int type : {0, 4, 16, 18, 255}) {
    pdu = DecodedBy<AvModule>(Wire().u8(type).raw("data").bytes(), &rv);
    EXPECT_EQ(rv, RV_ERROR_NOT_FOUND);
    EXPECT_FALSE(pdu);
  }
  // The AVC data notice encodes, with its data behind the type.
  BytesPackage avc("avc");
  CUcAvModulePduAVCDataNotify notice(avc.pkg());
  EXPECT_EQ(notice.GetLength(), 1);
  EXPECT_EQ(Encoded(notice), Wire().u8(16).raw("avc").bytes());
}

TEST(AvModulePdu, ShortActiveNoticeFailsButIsHandedOver) {
  int rv = -1;
  // Type 15 arrives with both of its flag bytes; type 10 has the same layout and below lacks the
  // last one.
  CSmartPointer<AvModule> pdu = DecodedBy<AvModule>(Wire().u8(15).u32(7).u8(1).u8(0).bytes(), &rv);
  EXPECT_EQ(rv, 0);
  pdu = DecodedBy<AvModule>(Wire().u8(10).u32(7).u8(1).bytes(), &rv);
  EXPECT_EQ(rv, RV_ERROR_NOT_FOUND);
  // The object keeps what was read before the bytes ran out, here channel 7 and active 1.
  ASSERT_TRUE(pdu);
  auto* active = static_cast<CUcAvModuleAvActiveNotify*>(pdu.Get());
  EXPECT_EQ(active->GetChannel(), 7u);
  EXPECT_EQ(active->GetActive(), 1);
  pdu = DecodedBy<AvModule>(Wire().u8(8).bytes(), &rv);
  EXPECT_EQ(rv, RV_ERROR_NOT_FOUND);
}

TEST(AvModulePdu, Mp3NoticeOfNineBytesHasNoData) {
  int rv = -1;
  CSmartPointer<AvModule> pdu = DecodedBy<AvModule>(Wire().u8(7).u32(1).u32(2).bytes(), &rv);
  ASSERT_EQ(rv, 0);
  EXPECT_EQ(static_cast<CUcAvModulePduMp3DataNotify*>(pdu.Get())->GetDataLength(), 0u);
  BytesPackage in(Wire().u8(12).bytes());
  unsigned char type = 0;
  // PeekType reads the type without consuming it, so the single byte is still there for a later
  // decode.
  EXPECT_EQ(CUcAvModulePduBase::PeekType(in.pkg(), type), 0);
  EXPECT_EQ(type, 12);
  EXPECT_EQ(in.pkg().GetPackageLength(), 1u);
}
