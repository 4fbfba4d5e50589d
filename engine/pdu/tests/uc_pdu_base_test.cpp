#include "engine/pdu/uc_pdu_base.h"

#include <gtest/gtest.h>

#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "engine/pdu/tests/pdu_test_support.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

TEST(UcPduBase, EmptyPackageIsAnUnknownTypeTen) {
  LogCapture log;
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded("", &rv);
  EXPECT_EQ(rv, RV_ERROR_NOT_FOUND);
  EXPECT_FALSE(pdu);
  EXPECT_EQ(log.Count("CUcPduBase::DecodePdu, can't decode this pdu, type= 10]"), 1u);
}

TEST(UcPduBase, CodesOutsideTheTableAreUnknown) {
  for (int type : {128, 129, 131, 132, 133, 142, 237, 241, 249, 1029, 1031, 1034, 1037, 1039, 1212, 1219, 0,
                   10, 0xFFFF}) {
    SCOPED_TRACE(type);
    int rv = -1;
    CSmartPointer<CUcPduBase> pdu = Decoded(Wire().u16(type).u32(1).u32(2).u32(3).bytes(), &rv);
    EXPECT_EQ(rv, RV_ERROR_NOT_FOUND);
    EXPECT_FALSE(pdu);
  }
}

TEST(UcPduBase, ATypeCodeAloneFailsWithTheClassCodeAndKeepsTheMessage) {
  LogCapture log;
  int rv = -1;
  CUcPduBase* raw = nullptr;
  BytesPackage in(Wire().u16(112).bytes());
  rv = CUcPduBase::DecodePdu(in.pkg(), raw);
  EXPECT_EQ(rv, RV_ERROR_CHECK_FAILED);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->GetReference(), 0u);  // the caller takes the first reference
  CSmartPointer<CUcPduBase> pdu(raw);
  EXPECT_EQ(pdu->GetType(), 112);
  auto* leave = static_cast<CUcSvrLeaveConfRqst*>(raw);
  EXPECT_EQ(leave->GetSrcId(), 0u);
  EXPECT_EQ(leave->GetReason(), 0);
  EXPECT_EQ(log.Count("can't decode this pdu, type= 112"), 1u);
}

TEST(UcPduBase, OverLongStringLengthStopsTheDecoder) {
  const std::string body = Wire().u32(1).u32(2).u16(0x7FFF).raw("abcdefgh").u32(3).i32(4).bytes();
  LogCapture log;
  CUcSvrConfCloseNotify notify("prev", 9, 9, 9, 9);
  EXPECT_EQ(DecodeBody(notify, body), RV_ERROR_CHECK_FAILED);
  EXPECT_EQ(notify.GetFirstId(), 1u);
  EXPECT_EQ(notify.GetText(), "prev");
  EXPECT_EQ(notify.GetThirdId(), 9u);  // untouched after the failure
  EXPECT_EQ(notify.GetReason(), 9);
  EXPECT_EQ(log.Count("CByteStreamT::operator>>CStringWrapper, too long, len=32767"), 1u);
  EXPECT_EQ(log.Count("len < STRING_LEN_MAX"), 1u);

  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(Wire().u16(118).raw(body).bytes(), &rv);
  EXPECT_EQ(rv, RV_ERROR_CHECK_FAILED);
  EXPECT_EQ(static_cast<CUcSvrConfCloseNotify*>(pdu.Get())->GetThirdId(), 0u);
}

TEST(UcPduBase, StringLongerThanTheDataFailsTheDecoder) {
  CUcSvrConfCloseNotify notify;
  EXPECT_EQ(DecodeBody(notify, Wire().u32(1).u32(2).u16(5).raw("abc").bytes()), RV_ERROR_CHECK_FAILED);
  EXPECT_EQ(notify.GetText().substr(0, 3), "abc");
}

TEST(UcPduBase, StringsUpTo32766BytesCanBeWritten) {
  CUcSvrConfCloseNotify fits(std::string(32766, 's'), 1, 2, 3, 4);
  int rv = -1;
  std::string bytes = Encoded(fits, &rv);
  EXPECT_EQ(rv, 0);
  EXPECT_EQ(Hex(bytes.substr(10, 2)), "FE 7F");
  for (size_t size : {32767u, 70000u}) {
    CUcSvrConfCloseNotify tooLong(std::string(size, 's'), 1, 2, 3, 4);
    bytes = Encoded(tooLong, &rv);
    EXPECT_EQ(rv, RV_ERROR_CHECK_FAILED);
    EXPECT_EQ(bytes.size(), 10u);  // nothing from the string on
  }
}

TEST(UcPduBase, PeeksReadTheHeaderWithoutConsumingIt) {
  CDataPackage payload(3);
  payload.Write("xyz", 3);
  CUcSvrSessAppData data(0x11223344, 0x55667788, 0x99AA, payload);
  const std::string bytes = Encoded(data);
  BytesPackage in(bytes);
  unsigned short type = 0, flag = 0;
  CUcID src = 0, dst = 0, send = 0;
  EXPECT_EQ(CUcPduBase::PeekType(in.pkg(), type), 0);
  EXPECT_EQ(CUcPduBase::PeeksidSrc(in.pkg(), src, dst), 0);
  EXPECT_EQ(CUcPduBase::PeeksidSend(in.pkg(), send), 0);
  EXPECT_EQ(CUcPduBase::PeeksidSendFlag(in.pkg(), send, flag), 0);
  EXPECT_EQ(type, 1015);
  EXPECT_EQ(src, 0x11223344u);
  EXPECT_EQ(dst, 0x55667788u);
  EXPECT_EQ(send, 0x55667788u);
  EXPECT_EQ(flag, 0x99AA);
  EXPECT_EQ(in.pkg().FlattenPackage(), bytes);

  BytesPackage eleven(bytes.substr(0, 11));
  EXPECT_EQ(CUcPduBase::PeeksidSendFlag(eleven.pkg(), send, flag), RV_ERROR_FAILURE);
  BytesPackage nine(bytes.substr(0, 9));
  src = dst = 7;
  EXPECT_EQ(CUcPduBase::PeeksidSrc(nine.pkg(), src, dst), RV_ERROR_FAILURE);
  EXPECT_EQ(CUcPduBase::PeeksidSend(nine.pkg(), send), RV_ERROR_FAILURE);
  EXPECT_EQ(src, 7u);
  EXPECT_EQ(dst, 7u);
  BytesPackage one(bytes.substr(0, 1));
  type = 5;
  EXPECT_EQ(CUcPduBase::PeekType(one.pkg(), type), RV_ERROR_WOULD_BLOCK);
  EXPECT_EQ(type, 5);
}

TEST(UcPduBase, BaseClassWritesAndReadsTheTypeCode) {
  CUcPduBase base;
  EXPECT_EQ(base.GetType(), 10);
  EXPECT_EQ(base.GetLength(), 2);
  EXPECT_EQ(Hex(Encoded(base)), "0A 00");
  CDataPackage tooSmall(1);
  EXPECT_EQ(base.Encode(tooSmall), RV_ERROR_CHECK_FAILED);
  EXPECT_EQ(DecodeBody(base, Wire().u16(0x1234).bytes()), 0);
  EXPECT_EQ(base.GetType(), 0x1234);
  EXPECT_EQ(DecodeBody(base, ""), RV_ERROR_CHECK_FAILED);
}

TEST(UcPduBase, EveryFactoryClassStartsUncountedWithItsOwnType) {
  for (const CUcPduClass& cls : GetAllUcPduClasses()) {
    SCOPED_TRACE(cls.szName);
    CUcPduBase* pdu = cls.pfnCreate();
    EXPECT_EQ(pdu->GetType(), cls.wType);
    EXPECT_EQ(pdu->GetReference(), 0u);
    EXPECT_EQ(pdu->GetDstId(), 0u);
    EXPECT_EQ(FindUcPduClass(cls.wType), &cls);
    pdu->AddReference();
    pdu->ReleaseReference();
  }
}
