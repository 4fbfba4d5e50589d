/*
 * Pins the byte layout of the conference messages, whose type takes two bytes, low byte first, and
 * the way they fail. The helpers build resources, a roster entry and a join request; a case table
 * then checks the registered classes, and the tests after it take single messages apart. Encoded
 * and Decoded carry the return code out through a pointer, and the typed getters are reached by a
 * static cast that must fit the type that was sent. Failing input is made by cutting encoded bytes
 * or by strings too long to write.
 */
#include "engine/pdu/conference_pdu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/pdu/tests/pdu_test_support.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

// Builds one resource record. The callers here give a text only together with the number
// 0xFFFFFFFF and otherwise leave it empty, so records with and without a text are covered.
CUCResource Resource(uint16 type, uint32 id, const std::string& desc, uint32 number,
                     const std::string& text = "") {
  CUCResource r;
  r.m_wType = type;
  r.m_dwId = id;
  r.m_strDesc = desc;
  r.m_value.m_dwNumber = number;
  r.m_value.m_strText = text;
  return r;
}

// Gives the numeric fields different values, so that two swapped fields do not compare equal. The
// caller chooses only the name, which the length test needs.
CUCRosterInfo Roster(const std::string& name) {
  CUCRosterInfo r;
  r.m_dwFirst = 1;
  r.m_llUserId = 0x0102030405060708ULL;
  r.m_dwRole = 2;
  r.m_llPrivilege = 0x1111222233334444ULL;
  r.m_dwStatus = 5;
  r.m_dwSixth = 6;
  r.m_dwUserType = 7;
  r.m_llPinOrder = 8;
  r.m_llNinth = 9;
  r.m_strUserName = name;
  r.m_strUserData = "data";
  return r;
}

// Builds a join request on the heap, which the caller must take over. The password is the one
// string a caller chooses, so the length and logging tests cause their failures through it. The
// arrays and the roster entry belong to the caller; each count must match its array, with null and
// 0 for none. The entry must be writable, because a long name in it is shortened in place.
CUcSvrJoinConfRqst* JoinRequest(const std::string& pass, CUCResource* defRes, uint16 defNum,
                                CUCResource* roomRes, uint16 roomNum, CUCRosterInfo* roster) {
  const uint8 version = 1;
  // The 8-byte values have a different byte in each place, which shows a wrong byte order or a
  // shortened write. The casts put 4 and 5 into enums that travel as one byte each.
  return new CUcSvrJoinConfRqst("c1", "nm", pass, 0x0102030405060708LL, 9, 10, 0x1112131415161718LL,
                                static_cast<IPOwner>(4), static_cast<ServiceType>(5), "r", "s", 11, 12, 13,
                                100, 2, defNum, defRes, roomNum, roomRes, version, roster);
}

}  // namespace

// Every class of the family, built with its constructor and checked against the format's bytes.
TEST(ConferencePdu, EveryClassMatchesItsFormatAndRoundTrips) {
  // The lambdas in the table capture these by reference and build messages from their addresses,
  // so they have to stay alive until the last case is checked.
  CUCResource defRes[] = {Resource(7, 8, "d", 5)};
  CUCResource roomRes[] = {Resource(9, 10, "e", 0xFFFFFFFF, "t")};
  CUCRosterInfo roster = Roster("name");
  CUCResource a = Resource(1, 2, "a", 3), b = Resource(4, 5, "bb", 0xFFFFFFFF, "x"),
              c = Resource(6, 7, "", 8);
  CUCResource createRes[] = {Resource(1, 2, "a", 3), Resource(4, 5, "bb", 0xFFFFFFFF, "x")};
  CRoomInfo rooms[] = {CRoomInfo(10, 11, 12, {&a}), CRoomInfo(20, 21, 22, {})};
  const int64 bigI64 = 0x0A0B0C0D0E0F1011LL;

  // A case gives the type, a builder and the body expected behind the type. The number that ends
  // some cases is the length without the attached records: for 115 it is 2 + 6 * 4 + 2 = 28. The
  // body follows the wire order, which can differ from the constructor's: 112 is built from (3, 1,
  // 2, 1) and sends 1, 2, 3, 1.
  std::vector<PduCase> cases = {
      Case<CUcSvrJoinConfRqst>(
          110, [&] { return JoinRequest("pw", defRes, 1, roomRes, 1, &roster); },
          Wire()
              .u8(1)
              .str("c1")
              .str("nm")
              .str("pw")
              .i64(0x0102030405060708LL)
              .u32(9)
              .u32(10)
              .i64(0x1112131415161718LL)
              .u8(4)
              .u8(5)
              .str("r")
              .str("s")
              .u32(11)
              .u32(12)
              .u32(13)
              .u32(100)
              .u16(2)
              .u16(1)
              .resource(defRes[0])
              .u16(1)
              .resource(roomRes[0])
              .u8(1)
              .roster(roster)),
      Case<CUcSvrJoinConfRspn>(
          111,
          [&] {
            // The length 38 of this case is 2 + 4 + 3 * 4 + 2 + 2 * 4 + 2 + 2 = 32 for the fixed
            // part, 4 for "ab" and 2 for the empty string. The three records come on top.
            return new CUcSvrJoinConfRspn(-5, 1, 2, 3, {&a, &b}, 4, 5, {&c}, {"ab", ""});
          },
          Wire()
              .i32(-5)
              .u32(1)
              .u32(2)
              .u32(3)
              .u16(2)
              .u32(4)
              .u32(5)
              .u16(1)
              .u16(2)
              .str("ab")
              .str("")
              .resource(a)
              .resource(b)
              .resource(c),
          38),
      Case<CUcSvrLeaveConfRqst>(
          112, [] { return new CUcSvrLeaveConfRqst(3, 1, 2, 1); }, Wire().u32(1).u32(2).i32(3).u8(1)),
      Case<CUcSvrLeaveConfRspn>(
          113, [] { return new CUcSvrLeaveConfRspn(1, 2, 3, 4, 5, 6); },
          Wire().u32(1).u32(2).i32(4).i32(3).u8(6).u32(5)),
      Case<CUcSvrLeaveConfRspnEx>(
          124, [&] { return new CUcSvrLeaveConfRspnEx(1, 2, 3, 4, 5, bigI64, 6); },
          Wire().u32(1).u32(2).i32(4).i32(3).u8(6).u32(5).i64(bigI64)),
      Case<CUcSvrCreateRoomRqst>(
          114, [&] { return new CUcSvrCreateRoomRqst(1, 2, 3, 2, createRes); },
          Wire().u32(1).u32(2).u32(3).u16(2).resource(createRes[0]).resource(createRes[1])),
      Case<CUcSvrCreateRoomRspn>(
          115, [&] { return new CUcSvrCreateRoomRspn(3, 1, 2, 4, 5, 6, {&a}); },
          Wire().u32(1).u32(2).i32(3).u32(4).u32(5).u32(6).u16(1).resource(a), 28),
      Case<CUcSvrDestoryRoomRqst>(
          116, [] { return new CUcSvrDestoryRoomRqst(1, 2, 3, 4, -7); },
          Wire().u32(1).u32(2).u32(3).u32(4).i32(-7)),
      Case<CUcSvrDestoryRoomRspn>(
          117, [] { return new CUcSvrDestoryRoomRspn(1, 2, -3, 4, 5); },
          Wire().u32(1).u32(2).u32(4).u32(5).i32(-3)),
      Case<CUcSvrConfCloseNotify>(
          118, [] { return new CUcSvrConfCloseNotify("txt", 1, 2, 3, 4); },
          Wire().u32(1).u32(2).str("txt").u32(3).i32(4)),
      Case<CUcSvrConfCloseNotifyConfirm>(
          141, [] { return new CUcSvrConfCloseNotifyConfirm("txt", 1, 2, 4); },
          Wire().u32(1).u32(2).str("txt").i32(4)),
      Case<CUcSvrBindDataChannRqst>(
          119, [] { return new CUcSvrBindDataChannRqst("c", 7); }, Wire().u32(7).str("c")),
      Case<CUcSvrBindDataChannRqstEx>(
          121, [] { return new CUcSvrBindDataChannRqstEx("c", 7, 9); }, Wire().u32(7).str("c").u8(9)),
      Case<CUcSvrBindDataChannRspn>(
          120, [] { return new CUcSvrBindDataChannRspn("cid", 1, 2, 3); },
          Wire().u32(1).u32(2).str("cid").i32(3)),
      Case<CUcSvrRealtimeStampSyncCheck>(
          125, [] { return new CUcSvrRealtimeStampSyncCheck(5, 6); }, Wire().u32(5).u32(6)),
      Case<CUcSvrRealtimeStampSyncSet>(
          126, [] { return new CUcSvrRealtimeStampSyncSet(5, 6); }, Wire().u32(5).u32(6)),
      Case<CUcSvrConfEndTimeChangeNotify>(
          127, [&] { return new CUcSvrConfEndTimeChangeNotify(1, 2, bigI64); },
          Wire().u32(1).u32(2).i64(bigI64)),
      Case<CUcCreateRoomNotify>(
          130, [&] { return new CUcCreateRoomNotify(1, 2, 2, rooms); },
          Wire().u32(1).u32(2).u16(2).u32(10).u32(11).u32(12).u16(1).resource(a).u32(20).u32(21).u32(22).u16(
              0),
          12 + 2 * 14),
      Case<CUcUserReconnectNotify>(
          143, [&] { return new CUcUserReconnectNotify(1, 2, bigI64, 3, "dc"); },
          Wire().u32(1).u32(2).i64(bigI64).i32(3).str("dc")),
  };
  std::set<uint16_t> covered;
  for (const auto& c : cases) {
    CheckCase(c);
    // The case name begins with the type's digits; stoi stops at the first character that is not
    // one.
    covered.insert(static_cast<uint16_t>(std::stoi(c.name)));
  }
  auto codes = Codes(GetConferencePduClasses());
  // Comparing whole sets catches both a registered class without a case and a case whose type is
  // not registered.
  EXPECT_EQ(covered, std::set<uint16_t>(codes.begin(), codes.end()));
}

TEST(ConferencePdu, DefaultBuiltLengthsAreTheFormats) {
  // An empty string still costs its 2-byte length, and absent records cost nothing. For 118 that
  // makes 2 + 4 + 4 + 2 + 4 + 4 = 20.
  CheckDefaultLengths({{110, 62},
                       {111, 32},
                       {112, 15},
                       {113, 23},
                       {124, 31},
                       {114, 16},
                       {115, 28},
                       {116, 22},
                       {117, 22},
                       {118, 20},
                       {141, 16},
                       {119, 8},
                       {121, 9},
                       {120, 16},
                       {125, 10},
                       {126, 10},
                       {127, 18},
                       {130, 12},
                       {143, 24}});
}

TEST(ConferencePdu, BindRequestHexExample) {
  CUcSvrBindDataChannRqst bind("\x63", 7);
  // Type 119 is 0x77 and goes out as 77 00. Then come 7 in four bytes, the string length 1 in two,
  // and the letter c: the constructor takes the string first, the wire has it last.
  EXPECT_EQ(Hex(Encoded(bind)), "77 00 07 00 00 00 01 00 63");
  EXPECT_EQ(bind.GetDstId(), 0u);
}

TEST(ConferencePdu, JoinRequestWithoutRosterOrResourcesIs62BytesEndingInAZeroFlag) {
  const uint8 version = 1;
  CUcSvrJoinConfRqst join("", "", "", 0, 0, 0, 0, IPOwner{}, ServiceType{}, "", "", 0, 0, 0, 100, 0, 0,
                          nullptr, 0, nullptr, version, nullptr);
  std::string bytes = Encoded(join);
  ASSERT_EQ(bytes.size(), 62u);
  // The last byte is the flag that announces a roster entry, and a null roster makes it 0.
  EXPECT_EQ(bytes.back(), '\0');
  unsigned char peeked = 0;
  BytesPackage pkg(bytes);
  // PeekVer reads the third byte, behind the two of the type, and takes nothing out of the
  // package: 62 bytes remain. A package of only two bytes has no version to read, so the call
  // fails.
  EXPECT_EQ(CUcSvrJoinConfRqst::PeekVer(pkg.pkg(), peeked), 0);
  EXPECT_EQ(peeked, 1);
  EXPECT_EQ(pkg.pkg().GetPackageLength(), 62u);
  BytesPackage shortPkg(bytes.substr(0, 2));
  EXPECT_EQ(CUcSvrJoinConfRqst::PeekVer(shortPkg.pkg(), peeked), RV_ERROR_FAILURE);
}

TEST(ConferencePdu, JoinRequestCutsALongRosterNameInTheCallersEntry) {
  CUCRosterInfo roster = Roster(std::string(2000, 'n'));
  CSmartPointer<CUcSvrJoinConfRqst> join(JoinRequest("pw", nullptr, 0, nullptr, 0, &roster));
  // The cut is made by the constructor: the caller's 2000 characters are down to 1024 before
  // anything is encoded.
  EXPECT_EQ(roster.m_strUserName, std::string(1024, 'n'));
  int rv = -1;
  CSmartPointer<CUcPduBase> back = Decoded(Encoded(*join), &rv);
  ASSERT_EQ(rv, 0);
  auto* got = static_cast<CUcSvrJoinConfRqst*>(back.Get());
  ASSERT_NE(got->GetRosterInfo(), nullptr);
  EXPECT_EQ(got->GetRosterInfo()->m_strUserName.size(), 1024u);
  EXPECT_EQ(got->GetConfPass(), "pw");
  // The borrowed entry is forgotten once encoded: the caller keeps it.
  EXPECT_EQ(join->GetRosterInfo(), nullptr);
}

TEST(ConferencePdu, JoinRequestStopsAtAFailingResource) {
  CUCResource defRes[] = {Resource(7, 8, "d", 5), Resource(7, 8, "dd", 5)};
  CSmartPointer<CUcSvrJoinConfRqst> join(JoinRequest("pw", defRes, 2, nullptr, 0, nullptr));
  // Behind the second resource come only the 2-byte room count and the 1-byte roster flag. Taking
  // off 3 bytes more makes the data end inside that resource.
  std::string bytes = Encoded(*join);
  // Cut inside the second resource: decoding ends there with the resource's 10001.
  const size_t cut = bytes.size() - 2 /*room count*/ - 1 /*flag*/ - 3;
  int rv = -1;
  CSmartPointer<CUcPduBase> back = Decoded(bytes.substr(0, cut), &rv);
  EXPECT_EQ(rv, RV_ERROR_FAILURE);
  ASSERT_TRUE(back);
  auto* got = static_cast<CUcSvrJoinConfRqst*>(back.Get());
  // The announced count stays 2 although only the first record arrived whole. After a failure the
  // count therefore does not tell how many entries were filled.
  EXPECT_EQ(got->GetdefResNum(), 2);
  EXPECT_EQ(got->GetdefaultRes()[0].m_strDesc, "d");
  // A conference id of 32767 bytes cannot be written: the message's own 10009.
  CSmartPointer<CUcSvrJoinConfRqst> tooLong(
      JoinRequest(std::string(32767, 'p'), nullptr, 0, nullptr, 0, nullptr));
  // The 32767 characters went in as the password. The join request reports a string it cannot
  // write as RV_ERROR_CHECK_FAILED, while the reconnect notice returns RV_ERROR_FAILURE for one of
  // the same length.
  int encoded = -1;
  Encoded(*tooLong, &encoded);
  EXPECT_EQ(encoded, RV_ERROR_CHECK_FAILED);
}

// The password travels for the server but never reaches the log, also on the failure paths
// that log, and never as hexadecimal either.
TEST(ConferencePdu, JoinPasswordIsNeverLogged) {
  const std::string secret = "Zq7-secret-Pw";
  CUCResource codec[] = {Resource(22, 1, "codec", 3)};
  // Capturing starts before the first message is built, so that construction, encoding and
  // decoding are all covered by the search at the end.
  LogCapture log;
  CSmartPointer<CUcSvrJoinConfRqst> join(JoinRequest(secret, codec, 1, nullptr, 0, nullptr));
  const std::string bytes = Encoded(*join);
  // The password has to be in the bytes; otherwise its absence from the log would prove nothing.
  EXPECT_NE(bytes.find(secret), std::string::npos);
  int rv = -1;
  Decoded(bytes, &rv);
  EXPECT_EQ(rv, 0);
  // The prefixes run from no bytes to one short of the whole, so decoding breaks off at each
  // possible place, inside the password as well.
  for (size_t cut = 0; cut < bytes.size(); ++cut) Decoded(bytes.substr(0, cut), &rv);
  // The secret stands in front of 40000 more characters, so a log line quoting just the start of
  // the unwritable string would show it.
  CSmartPointer<CUcSvrJoinConfRqst> tooLong(
      JoinRequest(secret + std::string(40000, 'x'), nullptr, 0, nullptr, 0, nullptr));
  Encoded(*tooLong, &rv);
  const std::string text = log.Text();
  // One line about the codec resource is expected for the whole run, though the bytes are decoded
  // whole and again as prefixes. This count and the next also show that the log was captured, so
  // that not finding the secret means something.
  EXPECT_EQ(log.Count("codec type=3"), 1u);
  EXPECT_GT(log.Count("CUcPduBase::DecodePdu, can't decode this pdu, type= 110"), 0u);
  EXPECT_EQ(text.find(secret), std::string::npos);
  std::string lower = text;
  // Hex writes its digits in upper case, so the log text is raised to match; a dump in lower case
  // would otherwise go unnoticed.
  std::transform(lower.begin(), lower.end(), lower.begin(), ::toupper);
  // The second pattern, 8 characters, is the first three bytes as digit pairs with two spaces
  // between, for a line that dumps only the beginning. Both patterns are searched for with and
  // without their spaces.
  for (const std::string& hex : {Hex(secret), Hex(secret).substr(0, 8)}) {
    std::string compact = hex;
    compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
    EXPECT_EQ(lower.find(hex), std::string::npos);
    EXPECT_EQ(lower.find(compact), std::string::npos);
  }
}

TEST(ConferencePdu, JoinResponseCarriesStringsBeforeItsAttachedResources) {
  CUCResource a = Resource(1, 2, "a", 3), b = Resource(4, 5, "b", 6), c = Resource(7, 8, "c", 9);
  CUcSvrJoinConfRspn rspn(0, 1, 2, 3, {&a}, &b, 4, 5, {&c}, {"xy", ""});
  EXPECT_EQ(rspn.GetLength(), 38);
  EXPECT_EQ(rspn.GetResNum(), 2);  // the extra resource joins the default list
  // The package is given exactly the reported length, which has no room for the records.
  CDataPackage pkg(38);
  ASSERT_EQ(rspn.Encode(pkg), 0);
  EXPECT_EQ(pkg.GetTopLevelLength(), 38u);  // the records travel in blocks behind
  const std::string bytes = pkg.FlattenPackage();
  // Nothing marks the border between the two lists in this run of records. The reader splits it by
  // the counts sent earlier, 2 and 1, so the order of the lists must stay the same on both sides.
  EXPECT_EQ(bytes.substr(38), Wire().resource(a).resource(b).resource(c).bytes());
  int rv = -1;
  CSmartPointer<CUcPduBase> back = Decoded(bytes, &rv);
  ASSERT_EQ(rv, 0);
  auto* got = static_cast<CUcSvrJoinConfRspn*>(back.Get());
  // The response was built with 1, 2 and 3 behind its result, yet the decoded one gives 0 as
  // destination.
  EXPECT_EQ(got->GetDstId(), 0u);
  EXPECT_EQ(got->GetStrings(), (std::vector<std::string>{"xy", ""}));
  ASSERT_EQ(got->GetResNum(), 2);
  EXPECT_EQ(got->GetdefRes()[1].m_strDesc, "b");
  EXPECT_EQ(got->GetdefRoomRes()[0].m_strDesc, "c");
  // A cut inside the last record fails the response with 10001.
  Decoded(bytes.substr(0, bytes.size() - 1), &rv);
  EXPECT_EQ(rv, RV_ERROR_FAILURE);
}

TEST(ConferencePdu, CreateRoomRequestWritesResourcesInPlaceAndLeavesTheCallersArray) {
  // Without resources the request takes 2 + 3 * 4 + 2 = 16 bytes. Decoding makes no array for a
  // count of 0, so GetRes gives null and the count must be looked at first.
  CUcSvrCreateRoomRqst empty(1, 2, 3, 0, nullptr);
  const std::string bytes = Encoded(empty);
  ASSERT_EQ(bytes.size(), 16u);
  int rv = -1;
  CSmartPointer<CUcPduBase> back = Decoded(bytes, &rv);
  ASSERT_EQ(rv, 0);
  EXPECT_EQ(static_cast<CUcSvrCreateRoomRqst*>(back.Get())->GetResNum(), 0);
  EXPECT_EQ(static_cast<CUcSvrCreateRoomRqst*>(back.Get())->GetRes(), nullptr);

  // A resource that cannot be written is the only failure the request's Encode reports.
  CUCResource bad[] = {Resource(1, 2, std::string(40000, 'd'), 3)};
  CUcSvrCreateRoomRqst failing(1, 2, 3, 1, bad);
  CDataPackage pkg(static_cast<unsigned>(failing.GetLength()));
  EXPECT_EQ(failing.Encode(pkg), RV_ERROR_FAILURE);
  // Unlike a long roster name in the join request, a long description is not shortened: the
  // caller's text is untouched after the failure.
  EXPECT_EQ(bad[0].m_strDesc.size(), 40000u);
}

TEST(ConferencePdu, RoomNoticeSendsEachRoomsFixedBytesBeforeItsResources) {
  CUCResource r1 = Resource(1, 1, "one", 1), r2 = Resource(2, 2, "two", 2), r3 = Resource(3, 3, "", 3);
  CRoomInfo rooms[] = {CRoomInfo(10, 11, 12, {&r1, &r2}), CRoomInfo(20, 21, 22, {}),
                       CRoomInfo(30, 31, 32, {&r3})};
  CUcCreateRoomNotify notice(1, 2, 3, rooms);
  // The head takes 12 bytes and each room 14, three 4-byte numbers and a 2-byte count, so three
  // rooms add 42. The resources are not in this length.
  EXPECT_EQ(notice.GetLength(), 12 + 42);
  const std::string bytes = Encoded(notice);
  const std::string expected = Wire()
                                   .u16(130)
                                   .u32(1)
                                   .u32(2)
                                   .u16(3)
                                   .u32(10)
                                   .u32(11)
                                   .u32(12)
                                   .u16(2)
                                   .resource(r1)
                                   .resource(r2)
                                   .u32(20)
                                   .u32(21)
                                   .u32(22)
                                   .u16(0)
                                   .u32(30)
                                   .u32(31)
                                   .u32(32)
                                   .u16(1)
                                   .resource(r3)
                                   .bytes();
  EXPECT_EQ(Hex(bytes), Hex(expected));
  int rv = -1;
  CSmartPointer<CUcPduBase> back = Decoded(bytes, &rv);
  ASSERT_EQ(rv, 0);
  auto* got = static_cast<CUcCreateRoomNotify*>(back.Get());
  ASSERT_EQ(got->GetRoomNum(), 3);
  EXPECT_EQ(got->GetRooms()[0].GetResourceCount(), 2);
  EXPECT_EQ(got->GetRooms()[0].GetResources()[1].m_strDesc, "two");
  // The room before this one has no resources but still sends its count of 0. Without those two
  // bytes the numbers of the third room would be read from the wrong place.
  EXPECT_EQ(got->GetRooms()[2].m_dwRoomNodeId, 32u);
  EXPECT_EQ(got->GetRooms()[2].GetResources()[0].m_wType, 3);
}

TEST(ConferencePdu, LeaveResponsesCarryTheSameFields) {
  CUcSvrLeaveConfRspn plain(1, 2, 3, 4, 7, 1);
  // The Ex constructor takes its 8-byte value, 99, before the final flag, but on the wire that
  // value comes last. Apart from the type, both messages agree in their first 23 bytes.
  CUcSvrLeaveConfRspnEx ex(1, 2, 3, 4, 7, 99, 1);
  int rv = -1;
  CSmartPointer<CUcPduBase> a = Decoded(Encoded(plain), &rv);
  CSmartPointer<CUcPduBase> b = Decoded(Encoded(ex), &rv);
  auto* p = static_cast<CUcSvrLeaveConfRspn*>(a.Get());
  auto* e = static_cast<CUcSvrLeaveConfRspnEx*>(b.Get());
  EXPECT_EQ(p->GetLeaveId(), 7u);
  EXPECT_EQ(e->GetLeaveId(), p->GetLeaveId());
  EXPECT_EQ(e->GetResult(), p->GetResult());
  EXPECT_EQ(e->GetReason(), p->GetReason());
  EXPECT_EQ(e->GetFlag(), p->GetFlag());
  EXPECT_EQ(e->GetDstId(), p->GetDstId());
}

TEST(ConferencePdu, ReconnectNoticeLogsItsFailures) {
  LogCapture log;
  int rv = -1;
  // Only the first 4-byte field is there, so decoding runs out of data. The counted log texts must
  // match letter for letter.
  Decoded(Wire().u16(143).u32(1).bytes(), &rv);
  EXPECT_EQ(rv, RV_ERROR_FAILURE);
  EXPECT_EQ(log.Count("CUcUserReconnectNotify::Decode Eror for Decode."), 1u);
  CUcUserReconnectNotify notice(1, 2, 3, 4, std::string(32767, 'd'));
  Encoded(notice, &rv);
  EXPECT_EQ(rv, RV_ERROR_FAILURE);
  EXPECT_EQ(log.Count("CUcUserReconnectNotify::Encode Eror for encode."), 1u);
}
