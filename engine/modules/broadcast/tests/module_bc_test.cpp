// The lottery broadcast module over a recording session, inside a room over a fake meeting:
// the lottery message against its bytes, what the commands send, what received commands and
// "ems" texts raise, and who may run a draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/modules/broadcast/bc_pdu.h"
#include "engine/modules/broadcast/module_bc.h"
#include "engine/room/room_impl.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/tests/room_event_text.h"
#include "engine/room/tests/room_test_support.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "tests/support/engine/module_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tools/test_conference_server/doc_record_bytes.h"

namespace corvane_test {
namespace {

// 4112 in decimal, the form in which the recorded multicast calls name it.
constexpr DWORD kChannel = 0x1010;
constexpr long long kHost = 9;
constexpr long long kAttendee = 7;

// Builds the expected record without pdu_bc_lottery, so that an error in its encode cannot hide in
// both sides of a comparison.
std::string Lottery(uint8_t command, const std::string& list) {
  return DocBytes().head(0x0A06).u8(command).s16(list).b;
}

// Each test gets a module that is already registered on kChannel, inside a room with three known
// users. Sent records show up in session.calls, raised events in lines.
class BcModuleTest : public corvane_test::ModuleFixture {
 protected:
  void SetUp() override {
    MakeFacade();
    facade->SetRoomEvent(&events);
    room = std::make_unique<RoomImpl>(*facade, &meeting);
    // Roles 1 and 4 have a bit within the mask 7 and may run a draw; role 8 has none, which makes
    // kAttendee the refused sender.
    for (auto [id, role] : {std::pair{kHost, 1u}, std::pair{kAttendee, 8u}, std::pair{12LL, 4u}}) {
      CUCRosterInfo info;
      info.m_llUserId = static_cast<uint64>(id);
      info.m_dwRole = role;
      Singleton<UserMgr>::instance()->AddUser(info);
    }
    bc = Singleton<ModuleBC>::instance();
    ASSERT_TRUE(bc->Init(&session, room.get(), nullptr));
    CSimpleResource channel = DefaultChannel(kChannel);
    bc->OnRegisterConfirm(0, &channel, 1, nullptr);
    // Drops whatever the setup recorded, so that tests can compare the whole list of calls with
    // their own.
    session.calls.clear();
  }
  void TearDown() override {
    // Reverse order of SetUp: the module was given a pointer to the room, and the room was built
    // on the facade, so each goes before what it refers to.
    Singleton<ModuleBC>::release();
    room.reset();
    facade->SetRoomEvent(nullptr);
    ReleaseFacade();
    clock.AdvanceMs(100);
    HeartBeat();
  }
  // Delivers bytes as if they were broadcast on the session. The defaults are the host as sender
  // and a flag without the XML bit 0x4000, so a plain call takes the lottery path.
  void Hear(const std::string& bytes, long long from = kHost, DATAFLAG flag = 1) {
    bc->OnBroadcast(flag, from, kChannel, reinterpret_cast<const BYTE*>(bytes.data()),
                    static_cast<DWORD>(bytes.size()));
  }
  std::vector<std::string> Events() const { return lines; }

  FakeClock clock;
  FakeMeeting meeting;
  RecordingSession session;
  std::vector<std::string> lines;
  // Declared after lines, because its callback appends to that vector and must not outlive it.
  RoomEventText events{[this](const std::string& line) { lines.push_back(line); }};
  std::unique_ptr<RoomImpl> room;
  ModuleBC* bc = nullptr;
};

TEST(BcPdu, TheLotteryMessageMatchesItsBytesBothWays) {
  pdu_bc_lottery pdu(2, "Ann,Bo,Cy");
  CDataPackage out(32);
  ASSERT_TRUE(pdu.encode(out));
  // Version 1, type 06 0A, command 2, length 09 00, then 9 bytes of names: 6 + 9 = 15. The literal
  // is split before the names because the A of Ann would otherwise be read as another hex digit of
  // the escape. The explicit 15 keeps the zero byte from ending the string.
  EXPECT_EQ(out.FlattenPackage(), std::string("\x01\x06\x0A\x02\x09\x00" "Ann,Bo,Cy", 15));
  const std::string bytes = Lottery(3, "");
  CDataPackage in(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                  static_cast<unsigned>(bytes.size()));
  pdu_bc_lottery read;
  ASSERT_TRUE(read.decode(in));
  EXPECT_EQ(read.m_command, 3);
  // Six bytes end right behind the list's length, which promises 3 bytes that are not there. The
  // command is read before the failure and stays 2; the list stays empty.
  const std::string cut = Lottery(2, "Ann").substr(0, 6);
  CDataPackage shortPkg(6, cut.data(), CDataPackage::DONT_DELETE, 6);
  pdu_bc_lottery partial;
  EXPECT_FALSE(partial.decode(shortPkg));
  EXPECT_EQ(partial.m_command, 2);
  EXPECT_EQ(partial.m_strUserList, "");
}

TEST_F(BcModuleTest, TheCommandsSendStartResultAndCancel) {
  EXPECT_TRUE(facade->LotteryBegin());
  EXPECT_TRUE(facade->LotteryEnd("Ann,Bo,Cy"));
  EXPECT_TRUE(facade->LotteryCancel());
  EXPECT_TRUE(bc->Lottery(7, "ignored"));  // any other type cancels
  const std::string to = "multicast " + std::to_string(kChannel) + " 1 ";
  EXPECT_EQ(session.calls, (std::vector<std::string>{to + Lottery(1, "") + " 0", to + Lottery(2, "Ann,Bo,Cy") + " 0",
                                                     to + Lottery(3, "") + " 0", to + Lottery(3, "") + " 0"}));
  // A nonzero result from the session has to come back through Broadcast as FALSE.
  session.result = 10001;
  EXPECT_FALSE(facade->LotteryBegin());
  bc->OnUnRegister(0);
  EXPECT_FALSE(bc->Lottery(1, ""));  // no session
}

TEST_F(BcModuleTest, ReceivedDrawsReachTheApplicationThroughTheRoom) {
  // The lists sent with commands 1 and 3 must not reach the events, which the empty tails of the
  // expected lines show.
  Hear(Lottery(1, "stray"));
  Hear(Lottery(2, "Ann,Bo,Cy"), 0);
  Hear(Lottery(3, "stray"), 12);
  Hear(Lottery(4, ""));                 // not a command
  Hear(DocBytes().head(0x0A07).u8(1).s16("").b);  // another type
  Hear(Lottery(1, ""), kHost, 0x4000);  // binary with the XML flag: not XML, nothing
  EXPECT_EQ(Events(), (std::vector<std::string>{"lottery 1 ", "lottery 2 Ann,Bo,Cy", "lottery 3 "}));
}

TEST_F(BcModuleTest, OnlyTheServerHostsPresentersAndPanelistsRunADraw) {
  LogCapture log;
  Hear(Lottery(2, "Me,Me,Me"), kAttendee);
  // Sender 555 was never added to UserMgr, so the lookup finds no user and the command is refused
  // just as for a role without rights.
  Hear(Lottery(1, ""), 555);  // unknown to the room
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(log.Count("refused lottery command 2 from sender=7"), 1u);
  EXPECT_EQ(log.Count("refused lottery command 1 from sender=555"), 1u);
}

TEST_F(BcModuleTest, PublicMessagesComeAsEmsAndFeedbackIsOnlyLogged) {
  LogCapture log;
  // 0x4006 has other bits set besides 0x4000; only the XML bit decides the path.
  Hear("<ems type=\"publicMsg\">Welcome &amp; hello</ems>", kAttendee, 0x4006);
  Hear("<ems type=\"publicMsg\"/>", kHost, 0x4000);
  // Without the XML bit the text is read as a record. Its bytes 1 and 2 are the letters e and m,
  // giving type 0x6D65, so it is dropped.
  Hear("<ems type=\"publicMsg\">not flagged</ems>", kHost, 1);
  Hear("<ems type=\"feedback\" value=\"3\"/>", kHost, 0x4000);
  // The element is never closed, so parsing fails and no event comes, although the type attribute
  // is readable.
  Hear("<ems type=\"publicMsg\">broken", kHost, 0x4000);
  Hear("<other type=\"publicMsg\">x</other>", kHost, 0x4000);
  EXPECT_EQ(Events(), (std::vector<std::string>{"publicmsg Welcome & hello", "publicmsg "}));
  EXPECT_EQ(log.Count("ModuleBC::ReceiveData: feedback, value=3   ---------  deprecated  ----------"), 1u);
}

}  // namespace
}  // namespace corvane_test
