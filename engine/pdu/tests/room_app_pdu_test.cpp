/*
 * Pins the byte format of two message groups: the telephone codes 310 to 313, and the room
 * application codes 47 and 1011 to 1022. A case pairs a message built from sample values with the
 * bytes expected behind its type code, and CheckFamily gets the cases together with the group's
 * class table. The first group decodes as conference messages; the second derives from
 * CUcRoomModulePduBase, so its helpers are instantiated with RoomModule. Further tests cover
 * default lengths, bodies that end early and a flag that is normalised.
 */
#include "engine/pdu/room_app_pdu.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/pdu/tests/pdu_test_support.h"

using namespace corvane_test;

namespace {

using RoomModule = CUcRoomModulePduBase;
// Has eight different bytes, so a swapped or truncated part of a 64-bit field shows up in the
// comparison.
const int64 kBigApp = 0x0102030405060708LL;

// Leaves the id at its default; type and text are what tell one resource from another here.
CUCResource AppResource(uint16 type, const std::string& desc) {
  CUCResource r;
  r.m_wType = type;
  r.m_strDesc = desc;
  r.m_value.m_dwNumber = 4;
  return r;
}

}  // namespace

// Wire order differs from constructor order in places: 310 takes "1" before 123 and "ab" but sends
// it last, and 312 sends its fifth argument "123" ahead of the fourth, 4.
TEST(RoomTelephonePdu, EveryClassMatchesItsFormatAndRoundTrips) {
  std::vector<PduCase> cases = {
      Case<CUcSvrRoomInviteTeleUser>(
          310, [] { return new CUcSvrRoomInviteTeleUser(5, 9, "1", 123, "ab"); },
          Wire().u32(5).u32(9).i64(123).str("ab").str("1")),
      Case<CUcSvrRoomTeleStatusNotify>(
          311, [] { return new CUcSvrRoomTeleStatusNotify(1, 2, -1); }, Wire().u32(1).u32(2).i32(-1)),
      Case<CUcSvrRoomTeleCallFailver>(
          312, [] { return new CUcSvrRoomTeleCallFailver(1, 2, 3, 4, "123"); },
          Wire().u32(1).u32(2).i32(3).str("123").i32(4)),
      Case<CUcSvrRoomCancelInviteTeleUser>(
          313, [] { return new CUcSvrRoomCancelInviteTeleUser(1, 2, "123", 0); },
          Wire().u32(1).u32(2).i64(0).str("123")),
  };
  CheckFamily(cases, GetRoomTelephonePduClasses());
  // Lengths include the two-byte type code and count an empty string as its two-byte length: 310
  // gives 2 + 4 + 4 + 8 + 2 + 2 = 22.
  CheckDefaultLengths({{310, 22}, {311, 14}, {312, 20}, {313, 20}});
}

TEST(RoomTelephonePdu, InviteHexExample) {
  CUcSvrRoomInviteTeleUser invite(5, 9, "\x31", 123, "\x61\x62");
  // Numbers travel low byte first: 310 is 0x0136 and appears as 36 01, and 123 fills eight bytes
  // starting with 7B. A string is a two-byte length followed by its characters, without a
  // terminator.
  EXPECT_EQ(Hex(Encoded(invite)),
            "36 01 05 00 00 00 09 00 00 00 7B 00 00 00 00 00 00 00 02 00 61 62 01 00 31");
  int rv = -1;
  // Code 311 needs three words, so a body with one of them must come back as a failure.
  Decoded(Wire().u16(311).u32(1).bytes(), &rv);
  EXPECT_EQ(rv, RV_ERROR_FAILURE);
}

TEST(RoomAppSvrPdu, EveryClassMatchesItsFormatAndRoundTrips) {
  CUCUpdateResource update;
  update.m_dwUpdateType = UT_REMOVE;
  update.m_resource = AppResource(3, "r");
  CUCResource a = AppResource(1, "a"), b = AppResource(2, "bb");
  // This unique_ptr frees the array when the test ends, while the message gets the bare pointer,
  // so the message must not free it as well.
  std::unique_ptr<CUCRosterUpdate[]> roster(new CUCRosterUpdate[2]);
  roster[0].m_dwUpdateType = UT_ADD;
  roster[0].m_roster.m_strUserName = "x";
  roster[1].m_dwUpdateType = UT_MODIFY;
  // Arguments do not always follow wire order: JoinRoomRqst(5, 7) sends 7 as a word and then 5 as
  // one byte. Update kinds travel as one byte, with UT_ADD as 0, UT_REMOVE as 1 and UT_MODIFY as
  // 2.
  std::vector<PduCaseT<RoomModule>> cases = {
      Case<CUcRoomAppSvrResupdateNotify>(
          47, [&] { return new CUcRoomAppSvrResupdateNotify(update); },
          Wire().u8(1).resource(update.m_resource)),
      Case<CUcRoomAppSvrJoinRoomRqst>(
          1011, [] { return new CUcRoomAppSvrJoinRoomRqst(5, 7); }, Wire().u32(7).u8(5)),
      Case<CUcRoomAppSvrJoinRspn>(
          1012,
          [&] {
            // Both resources are locals of the test, so the message may read through these
            // pointers but must not delete them.
            return new CUcRoomAppSvrJoinRspn(-3, {&a, &b});
          },
          Wire().i32(-3).u16(2).resource(a).resource(b)),
      Case<CUcRoomAppSvrInviteTelJoin>(
          1013, [] { return new CUcRoomAppSvrInviteTelJoin("a", "b", kBigApp); },
          Wire().str("a").str("b").i64(kBigApp)),
      Case<CUcRoomAppSvrMuteUsrRqst>(
          1014, [] { return new CUcRoomAppSvrMuteUsrRqst(7, kBigApp, 1); }, Wire().u32(7).i64(kBigApp).u32(1)),
      Case<CUcRoomAppSvrMuteUsrrspn>(
          1015, [] { return new CUcRoomAppSvrMuteUsrrspn(7, kBigApp, 0); }, Wire().u32(7).i64(kBigApp).u32(0)),
      Case<CUcRoomAppSvrHangeUPUsrRqst>(
          1016, [] { return new CUcRoomAppSvrHangeUPUsrRqst(7, kBigApp); }, Wire().u32(7).i64(kBigApp)),
      Case<CUcRoomAppsvrUserJoinNotify>(
          1017, [&] { return new CUcRoomAppsvrUserJoinNotify(roster.get(), 2); },
          Wire().u16(2).u8(0).roster(roster[0].m_roster).u8(2).roster(roster[1].m_roster)),
      Case<CUcRoomAppSvrCreateTeleRqst>(
          1018, [] { return new CUcRoomAppSvrCreateTeleRqst("a", "bc"); }, Wire().str("a").str("bc")),
      Case<CUcRoomAppSvrCreateTeleRspn>(
          1019, [] { return new CUcRoomAppSvrCreateTeleRspn(-3); }, Wire().i32(-3)),
      Case<CUcRoomAppSvrTelDestory>(
          1020, [] { return new CUcRoomAppSvrTelDestory(4); }, Wire().i32(4)),
      Case<CUcRoomAppSvrCallFailover>(
          1021, [] { return new CUcRoomAppSvrCallFailover(1, "x", 2); }, Wire().i32(1).str("x").i32(2)),
      Case<CUcRoomAppSvrCancelInviteTelJoin>(
          1022, [] { return new CUcRoomAppSvrCancelInviteTelJoin("x", kBigApp); }, Wire().str("x").i64(kBigApp)),
  };
  CheckFamily(cases, GetRoomAppSvrPduClasses());
}

TEST(RoomAppSvrPdu, DefaultBuiltLengthsAreTheFormats) {
  // An empty list costs just its two-byte count, so 1017 is 2 + 2 = 4. Code 47 holds one resource
  // even by default: 2 + 1 + 14 = 17.
  CheckDefaultLengths<RoomModule>({{47, 17},
                                   {1011, 7},
                                   {1012, 8},
                                   {1013, 14},
                                   {1014, 18},
                                   {1015, 18},
                                   {1016, 14},
                                   {1017, 4},
                                   {1018, 6},
                                   {1019, 6},
                                   {1020, 6},
                                   {1021, 12},
                                   {1022, 12}});
}

TEST(RoomAppSvrPdu, MuteFlagAndShortLists) {
  int rv = -1;
  // The flag arrives as 2 to show that decoding reduces it to true and encoding writes 1, so a
  // message sent on need not repeat the bytes received.
  CSmartPointer<RoomModule> pdu = DecodedBy<RoomModule>(Wire().u16(1014).u32(7).i64(1).u32(2).bytes(), &rv);
  ASSERT_EQ(rv, 0);
  auto* mute = static_cast<CUcRoomAppSvrMuteUsrRqst*>(pdu.Get());
  EXPECT_TRUE(mute->GetFlag());
  // The flag starts at byte 14, behind 2 bytes of code, a 4-byte word and an 8-byte number.
  EXPECT_EQ(Hex(Encoded(*mute).substr(14)), "01 00 00 00");

  CUcRoomAppSvrJoinRspn empty(5, {});
  // Code, result and a zero count: 2 + 4 + 2 bytes.
  EXPECT_EQ(Encoded(empty).size(), 8u);
  pdu = DecodedBy<RoomModule>(Encoded(empty), &rv);
  EXPECT_TRUE(static_cast<CUcRoomAppSvrJoinRspn*>(pdu.Get())->GetResources().empty());

  // A count of 3 with one record: three records, the message fails, the factory still gives it.
  CUCRosterUpdate one;
  one.m_roster.m_strUserName = "only";
  const std::string body = Wire().u16(3).u8(0).roster(one.m_roster).bytes();
  CUcRoomAppsvrUserJoinNotify notice;
  EXPECT_EQ(DecodeBody(notice, body), RV_ERROR_CHECK_FAILED);
  ASSERT_EQ(notice.GetCount(), 3);
  EXPECT_EQ(notice.GetUpdates()[0].m_roster.m_strUserName, "only");
  // Records the body could not fill keep their constructor values, here role 8, so code that loops
  // to GetCount() meets such entries too.
  EXPECT_EQ(notice.GetUpdates()[2].m_roster.m_dwRole, 8u);
  // Through the factory the same body gives 0, so its caller cannot tell from the return value
  // that the list was cut.
  pdu = DecodedBy<RoomModule>(Wire().u16(1017).raw(body).bytes(), &rv);
  EXPECT_EQ(rv, 0);
  EXPECT_TRUE(pdu);
}
