// The host's controls in the room: the user-control records on the wire, the three forms a
// command takes by target, who may command this client (a host or presenter of the user list,
// or the server), what each received command does here, the log requests, the "ems" messages
// received, the server's changes of one user and ejections, the room-wide values and the own
// status word.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/relative_time_stamp.h"
#include "engine/room/room_records.h"
#include "engine/room/tests/room_control_fixture.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

// Bytes written out one by one.
std::string Bytes(std::initializer_list<int> bytes) {
  // The list holds int so that numbers and character literals can stand side by side in the
  // braces; the cast then keeps one byte of each. Building a std::string keeps the zero bytes,
  // which a C string would end at.
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

// The bytes of the two user-control records as the room sends them.
std::string Ctrl2(int code, LONGLONG target) {
  pdu_room_user_ctrl2 r(static_cast<uint8>(code), target, 0, std::string());
  return RecordBytes(r);
}
// Builds the older record, whose target field has 32 bits. With target 0 it is the form sent to
// everyone, as the broadcast expectations below show.
std::string CtrlAll(int code) {
  pdu_room_user_ctrl r(static_cast<uint8>(code), 0, 0, std::string());
  return RecordBytes(r);
}

TEST(RoomRecordsTest, TheControlRecordsHaveTheirFixedLayout) {
  pdu_room_user_ctrl all(2, 0, 0, std::string());
  // The ten zeros after the code are the 32-bit target, the 32-bit value and the 16-bit length of
  // an empty text. The ctrl2 record differs in its 64-bit target: 0x0102030405060708 goes out
  // lowest byte first, as 8 7 6 5 4 3 2 1, and "ab" follows its length 2, 0.
  EXPECT_EQ(RecordBytes(all), Bytes({1, 0x01, 0x10, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  pdu_room_user_ctrl2 one(16, 0x0102030405060708LL, 0, "ab");
  EXPECT_EQ(RecordBytes(one), Bytes({1, 0x03, 0x10, 16, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 2, 0, 'a', 'b'}));

  // The log request's value has a 32-bit length; a record cut short does not decode.
  const std::string log = Bytes({1, 0x04, 0x10, 3, 4, 0, 0, 0, '0', '0', '4', '2'});
  // The package is given the string's own memory and told not to delete it, so the string has to
  // stay alive and unchanged while the record is decoded. That is why the bytes are kept in named
  // strings here.
  CDataPackage in(static_cast<DWORD>(log.size()), log.data(), CDataPackage::DONT_DELETE,
                  static_cast<DWORD>(log.size()));
  pdu_room_query_user_log query;
  ASSERT_TRUE(query.decode(in));
  EXPECT_EQ(query.kind, 3);
  EXPECT_EQ(query.value, "0042");
  // One byte less: the length field still says 4 while three characters are left. Decoding has to
  // report this instead of returning a shortened value.
  const std::string cut = log.substr(0, log.size() - 1);
  CDataPackage short_in(static_cast<DWORD>(cut.size()), cut.data(), CDataPackage::DONT_DELETE,
                        static_cast<DWORD>(cut.size()));
  pdu_room_query_user_log broken;
  EXPECT_FALSE(broken.decode(short_in));

  pdu_room_rollcall_result result("<r/>");
  EXPECT_EQ(RecordBytes(result), Bytes({1, 0x02, 0x10, 4, 0, 0, 0, '<', 'r', '/', '>'}));
}

// ---- sending ----

TEST_F(RoomControlTest, ACommandTakesTheFormItsTargetNeeds) {
  Join(1);
  // The meeting double notes each call as a line of text, so a whole command compares as one
  // string: "to", the receiver, the message type and the bytes. Type 1 carries binary records;
  // 16385 is 0x4001, the type the receiving tests use for the XML messages.
  const std::string ctrl2 = "to " + N(kAttendee) + " 1 ";
  auto record2 = [](int code) { return Ctrl2(code, kAttendee); };
  auto web = [](const std::string& body) { return "to " + N(kWebUser) + " 16385 " + Decl() + body; };
  struct Case {
    int code;
    LONGLONG target;
    bool result;
    std::vector<std::string> sent;
  };
  // An ordinary client gets a ctrl2 record, except for codes 10 and 20, which become calls to the
  // server; codes 8, 19 and 13 have no form for it and send nothing. A web user gets XML instead,
  // and code 1, which has no message there, still goes out as the bare declaration and returns
  // TRUE. Target 0 is a broadcast, and an ID that is not in the user list fails without sending.
  const std::vector<Case> cases = {
      {1, kAttendee, true, {ctrl2 + record2(1)}},
      {7, kAttendee, true, {ctrl2 + record2(7)}},
      {16, kAttendee, true, {ctrl2 + record2(16)}},
      {10, kAttendee, true, {"eject " + N(kAttendee)}},
      {20, kAttendee, true, {"ejectex " + N(kAttendee) + " 65537"}},
      {8, kAttendee, false, {}},
      {19, kAttendee, false, {}},
      {13, kAttendee, false, {}},
      {2, 0, true, {"all 1008 1 0 " + CtrlAll(2)}},
      {6, kWebUser, true, {web("<ems type=\"muteChat\" on=\"1\" />\n")}},
      {8, kWebUser, true, {web("<ems type=\"useClient\" sender=\"Ann\" />\n")}},
      {10, kWebUser, true, {web("<ems type=\"ejectUser\" reason=\"byClient\" />\n")}},
      {20, kWebUser, true,
       {web("<ems type=\"ejectUser\" reason=\"byClient\" />\n"), "ejectex " + N(kWebUser) + " 65537"}},
      {14, kWebUser, true, {web("<ems type=\"webAudio\" sender=\"Ann\" cmd=\"close\" />\n")}},
      {23, kWebUser, true, {web("<ems type=\"webAudioVideo\" sender=\"Ann\" cmd=\"invite\" />\n")}},
      {1, kWebUser, true, {web("")}},
      {5, 999, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << " to " << c.target);
    // All cases share one join, so what the previous case sent has to go first; otherwise the
    // whole-list comparison would also hold the earlier lines.
    meeting.sent.clear();
    EXPECT_EQ(room->ControlUser(static_cast<BYTE>(c.code), c.target), c.result ? TRUE : FALSE);
    EXPECT_EQ(meeting.sent, c.sent);
  }
  // The server eject of code 20 does not change the result, which is the message's.
  meeting.sent.clear();
  // With the message refused, ControlUser returns FALSE, yet the eject to the server is still
  // sent. FALSE therefore does not mean that nothing went out.
  meeting.unicastResult = 10011;
  EXPECT_FALSE(room->ControlUser(20, kWebUser));
  EXPECT_EQ(meeting.Sent("ejectex"), std::vector<std::string>{"ejectex " + N(kWebUser) + " 65537"});
}

TEST_F(RoomControlTest, NothingIsSentBeforeTheJoinAndTheFacadeSlotsCarryTheirCodes) {
  EXPECT_FALSE(room->ControlUser(2, 0));
  EXPECT_FALSE(facade->RoomHanddown(1));
  EXPECT_TRUE(meeting.sent.empty());
  Join(1);
  // The slots are called in the order of the expected list below: closing the video is code 4 and
  // unpinning code 17. ChatEnable turns its argument round, so FALSE becomes muteChat with on="1".
  // RoomHanddown(1) is code 19 to everyone.
  EXPECT_TRUE(facade->RoomCloseUserVideo(kAttendee));
  EXPECT_TRUE(facade->RoomSetUserTopmost(kAttendee, FALSE));
  EXPECT_TRUE(facade->ChatEnable(kWebUser, FALSE));
  EXPECT_TRUE(facade->RoomInvateUserVideo(kWebUser, TRUE));
  EXPECT_TRUE(facade->RoomHanddown(1));
  const std::string web = "to " + N(kWebUser) + " 16385 " + Decl();
  EXPECT_EQ(meeting.sent,
            (std::vector<std::string>{"to 22 1 " + Ctrl2(4, kAttendee), "to 22 1 " + Ctrl2(17, kAttendee),
                                      web + "<ems type=\"muteChat\" on=\"1\" />\n",
                                      web + "<ems type=\"webVideo\" sender=\"Ann\" cmd=\"invite\" />\n",
                                      "all 1008 1 0 " + CtrlAll(19)}));
  // The lock is a call of its own to the meeting and not a control record.
  EXPECT_TRUE(facade->RoomLock(1));
  EXPECT_EQ(meeting.sent.back(), "lock 1");
}

TEST_F(RoomControlTest, AnEjectionNeedsAHostPresenterOrPanelistOfTheLaunch) {
  Join(8);
  EXPECT_FALSE(facade->RoomEjectUser(kPresenter, FALSE));
  EXPECT_TRUE(meeting.sent.empty());
  // Only the role in the launch record changes here, with no new join, and the same user may then
  // eject. The permission is therefore read from Config at the time of the call. The TRUE selects
  // the ejectex form.
  Singleton<Config>::instance()->m_myRoster.m_dwRole = 4;
  EXPECT_TRUE(facade->RoomEjectUser(kPresenter, TRUE));
  EXPECT_EQ(meeting.sent, std::vector<std::string>{"ejectex " + N(kPresenter) + " 65537"});
}

// ---- receiving ----

TEST_F(RoomControlTest, ControlRecordsAreObeyedFromAHostAPresenterTheServerOrTheUserItself) {
  Join(8);
  auto to = Ctrl2;
  FromUser(kHost, 1, to(1, kMe));
  FromUser(kPresenter, 1, to(3, kMe));
  FromServer(1, to(4, kMe));
  // An attendee's own tool bar sends its microphone's and camera's switches to itself.
  FromUser(kMe, 1, to(2, kMe));
  // The local user has role 8, which would not be enough to command another client; these two
  // records are accepted because sender and target are the same user.
  FromUser(kMe, 1, to(3, kMe));
  // The five records carry codes 1, 3, 4, 2 and 3, which gives the mapping: 1 opens and 2 closes
  // the microphone, 3 opens and 4 closes the camera.
  EXPECT_EQ(media.calls,
            (std::vector<std::string>{"mic open", "camera open", "camera close", "mic close", "camera open"}));

  // An attendee, a web user and somebody not in the list are refused, each with a log record.
  LogCapture log;
  media.calls.clear();
  seen.clear();
  FromUser(kAttendee, 1, to(1, kMe));
  FromUser(kWebUser, 1, to(2, 0));
  FromUser(999, 1, to(6, kMe));
  pdu_room_query_user_log query;
  // A log request passes the same check of the sender as the control records do. It makes the
  // fourth refusal counted below, after the three commands.
  query.kind = 4;
  FromUser(kAttendee, 1, RecordBytes(query));
  EXPECT_TRUE(media.calls.empty());
  EXPECT_TRUE(meeting.sent.empty());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(log.Count("a control record from a user who may not send it, dropped"), 4u);
  // A record that is not a control record is nobody's business here.
  pdu_room_rollcall_result other("x");
  // The sender is checked only for the records that command something. This one is ignored without
  // a log line, so the count stays at 4.
  FromUser(kAttendee, 1, RecordBytes(other));
  EXPECT_EQ(log.Count("dropped"), 4u);
}

TEST_F(RoomControlTest, AnApplicationThatAsksItsUserOpensNothingForAnotherUntilAllowed) {
  Join(8);
  auto to = Ctrl2;
  // Without asking (the answer 0), the host's request opens at once, as before.
  FromUser(kHost, 1, to(3, kMe));
  EXPECT_EQ(media.calls, std::vector<std::string>{"camera open"});
  // The application gets the request event even when it does not hold the request back; its answer
  // alone decides whether the device opens.
  EXPECT_EQ(seen, std::vector<std::string>{"mediarequest 3 " + N(kHost)});

  Forget();
  events.askFirst = 1;
  FromUser(kHost, 1, to(1, kMe));
  FromUser(kPresenter, 1, to(3, kMe));
  FromServer(1, to(3, kMe));
  EXPECT_TRUE(media.calls.empty());
  // Each event names the requested code and who asked. A request from the server shows 0 as the
  // asker, which is why a refusal to user 0 has no receiver in the next test.
  EXPECT_EQ(seen, (std::vector<std::string>{"mediarequest 1 " + N(kHost), "mediarequest 3 " + N(kPresenter),
                                            "mediarequest 3 0"}));
  // Closing acts at once, and the user's own switches are never asked about.
  seen.clear();
  // Codes 2 and 4 go past the question altogether, so an application that asks first cannot delay
  // a host's closing of a device.
  FromUser(kHost, 1, to(2, kMe));
  FromUser(kHost, 1, to(4, kMe));
  FromUser(kMe, 1, to(3, kMe));
  FromUser(kMe, 1, to(1, kMe));
  EXPECT_EQ(media.calls, (std::vector<std::string>{"mic close", "camera close", "camera open", "mic open"}));
  EXPECT_TRUE(seen.empty());
}

TEST_F(RoomControlTest, ARefusalGoesToWhoAskedAndIsReportedFromAUserOnly) {
  Join(8);
  // The second argument is the code of the refused request, so only 1 and 3 make sense: 2 closes
  // the microphone and is not asked about. User 0 is nobody a message could be sent to. Both of
  // these calls return FALSE and send nothing.
  EXPECT_TRUE(facade->RoomRefuseUserMedia(kHost, 3));
  EXPECT_TRUE(facade->RoomRefuseUserMedia(kPresenter, 1));
  EXPECT_FALSE(facade->RoomRefuseUserMedia(kHost, 2));
  EXPECT_FALSE(facade->RoomRefuseUserMedia(0, 3));
  EXPECT_EQ(meeting.Sent("to "),
            (std::vector<std::string>{
                "to " + N(kHost) + " 16385 <ems type=\"mediaRefused\" senderId=\"4711\" media=\"3\" />\n",
                "to " + N(kPresenter) + " 16385 <ems type=\"mediaRefused\" senderId=\"4711\" media=\"1\" />\n"}));

  LogCapture log;
  // The ID in the message is optional from a user, since the connection already tells who sent it,
  // but when present it has to match: 22 is the attendee itself. The web user's message without
  // one is reported under its own ID.
  FromUser(kAttendee, 0x4001, "<ems type=\"mediaRefused\" senderId=\"22\" media=\"3\"/>");
  FromUser(kWebUser, 0x4001, "<ems type=\"mediaRefused\" media=\"1\"/>");
  // A server that relays it in its own name hands on the sender the refusal names.
  FromServer(0x4001, "<ems type=\"mediaRefused\" senderId=\"12\" media=\"3\"/>");
  // A user never refuses in another's name; a kind that was never asked, or none, is nothing.
  FromUser(kAttendee, 0x4001, "<ems type=\"mediaRefused\" senderId=\"12\" media=\"3\"/>");
  FromUser(kAttendee, 0x4001, "<ems type=\"mediaRefused\" media=\"4\"/>");
  FromUser(kAttendee, 0x4001, "<ems type=\"mediaRefused\"/>");
  // The server is no user, so without a senderId there is nobody to report the refusal for, and no
  // event follows.
  FromServer(0x4001, "<ems type=\"mediaRefused\" media=\"3\"/>");
  EXPECT_EQ(seen, (std::vector<std::string>{"mediarefused " + N(kAttendee) + " 3", "mediarefused " + N(kWebUser) + " 1",
                                            "mediarefused " + N(kPresenter) + " 3"}));
  // Only the message naming 12 but sent by 22 is logged. Those with an unknown or missing media
  // value are passed over silently.
  EXPECT_EQ(log.Count("a refusal for another user, dropped"), 1u);
}

TEST_F(RoomControlTest, EachCommandActsOnTheLocalUserOrOnEveryone) {
  Join(8);
  // Raises the hand first, so that the later code 19 has a bit to clear.
  room->SetMyStatus(0x8000);
  auto to = Ctrl2;
  meeting.sent.clear();
  FromUser(kHost, 1, to(6, kMe));
  FromUser(kHost, 1, to(2, kAttendee));  // another's
  FromUser(kHost, 1, to(19, kMe));       // hands down only to everyone
  FromUser(kHost, 1, to(3, 0));          // opening goes to one user only
  FromUser(kHost, 1, to(19, 0));
  FromUser(kHost, 1, to(7, kMe));
  // The three words trace the bits: 0x8000 with the chat bit 0x80 from code 6 is 0x8080, or 32896;
  // code 19 to everyone clears the hand and leaves 128; code 7 clears the chat bit and leaves 0.
  // The records in between sent no status, because they named another user or the wrong kind of
  // target.
  EXPECT_EQ(meeting.sent, (std::vector<std::string>{"status 32896 " + N(kMe), "status 128 " + N(kMe),
                                                    "status 0 " + N(kMe)}));
  EXPECT_TRUE(media.calls.empty());

  // Pinning orders the local record by the process clock; unpinning clears it.
  meeting.sent.clear();
  // The stamp is read before the command and compared for equality afterwards, which needs the
  // process clock to stand still in between. With a running clock this would have to become a
  // range.
  const DWORD now = CRelativeTimeStamp::Instance()->GetRelativeTimeStamp();
  FromUser(kHost, 1, to(16, kMe));
  EXPECT_EQ(room->MyUserInfo()->llOrder, now);
  FromUser(kHost, 1, to(17, kMe));
  EXPECT_EQ(meeting.sent, (std::vector<std::string>{"order " + N(now) + " " + N(kMe), "order 0 " + N(kMe)}));
  EXPECT_EQ(room->MyUserInfo()->llOrder, 0);
}

TEST_F(RoomControlTest, ClosingEveryonesMicrophoneSparesHostsAndPresenters) {
  // The broadcast comes from the host in every round; only the local role differs. A single record
  // to this user closes the microphone whatever the sparing here says, since that rule belongs to
  // commands for everyone.
  for (DWORD role : {1u, 2u, 8u}) {
    SCOPED_TRACE(role);
    Join(role);
    const std::string bytes = CtrlAll(2);
    room->OnBroadcast(1, kHost, kAll, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    EXPECT_EQ(media.calls, role == 8 ? std::vector<std::string>{"mic close"} : std::vector<std::string>{});
    // Leaves the room so that the next role joins the same object again from outside.
    room->OnLeaveIndication(10);
  }
}

TEST_F(RoomControlTest, AnOldRecordNamesItsTargetByTheDocumentSessionsUserIds) {
  // The session maps 32-bit IDs from 0x1000 on to 7000 + ID; the local user is one of them.
  Singleton<Config>::instance()->m_myRoster.m_llUserId = 7000 + 0x1234;
  Join(8);
  room->OnSessionIndication(3, &doc, 1);
  media.calls.clear();
  auto old = [](int code, uint32 target) {
    pdu_room_user_ctrl r(static_cast<uint8>(code), target, 0, std::string());
    return RecordBytes(r);
  };
  FromUser(kHost, 1, old(1, 0x1234));
  FromUser(kHost, 1, old(3, 0x1235));  // another user
  LogCapture log;
  // 0x0042 is 66, below the first mapped ID. If the failed lookup were passed on as 0, the command
  // would count as one for everyone and close this microphone, so it has to be dropped, with the
  // log line below.
  FromUser(kHost, 1, old(2, 0x0042));  // unknown to the session: nobody, not everyone
  EXPECT_EQ(media.calls, std::vector<std::string>{"mic open"});
  EXPECT_EQ(log.Count("unknown target 66"), 1u);
}

TEST_F(RoomControlTest, ALogRequestReachesTheClientsItNames) {
  struct Case {
    DWORD role;
    int kind;
    std::string value;
    bool sends;
  };
  // The kind selects how a client is named. Kind 0 reaches role 1 but not role 2, and kind 1
  // reaches roles 2 and 3. Kind 2 compares the user name with its case. Kind 3 reads the value as
  // a whole number, so "04711" is user 4711 while "4711x" is nobody. An unknown kind such as 6
  // reaches no one.
  const std::vector<Case> cases = {
      {1, 0, "", true},   {2, 0, "", false},     {2, 1, "", true},         {3, 1, "", true},
      {8, 2, "Ann", true}, {8, 2, "ann", false}, {8, 3, "04711", true},    {8, 3, "4711x", false},
      {8, 3, "4712", false}, {8, 4, "", true},   {8, 5, "", true},         {8, 6, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "role " << c.role << " kind " << c.kind << " " << c.value);
    Join(c.role);
    pdu_room_query_user_log query;
    query.kind = static_cast<uint8>(c.kind);
    query.value = c.value;
    FromServer(1, RecordBytes(query));
    EXPECT_EQ(seen, c.sends ? std::vector<std::string>{"sendlog"} : std::vector<std::string>{});
    room->OnLeaveIndication(10);
  }
}

TEST_F(RoomControlTest, EmsMessagesReceived) {
  Join(8);
  auto ems = [](const std::string& attributes, const std::string& text = {}) {
    return "<ems " + attributes + (text.empty() ? "/>" : ">" + text + "</ems>");
  };
  // Only this first message raises an event, with its entities decoded. Those after it fail one
  // condition each: no text, a type in another case, XML that is not closed, and a root element
  // other than ems.
  FromUser(kAttendee, 0x4001, ems("type=\"publicMsg\"", "hello &lt;all&gt;"));
  FromUser(kAttendee, 0x4001, ems("type=\"publicMsg\""));
  FromUser(kAttendee, 0x4001, ems("type=\"PublicMsg\"", "wrong case"));
  FromUser(kAttendee, 0x4001, "<ems type=\"publicMsg\">broken");
  FromUser(kAttendee, 0x4001, "<other type=\"publicMsg\">no ems</other>");
  EXPECT_EQ(seen, std::vector<std::string>{"publicmsg hello <all>"});

  // The class alarm is shown within 30 s of the conference clock, either way.
  seen.clear();
  meeting.confTime = 100000;
  // Both limits belong to the window: 70000 and 130000 are exactly 30000 ms away from the clock
  // and are shown, while 69999 and 130001 are one millisecond too far.
  for (int time : {70000, 69999, 130000, 130001})
    FromUser(kHost, 0x4001, ems("type=\"ClassAlarm\" senderId=\"11\" time=\"" + N(time) + "\""));
  EXPECT_EQ(seen, (std::vector<std::string>{"classalarm 70000", "classalarm 130000"}));
}

TEST_F(RoomControlTest, ARollCallIsAnsweredToWhoSentItAndOnlyFromAHostOrPresenter) {
  Join(8);
  LogCapture log;
  // The named roll-caller of another user's message is not believed: the sender is it.
  FromUser(kPresenter, 0x4001, "<ems type=\"rollCall2\" senderId=\"22\" senderName=\"x\" timeout=\"30\" time=\"1\"/>");
  EXPECT_EQ(seen, (std::vector<std::string>{"rollcall 30", "rollcalladd"}));
  EXPECT_EQ(room->RollcallSender(), kPresenter);
  // 0x0400 is the bit of a roll call not yet answered; the answer further down replaces it by
  // 0x0200.
  EXPECT_EQ(room->MyStatus(), 0x0400u);
  seen.clear();
  FromUser(kAttendee, 0x4001, "<ems type=\"rollCall\" timeout=\"30\"/>");
  FromUser(kWebUser, 0x4001, "<ems type=\"rollCall2\" senderId=\"33\" timeout=\"30\"/>");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(log.Count("a roll call from a user who may not call one, dropped"), 2u);
  // The refused calls must not replace the stored roll-caller either, or the answer would go to
  // whoever sent the last message.
  EXPECT_EQ(room->RollcallSender(), kPresenter);
  // The server may name the roll-caller.
  FromServer(0x4001, "<ems type=\"rollCall2\" senderId=\"11\" timeout=\"20\"/>");
  EXPECT_EQ(room->RollcallSender(), kHost);

  // The answer goes to the roll-caller.
  meeting.sent.clear();
  EXPECT_TRUE(room->RollcallAck());
  EXPECT_EQ(room->MyStatus(), 0x0200u);
  // The receiver is 11, whom the server named last, and no longer the presenter whose call came
  // first.
  EXPECT_EQ(meeting.Sent("to "), std::vector<std::string>{"to 11 16385 <ems type=\"rollCall2Ack\" senderId=\"4711\" "
                                                         "time=\"1781784000\" />\n"});
}

TEST_F(RoomControlTest, AHostHearsOnlyTheNoticeOfARollCall) {
  Join(1);
  FromUser(kPresenter, 0x4001, "<ems type=\"rollCall\" timeout=\"30\"/>");
  FromUser(kPresenter, 0x4001, "<ems type=\"rollCall2\" senderId=\"12\" timeout=\"30\"/>");
  // Two messages lead to one event, and neither stores a roll-caller or asks this client to
  // answer.
  EXPECT_EQ(seen, std::vector<std::string>{"rollcalladd"});
  EXPECT_EQ(room->RollcallSender(), 0);
  // Before any roll call the answer has nobody to go to.
  EXPECT_FALSE(room->RollcallAck());
}

TEST_F(RoomControlTest, AnAnswerCountsForItsSenderOnly) {
  Join(1);
  meeting.confTime = 100000;
  // The roll call has to run first, because it fills the status table read with at() below; at()
  // throws for a user who has no entry.
  ASSERT_TRUE(room->Rollcall(60));
  seen.clear();
  LogCapture log;
  FromUser(kAttendee, 0x4001, "<ems type=\"rollCall2Ack\" senderId=\"33\" time=\"5\"/>");
  // An answer without a senderId is ignored without a log line, whereas the one before it, which
  // names 33 but comes from 22, is logged.
  FromUser(kAttendee, 0x4001, "<ems type=\"rollCall2Ack\" time=\"5\"/>");
  EXPECT_EQ(log.Count("a roll-call answer for another user, dropped"), 1u);
  FromUser(kAttendee, 0x4001, "<ems type=\"rollCall2Ack\" senderId=\"22\" time=\"5\"/>");
  EXPECT_EQ(seen, std::vector<std::string>{"rollcallack 22"});
  // The second value of an entry turns from 0 to 1 once the user has answered. The web user named
  // in the false answer has to stay at 0.
  EXPECT_EQ(RoomImpl::RollcallStatus().at(kAttendee).second, 1);
  EXPECT_EQ(RoomImpl::RollcallStatus().at(kWebUser).second, 0);
}

// ---- the server's changes of one user ----

TEST_F(RoomControlTest, StatusChangesRaiseHandAndChatEventsInOrder) {
  Join(8);
  Config* config = Singleton<Config>::instance();
  // The launch record starts with a bit the room's own word does not have, to show that a change
  // keeps it: 0x80A0 arrives and the record becomes 0x80A1, while MyStatus() is exactly 0x80A0.
  config->m_myRoster.m_dwStatus = 0x0001;
  room->OnStatus(kMe, kHost, 0x80A0);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "userupdate 4711 3 role=8 status=32928 order=0 pri=0", "handup 4711 ", "chatenable 0"}));
  EXPECT_EQ(config->m_myRoster.m_dwStatus, 0x80A1u);
  EXPECT_EQ(room->MyStatus(), 0x80A0u) << "the host's change is the word to build on";
  seen.clear();
  // The bits are taken away one at a time, so each change raises one event besides the update:
  // first 0x80 goes and chat is allowed again, then 0x8000 and the hand is down.
  room->OnStatus(kMe, kHost, 0x8000);
  room->OnStatus(kMe, kHost, 0x0000);
  EXPECT_EQ(seen, (std::vector<std::string>{"userupdate 4711 3 role=8 status=32768 order=0 pri=0", "chatenable 1",
                                            "userupdate 4711 3 role=8 status=0 order=0 pri=0", "handdown 4711"}));
  EXPECT_EQ(config->m_myRoster.m_dwStatus, 0x0001u);
  // Another user's change leaves the local record alone; an unknown user's is dropped.
  seen.clear();
  room->OnStatus(kAttendee, kHost, 0x8080);
  room->OnStatus(999, kHost, 0x8000);
  // The word 0x8080 also has the chat bit, but no chatenable follows: that event is about the
  // local user alone.
  EXPECT_EQ(seen, (std::vector<std::string>{"userupdate 22 3 role=8 status=32896 order=0 pri=0", "handup 22 "}));
  EXPECT_EQ(config->m_myRoster.m_dwStatus, 0x0001u);
  // The echo of our own older word leaves the word last sent.
  room->SetMyStatus(0x0007);
  room->OnStatus(kMe, kMe, 0x0003);
  EXPECT_EQ(room->MyStatus(), 0x0007u);
}

TEST_F(RoomControlTest, RolePrivilegeAndOrderChangesUpdateTheRecord) {
  Join(8);
  const LONGLONG privilege = room->MyUserInfo()->llPriviledge;
  room->OnUserRole(kMe, static_cast<UserRole>(2), kHost);
  // The shift needs the 64-bit operand, and a privilege cut to 32 bits would show as 0 in the
  // expected line.
  room->OnUserPriviledge(kAttendee, kHost, LONGLONG{1} << 40);
  room->OnOrder(kAttendee, kHost, 77);
  room->OnUserRole(999, static_cast<UserRole>(1), kHost);
  // The number after the user ID tells what changed: 1 the role, 2 the privilege, 4 the order, and
  // 3 the status in the test before. Each line shows the whole record, so the attendee's privilege
  // is still there when its order changes. The unknown user 999 raises nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"userupdate 4711 1 role=2 status=0 order=0 pri=" + N(privilege),
                                            "userupdate 22 2 role=8 status=0 order=0 pri=1099511627776",
                                            "userupdate 22 4 role=8 status=0 order=77 pri=1099511627776"}));
  EXPECT_EQ(Singleton<Config>::instance()->m_myRoster.m_dwRole, 2u);
  EXPECT_EQ(room->MyUserInfo()->llPriviledge, privilege);
}

TEST_F(RoomControlTest, AnEjectionActsOnlyWhenAHostPresenterOrTheServerOrderedIt) {
  struct Case {
    LONGLONG target;
    LONGLONG operatorId;
    bool ex;
    std::string event;  // empty: none
  };
  const std::vector<Case> cases = {
      {kMe, kHost, false, "leave 1"},      {kMe, kPresenter, true, "leave 4"}, {kMe, 0, false, "leave 1"},
      {kMe, kAttendee, false, ""},         {kMe, 999, true, ""},               {kAttendee, kHost, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.target << " by " << c.operatorId);
    Join(8);
    LogCapture log;
    if (c.ex)
      room->OnEjectUserEx(c.target, c.operatorId, 7);
    else
      room->OnEjectUser(c.target, c.operatorId);
    EXPECT_EQ(seen, c.event.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.event});
    // A refusal is logged only when this client was the target. An ejection of somebody else gives
    // neither an event nor a log line, whoever ordered it.
    const bool refused = c.event.empty() && c.target == kMe;
    EXPECT_EQ(log.Count("the operator may not eject, dropped"), refused ? 1u : 0u);
    room->OnLeaveIndication(10);
  }
}

TEST_F(RoomControlTest, TheLockIndicationIsPassedOn) {
  Join(8);
  room->OnRoomLock(kHost, 1);
  room->OnRoomLock(kHost, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"lock 1", "lock 0"}));
  EXPECT_FALSE(room->IsLocked());  // the lock resource says
}

// ---- room-wide values and the own status ----

TEST_F(RoomControlTest, TheEnginesOwnValuesStayInTheRoomAndTheOthersReachTheApplication) {
  Join(8);
  // The upper half of the value is not part of the time: with 3 in the high 32 bits, only the low
  // 5000 is kept. Values for the application pass whole, as 1 << 33 shows with 8589934592.
  room->OnSetUserData("udk.begin.broadcast.time", (LONGLONG{3} << 32) | 5000);
  room->OnSetUserData("udk.last.rollcall.end.time", 195000);
  room->OnSetUserData("mute.all", LONGLONG{1} << 33);
  // Keys are compared with their case, so this one is not the engine's own and goes to the
  // application.
  room->OnSetUserData("Udk.begin.broadcast.time", 9);
  EXPECT_EQ(room->m_dwPublishTime, 5000u);
  EXPECT_EQ(room->LastRollcallEndTime(), 195000u);
  EXPECT_EQ(seen, (std::vector<std::string>{"data mute.all=8589934592", "data Udk.begin.broadcast.time=9"}));

  // The roll-call parameters are the one text value read.
  const DWORD now = CRelativeTimeStamp::Instance()->GetRelativeTimeStamp();
  room->OnSetUserData("udk.roll.call.publish.param",
                      "<rollcall owner=\"11\" timeout=\"60\" starttime=\"" + N(now) + "\"/>");
  // A different key, a different root element and broken XML all have to leave the stored
  // parameters alone; otherwise the roll call started above would not still be running below.
  room->OnSetUserData("other", "<rollcall owner=\"1\" timeout=\"1\" starttime=\"1\"/>");
  room->OnSetUserData("udk.roll.call.publish.param", "<other/>");
  room->OnSetUserData("udk.roll.call.publish.param", "<rollcall");
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(room->IsRollCalling());
  // The timeout is in seconds and the clock in milliseconds: 60 s after the start the roll call is
  // already over, so the end itself no longer counts.
  clock.AdvanceMs(60000);
  EXPECT_FALSE(room->IsRollCalling());
}

TEST_F(RoomControlTest, TheHandAndTheCameraDeviceBitsOfTheOwnStatus) {
  Join(8);
  room->SetMyStatus(0x01);
  meeting.sent.clear();
  EXPECT_TRUE(facade->RoomHandup("q"));
  EXPECT_FALSE(facade->RoomHandup("q"));
  EXPECT_TRUE(facade->VideoControlDevice(1));
  EXPECT_TRUE(facade->RoomHanddown(0));
  EXPECT_FALSE(facade->RoomHanddown(0));
  EXPECT_TRUE(facade->VideoControlDevice(0));
  // Four calls change the word, and each sends it whole: 0x01 with the hand is 0x8001, or 32769;
  // with the device bit 0x20 it is 0x8021, or 32801; then 0x21, or 33, and 1 again. Raising a
  // raised hand or lowering a lowered one returns FALSE and sends nothing.
  EXPECT_EQ(meeting.sent, (std::vector<std::string>{"status 32769 4711", "status 32801 4711", "status 33 4711",
                                                    "status 1 4711"}));
  // A refused status is kept all the same.
  meeting.statusResult = 10001;
  EXPECT_FALSE(room->SetMyStatus(0x8001));
  EXPECT_EQ(room->MyStatus(), 0x8001u);
  // Everyone's hands: the command goes out even with the own hand down.
  meeting.statusResult = 0;
  room->SetMyStatus(0);
  meeting.sent.clear();
  EXPECT_TRUE(room->Handsdown(1));
  // Exactly one line, so no status of the own user goes out beside the command. The check is an
  // ASSERT because the next line reads the first element.
  ASSERT_EQ(meeting.sent.size(), 1u);
  EXPECT_EQ(meeting.sent[0], "all 1008 1 0 " + CtrlAll(19));
}

TEST_F(RoomControlTest, SetDataWritesTheApplicationsKey) {
  Join(8);
  EXPECT_TRUE(facade->RoomSetData("KEY_TOP_22", 3));
  meeting.userDataResult = 10001;
  EXPECT_FALSE(facade->RoomSetData("room.lock", 1));
  // The failed call is in the list too: the key was handed to the meeting, and its refusal came
  // back as FALSE. The double marks a number value with #.
  EXPECT_EQ(meeting.sent, (std::vector<std::string>{"data KEY_TOP_22=#3", "data room.lock=#1"}));
}

}  // namespace
}  // namespace corvane_test
