/*
 * Checks the room messages, codes 210 to 240, 314 and 315, against hand-built bytes, and records
 * how they differ when a body is cut short. RoomResource and RoomRoster supply sample records,
 * which go into messages, are encoded and compared, or are written by Wire and decoded. Two themes
 * run through the later tests: how far a count from the wire is believed, and who owns an update
 * array handed to a message. Closely related classes answer the same damage differently, so
 * results are fixed per type code.
 */
#include "engine/pdu/room_pdu.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/pdu/tests/pdu_test_support.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

// Makes the id from the type plus 100, so the two fields have different values and cannot be
// mistaken for each other.
CUCResource RoomResource(uint16 type, const std::string& desc, uint32 number) {
  CUCResource r;
  r.m_wType = type;
  r.m_dwId = type + 100u;
  r.m_strDesc = desc;
  r.m_value.m_dwNumber = number;
  return r;
}

// Fills the numeric fields with different values, so that fields read in the wrong order are
// noticed; callers vary just the name.
CUCRosterInfo RoomRoster(const std::string& name) {
  CUCRosterInfo r;
  r.m_llUserId = 0x0102030405060708ULL;
  r.m_dwRole = 1;
  r.m_dwStatus = 3;
  r.m_strUserName = name;
  return r;
}

// Eight different bytes, none of them zero, so the position of every byte matters; its negative
// serves as a signed sample.
const int64 kBig = 0x0A0B0C0D0E0F1011LL;

}  // namespace

TEST(RoomPdu, EveryClassMatchesItsFormatAndRoundTrips) {
  CUCRosterInfo roster = RoomRoster("me");
  CUCResource a = RoomResource(1, "a", 2), b = RoomResource(3, "bb", 4), c = RoomResource(5, "", 6);
  // The messages adopt arrays like this one but drop the pointer once they have been encoded. That
  // is what lets the unique_ptr remain the owner; an instance destroyed without encoding would
  // free the array a second time.
  std::unique_ptr<CUCRosterUpdate[]> updates(new CUCRosterUpdate[2]);
  updates[0].m_dwUpdateType = UT_ADD;
  updates[0].m_roster = RoomRoster("x");
  updates[1].m_dwUpdateType = UT_MODIFY;
  updates[1].m_roster = RoomRoster("yz");
  std::unique_ptr<CUCUpdateResource[]> changes(new CUCUpdateResource[2]);
  // A second, equal array keeps the messages of 220 and 221 from sharing storage, as both take
  // ownership of what they get.
  std::unique_ptr<CUCUpdateResource[]> changes2(new CUCUpdateResource[2]);
  for (auto* list : {changes.get(), changes2.get()}) {
    list[0].m_dwUpdateType = UT_ADD;
    list[0].m_resource = a;
    list[1].m_dwUpdateType = UT_REMOVE;
    list[1].m_resource = b;
  }
  // One expected byte string serves both codes: a count of 2, then per change a one-byte kind (0
  // for UT_ADD, 1 for UT_REMOVE) and the resource.
  const Wire changeWire = Wire().u16(2).u8(0).resource(a).u8(1).resource(b);
  CDataPackage payload(5);
  payload.Write("hello", 5);

  // Several messages send their arguments in another order: 236 built from 1, 2, 3, 4 sends 1, 2,
  // 4, 3, and 213 sends its two signed values after the last two ids. The extra number on 211 and
  // 226 is the GetLength() expected where it leaves out the variable part.
  std::vector<PduCase> cases = {
      Case<CUcSvrRegisterRoomRqst>(
          210, [&] { return new CUcSvrRegisterRoomRqst(1, 2, 3, 0x20001, roster); },
          Wire().u32(1).u32(2).u32(3).u32(0x20001).roster(roster)),
      Case<CUcSvrRegisterRoomRspn>(
          211,
          [&] {
            // The two lists go out as one, under a single count of 3, so the receiver cannot see
            // where the first ended. GetLength() stays at 24, which is 2 + 16 + 4 + 2, without the
            // resources.
            return new CUcSvrRegisterRoomRspn(1, 2, 9, 3, 4, {&a, &b}, {&c});
          },
          Wire().u32(1).u32(2).u32(3).u32(4).i32(9).u16(3).resource(a).resource(b).resource(c), 24),
      Case<CUcSvrUnRegisterRoomRqst>(
          212, [] { return new CUcSvrUnRegisterRoomRqst(1, 2, 3, -4); }, Wire().u32(1).u32(2).u32(3).i32(-4)),
      Case<CUcSvrUnRegisterRoomRspn>(
          213, [] { return new CUcSvrUnRegisterRoomRspn(1, 2, -3, -4, 5, 6); },
          Wire().u32(1).u32(2).u32(5).u32(6).i32(-3).i32(-4)),
      Case<CUcSvrRoomRosterApplyRq>(
          233, [] { return new CUcSvrRoomRosterApplyRq(1, 2); }, Wire().u32(1).u32(2)),
      Case<CUcSvrRoomHighRosterApplyRq>(
          314, [] { return new CUcSvrRoomHighRosterApplyRq(1, 2); }, Wire().u32(1).u32(2)),
      Case<CUcRosterNotifyRoom>(
          231, [&] { return new CUcRosterNotifyRoom(1, 2, 2, updates.get()); },
          Wire().u32(1).u32(2).u16(2).u8(0).roster(updates[0].m_roster).u8(2).roster(updates[1].m_roster)),
      Case<CUcSvrRoomUserNum>(
          315, [] { return new CUcSvrRoomUserNum(1, 2, 300); }, Wire().u32(1).u32(2).u32(300)),
      Case<CUcSvrSetUserRoleRoomRqst>(
          214, [] { return new CUcSvrSetUserRoleRoomRqst(1, 2, 3, static_cast<UserRole>(0x81)); },
          Wire().u32(1).u32(2).u32(3).u8(0x81)),
      Case<CUcSvrSetUserRoleRoomRspn>(
          215, [] { return new CUcSvrSetUserRoleRoomRspn(1, 2, 3, 4, ROLE_HOST); },
          Wire().u32(1).u32(2).u32(3).u32(4).u8(1)),
      Case<CUcSvrSetUserPriRoomRqst>(
          216, [] { return new CUcSvrSetUserPriRoomRqst(1, 2, 3, kBig); },
          Wire().u32(1).u32(2).u32(3).i64(kBig)),
      Case<CUcSvrSetUserPriRoomRspn>(
          217, [] { return new CUcSvrSetUserPriRoomRspn(1, 2, 3, -kBig); },
          Wire().u32(1).u32(2).u32(3).i64(-kBig)),
      Case<CUcUserStatusRoomRqst>(
          218, [] { return new CUcUserStatusRoomRqst(1, 2, 3, 0x80000001); },
          Wire().u32(1).u32(2).u32(3).u32(0x80000001)),
      Case<CUcUserStatusRoomRspn>(
          219, [] { return new CUcUserStatusRoomRspn(1, 2, 3, 7); }, Wire().u32(1).u32(2).u32(3).u32(7)),
      Case<CUcSvrSetUserSortRoomRqst>(
          234, [] { return new CUcSvrSetUserSortRoomRqst(1, 2, 3, kBig); },
          Wire().u32(1).u32(2).u32(3).i64(kBig)),
      Case<CUcSvrSetUserSortRoomRspn>(
          235, [] { return new CUcSvrSetUserSortRoomRspn(1, 2, 3, 4, kBig); },
          Wire().u32(1).u32(2).u32(3).u32(4).i64(kBig)),
      Case<CUcUpdateResourceRoomRqst>(
          220, [&] { return new CUcUpdateResourceRoomRqst(1, 2, 2, changes.get()); },
          Wire().u32(1).u32(2).wire(changeWire)),
      Case<CUcUpdateResourceRoomRspn>(
          221, [&] { return new CUcUpdateResourceRoomRspn(1, 2, 2, changes2.get()); },
          Wire().u32(1).u32(2).wire(changeWire)),
      Case<CUcSvrRoomLockRqst>(
          222, [] { return new CUcSvrRoomLockRqst(1, 2, 1); }, Wire().u32(1).u32(2).u8(1)),
      Case<CUcSvrRoomLockRspn>(
          223, [] { return new CUcSvrRoomLockRspn(1, 2, 5); }, Wire().u32(1).u32(2).u8(5)),
      Case<CUcRoomEjectUserRqst>(
          224, [] { return new CUcRoomEjectUserRqst(1, 2, 3); }, Wire().u32(1).u32(2).u32(3)),
      Case<CUcSvrRoomEjectUserRspn>(
          225, [] { return new CUcSvrRoomEjectUserRspn(1, 2, 3); }, Wire().u32(1).u32(2).u32(3)),
      Case<CUcSvrRoomEjectUser_rqst>(
          238, [] { return new CUcSvrRoomEjectUser_rqst(1, 2, 3, 7, -5); },
          Wire().u32(1).u32(2).u32(3).u32(7).i32(-5)),
      Case<CUcSvrRoomShutUp_rqst>(
          239, [] { return new CUcSvrRoomShutUp_rqst(1, 2, 3, 4); }, Wire().u32(1).u32(2).u32(3).u32(4)),
      Case<CUcSvrRoomShutUp_Notify>(
          240, [] { return new CUcSvrRoomShutUp_Notify(1, 2, 3, 4); }, Wire().u32(1).u32(2).u32(3).u32(4)),
      Case<CUcSvrRoomRoleNotify>(
          236, [] { return new CUcSvrRoomRoleNotify(1, 2, 3, 4); }, Wire().u32(1).u32(2).u32(4).u32(3)),
      Case<CUcSvrRoomappData>(
          226, [&] { return new CUcSvrRoomappData(1, 2, 0x8001, payload); },
          Wire().u32(1).u32(2).u16(0x8001).raw("hello"), 12),
  };
  CheckFamily(cases, GetRoomPduClasses());
}

TEST(RoomPdu, DefaultBuiltLengthsAreTheFormats) {
  // Shows the fixed part of a message: 210 is 2 + 16 + 53 for an empty roster record, and 231 is 2
  // + 8 + 2 because an empty list is just its count.
  CheckDefaultLengths({{210, 71}, {211, 24}, {212, 18}, {213, 26}, {233, 10}, {314, 10}, {231, 12},
                       {315, 14}, {214, 15}, {215, 19}, {216, 22}, {217, 22}, {218, 18}, {219, 18},
                       {234, 22}, {235, 26}, {220, 12}, {221, 12}, {222, 11}, {223, 11}, {224, 14},
                       {225, 14}, {238, 22}, {239, 18}, {240, 18}, {236, 18}, {226, 12}});
  // An unset role is 8, not 0, so a message built without arguments does carry a role value.
  EXPECT_EQ(CUcSvrSetUserRoleRoomRqst().GetRole(), 8u);
  EXPECT_EQ(CUcSvrSetUserRoleRoomRspn().GetRole(), 8u);
}

TEST(RoomPdu, ZeroUnregisterResponseAndEmptyRegisterRequest) {
  CUcSvrUnRegisterRoomRspn rspn(0, 0, 0, 0, 0, 0);
  const std::string bytes = Encoded(rspn);
  // The body is six 4-byte words, hence 24 zero bytes; zero values are written out and not
  // skipped.
  EXPECT_EQ(Hex(bytes), Hex(Wire().u16(213).raw(std::string(24, '\0')).bytes()));
  CUcSvrRegisterRoomRqst rqst(0, 0, 0, 0, CUCRosterInfo());
  EXPECT_EQ(rqst.GetLength(), 71);
  EXPECT_EQ(Encoded(rqst).size(), 71u);
}

TEST(RoomPdu, RegisterResponseKeepsItsRecordsWhenTheCountRunsAhead) {
  CUCResource a = RoomResource(1, "a", 2), b = RoomResource(3, "b", 4);
  const std::string bytes =
      Wire().u16(211).u32(1).u32(2).u32(3).u32(4).i32(0).u16(4).resource(a).resource(b).bytes();
  // Created before the decode so that messages logged during it are counted.
  LogCapture log;
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(bytes, &rv);
  EXPECT_EQ(rv, 0);
  auto* rspn = static_cast<CUcSvrRegisterRoomRspn*>(pdu.Get());
  // The count of 4 is kept although two records arrived. Entries 2 and 3 exist but hold defaults,
  // type 255 and id 0xFFFFFFFF, which is how a reader can recognise them.
  ASSERT_EQ(rspn->GetResNum(), 4);
  EXPECT_EQ(rspn->GetRes()[1].m_strDesc, "b");
  EXPECT_EQ(rspn->GetRes()[2].m_wType, 255);
  EXPECT_EQ(rspn->GetRes()[3].m_dwId, 0xFFFFFFFFu);
  // No refused read is logged: the body ends exactly at a record boundary, so the loop must stop
  // before trying the third record.
  EXPECT_EQ(log.Count("can't read"), 0u);
}

// The mend for counts from the wire: the array keeps the size the count gives, but reading
// stops once the data is exhausted, without a failed read per missing record.
TEST(RoomPdu, HugeCountsWithoutDataCostNoReads) {
  // For the same damage, 211 and 220 report 0 while 221 and 231 report a failure; all four still
  // hand back a message.
  struct Row {
    uint16_t type;
    int result;
  } rows[] = {{211, 0}, {220, 0}, {221, RV_ERROR_FAILURE}, {231, RV_ERROR_FAILURE}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    std::string bytes = Wire().u16(row.type).u32(1).u32(2).bytes();
    // 211 has two more ids and a result ahead of its count, so these are added to place the 0xFFFF
    // where the count is read.
    if (row.type == 211) bytes += Wire().u32(3).u32(4).i32(0).bytes();
    bytes += Wire().u16(0xFFFF).u8(1).bytes();  // one byte of a first record
    LogCapture log;
    int rv = -1;
    CSmartPointer<CUcPduBase> pdu = Decoded(bytes, &rv);
    EXPECT_EQ(rv, row.result);
    ASSERT_TRUE(pdu);
    // The cut record logs its own refused reads, one per field at most; nothing after it.
    EXPECT_LE(log.Count("can't read"), 11u);
  }
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu =
      Decoded(Wire().u16(211).u32(1).u32(2).u32(3).u32(4).i32(0).u16(0xFFFF).bytes(), &rv);
  // With no record byte at all the count still stands at 65535, so the array has that many default
  // entries.
  EXPECT_EQ(static_cast<CUcSvrRegisterRoomRspn*>(pdu.Get())->GetResNum(), 0xFFFF);
}

TEST(RoomPdu, RoleTravelsAsOneByte) {
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(Wire().u16(214).u32(1).u32(2).u32(3).u8(0xFF).bytes(), &rv);
  ASSERT_EQ(rv, 0);
  auto* role = static_cast<CUcSvrSetUserRoleRoomRqst*>(pdu.Get());
  // The byte is read as unsigned: 0xFF becomes 255 and not -1.
  EXPECT_EQ(role->GetRole(), 255u);
  EXPECT_EQ(Encoded(*role).back(), '\xFF');
  // 0x1FF loses its upper bits and goes out as 0xFF, so roles above 255 cannot be told apart by
  // the receiver.
  CUcSvrSetUserRoleRoomRqst wide(1, 2, 3, static_cast<UserRole>(0x1FF));
  EXPECT_EQ(Encoded(wide).back(), '\xFF');
}

TEST(RoomPdu, RosterNoticeShortensToTheUpdatesItCouldRead) {
  CUCRosterUpdate u;
  u.m_dwUpdateType = UT_MODIFY;
  u.m_roster = RoomRoster("abc");
  const std::string one = Wire().u8(2).roster(u.m_roster).bytes();
  const std::string head = Wire().u16(231).u32(1).u32(2).u16(3).bytes();
  int rv = -1;
  // Announces three updates but supplies one whole and 20 bytes of a second. Unlike 211, which
  // keeps the announced count, this message lowers its count to the 1 it could read and reports
  // success.
  CSmartPointer<CUcPduBase> pdu = Decoded(head + one + one.substr(0, 20), &rv);
  EXPECT_EQ(rv, 0);
  ASSERT_TRUE(pdu);
  auto* notice = static_cast<CUcRosterNotifyRoom*>(pdu.Get());
  EXPECT_EQ(notice->GetCount(), 1);
  EXPECT_EQ(notice->GetUpdates()[0].m_roster.m_strUserName, "abc");
  // With no complete update there is nothing to shorten to, and the result turns into a failure.
  pdu = Decoded(head + one.substr(0, 20), &rv);
  EXPECT_EQ(rv, RV_ERROR_FAILURE);
  // Encoding reports nothing, and forgets the array it adopted once it is written.
  std::unique_ptr<CUCRosterUpdate[]> mine(new CUCRosterUpdate[1]);
  // Message and unique_ptr both point to the array until the encode below makes the message let
  // go. That encode has to stay in the test, or the array would be freed twice.
  CUcRosterNotifyRoom send(1, 2, 1, mine.get());
  // 54 is the size of a default update: one byte for its kind and 53 for a roster with an empty
  // name.
  EXPECT_EQ(send.GetLength(), 12 + 54 + 0);
  EXPECT_EQ(Encoded(send, &rv).size(), 66u);
  EXPECT_EQ(rv, 0);
  // After the encode the message is empty and its length falls from 66 to 12, so it cannot be sent
  // a second time with its updates. A caller that needs the length must ask before encoding.
  EXPECT_EQ(send.GetUpdates(), nullptr);
  EXPECT_EQ(send.GetLength(), 12);
}

TEST(RoomPdu, AnAdoptedArrayThatIsNeverSentIsFreedByTheMessage) {
  // Leak checking fails this test if the message does not free the array.
  CUcUpdateResourceRoomRqst rqst(1, 2, 2, new CUCUpdateResource[2]);
  // The array comes straight from new[] with no other owner, because the message is expected to
  // release it with its own destructor.
  CUcRosterNotifyRoom notice(1, 2, 3, new CUCRosterUpdate[3]);
  EXPECT_EQ(rqst.GetCount(), 2);
  EXPECT_EQ(notice.GetCount(), 3);
}

TEST(RoomPdu, UpdateResponseFailsOnACutRecordWhereTheRequestDoesNot) {
  CUCResource a = RoomResource(1, "abc", 2);
  const std::string records = Wire().u16(2).u8(0).resource(a).u8(1).resource(a).bytes();
  // Drops the last 3 bytes, which damages the second record and leaves the first intact.
  const std::string cut = records.substr(0, records.size() - 3);
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(Wire().u16(221).u32(1).u32(2).raw(cut).bytes(), &rv);
  EXPECT_EQ(rv, RV_ERROR_FAILURE);
  pdu = Decoded(Wire().u16(220).u32(1).u32(2).raw(cut).bytes(), &rv);
  // The request reports success on the bytes that fail as a response, and its first record is
  // readable. Its caller gets no sign that the second one is incomplete.
  EXPECT_EQ(rv, 0);
  ASSERT_TRUE(pdu);
  EXPECT_EQ(static_cast<CUcUpdateResourceRoomRqst*>(pdu.Get())->GetUpdates()[0].m_resource.m_strDesc, "abc");
}

TEST(RoomPdu, ModuleDataIsEverythingBehindTheDataFlag) {
  CDataPackage empty(0);
  CUcSvrRoomappData none(1, 2, 3, empty);
  // An empty package adds nothing: 2 + 4 + 4 + 2 is 12, with no length field for the data.
  EXPECT_EQ(Encoded(none).size(), 12u);

  const std::string body(100, 'p');
  int rv = -1;
  const std::string bytes = Wire().u16(226).u32(1).u32(2).u16(0x8003).raw(body).bytes();
  CSmartPointer<CUcPduBase> pdu = Decoded(bytes, &rv);
  ASSERT_EQ(rv, 0);
  auto* data = static_cast<CUcSvrRoomappData*>(pdu.Get());
  EXPECT_EQ(data->GetDataFlag(), 0x8003);
  // The payload size is simply what is left after the 12-byte head, here 100, so the data must be
  // the last thing in the message.
  EXPECT_EQ(data->GetDataLength(), 100u);
  EXPECT_EQ(data->GetData()->FlattenPackage(), body);
  EXPECT_EQ(data->GetLength(), 12);

  BytesPackage in(bytes);
  // Strips the 12-byte head from the package itself, without building a message; what remains in
  // the package is the body, so the head cannot be read from it afterwards.
  EXPECT_EQ(CUcSvrRoomappData::GetDataPacketOnlie(in.pkg()), 0);
  EXPECT_EQ(in.pkg().FlattenPackage(), body);
}

TEST(RoomPdu, ShortMessagesOfClassesThatAlwaysSucceedKeepTheirDefaults) {
  for (uint16_t type : {224, 233, 236, 314}) {
    SCOPED_TRACE(type);
    int rv = -1;
    // One word follows the code, so the destination id, the second word, is missing and reads as
    // 0. The result is 0 as well, which means these four types do not reveal a cut body.
    CSmartPointer<CUcPduBase> pdu = Decoded(Wire().u16(type).u32(7).bytes(), &rv);
    EXPECT_EQ(rv, 0);
    ASSERT_TRUE(pdu);
    EXPECT_EQ(pdu->GetDstId(), 0u);
  }
  int rv = -1;
  // On the wire of 236 the fourth id precedes the third, so a body of three words sets the fourth
  // to 9 and leaves the third at 0.
  CSmartPointer<CUcPduBase> pdu = Decoded(Wire().u16(236).u32(7).u32(8).u32(9).bytes(), &rv);
  auto* notice = static_cast<CUcSvrRoomRoleNotify*>(pdu.Get());
  EXPECT_EQ(notice->GetFourthId(), 9u);
  EXPECT_EQ(notice->GetThirdId(), 0u);
  // 315 decodes with its failure code, though its Encode never reports one.
  Decoded(Wire().u16(315).u32(7).bytes(), &rv);
  EXPECT_EQ(rv, RV_ERROR_FAILURE);
}
