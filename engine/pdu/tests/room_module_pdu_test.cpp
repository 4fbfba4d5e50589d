/*
 * Checks the room-module messages, codes 11 to 54 and 110, against hand-built bytes, and fixes how
 * their factory treats bad input. Entry and Info build sample records, while EntryWire and
 * InfoWire write those records without using the tested Encode, so an encoding mistake cannot hide
 * itself. Later tests take single rules: counts too big for the body, words that announce an
 * optional entry, unknown codes and borrowed pointers. One test wraps a message in a 3010 carrier
 * and unwraps it, which joins this factory to the conference one.
 */
#include "engine/pdu/room_module_pdu.h"

#include <gtest/gtest.h>

#include "engine/pdu/tests/pdu_test_support.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

// Derives the parameter from the user (user 2 gives 20), so the two neighbouring words differ and
// a swap is noticed.
CSequenceData Entry(uint32 user, const std::string& id, const std::string& text, uint32 type) {
  CSequenceData e;
  e.m_dwUserId = user;
  e.m_strId = id;
  e.m_strText = text;
  e.m_nType = static_cast<SequenceType>(type);
  e.m_nParam = static_cast<int>(user) * 10;
  return e;
}

// Spells out the expected entry layout: two words, two strings and one type byte, hence 4 + 4 + 2
// + 2 + 1 = 13 bytes when both strings are empty. It appends to the Wire passed in and returns
// that same object, so the caller's Wire grows.
Wire& PutEntry(Wire& w, const CSequenceData& e) {
  return w.u32(e.m_dwUserId).i32(e.m_nParam).str(e.m_strId).str(e.m_strText).u8(e.m_nType & 0xFF);
}
Wire EntryWire(const CSequenceData& e) {
  Wire w;
  return PutEntry(w, e);
}

// Only the maximum varies between samples; it is what tells one settings record from the next.
CSequenceInfo Info(int max) {
  CSequenceInfo i;
  i.m_nParam1 = 1;
  i.m_nMaxSequenceNum = max;
  i.m_nMaxSequencePerUser = 2;
  i.m_nParam2 = 3;
  i.m_bParam = true;
  return i;
}
// A settings record has a fixed size of five 4-byte words, 20 bytes, with the flag widened to a
// whole word. The tests on counts depend on that size.
Wire InfoWire(const CSequenceInfo& i) {
  return Wire()
      .i32(i.m_nParam1)
      .i32(i.m_nMaxSequenceNum)
      .i32(i.m_nMaxSequencePerUser)
      .i32(i.m_nParam2)
      .u32(i.m_bParam ? 1 : 0);
}

using RoomModule = CUcRoomModulePduBase;

}  // namespace

TEST(RoomModulePdu, EveryClassMatchesItsFormatAndRoundTrips) {
  // The messages get pointers to these locals, so they must not free them. Code 12 is built with
  // count 1 and therefore sends settings[0] alone, although the array holds two.
  CSequenceInfo settings[] = {Info(10), Info(20)};
  CSequenceData e1 = Entry(1, "id", "text", 2), e2 = Entry(2, "", "t2", 1), e3 = Entry(3, "x", "", 0);
  BytesPackage text("hello");
  // Optional entries are preceded by a word that is 1 when the entry follows and 0 when it does
  // not, as with the null pointer given to 51. The 9 given last to 53 does not appear in its
  // bytes. The extra 2 on the case for 110 is its GetLength(), which leaves out the payload.
  std::vector<PduCaseT<RoomModule>> cases = {
      Case<CUcRoomModuleCreateSequenceRqst>(
          11, [&] { return new CUcRoomModuleCreateSequenceRqst(settings, 2); },
          Wire().i32(2).wire(InfoWire(settings[0])).wire(InfoWire(settings[1]))),
      Case<CUcRoomModuleCreateSequencenotify>(
          12, [&] { return new CUcRoomModuleCreateSequencenotify(1, settings); },
          Wire().i32(1).wire(InfoWire(settings[0]))),
      Case<CUcRoomModultRegisterSequenceRqst>(
          30, [] { return new CUcRoomModultRegisterSequenceRqst(2, 7); }, Wire().u32(2).u32(7)),
      Case<CUcRoomModuleRegisterSequenceRspn>(
          31,
          [&] {
            // The list comes before the current entry in the arguments, but on the wire the
            // current entry e3 goes first, followed by the count and the list. Code 32 does the
            // opposite: its list precedes its single entry.
            return new CUcRoomModuleRegisterSequenceRspn(1, 0, {&e1, &e2}, &e3, 1);
          },
          Wire()
              .u32(1)
              .i32(0)
              .u32(1)
              .u32(1)
              .wire(EntryWire(e3))
              .u16(2)
              .wire(EntryWire(e1))
              .wire(EntryWire(e2))),
      Case<CUcRoomModuleSequencePublish>(
          32, [&] { return new CUcRoomModuleSequencePublish(1, {&e1}, &e2, -3, 9); },
          Wire().u32(1).i32(-3).u32(9).u16(1).wire(EntryWire(e1)).u32(1).wire(EntryWire(e2))),
      Case<CUcRoomModuleRequestSequencerspn>(
          33, [] { return new CUcRoomModuleRequestSequencerspn(1, -5); }, Wire().u32(1).i32(-5)),
      Case<CUcRoomModuleReqestforotherSequencerqst>(
          34, [&] { return new CUcRoomModuleReqestforotherSequencerqst(1, 7, e1, 1); },
          Wire().u32(1).u32(7).u32(1).wire(EntryWire(e1))),
      Case<CUcRoomModulecancelSequencerqst>(
          35, [] { return new CUcRoomModulecancelSequencerqst(1, "x"); }, Wire().u32(1).str("x")),
      Case<CUcRoomModulecancelallsequencerqst>(
          36, [] { return new CUcRoomModulecancelallsequencerqst(1); }, Wire().u32(1)),
      Case<CUcRoomModulecancelothersequencerqst>(
          37, [] { return new CUcRoomModulecancelothersequencerqst(1, 7); }, Wire().u32(1).u32(7)),
      Case<CUcRoomModulepauseautoselectrqst>(
          38, [] { return new CUcRoomModulepauseautoselectrqst(2); }, Wire().u32(2)),
      Case<CUcRoomModuleresumeautoselectrqst>(
          39, [] { return new CUcRoomModuleresumeautoselectrqst(3); }, Wire().u32(3)),
      Case<CUcRoomModulemanualselectrqst>(
          40, [] { return new CUcRoomModulemanualselectrqst(1, 7, "x"); }, Wire().u32(1).u32(7).str("x")),
      Case<CUcRoomModulemanualunselectcurrentrqst>(
          41, [] { return new CUcRoomModulemanualunselectcurrentrqst(1, 7); }, Wire().u32(1).u32(7)),
      Case<CUcRoomModulepauseautoselectrspn>(
          42, [] { return new CUcRoomModulepauseautoselectrspn(4); }, Wire().u32(4)),
      Case<CUcRoomModuleresumeautoselectrspn>(
          43, [] { return new CUcRoomModuleresumeautoselectrspn(5); }, Wire().u32(5)),
      Case<CUcRoomModulecurrentselectrspn>(
          44, [&] { return new CUcRoomModulecurrentselectrspn(1, &e1); },
          Wire().u32(1).u32(1).wire(EntryWire(e1))),
      Case<CUcRoomModuleSetSequenceFirst>(
          45, [] { return new CUcRoomModuleSetSequenceFirst(1, "y"); }, Wire().u32(1).str("y")),
      Case<CUcRoomModulemanualselectcurrentrqstex>(
          46, [&] { return new CUcRoomModulemanualselectcurrentrqstex(1, e2); },
          Wire().u32(1).wire(EntryWire(e2))),
      Case<CUcRoomModulecurrentremoverqst>(
          50, [&] { return new CUcRoomModulecurrentremoverqst(1, &e2); },
          Wire().u32(1).u32(1).wire(EntryWire(e2))),
      Case<CUcRoomModulecurrentremoveconfirm>(
          51, [] { return new CUcRoomModulecurrentremoveconfirm(1, nullptr); }, Wire().u32(1).u32(0)),
      Case<CUcRoomModuleSetSequencefirstNotify>(
          52, [] { return new CUcRoomModuleSetSequencefirstNotify(1, 5, "x"); },
          Wire().u32(1).u32(5).str("x")),
      Case<CUcRoomModuleRequestforOtherSequenceRspn>(
          53, [&] { return new CUcRoomModuleRequestforOtherSequenceRspn(1, 5, e1, 9); },
          Wire().u32(1).u32(5).u32(1).wire(EntryWire(e1))),
      Case<CUcRoomModuleCancelOtherSequenceRspn>(
          54, [&] { return new CUcRoomModuleCancelOtherSequenceRspn(1, 5, &e3); },
          Wire().u32(1).u32(5).u32(1).wire(EntryWire(e3))),
      Case<CUcRoomModuleBroadmsgNotify>(
          110, [&] { return new CUcRoomModuleBroadmsgNotify(&text.pkg()); }, Wire().raw("hello"), 2),
  };
  CheckFamily(cases, GetRoomModuleSequencePduClasses());
}

TEST(RoomModulePdu, DefaultBuiltLengthsAreTheFormats) {
  // Shows which messages hold an entry even when built without arguments: 34 is 2 + 12 + 13 = 27
  // and 46 is 2 + 4 + 13 = 19. In 44, 50, 51, 53 and 54 the entry is optional, so by default just
  // its announcing word is counted, as in 2 + 4 + 4 = 10 for 44.
  CheckDefaultLengths<RoomModule>({{11, 6},  {12, 6},  {30, 10}, {31, 20}, {32, 20}, {33, 10}, {34, 27},
                                   {35, 8},  {36, 6},  {37, 10}, {38, 6},  {39, 6},  {40, 12}, {41, 10},
                                   {42, 6},  {43, 6},  {44, 10}, {45, 8},  {46, 19}, {50, 10}, {51, 10},
                                   {52, 12}, {53, 14}, {54, 14}, {110, 2}});
}

TEST(RoomModulePdu, HexExamplesOfTheRecordsAndTheRegistration) {
  CUcRoomModultRegisterSequenceRqst rqst(2, 7);
  EXPECT_EQ(Hex(Encoded(rqst)), "1E 00 02 00 00 00 07 00 00 00");
  CSequenceData entry;
  // 13 is the size of an entry with empty strings, so the package has exactly the room that Encode
  // needs.
  CDataPackage pkg(13);
  ASSERT_EQ(entry.Encode(pkg), 0);
  // The second word is FF FF FF FF because a default entry has parameter -1, not 0.
  EXPECT_EQ(Hex(pkg.FlattenPackage()), "00 00 00 00 FF FF FF FF 00 00 00 00 00");

  // 257 is 0x101, which does not fit the single type byte: 01 is sent and the receiver gets type
  // 1. Types above 255 therefore do not survive the trip.
  entry.m_nType = static_cast<SequenceType>(257);
  CDataPackage typed(13);
  entry.Encode(typed);
  // Hex prints three characters per byte, so offset 36 is byte 12, the last of the 13.
  EXPECT_EQ(Hex(typed.FlattenPackage()).substr(36), "01");
  CSequenceData back;
  EXPECT_EQ(back.Decode(typed), 0);
  EXPECT_EQ(back.m_nType, 1u);
}

// The flag word is judged as a signed number: 0xFFFFFFFF is -1 and reads as false, while 2 reads
// as true. A plain test for non-zero would break the first row.
TEST(RoomModulePdu, SettingsFlagIsTrueOnlyAboveZero) {
  for (auto [word, expected] : {std::pair<uint32_t, bool>{0xFFFFFFFF, false}, {2, true}, {0, false}}) {
    BytesPackage in(Wire().i32(1).i32(2).i32(3).i32(4).u32(word).bytes());
    CSequenceInfo info;
    EXPECT_EQ(info.Decode(in.pkg()), 0);
    EXPECT_EQ(info.m_bParam, expected);
    CDataPackage out(20);
    info.Encode(out);
    // Offset 48 is byte 16, where the fifth word starts. A received 2 goes out as 1, so the word
    // is normalised and not kept.
    EXPECT_EQ(Hex(out.FlattenPackage()).substr(48), expected ? "01 00 00 00" : "00 00 00 00");
  }
}

TEST(RoomModulePdu, SettingsCountsAndTheRefusal) {
  // A count of zero or below with no array must be harmless: the message is the 2-byte code plus
  // the 4-byte count, and the receiver ends up with a null settings pointer. Readers have to check
  // for that null.
  for (int count : {0, -5}) {
    CUcRoomModuleCreateSequenceRqst none(nullptr, count);
    const std::string bytes = Encoded(none);
    EXPECT_EQ(bytes.size(), 6u);
    int rv = -1;
    CSmartPointer<RoomModule> pdu = DecodedBy<RoomModule>(bytes, &rv);
    EXPECT_EQ(rv, 0);
    EXPECT_EQ(static_cast<CUcRoomModuleCreateSequenceRqst*>(pdu.Get())->GetSettings(), nullptr);
  }
  // The mend: a count the bytes cannot hold is refused before anything is made, and the factory
  // says so, so that the room keeps its sequence manager.
  const std::string one = InfoWire(Info(5)).bytes();
  // The body holds a single 20-byte record against a claimed 2147483647. An array allocated from
  // that count before the check would be enormous.
  int rv = -1;
  CSmartPointer<RoomModule> pdu = DecodedBy<RoomModule>(Wire().u16(12).i32(0x7FFFFFFF).raw(one).bytes(), &rv);
  EXPECT_EQ(rv, RV_ERROR_CHECK_FAILED);
  // The message is returned along with the error, because IsCountRefused() can be asked only of an
  // existing object.
  ASSERT_TRUE(pdu);
  auto* notice = static_cast<CUcRoomModuleCreateSequencenotify*>(pdu.Get());
  EXPECT_TRUE(notice->IsCountRefused());
  EXPECT_EQ(notice->GetSettings(), nullptr);
  // Two records need 40 bytes and 20 are there, so being short by one record is enough for
  // refusal.
  pdu = DecodedBy<RoomModule>(Wire().u16(12).i32(2).raw(one).bytes(), &rv);
  EXPECT_EQ(rv, RV_ERROR_CHECK_FAILED);
  // With exactly 40 bytes the same count passes, which fixes the limit as inclusive.
  pdu = DecodedBy<RoomModule>(Wire().u16(12).i32(2).raw(one).raw(one).bytes(), &rv);
  EXPECT_EQ(rv, 0);
  // The pointer has to be fetched again, since assigning to pdu replaced the message the old one
  // pointed into.
  notice = static_cast<CUcRoomModuleCreateSequencenotify*>(pdu.Get());
  ASSERT_EQ(notice->GetCount(), 2);
  EXPECT_EQ(notice->GetSettings()[1].m_nMaxSequenceNum, 5);
}

TEST(RoomModulePdu, ShortBodiesStillGiveTheMessage) {
  int rv = -1;
  // The code arrives with no body at all. The factory still reports 0, so the problem shows only
  // in the message, whose result reads RV_ERROR_CHECK_FAILED; a cut reply thus cannot pass for a
  // success.
  CSmartPointer<RoomModule> pdu = DecodedBy<RoomModule>(Wire().u16(33).bytes(), &rv);
  EXPECT_EQ(rv, 0);
  auto* rspn = static_cast<CUcRoomModuleRequestSequencerspn*>(pdu.Get());
  EXPECT_EQ(rspn->GetSequenceIndex(), 0);
  EXPECT_EQ(rspn->GetResult(), RV_ERROR_CHECK_FAILED);
  // An entry count the body cannot hold is refused before any entry is made.
  pdu = DecodedBy<RoomModule>(
      Wire().u16(32).u32(1).i32(2).u32(3).u16(0xFFFF).wire(EntryWire(Entry(4, "", "", 0))).bytes(), &rv);
  // An entry takes at least 13 bytes, so 65535 of them need 851955, while the body has 13 left
  // after the count.
  EXPECT_EQ(rv, RV_ERROR_CHECK_FAILED);
  ASSERT_TRUE(pdu);
  EXPECT_TRUE(static_cast<CUcRoomModuleSequencePublish*>(pdu.Get())->GetEntries().empty());
}

// The entry count travels as a u16: a longer list of the caller's entries sends the first
// count-mod-65536 of them, and the message frees none.
TEST(RoomModulePdu, BorrowedEntriesBeyondTheCountAreNotSent) {
  CSequenceData first = Entry(1, "a", "", 0), rest = Entry(2, "b", "", 0);
  // Pairs the entries given with the entries sent: 65536 mod 65536 is 0 and 65537 mod 65536 is 1,
  // so a list one longer than the counter's range sends a single entry.
  for (auto [given, sent] : {std::pair<size_t, size_t>{2, 2}, {65536, 0}, {65537, 1}}) {
    // Nearly all slots hold the address of the same local, so a message that freed its entries
    // would fail here at once. The first slot differs to prove that sending starts at the front of
    // the list.
    std::vector<CSequenceData*> entries(given, &rest);
    entries[0] = &first;
    CUcRoomModuleSequencePublish pdu(1, entries, nullptr, 0, 9);
    // The list is already cut when the message is built, which keeps the stored entries in step
    // with the u16 count.
    ASSERT_EQ(pdu.GetEntries().size(), sent) << given;
    Wire expected = Wire().u16(32).u32(1).i32(0).u32(9).u16(static_cast<uint16_t>(sent));
    for (size_t i = 0; i < sent; ++i) PutEntry(expected, *entries[i]);
    // The closing zero word says that no single entry follows, since the message was built with a
    // null one.
    EXPECT_EQ(Encoded(pdu), expected.u32(0).bytes()) << given;
  }
}

TEST(RoomModulePdu, EntryWordRules) {
  const Wire entry = EntryWire(Entry(4, "i", "t", 0));
  int rv = -1;
  // 31 reads its current entry only for a word above 0 taken as signed, and goes on with the list.
  CSmartPointer<RoomModule> pdu = DecodedBy<RoomModule>(
      Wire().u16(31).u32(1).i32(0).u32(0).u32(0xFFFFFFFF).u16(1).wire(entry).bytes(), &rv);
  // The word 0xFFFFFFFF is -1 when signed, so no current entry is taken and the next two bytes are
  // read as the list count. Reading an entry there would shift the rest and lose the text "t".
  auto* reg = static_cast<CUcRoomModuleRegisterSequenceRspn*>(pdu.Get());
  EXPECT_EQ(reg->GetCurrent(), nullptr);
  ASSERT_EQ(reg->GetEntries().size(), 1u);
  EXPECT_EQ(reg->GetEntries()[0]->m_strText, "t");
  // 44 reads it for any word but 0.
  pdu = DecodedBy<RoomModule>(Wire().u16(44).u32(1).u32(0xFFFFFFFF).wire(entry).bytes(), &rv);
  // The same word that 31 treats as absent means present here, so the two decoders cannot share
  // one test for the word.
  auto* select = static_cast<CUcRoomModulecurrentselectrspn*>(pdu.Get());
  ASSERT_NE(select->GetEntry(), nullptr);
  EXPECT_EQ(select->GetEntry()->m_strId, "i");
  // 54 without an entry sends the word 0.
  CUcRoomModuleCancelOtherSequenceRspn none(1, 2, nullptr);
  // The word is sent even without an entry, giving 2 + 4 + 4 + 4 = 14 bytes; a receiver can rely
  // on it being there.
  EXPECT_EQ(Encoded(none), Wire().u16(54).u32(1).u32(2).u32(0).bytes());
}

TEST(RoomModulePdu, UnknownCodesGiveNoMessage) {
  // Mostly codes just outside the known ranges, such as 10 and 13 around 11 and 12, plus the
  // carrier's own code 3010 and the largest u16.
  for (int type : {10, 13, 29, 48, 49, 55, 109, 111, 1010, 1023, 3010, 0xFFFF}) {
    SCOPED_TRACE(type);
    int rv = -1;
    CSmartPointer<RoomModule> pdu = DecodedBy<RoomModule>(Wire().u16(type).u32(1).u32(2).bytes(), &rv);
    // An unknown code is no error: the result is 0 and the pointer is null, so callers must test
    // the pointer as well as the result.
    EXPECT_EQ(rv, 0);
    EXPECT_FALSE(pdu);
  }
}

TEST(RoomModulePdu, BroadcastKeepsItsTextAndItsLengthIsTheType) {
  // The text has no length field on the wire; everything behind the code is taken as the payload.
  const std::string text(15, 'b');
  int rv = -1;
  CSmartPointer<RoomModule> pdu = DecodedBy<RoomModule>(Wire().u16(110).raw(text).bytes(), &rv);
  ASSERT_EQ(rv, 0);
  auto* notice = static_cast<CUcRoomModuleBroadmsgNotify*>(pdu.Get());
  EXPECT_EQ(notice->GetDataLength(), 15u);
  EXPECT_EQ(notice->GetData()->FlattenPackage(), text);
  // GetLength() covers the code alone. A sender that needs the whole size has to add
  // GetDataLength(), here 2 + 15 = 17.
  EXPECT_EQ(notice->GetLength(), 2);
}

// Sending as the session layer does: the room-module message into its package, the package into
// a 3010 carrier, through the conference factory and back out of the carrier.
TEST(RoomModulePdu, TravelsInsideTheCarrier) {
  CSequenceData entry = Entry(7, "id", "please", 0);
  CUcRoomModuleReqestforotherSequencerqst rqst(2, 5, entry, 1);
  // The package gets its size from GetLength(), so that value has to match what Encode writes
  // next.
  CDataPackage inner(static_cast<unsigned>(rqst.GetLength()));
  ASSERT_EQ(rqst.Encode(inner), 0);
  CUcRoomAppDataBase carrier(5, 77, inner);
  // Code and two ids make 2 + 4 + 4 = 10; the wrapped message is not included, as with the payload
  // of 110.
  EXPECT_EQ(carrier.GetLength(), 10);
  const std::string bytes = Encoded(carrier);
  EXPECT_EQ(bytes.substr(0, 10), Wire().u16(3010).u32(5).u32(77).bytes());

  int rv = -1;
  CSmartPointer<CUcPduBase> got = Decoded(bytes, &rv);
  ASSERT_EQ(rv, 0);
  ASSERT_EQ(got->GetType(), 3010);
  EXPECT_EQ(got->GetDstId(), 77u);
  auto* back = static_cast<CUcRoomAppDataBase*>(got.Get());
  ASSERT_NE(back->GetData(), nullptr);
  CUcRoomModulePduBase* raw = nullptr;
  // The second step of unwrapping: the conference factory leaves the inner bytes as plain data,
  // and this call turns them into a message.
  ASSERT_EQ(CUcRoomModulePduBase::DecodePdu(*back->GetData(), raw), 0);
  // DecodePdu hands out a bare pointer, so it goes into a smart pointer immediately; raw stays
  // usable below as long as module lives.
  CSmartPointer<RoomModule> module(raw);
  ASSERT_EQ(module->GetType(), 34);
  auto* request = static_cast<CUcRoomModuleReqestforotherSequencerqst*>(raw);
  EXPECT_EQ(request->GetRequesterId(), 5u);
  EXPECT_EQ(request->GetEntry().m_strText, "please");

  // A bare carrier carries nothing, and nothing comes out of it.
  got = Decoded(Wire().u16(3010).u32(1).u32(2).bytes(), &rv);
  ASSERT_EQ(rv, 0);
  EXPECT_EQ(static_cast<CUcRoomAppDataBase*>(got.Get())->GetData(), nullptr);
  BytesPackage nothing("");
  // Cleared first, because raw still points to the earlier message and the null check after the
  // call would otherwise prove nothing about it.
  raw = nullptr;
  EXPECT_EQ(CUcRoomModulePduBase::DecodePdu(nothing.pkg(), raw), 0);
  EXPECT_EQ(raw, nullptr);
}

// Room-module codes overlap conference codes; each factory keeps to its own table.
TEST(RoomModulePdu, CodesNeverCrossFactories) {
  // 70 zero bytes give the conference message of code 110 a body to read, while the room module
  // takes the same bytes as broadcast text. The right factory must be chosen from context, as the
  // code alone does not decide it.
  const std::string bytes = Wire().u16(110).raw(std::string(70, '\0')).bytes();
  int rv = -1;
  CSmartPointer<CUcPduBase> conference = Decoded(bytes, &rv);
  ASSERT_TRUE(conference);
  EXPECT_NE(dynamic_cast<CUcSvrJoinConfRqst*>(conference.Get()), nullptr);
  CSmartPointer<RoomModule> module = DecodedBy<RoomModule>(bytes, &rv);
  ASSERT_TRUE(module);
  EXPECT_NE(dynamic_cast<CUcRoomModuleBroadmsgNotify*>(module.Get()), nullptr);
  // The whole span 1011 to 1022 exists in both tables, under different class names.
  for (int type = 1011; type <= 1022; ++type) {
    SCOPED_TRACE(type);
    ASSERT_NE(FindUcPduClass(type), nullptr);
    ASSERT_NE(FindRoomModulePduClass(type), nullptr);
    EXPECT_STRNE(FindUcPduClass(type)->szName, FindRoomModulePduClass(type)->szName);
  }
}

TEST(RoomModulePdu, PeekTypeLeavesThePackage) {
  BytesPackage in(Wire().u16(52).u32(1).bytes());
  unsigned short type = 0;
  EXPECT_EQ(CUcRoomModulePduBase::PeekType(in.pkg(), type), 0);
  EXPECT_EQ(type, 52);
  // All 6 bytes, 2 of code and 4 of body, are still there after the peek, so the same package can
  // go on to the decoder.
  EXPECT_EQ(in.pkg().GetPackageLength(), 6u);
  // One byte is too short for a code. The answer is RV_ERROR_WOULD_BLOCK, not the check failure
  // used for bad counts.
  BytesPackage one("\x01");
  EXPECT_EQ(CUcRoomModulePduBase::PeekType(one.pkg(), type), RV_ERROR_WOULD_BLOCK);
}
