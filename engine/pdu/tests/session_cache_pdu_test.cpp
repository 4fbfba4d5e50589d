#include "engine/pdu/session_cache_pdu.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/pdu/tests/pdu_test_support.h"

using namespace corvane_test;

TEST(SessionCachePdu, EveryClassMatchesItsFormatAndRoundTrips) {
  BytesPackage piece("pc"), data("data");
  const CRPriority one = static_cast<CRPriority>(1), two = static_cast<CRPriority>(2);
  std::vector<PduCase> cases = {
      Case<CUcSvrSessSendCacheData>(
          1022, [&] { return new CUcSvrSessSendCacheData(1, 2, 3, 50000, 32768, piece.pkg()); },
          Wire().u32(1).u32(2).u32(3).u32(32768).u32(50000).raw("pc"), 22),
      Case<CUcSvrCancelCacheDataRqst>(
          1023, [] { return new CUcSvrCancelCacheDataRqst(1, 2); }, Wire().u32(1).u32(2)),
      Case<CUcSvrRequestCacheDataRqst>(
          1024, [&] { return new CUcSvrRequestCacheDataRqst(1, 2, 3, 4, 5, one); },
          Wire().u32(1).u32(2).u32(3).u32(4).u32(5).u8(1)),
      Case<CUcSvrCancelRequestCacheDataRqst>(
          1025, [] { return new CUcSvrCancelRequestCacheDataRqst(1, 2, 0xFFFFFFFF); },
          Wire().u32(1).u32(2).u32(0xFFFFFFFF)),
      Case<CUcSvrSendFirstCacheDataRqst>(
          1026, [] { return new CUcSvrSendFirstCacheDataRqst(1, 2, 3); }, Wire().u32(1).u32(2).u32(3)),
      Case<CUcSvrSessSendCacheDataRspn>(
          1027, [] { return new CUcSvrSessSendCacheDataRspn(1, 2, 3, 4, -5); },
          Wire().u32(1).u32(2).u32(3).u32(4).i32(-5)),
      Case<CUcSvrRequestCacheDataRspn>(
          1028, [&] { return new CUcSvrRequestCacheDataRspn(1, 2, 3, 4, 5, 6, data.pkg(), 0, two); },
          Wire().u32(1).u32(2).u32(3).u32(4).u32(5).u32(6).i32(0).u8(2).raw("data"), 31),
      Case<CUcSvrCacheDataQueryRqst>(
          1032, [] { return new CUcSvrCacheDataQueryRqst(1, 2, 3); }, Wire().u32(1).u32(0).u32(2).u32(3)),
      Case<CUcSvrCacheDataQueryRspn>(
          1033, [] { return new CUcSvrCacheDataQueryRspn(1, 0, 2, 3, 4); },
          Wire().u32(1).u32(2).u32(3).u32(4)),
      Case<CUcSvrRequestCacheDataRqstEx>(
          1035,
          [&] { return new CUcSvrRequestCacheDataRqstEx(1, 2, 3, 4, 5, one, static_cast<BlockType>(1)); },
          Wire().u32(1).u32(2).u32(3).u32(4).u32(5).u8(1).u8(1)),
      Case<CUcSvrRequestCacheDataRspnEx>(
          1036, [] { return new CUcSvrRequestCacheDataRspnEx(1, 2, 3, 4, "http://x"); },
          Wire().u32(1).u32(2).u32(3).u32(4).str("http://x")),
  };
  CheckFamily(cases, GetSessionCachePduClasses());
}

TEST(SessionCachePdu, DefaultBuiltLengthsAreTheFormats) {
  CheckDefaultLengths({{1022, 22},
                       {1023, 10},
                       {1024, 23},
                       {1025, 14},
                       {1026, 14},
                       {1027, 22},
                       {1028, 31},
                       {1032, 18},
                       {1033, 18},
                       {1035, 24},
                       {1036, 20}});
  EXPECT_EQ(CUcSvrRequestCacheDataRspn().GetPriority(), 2u);
}

TEST(SessionCachePdu, UploadPieceTravelsBehindItsFixedPart) {
  const std::string bytes(20000, 'q');
  BytesPackage piece(bytes);
  CUcSvrSessSendCacheData send(1, 2, 3, 50000, 16384, piece.pkg());
  EXPECT_EQ(send.GetLength(), 22);
  const std::string wire = Encoded(send);
  EXPECT_EQ(wire.size(), 20022u);
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(wire, &rv);
  ASSERT_EQ(rv, 0);
  auto* got = static_cast<CUcSvrSessSendCacheData*>(pdu.Get());
  EXPECT_EQ(got->GetOffset(), 16384u);
  EXPECT_EQ(got->GetBlockLength(), 50000u);
  EXPECT_EQ(got->GetDataLength(), 20000u);
  EXPECT_EQ(got->GetDstId(), 0u);
}

TEST(SessionCachePdu, RequestAnswerCarriesItsPieceOnlyForResultZero) {
  BytesPackage piece("abc");
  CUcSvrRequestCacheDataRspn failed(1, 2, 3, 4, 0, 3, piece.pkg(), 3, static_cast<CRPriority>(2));
  EXPECT_EQ(Encoded(failed).size(), 31u);
  CUcSvrRequestCacheDataRspn noData(1, 2, 3, 4, 0, 3, piece.pkg(), 0, static_cast<CRPriority>(100));
  EXPECT_EQ(Encoded(noData).size(), 31u);
  EXPECT_EQ(noData.GetData(), nullptr);

  const std::string head = Wire().u16(1028).u32(1).u32(2).u32(3).u32(4).u32(5).u32(6).bytes();
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(head + Wire().i32(0).u8(2).bytes(), &rv);
  EXPECT_EQ(rv, 0);
  EXPECT_EQ(static_cast<CUcSvrRequestCacheDataRspn*>(pdu.Get())->GetDataLength(), 0u);

  BytesPackage in(head + Wire().i32(7).u8(2).raw("left").bytes());
  CUcPduBase* raw = nullptr;
  EXPECT_EQ(CUcPduBase::DecodePdu(in.pkg(), raw), 0);
  CSmartPointer<CUcPduBase> held(raw);
  EXPECT_EQ(static_cast<CUcSvrRequestCacheDataRspn*>(raw)->GetData(), nullptr);
  EXPECT_EQ(in.pkg().FlattenPackage(), "left");
}

TEST(SessionCachePdu, QueryAnswerKeepsItsDestinationOffTheWire) {
  CUcSvrCacheDataQueryRspn five(1, 5, 2, 3, 4), zero(1, 0, 2, 3, 4);
  EXPECT_EQ(five.GetDstId(), 5u);
  EXPECT_EQ(Encoded(five), Encoded(zero));
  EXPECT_EQ(Encoded(five).size(), 18u);
}

TEST(SessionCachePdu, AddressAnswerAlwaysSucceeds) {
  CUcSvrRequestCacheDataRspnEx empty(1, 2, 3, 4, "");
  EXPECT_EQ(Encoded(empty).size(), 20u);
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu =
      Decoded(Wire().u16(1036).u32(1).u32(2).u32(3).u32(4).u16(10).raw("http").bytes(), &rv);
  EXPECT_EQ(rv, 0);
  ASSERT_TRUE(pdu);
  EXPECT_EQ(static_cast<CUcSvrRequestCacheDataRspnEx*>(pdu.Get())->GetUrl(), "http");
}
