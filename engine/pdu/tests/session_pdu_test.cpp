#include "engine/pdu/session_pdu.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/pdu/tests/pdu_test_support.h"

using namespace corvane_test;

namespace {

CUCResource MakeResource(uint16 type, const std::string& desc, uint32 number) {
  CUCResource r;
  r.m_wType = type;
  r.m_dwId = type + 200u;
  r.m_strDesc = desc;
  r.m_value.m_dwNumber = number;
  return r;
}

std::string SessionsEncoded(std::initializer_list<CSessionInfo> sessions) {
  std::string bytes;
  for (const CSessionInfo& s : sessions) {
    CDataPackage one(14);
    s.Encode(one);
    bytes += one.FlattenPackage();
  }
  return bytes;
}

}  // namespace

TEST(SessionPdu, EveryClassMatchesItsFormatAndRoundTrips) {
  CUCResource a = MakeResource(1, "a", 2), b = MakeResource(3, "bb", 0xFFFFFFFF);
  CUCResource created[] = {MakeResource(4, "c", 5), MakeResource(6, "", 7)};
  CUCUpdateResource changes[2], changes2[2];
  for (auto* list : {changes, changes2}) {
    list[0].m_dwUpdateType = UT_ADD;
    list[0].m_resource = a;
    list[1].m_dwUpdateType = UT_REMOVE;
    list[1].m_resource = b;
  }
  const Wire changeWire = Wire().u16(2).u8(0).resource(a).u8(1).resource(b);
  const std::string sessions = SessionsEncoded({CSessionInfo(1, 2, 3, 4), CSessionInfo(5, 6, 7, 8)});
  BytesPackage sessionPkg(sessions);
  CTokenInfo t1;
  t1.m_strName = "tk";
  t1.m_bFlag = true;
  CUserDataInfo d1;
  d1.m_strKey = "sessuserdata_value_n";
  d1.m_strValue = "12";
  BytesPackage data("data"), audio("pcm!"), video("h264");

  std::vector<PduCase> cases = {
      Case<CUcSvrRoomCreateSessRqst>(
          227, [&] { return new CUcSvrRoomCreateSessRqst(1, 2, 5, 2, created); },
          Wire().u32(1).u32(2).u16(5).u16(2).resource(created[0]).resource(created[1])),
      Case<CUcSvrRoomCreateSessRspn>(
          228, [&] { return new CUcSvrRoomCreateSessRspn(1, 2, 3, -4, 5, {&a}, 6, 7); },
          Wire().u32(1).u32(2).u32(3).u32(6).u32(7).i32(-4).u16(5).u16(1).resource(a), 30),
      Case<CUcSvrRoomDestorySessRqst>(
          229, [] { return new CUcSvrRoomDestorySessRqst(1, 2, 5, -6); },
          Wire().u32(1).u32(2).u16(5).i32(-6)),
      Case<CUcRoomSvrDestorySessRspn>(
          230, [] { return new CUcRoomSvrDestorySessRspn(1, 2, 3, 5, -6); },
          Wire().u32(1).u32(2).u32(3).u16(5).i32(-6)),
      Case<CUcSvrRoomCreateSessNotify>(
          232, [&] { return new CUcSvrRoomCreateSessNotify(1, 2, 2, sessionPkg.pkg()); },
          Wire().u32(1).u32(2).u16(2).raw(sessions), 12),
      Case<CUcSvrSessRegistRqst>(
          1011, [] { return new CUcSvrSessRegistRqst(1, 2, 3); }, Wire().u32(1).u32(2).u32(3)),
      Case<CUcSvrSessRegisterRspn>(
          1012,
          [&] {
            return new CUcSvrSessRegisterRspn(9, 1, 2, 3, 4, 5, 6, {&a, &b});
          },
          Wire().u32(1).u32(2).u32(3).u32(4).u32(5).u16(6).i32(9).u16(2).resource(a).resource(b), 30),
      Case<CUcSvrSessUnRegisterRqst>(
          1013, [] { return new CUcSvrSessUnRegisterRqst(1, 2, 3, -4); },
          Wire().u32(1).u32(2).u32(3).i32(-4)),
      Case<CUcSvrSessUnRegisterRspn>(
          1014, [] { return new CUcSvrSessUnRegisterRspn(1, 2, 3, -4); },
          Wire().u32(1).u32(2).u32(3).i32(-4)),
      Case<CUcSvrSessAppData>(
          1015, [&] { return new CUcSvrSessAppData(1, 2, 0x8005, data.pkg()); },
          Wire().u32(1).u32(2).u16(0x8005).raw("data"), 12),
      Case<CUcSvrSessUpdateResourceRqst>(
          1016, [&] { return new CUcSvrSessUpdateResourceRqst(1, 2, 2, changes); },
          Wire().u32(1).u32(2).wire(changeWire)),
      Case<CUcSvrSessUpdateResourceRspn>(
          1017, [&] { return new CUcSvrSessUpdateResourceRspn(1, 2, 2, changes2); },
          Wire().u32(1).u32(2).wire(changeWire)),
      Case<CUcSvrQueryUserIdRqst>(
          1018, [] { return new CUcSvrQueryUserIdRqst(1, 2, 3); }, Wire().u32(1).u32(2).u32(3)),
      Case<CUcSvrQueryUserIdRspn>(
          1019, [] { return new CUcSvrQueryUserIdRspn(1, 2, 3, 4); }, Wire().u32(1).u32(2).u32(3).u32(4)),
      Case<CUcSvrSessAFHandleRqst>(
          1020, [] { return new CUcSvrSessAFHandleRqst(1, 2, 3); }, Wire().u32(1).u32(2).u32(3)),
      Case<CUcSvrSessAFHandleRspn>(
          1021, [] { return new CUcSvrSessAFHandleRspn(1, 2, 3, 4); }, Wire().u32(1).u32(2).u32(3).u32(4)),
      Case<CUcSvrSessionVideoSubChangNotify>(
          1030, [] { return new CUcSvrSessionVideoSubChangNotify(1, 2, 1); }, Wire().u32(1).u32(2).u8(1)),
      Case<CUcSvrSessToken_Rqst>(
          1040, [] { return new CUcSvrSessToken_Rqst(1, 2, 0xFFFFFFFF, "n", 1, "d"); },
          Wire().u32(1).u32(2).u32(0xFFFFFFFF).str("n").str("d").u32(1)),
      Case<CUcSvrSessToken_Rspn>(
          1041, [] { return new CUcSvrSessToken_Rspn(1, 2, -4, 5, 6, "n", 1, "d"); },
          Wire().u32(1).u32(2).u32(5).u32(6).str("n").str("d").u32(1).i32(-4)),
      Case<CUcSvrSessTokenListNotify>(
          1042, [&] { return new CUcSvrSessTokenListNotify(1, 2, {&t1}); },
          Wire().u32(1).u32(2).u16(1).str("tk").str("").u32(1).u32(0)),
      Case<CUcSvrSessUserData_Rqst>(
          1043, [] { return new CUcSvrSessUserData_Rqst(1, 2, "k", "v"); },
          Wire().u32(1).u32(2).str("k").str("v")),
      Case<CUcSvrSessUserData_Rspn>(
          1044, [] { return new CUcSvrSessUserData_Rspn(1, 2, "kk", ""); },
          Wire().u32(1).u32(2).str("kk").str("")),
      Case<CUcSvrSessUserDataListNotify>(
          1045, [&] { return new CUcSvrSessUserDataListNotify(1, 2, {&d1}); },
          Wire().u32(1).u32(2).u16(1).str("sessuserdata_value_n").str("12")),
      Case<CUcSvrSessAudioDataPush>(
          1210, [&] { return new CUcSvrSessAudioDataPush(1, 2, audio.pkg()); },
          Wire().u32(1).u32(2).raw("pcm!"), 10),
      Case<CUcSvrSessRootUserAudioDataPush>(
          1211, [&] { return new CUcSvrSessRootUserAudioDataPush(1, 2, 3, 4, audio.pkg()); },
          Wire().u32(1).u32(2).u32(3).u32(4).raw("pcm!"), 18),
      Case<CUcSvrSessVideoDataPush>(
          1220, [&] { return new CUcSvrSessVideoDataPush(1, 2, 7, video.pkg()); },
          Wire().u32(1).u32(2).raw("h264"), 10),
      Case<CUcSvrSpeakerChannNumNotify>(
          1221, [] { return new CUcSvrSpeakerChannNumNotify(1, 2, 3, 4); },
          Wire().u32(1).u32(2).u16(3).u16(4)),
  };
  CheckFamily(cases, GetSessionPduClasses());
}

TEST(SessionPdu, DefaultBuiltLengthsAreTheFormats) {
  CheckDefaultLengths({{227, 14},  {228, 30},  {229, 16},  {230, 20},  {232, 12},  {1011, 14}, {1012, 30},
                       {1013, 18}, {1014, 18}, {1015, 12}, {1016, 12}, {1017, 12}, {1018, 14}, {1019, 18},
                       {1020, 14}, {1021, 18}, {1030, 11}, {1040, 22}, {1041, 30}, {1042, 12}, {1043, 14},
                       {1044, 14}, {1045, 12}, {1210, 10}, {1211, 18}, {1220, 10}, {1221, 14}});
}

TEST(SessionPdu, ModuleDataLinksItsPayloadWithoutCopying) {
  CDataPackage empty(0);
  CUcSvrSessAppData none(1, 2, 3, empty);
  const std::string twelve = Encoded(none);
  EXPECT_EQ(twelve.size(), 12u);
  int rv = -1;
  CSmartPointer<CUcPduBase> back = Decoded(twelve, &rv);
  EXPECT_EQ(rv, 0);
  EXPECT_EQ(static_cast<CUcSvrSessAppData*>(back.Get())->GetDataLength(), 0u);

  CDataPackage payload(1000);
  payload.Write(std::string(1000, 'm').data(), 1000);
  CUcSvrSessAppData data(1, 2, 3, payload);
  EXPECT_EQ(data.GetLength(), 12);
  CDataPackage pkg(12);
  ASSERT_EQ(data.Encode(pkg), 0);
  EXPECT_EQ(pkg.GetPackageLength(), 1012u);
  ASSERT_NE(pkg.GetNext(), nullptr);
  EXPECT_EQ(pkg.GetNext()->GetTopLevelReadPtr(), payload.GetTopLevelReadPtr());  // the same bytes

  // Decoding takes the rest by reference too, and leaves the read position on the payload.
  BytesPackage in(pkg.FlattenPackage());
  CUcSvrSessAppData got;
  in.pkg().AdvancePackageReadPtr(2);
  EXPECT_EQ(got.Decode(in.pkg()), 0);
  EXPECT_EQ(got.GetDataLength(), 1000u);
  EXPECT_EQ(got.GetData()->GetTopLevelReadPtr(), in.pkg().GetTopLevelReadPtr());
  EXPECT_EQ(in.pkg().GetPackageLength(), 1000u);

  BytesPackage again(pkg.FlattenPackage());
  EXPECT_EQ(CUcSvrSessAppData::GetDataPacketOnlie(again.pkg()), 0);
  EXPECT_EQ(again.pkg().GetPackageLength(), 1000u);
  EXPECT_EQ(again.pkg().GetTopLevelReadPtr()[0], 'm');
}

TEST(SessionPdu, TokenSetFlagRules) {
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu =
      Decoded(Wire().u16(1041).u32(1).u32(2).u32(3).u32(4).str("n").str("d").u32(2).i32(0).bytes(), &rv);
  ASSERT_EQ(rv, 0);
  EXPECT_EQ(static_cast<CUcSvrSessToken_Rspn*>(pdu.Get())->IsSet(), 0);
  CUcSvrSessToken_Rqst rqst(1, 2, 3, "n", 5, "d");
  const std::string bytes = Encoded(rqst);
  EXPECT_EQ(Hex(bytes.substr(bytes.size() - 4)), "01 00 00 00");
  pdu = Decoded(Wire().u16(1044).u32(1).u32(2).str("k").str("v").bytes(), &rv);
  EXPECT_EQ(pdu->GetType(), 1044);
  EXPECT_EQ(static_cast<CUcSvrSessUserData_Rspn*>(pdu.Get())->GetValue(), "v");
}

TEST(SessionPdu, ShortRootUserPushKeepsDefaults) {
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(Wire().u16(1211).u32(1).u32(2).u32(3).bytes(), &rv);
  EXPECT_EQ(rv, 0);
  auto* push = static_cast<CUcSvrSessRootUserAudioDataPush*>(pdu.Get());
  EXPECT_EQ(push->GetId1(), 3u);
  EXPECT_EQ(push->GetId2(), 0u);
  EXPECT_EQ(push->GetDataLength(), 0u);
}

TEST(SessionPdu, CreateResponseFailsOnAMissingRecordWhereTheRegisterResponseDoesNot) {
  CUCResource a = MakeResource(1, "one", 2);
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(
      Wire().u16(228).u32(1).u32(2).u32(3).u32(4).u32(5).i32(0).u16(6).u16(2).resource(a).bytes(), &rv);
  EXPECT_EQ(rv, RV_ERROR_FAILURE);
  pdu = Decoded(Wire().u16(1012).u32(1).u32(2).u32(3).u32(4).u32(5).u16(6).i32(0).u16(2).resource(a).bytes(),
                &rv);
  EXPECT_EQ(rv, 0);
  auto* rspn = static_cast<CUcSvrSessRegisterRspn*>(pdu.Get());
  ASSERT_EQ(rspn->GetResNum(), 2);
  EXPECT_EQ(rspn->GetRes()[0].m_strDesc, "one");
  EXPECT_EQ(rspn->GetRes()[1].m_wType, 255);
}

TEST(SessionPdu, CreateRequestLeavesTheCallersArrayAlone) {
  CUCResource mine[] = {MakeResource(1, "a", 2), MakeResource(3, "bcd", 4)};
  CUcSvrRoomCreateSessRqst rqst(1, 2, 3, 2, mine);
  EXPECT_EQ(rqst.GetLength(), 14 + mine[0].GetLength() + mine[1].GetLength());
  int rv = -1;
  Encoded(rqst, &rv);
  EXPECT_EQ(rv, 0);
  EXPECT_EQ(rqst.GetRes(), nullptr);  // forgotten, never freed
  EXPECT_EQ(mine[1].m_strDesc, "bcd");
}

TEST(SessionPdu, VideoPushValueIsNotOnTheWire) {
  BytesPackage p1("v"), p2("v");
  CUcSvrSessVideoDataPush seven(1, 2, 7, p1.pkg()), zero(1, 2, 0, p2.pkg());
  EXPECT_EQ(seven.GetValue(), 7);
  EXPECT_EQ(Encoded(seven), Encoded(zero));
}

TEST(SessionPdu, SessionNoticeDecodesItsRecords) {
  const std::string sessions = SessionsEncoded({CSessionInfo(1, 2, 3, 4), CSessionInfo(5, 6, 7, 8)});
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(Wire().u16(232).u32(1).u32(2).u16(3).raw(sessions).bytes(), &rv);
  EXPECT_EQ(rv, 0);
  auto* notice = static_cast<CUcSvrRoomCreateSessNotify*>(pdu.Get());
  // A count beyond the records the bytes hold is cut to them.
  ASSERT_EQ(notice->GetCount(), 2);
  EXPECT_EQ(notice->GetSessions()[1].m_dwFirstId, 5u);
  EXPECT_EQ(notice->GetSessions()[1].m_wSessionType, 8);
  pdu = Decoded(Wire().u16(232).u32(1).u32(2).u16(0xFFFF).raw(sessions.substr(0, 20)).bytes(), &rv);
  EXPECT_EQ(static_cast<CUcSvrRoomCreateSessNotify*>(pdu.Get())->GetCount(), 1);
}
