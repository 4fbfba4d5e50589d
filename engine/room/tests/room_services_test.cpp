// The room's services over a recording meeting facade: publishing with its elapsed time and
// recording, the broadcast message of praise, gifts and tips, the public message, the roll call
// on the host's side and its result record, the room token on the server's token, the small
// services, the web-page settings and music notices, gifts through the meeting's service, and the
// lesson clock, also across a fail-over.
#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "engine/base/relative_time_stamp.h"
#include "engine/room/room_records.h"
#include "engine/room/tests/room_control_fixture.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

// ---- publish and record ----

TEST_F(RoomControlTest, ThePublishTimeRunsPausesAndResumesOnTheConferenceClock) {
  Join(1);
  // Moves the conference clock and reads the publish time in one step. The clock is in
  // milliseconds and the reading in whole seconds: 65000 less the start at 5000 gives 60.
  auto at = [&](DWORD time) {
    meeting.confTime = time;
    return room->GetPublishTime();
  };
  meeting.confTime = 5000;
  EXPECT_TRUE(facade->RoomPublish(1));
  EXPECT_EQ(at(65000), 60u);
  meeting.confTime = 35000;
  // The pause stores the elapsed time in place of the start: 35000 - 5000 = 30000. While paused
  // the reading is that value alone, so a clock that has moved on to 90000 still gives 30 seconds.
  EXPECT_TRUE(facade->RoomPublish(3));
  EXPECT_EQ(at(90000), 30u);
  meeting.confTime = 100000;
  // The resume turns the elapsed time back into a start that leaves out the pause: 100000 - 30000
  // = 70000. At 110000 the reading is then 40 seconds, 30 from before the pause and 10 since.
  EXPECT_TRUE(facade->RoomPublish(1));
  EXPECT_EQ(at(110000), 40u);
  EXPECT_FALSE(facade->RoomPublish(1));  // the state it has
  // The stop writes a zero, which reads as 0 whatever the clock says. No server indication arrives
  // in this test, so the state that refused the repeated start is the one the room set after its
  // own accepted call.
  EXPECT_TRUE(facade->RoomPublish(2));
  EXPECT_EQ(facade->RoomPublishTime(), 0u);
  // Each action goes out before its time value, and the refused repeat leaves no entry.
  EXPECT_EQ(meeting.sent, (std::vector<std::string>{
                              "publish 1 0", "data udk.begin.broadcast.time=#5000", "publish 3 0",
                              "data udk.begin.broadcast.time=#30000", "publish 1 0",
                              "data udk.begin.broadcast.time=#70000", "publish 2 0", "data udk.begin.broadcast.time=#0"}));
  // After the stop a start counts from its own time; a pause from stopped changes only the state.
  meeting.sent.clear();
  meeting.confTime = 200000;
  EXPECT_TRUE(room->Publish(3));
  EXPECT_EQ(room->m_dwPublishTime, 0u);
  // The stop writes its zero although the time is 0 already, while the pause before it wrote no
  // time at all.
  EXPECT_TRUE(room->Publish(2));
  EXPECT_TRUE(room->Publish(1));
  EXPECT_EQ(meeting.sent, (std::vector<std::string>{"publish 3 0", "publish 2 0", "data udk.begin.broadcast.time=#0",
                                                    "publish 1 0", "data udk.begin.broadcast.time=#200000"}));
}

TEST_F(RoomControlTest, AnAttendeeMayNotPublish) {
  Join(8);
  // The capture has to be open before the call it listens to. The fake records every publish it is
  // asked for, so an empty list shows that the room refused before asking.
  LogCapture log;
  EXPECT_FALSE(facade->RoomPublish(1));
  EXPECT_TRUE(meeting.sent.empty());
  EXPECT_EQ(log.Count("Publish: only a host or presenter may, refused"), 1u);
}

TEST_F(RoomControlTest, PublishingAndRecordingFollowTheServer) {
  Config* config = Singleton<Config>::instance();
  // With this set, a start that succeeds also sends a record command. The delay of 9 travels as
  // the second argument of Publish.
  config->m_bRecordAutoMode2 = 1;
  config->m_broadcastLongDelay = 9;
  Join(1);
  // A failed start must leave the state at 0. Had it moved to 1, the retry below would be refused
  // as a repeat of the current state.
  meeting.publishResult = 10001;
  EXPECT_FALSE(room->Publish(1));
  EXPECT_EQ(room->m_publishState, 0);
  meeting.publishResult = 0;
  EXPECT_TRUE(room->Publish(1));
  // One entry for two attempts: the failed start asked for no recording.
  EXPECT_EQ(meeting.Sent("record"), std::vector<std::string>{"record 1 1"});
  // The record state is the server's to set; the same state again sends nothing; 0 is refused.
  EXPECT_TRUE(facade->RoomRecord(1));
  // The request above was accepted although automatic recording had already asked for the same,
  // because no indication had come back yet. This one sets the state, and only then is the request
  // refused.
  room->OnRecord(static_cast<ActionType>(1), kHost, "r1", "");
  EXPECT_FALSE(facade->RoomRecord(1));
  EXPECT_FALSE(facade->RoomRecord(0));
  // Indications change the state and reach the application but send nothing back: the publish
  // entries stay at the two local attempts. The room's own start, in turn, is not among the
  // events.
  room->OnPublish(static_cast<ActionType>(3), kHost);
  room->OnRecord(static_cast<ActionType>(2), kHost, "r1", "http://rec/1");
  EXPECT_EQ(meeting.Sent("publish"), (std::vector<std::string>{"publish 1 9", "publish 1 9"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"record 1 [r1] []", "publish 3", "record 2 [r1] [http://rec/1]"}));
  EXPECT_EQ(room->m_publishState, 3);
  EXPECT_EQ(room->m_recordState, 2);
}

TEST_F(RoomControlTest, TheRecordReminderIsResource38) {
  Join(1);
  EXPECT_TRUE(facade->SetRecordRemindInfo(1, 30));
  // The enable flag sits above the low 32 bits, which hold the interval: 1 * 4294967296 + 30 =
  // 4294967326. Read back from the server, the same number gives the interval 30 again.
  EXPECT_EQ(Updates(), std::vector<std::string>{"38=4294967326"});
  seen.clear();
  ServerResource(38, 0, "4294967326");
  EXPECT_EQ(seen, std::vector<std::string>{"remind 1 1 30"});
}

// ---- broadcasts ----

TEST_F(RoomControlTest, TheBroadcastMessageAnnouncesPraiseGiftsAndTipsInDocumentOrder) {
  Join(8);
  // The element's name, not the wrapper's type, picks the event: the favour wrapper also holds a
  // tip, and the medal wrapper holds gifts and another tip. The two wrappers stand side by side
  // without a common root, and both are read.
  room->OnBroadMsgEx(
      "<broadmessage type=\"favour\">"
      "<favour userid=\"11\" touserid=\"22\" time=\"99\" senderremainnum=\"4\" sendersendnum=\"6\" senderrecvnum=\"1\" "
      "receiverremainnum=\"2\" receiversendnum=\"0\" receiverrecvnum=\"7\"><tousername>Abe</tousername>"
      "<comment>well done</comment></favour>"
      "<tip id=\"t1\" userid=\"11\" touser=\"22\" amount=\"5\" total=\"105\" time=\"8589934592\">"
      "<username>Hal</username></tip></broadmessage>"
      "<broadmessage type=\"medal\">"
      "<hongbao type=\"create\" hongbaotype=\"2\" id=\"h1\" userid=\"12\" touser=\"0\"><username>Pia</username>"
      "<comment>for all</comment></hongbao>"
      "<hongbao type=\"open\" id=\"h9\"/>"
      "<hongbao type=\"grab\" hongbaotype=\"2\" id=\"h1\" userid=\"22\" amount=\"3\" time=\"77\">"
      "<username>Abe</username></hongbao>"
      "<tip id=\"t2\" userid=\"12\" touser=\"22\" amount=\"1\" total=\"106\" time=\"12\"/></broadmessage>");
  // Each tip gives two events, a short one and a fuller one, and the opened gift gives none. The
  // first tip's time, 8589934592, is 2 to the power of 33, so it survives only in a type wider
  // than 32 bits. Names the message leaves out come through as empty text, hence the double
  // blanks.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "praise favour 11 22 99 {11  4 6 1} {22 Abe 2 0 7} [well done]",
                      "tip 11 Hal 5 105", "tipex 11 22 5 8589934592 t1 Hal  [] 105",
                      "giftcoming h1 12 Pia 2 [for all] 0 ", "giftgrabbed h1 22 Abe 77 3 2",
                      "tip 12  1 106", "tipex 12 22 1 12 t2   [] 106"}));
  // Text that is not XML: one log record, nothing reported.
  seen.clear();
  LogCapture log;
  room->OnBroadMsgEx("<broadmessage type=\"tip\"");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(log.Count("OnBroadMsgEx: parse error"), 1u);
}

TEST_F(RoomControlTest, TelephoneUserCountAndConfigurationIndications) {
  Singleton<Config>::instance()->m_bUserNotify = 0;  // the count is a setting of its own
  Join(8);
  room->OnTelSysStatus(1);
  room->OnTelCallStatus("5551234", 2, 5);
  room->OnUserNum(42);
  room->OnNetStatus(3, 1);
  room->whenLotteryNotify(2, "11,22");
  // The user count arrives as the setting user.real.count with the integer 42, and it does so with
  // m_bUserNotify at 0.
  EXPECT_EQ(seen, (std::vector<std::string>{"phoneservice 1", "phonecall 5551234 2 5", "setting user.real.count#42",
                                            "network 3", "lottery 2 11,22"}));
}

TEST_F(RoomControlTest, ThePublicMessageGoesToEveryoneEscaped) {
  Join(8);
  // Role 8, which may not publish, may send this message.
  EXPECT_TRUE(facade->RoomNotifyBroadcastMsg("a<b & c", 0));
  EXPECT_TRUE(facade->RoomNotifyBroadcastMsg("kept", 1));
  meeting.multicastResult = 10001;
  EXPECT_FALSE(facade->RoomNotifyBroadcastMsg("lost", 0));
  // The fake stores a message before it returns its result, so the failed third one is counted
  // too.
  ASSERT_EQ(meeting.sent.size(), 3u);
  EXPECT_EQ(meeting.sent[0], "all 1008 16385 1 " + Decl() +
                                 "<ems type=\"publicMsg\" sender=\"Ann\" time=\"1781784000\">a&lt;b &amp; c</ems>\n");
  // A second argument of 1 adds 4096 to the flag: 16385 becomes 20481. The 18 characters compared
  // are the fake's header and the opening bracket of the XML.
  EXPECT_EQ(meeting.sent[1].substr(0, 18), "all 1008 20481 1 <");
  // What one client sends another shows.
  const std::string text = meeting.sent[0].substr(17);
  // Cutting 17 characters removed the header the fake puts in front, trailing blank included, and
  // left the bytes that were sent. Fed back with the same flag (0x4001 is 16385), the escaped text
  // comes out plain.
  FromUser(kMe, 0x4001, text);
  EXPECT_EQ(seen, std::vector<std::string>{"publicmsg a<b & c"});
}

// ---- roll call, the host's side ----

TEST_F(RoomControlTest, ARollCallStartsOnlyAfterTheLastOneAndItsGraceEnded) {
  Join(1);
  // Two users at the edges of the selection: role 0 is called and role 4 is not. The events of
  // their arrival are cleared so that only the roll call's own remain.
  AddUser(44, "Zed", 0);
  AddUser(55, "Pan", 4);
  seen.clear();
  meeting.confTime = 100000;
  // The end mark is the start plus the timeout plus 35 seconds of grace: 100000 + 60000 + 35000 =
  // 195000. It goes out ahead of the call itself.
  EXPECT_TRUE(room->Rollcall(60));
  // Three time bases appear here: the end mark is on the conference clock, the message carries a
  // time in seconds, and the published parameters carry the relative time stamp.
  EXPECT_EQ(meeting.sent,
            (std::vector<std::string>{
                "data udk.last.rollcall.end.time=#195000",
                "all 1008 16385 0 <ems type=\"rollCall2\" senderId=\"4711\" senderName=\"Ann\" timeout=\"60\" "
                "time=\"1781784000\" />\n",
                "data udk.roll.call.publish.param=<rollcall owner=\"4711\" timeout=\"60\" starttime=\"" +
                    N(CRelativeTimeStamp::Instance()->GetRelativeTimeStamp()) + "\" />\n"}));
  EXPECT_EQ(seen, std::vector<std::string>{"rollcalladd"});
  // Attendees and users without a role are called; hosts, presenters and panelists are not.
  std::vector<std::string> called;
  // Copied out of the room's list, so that its size can be compared again after the refused and
  // the failed call.
  for (const auto& [id, entry] : RoomImpl::RollcallStatus()) called.push_back(N(id) + " " + entry.first);
  EXPECT_EQ(called, (std::vector<std::string>{"22 Abe", "33 Wes", "44 Zed"}));

  meeting.sent.clear();
  // At the end mark itself a new call is still refused; one millisecond later it is allowed.
  meeting.confTime = 195000;
  EXPECT_FALSE(room->Rollcall(10));
  EXPECT_TRUE(meeting.sent.empty());
  meeting.confTime = 195001;
  meeting.multicastResult = 10001;
  // The new mark is 195001 + 10000 + 35000 = 240001. Because it is written before the multicast, a
  // failing multicast does not hold it back.
  EXPECT_FALSE(room->Rollcall(10));  // the end is written even so
  EXPECT_EQ(meeting.sent.front(), "data udk.last.rollcall.end.time=#240001");
  // The failed call leaves as many users in the list as there were before.
  EXPECT_EQ(called.size(), RoomImpl::RollcallStatus().size());
}

TEST_F(RoomControlTest, TheResultRecordCarriesTheCalledUsersAndEmptiesTheList) {
  Join(1);
  meeting.confTime = 100000;
  ASSERT_TRUE(room->Rollcall(60));
  // The answer is matched by its senderId and gives user 22 the status 1. User 33 sends none and
  // is recorded with 0.
  FromUser(kAttendee, 0x4001, "<ems type=\"rollCall2Ack\" senderId=\"22\" time=\"5\"/>");
  meeting.sent.clear();
  meeting.multicastResult = 10001;
  // A failed send must keep the list, since the second attempt below still has to carry both
  // users.
  EXPECT_FALSE(facade->RoomSaveRollcallResult());
  meeting.multicastResult = 0;
  meeting.sent.clear();
  EXPECT_TRUE(facade->RoomSaveRollcallResult());
  // The end time is the start plus the 60 second timeout: 1781784000 + 60 = 1781784060.
  const std::string document = Decl() +
                               "<rollcall siteid=\"5\" confid=\"8830021\" starttime=\"1781784000\" "
                               "endtime=\"1781784060\">\n"
                               "    <user id=\"22\" status=\"1\">Abe</user>\n"
                               "    <user id=\"33\" status=\"0\">Wes</user>\n"
                               "</rollcall>\n";
  // The expected bytes come from the same record class, so the comparison is about the document
  // inside and not about how the record is encoded.
  pdu_room_rollcall_result record(document);
  EXPECT_EQ(meeting.sent, std::vector<std::string>{"all 1008 1 0 " + RecordBytes(record)});
  EXPECT_TRUE(RoomImpl::RollcallStatus().empty());
  meeting.sent.clear();
  // With the list emptied, a further save still succeeds. It sends a root element that closes
  // itself, with no users in it, and keeps the end time of the last roll call.
  EXPECT_TRUE(room->SaveRollcallResult());
  EXPECT_NE(meeting.sent[0].find("endtime=\"1781784060\" />"), std::string::npos);
}

TEST_F(RoomControlTest, TheRollCallParametersAndTheClassAlarm) {
  Join(1);
  // The relative clock is moved and then read ahead of the call, so that the start time in the
  // parameters can be compared exactly.
  clock.AdvanceMs(5000);
  const DWORD start = CRelativeTimeStamp::Instance()->GetRelativeTimeStamp();
  // Unlike Rollcall, this publishes the parameters alone: no end mark is written and no message
  // goes to the users.
  EXPECT_TRUE(facade->RollCallStart(30));
  // The 33 characters cut off are the fake's word data, the blank, the key and the equals sign.
  // What remains is the bare value, fed back as the server's indication.
  room->OnSetUserData("udk.roll.call.publish.param", meeting.sent.back().substr(33));
  EXPECT_TRUE(facade->IsRollCalling());
  // Ending publishes owner, timeout and start as zeros. IsRollCalling turns false at once, with no
  // indication fed back in between.
  EXPECT_TRUE(facade->RollCallOver());
  EXPECT_FALSE(facade->IsRollCalling());
  EXPECT_EQ(meeting.sent, (std::vector<std::string>{
                              "data udk.roll.call.publish.param=<rollcall owner=\"4711\" timeout=\"30\" starttime=\"" +
                                  N(start) + "\" />\n",
                              "data udk.roll.call.publish.param=<rollcall owner=\"0\" timeout=\"0\" starttime=\"0\" />\n"}));
  meeting.sent.clear();
  meeting.confTime = 123456;
  // The alarm carries the conference clock as it stands, while the roll call message above carries
  // seconds.
  EXPECT_TRUE(facade->RoomClassAlarm());
  EXPECT_EQ(meeting.sent, std::vector<std::string>{
                              "all 1008 16385 1 <ems type=\"ClassAlarm\" senderId=\"4711\" time=\"123456\" />\n"});
}

TEST_F(RoomControlTest, WithoutAPushAddressNothingIsPushed) {
  Join(1);
  LogCapture log;
  // The two calls answer differently: this one returns false and the next one true. Together they
  // leave one log record, not two.
  EXPECT_FALSE(room->PushRollCallContent(0));
  EXPECT_TRUE(facade->PushNotSignRollcall({22, 33}));
  EXPECT_EQ(log.Count("no roll-call push address"), 1u);
}

// ---- tokens and small services ----

TEST_F(RoomControlTest, TheRoomTokenIsHeldThroughTheServersToken) {
  Join(1);
  EXPECT_TRUE(facade->RoomReleaseToken());  // nobody holds it: nothing to send
  EXPECT_TRUE(meeting.sent.empty());
  // Asking only sends a request, with the wanted value 3 as its description text. The token counts
  // as held once the confirm arrives, not before.
  EXPECT_TRUE(facade->RoomGetToken(3));
  EXPECT_EQ(meeting.sent, std::vector<std::string>{"token room.token 1 3 1"});
  EXPECT_EQ(facade->RoomDetectToken(), 0);  // not before the server gave it
  // Refused (another holds it): the resource stays as the holder wrote it.
  room->OnTokenSetConfirm(10017, "room.token", "3", 1);
  EXPECT_TRUE(meeting.updates.empty());
  // A confirm for a token of another name is ignored even though its result is 0.
  room->OnTokenSetConfirm(0, "other.token", "3", 1);
  EXPECT_TRUE(meeting.updates.empty());
  room->OnTokenSetConfirm(0, "room.token", "3", 1);
  EXPECT_EQ(Updates(), std::vector<std::string>{"30=3"});
  // The resource carries the holder's own user id. From here RoomDetectToken reads 3 without the
  // server having sent the resource back.
  EXPECT_EQ(meeting.updates[0].m_resource.m_llId, kMe);
  EXPECT_EQ(facade->RoomDetectToken(), 3);
  meeting.sent.clear();
  // The release passes 0 and an empty description, which leaves the two blanks in the recorded
  // text.
  EXPECT_TRUE(facade->RoomReleaseToken());
  EXPECT_EQ(meeting.sent, std::vector<std::string>{"token room.token 0  1"});
  room->OnTokenSetConfirm(0, "room.token", "", 0);
  EXPECT_EQ(facade->RoomDetectToken(), 0);
  // Another's token seen in the resources.
  ServerResource(30, 0, "1", kHost);
  EXPECT_EQ(facade->RoomDetectToken(), 1);
}

// Accepts every request with 0 and keeps each upload as text, in order. The test owns the object;
// the room works with a pointer to it.
class RecordingUpload : public IUploadService {
 public:
  int Upload(const std::string& file, int kind, BOOL flag, const std::string& param) override {
    calls.push_back("upload " + file + " " + std::to_string(kind) + " " + std::to_string(flag) + " " + param);
    return 0;
  }
  int Cancel(const std::string&) override { return 0; }
  std::vector<std::string> calls;
};

TEST_F(RoomControlTest, RolesDataCentrePhonesRatesAndDocumentConversion) {
  Singleton<Config>::instance()->m_strUploadCtrlServerUrl = "http://up.example";
  Join(1);
  EXPECT_TRUE(facade->RoomGrantPresentor(kAttendee));
  EXPECT_TRUE(facade->RoomGrantHost(kPresenter));
  // The fake would accept any user, and the list below has no entry for 999, so the refusal is
  // made before the facade is asked.
  EXPECT_FALSE(facade->RoomGrantHost(999));
  EXPECT_TRUE(facade->RoomCallPhone("5551234"));
  EXPECT_TRUE(facade->RoomCancelCalling("5551234"));
  // Phone calls go out with user 0 and an empty name.
  EXPECT_EQ(meeting.sent, (std::vector<std::string>{"role 2 22", "role 1 12", "phone 5551234 0 []", "hangup 5551234"}));
  EXPECT_TRUE(facade->RoomIDCSetCurrent("bj"));
  std::string idc;
  EXPECT_TRUE(facade->RoomIDCGetCurrent(idc));
  EXPECT_EQ(idc, "bj");
  EXPECT_EQ(room->m_strCurrentIDC, "bj");
  // The fake hands these out as options 3 and 4 of GetOpt. The two values differ, so a mix-up of
  // the directions would show.
  meeting.sendRate = 64000;
  meeting.recvRate = 128000;
  DWORD send = 0, recv = 0;
  room->QueryBandwidth(send, recv);
  EXPECT_EQ(send, 64000u);
  EXPECT_EQ(recv, 128000u);

  // The conversion service is asked of the meeting facade until it makes one, then kept.
  RecordingUpload upload;
  EXPECT_FALSE(facade->DocRemoteOpen("a.ppt", "p"));
  meeting.upload = &upload;
  EXPECT_TRUE(facade->DocRemoteOpen("a.ppt", "p"));
  EXPECT_TRUE(facade->DocRemoteOpen("b.doc", "q", 1));
  EXPECT_TRUE(facade->DocRemoteOpen("c.doc", "r", 2));
  EXPECT_EQ(meeting.services, (std::vector<std::string>{"upload http://up.example", "upload http://up.example"}));
  EXPECT_EQ(meeting.uploadSink, static_cast<IUploadServiceSink*>(room.get()));
  // A third argument of 1 turns the kind into 16385, which is 1 + 16384. Leaving it out or passing
  // 2 gives the kind 1.
  EXPECT_EQ(upload.calls,
            (std::vector<std::string>{"upload a.ppt 1 1 p", "upload b.doc 16385 1 q", "upload c.doc 1 1 r"}));
  // The facade lets go of the room first, so that it keeps no pointer to a destroyed object. The
  // room has to end here and not with the fixture: it gives the upload service back as it ends,
  // and upload is a local of this test.
  facade->SetRoomPort(nullptr);
  room.reset();
  EXPECT_EQ(meeting.services.back(), "destroy upload");
}

// ---- the web page and music ----

TEST_F(RoomControlTest, TheWebPageSettingsAreResourcesOnlyAHostOrPresenterWrites) {
  Join(2);
  EXPECT_EQ(facade->RoomGetFakeUserBaseQuantity(), 0u);
  DWORD base = 99;
  int algorithm = 99;
  // Before a base has been set the call returns false and leaves both outputs as they were, hence
  // the 99s.
  EXPECT_FALSE(facade->RoomGetFakeUserBaseAlg(base, algorithm));
  EXPECT_EQ(base, 99u);
  EXPECT_TRUE(facade->RoomSetWebLayout(3));
  EXPECT_TRUE(facade->RoomPushUserQuantity2Web(0));
  // The switch is stored as 0 or 1, so the 5 passed here goes out as 14=1.
  EXPECT_TRUE(facade->RoomPushUserList2Web(5));
  // 4000000000 is above 2147483647, the largest signed 32-bit number, so the value has to stay
  // unsigned on the way out and back.
  EXPECT_TRUE(facade->RoomSetFakeUserBaseQuantity(4000000000u));
  EXPECT_TRUE(facade->RoomSetFakeUserBaseAlg(7, -2));
  // Resource 37 holds the base above the low 32 bits and the algorithm in them: 7 * 4294967296 +
  // 4294967294 = 34359738366, where 4294967294 is -2 taken as unsigned 32 bits. Without that step
  // the sign of -2 would spill into the base.
  EXPECT_EQ(Updates(), (std::vector<std::string>{"8=3", "10=0", "14=1", "13=4000000000", "37=34359738366"}));
  // These readings come from what the room wrote itself; no resource has been fed back in between.
  EXPECT_EQ(facade->RoomGetFakeUserBaseQuantity(), 4000000000u);
  EXPECT_TRUE(facade->RoomGetFakeUserBaseAlg(base, algorithm));
  EXPECT_EQ(base, 7u);
  EXPECT_EQ(algorithm, -2);

  // An attendee's client refuses, with a log record: receivers could not tell who wrote.
  room->OnUserRole(kMe, static_cast<UserRole>(8), kHost);
  meeting.updates.clear();
  LogCapture log;
  EXPECT_FALSE(facade->RoomSetWebLayout(1));
  EXPECT_FALSE(facade->RoomPushUserQuantity2Web(1));
  EXPECT_FALSE(facade->RoomPushUserList2Web(1));
  EXPECT_FALSE(facade->RoomSetFakeUserBaseQuantity(1));
  EXPECT_FALSE(facade->RoomSetFakeUserBaseAlg(1, 1));
  EXPECT_TRUE(meeting.updates.empty());
  EXPECT_EQ(log.Count("only a host or presenter may, refused"), 5u);
}

TEST_F(RoomControlTest, TheMusicNoticesCarryTheLow32BitsOfTheUserId) {
  // The low half, 0xFFFFFFFE, is -2 as a signed 32-bit number, and the bit above it is dropped.
  // The id is set in the init parameters, which the notices read, and not in the roster entry that
  // JoinAs fills.
  Singleton<Config>::instance()->m_initParam.llUserId = (LONGLONG{1} << 32) | 0xFFFFFFFE;
  Join(1);
  room->NotifyMuiscBegin("Song & Co");
  room->NotifyMuiscEnd();
  EXPECT_EQ(meeting.sent,
            (std::vector<std::string>{
                "all 1008 20481 0 <ems type=\"playmusic\" catalog=\"Song &amp; Co\" senderId=\"-2\" />\n",
                "all 1008 16385 0 <ems type=\"stopmusic\" senderId=\"-2\" />\n"}));
}

// ---- gifts, tips and praise ----

// A gifts service that writes its requests, in order, into one list, and counts the
// references the room holds.
class RecordingGifts : public IHongBao {
 public:
  // Only a reference is kept, so the list must outlive the service. Two services can share one
  // list, which keeps the order across both.
  explicit RecordingGifts(std::vector<std::string>& calls) : m_calls(calls) {}
  DWORD AddReference() override { return ++refs; }
  DWORD ReleaseReference() override { return --refs; }
  int QueryBalance() override { return Add("balance"); }
  int CreateRandomHongbao(unsigned sum, unsigned count, unsigned limit, unsigned char type, const std::string& comment,
                          std::string& id) override {
    // Each way of creating a gift hands back an id of its own, so the facade's return value shows
    // which one ran.
    id = "h7";
    return Add("random " + N(sum) + " " + N(count) + " " + N(limit) + " " + N(type) + " " + comment);
  }
  int CreateHongbaoForSomeBody(unsigned sum, unsigned limit, long long to, const std::string& name,
                               const std::string& comment, std::string& id) override {
    id = "h8";
    return Add("for " + N(sum) + " " + N(limit) + " " + N(to) + " " + name + " " + comment);
  }
  // An empty id fails with 10008 before anything is recorded, so that request is missing from the
  // list.
  int GrabHongbao(const std::string& id) override { return id.empty() ? 10008 : Add("grab " + id); }
  int QueryHongbaoGrabList(const std::string& id) override { return Add("grablist " + id); }
  int QueryHongbaoList() override { return Add("list"); }
  int QuerySelfGrabList() override { return Add("selflist"); }
  int QueryTipTotalAmount() override { return Add("tiptotal"); }
  int QueryTipTopList(unsigned max) override { return Add("tiptop " + N(max)); }
  int SetPraiseInfo(const std::string& type, unsigned total) override { return Add("praiseset " + type + " " + N(total)); }
  int GetPraiseInfo(const std::string& type, long long user) override { return Add("praiseget " + type + " " + N(user)); }
  int SendPraise(const std::string& type, long long to, const std::string& name, const std::string& comment) override {
    return Add("praise " + type + " " + N(to) + " " + name + " " + comment);
  }
  int GetPraiseTotal(const std::string& type) override { return Add("praisetotal " + type); }
  int GetPraiseRecvList(const std::string& type, unsigned max) override {
    return Add("praiselist " + type + " " + N(max));
  }
  // Starts at 0, so the number is what the room holds. Nothing is deleted when it returns to 0, as
  // the test owns the object.
  DWORD refs = 0;

 private:
  template <class T>
  static std::string N(T v) {
    // An unsigned char is promoted to int here, so a type of 1 is written as the digit 1 and not
    // as a control character.
    return std::to_string(v);
  }
  int Add(const std::string& call) {
    m_calls.push_back(call);
    return 0;
  }
  std::vector<std::string>& m_calls;
};

TEST_F(RoomControlTest, GiftRequestsGoToTheJoinsServiceAndItsAnswersToTheApplication) {
  std::vector<std::string> calls;
  // Both services are locals while the room belongs to the fixture, so the room is ended inside
  // this test, before they go.
  RecordingGifts gifts(calls), later(calls);
  meeting.gifts = &gifts;
  EXPECT_FALSE(facade->HongbaoQueryBalance());  // before a join there is no service
  Singleton<Config>::instance()->m_strHongbaoApi = "https://gift.example/api";
  Join(8);
  EXPECT_EQ(meeting.services, std::vector<std::string>{"gifts https://gift.example/api"});
  // The fake hands out the pointer without adding a reference, so the one counted here is the
  // room's own.
  EXPECT_EQ(gifts.refs, 1u);
  EXPECT_TRUE(facade->HongbaoQueryBalance());
  EXPECT_EQ(facade->HongbaoCreateRandom(100, 5, 60, 1, "luck"), "h7");
  EXPECT_EQ(facade->HongbaoCreateForSomeBody(50, 30, kHost, "Hal", "thanks"), "h8");
  EXPECT_TRUE(facade->HongbaoGrab("h7"));
  EXPECT_FALSE(facade->HongbaoGrab(""));
  EXPECT_TRUE(facade->TipQueryTopList(3));
  EXPECT_TRUE(facade->SendPraise("favour", kHost, "Hal", "good"));
  EXPECT_TRUE(facade->GetPraiseRecvList("medal", 10));
  EXPECT_EQ(calls, (std::vector<std::string>{"balance", "random 100 5 60 1 luck", "for 50 30 11 Hal thanks", "grab h7",
                                             "tiptop 3", "praise favour 11 Hal good", "praiselist medal 10"}));
  IHongBaoSink* sink = meeting.giftsSink;
  ASSERT_EQ(sink, static_cast<IHongBaoSink*>(room.get()));
  // The balance result becomes a flag: code 7 is reported as 0 and code 0 as 1. The grab and
  // praise results below pass through unchanged.
  sink->OnQueryBalance(7, 500);
  sink->OnQueryBalance(0, 500);
  sink->OnGrabHongbao(0, "h7", 20);
  sink->OnQueryTipTopList(0, {CTipInfo{}, CTipInfo{}});
  CPraiseUserInfo me;
  me.llUserId = kMe;
  me.strUserName = "Ann";
  sink->OnSendPraise(0, "favour", me);
  sink->OnGetPraiseTotal(1, "medal", 9);
  EXPECT_EQ(seen, (std::vector<std::string>{"balance 0 500", "balance 1 500", "giftgrab 0 h7 20", "tiptop 0 2",
                                            "praisesend 0 favour {4711 Ann 0 0 0}", "praisetotal 1 medal 9"}));
  // A later join that is handed another service lets the first go; the same one is kept once.
  room->OnLeaveIndication(10);
  meeting.gifts = &later;
  Join(8);
  EXPECT_EQ(gifts.refs, 0u);
  EXPECT_EQ(later.refs, 1u);
  room->OnLeaveIndication(10);
  Join(8);
  // The same service was handed out again. A reference added without giving back the earlier one
  // would make this 2.
  EXPECT_EQ(later.refs, 1u);
  EXPECT_TRUE(facade->HongbaoQueryList());
  EXPECT_EQ(calls.back(), "list");
  facade->SetRoomPort(nullptr);
  room.reset();
  EXPECT_EQ(later.refs, 0u);
}

// ---- the lesson clock ----

TEST_F(RoomControlTest, TheLessonClockStartsPausesAndResumesForEveryClient) {
  Join(1);
  EXPECT_EQ(facade->RoomGetLessonTime(), 0u);
  meeting.confTime = 10000;
  EXPECT_TRUE(facade->RoomStartLessonTimer());
  // The start takes effect without a server indication, so a second one is refused at once.
  EXPECT_FALSE(facade->RoomStartLessonTimer());
  meeting.confTime = 75500;
  // 65500 milliseconds have passed, and the reading drops the half second.
  EXPECT_EQ(facade->RoomGetLessonTime(), 65u);
  EXPECT_TRUE(facade->PauseLessonTimer());
  EXPECT_FALSE(facade->IsLessonTimerPaused());  // until the server says so
  // A pause is marked by bit 32 with the elapsed seconds below it: 4294967296 + 65 = 4294967361. A
  // running lesson is stored as its start in milliseconds instead.
  room->OnSetUserData("udk.lesson.begin.time", (LONGLONG{1} << 32) | 65);
  EXPECT_TRUE(facade->IsLessonTimerPaused());
  meeting.confTime = 200000;
  EXPECT_EQ(facade->RoomGetLessonTime(), 65u);
  // The resume works back to a start that leaves out the pause: 200000 - 65 * 1000 = 135000. The
  // half second dropped at the pause is not recovered.
  EXPECT_TRUE(facade->ResumeLessonTimer());
  room->OnSetUserData("udk.lesson.begin.time", 135000);
  EXPECT_EQ(facade->RoomGetLessonTime(), 65u);
  meeting.confTime = 210000;
  EXPECT_EQ(facade->RoomGetLessonTime(), 75u);
  EXPECT_EQ(meeting.sent, (std::vector<std::string>{"data udk.lesson.begin.time=#10000",
                                                    "data udk.lesson.begin.time=#4294967361",
                                                    "data udk.lesson.begin.time=#135000"}));
  // The events come with the server's indications, first the pause state and then the time. The
  // start was not fed back here, so it has none.
  EXPECT_EQ(seen, (std::vector<std::string>{"lessonpaused 1", "lessontime 65", "lessonpaused 0", "lessontime 65"}));
  meeting.userDataResult = 10001;
  EXPECT_FALSE(facade->PauseLessonTimer());
}

TEST_F(RoomControlTest, OnlyAHostOrPresenterRunsTheLessonClock) {
  Join(8);
  LogCapture log;
  EXPECT_FALSE(facade->RoomStartLessonTimer());
  EXPECT_FALSE(facade->PauseLessonTimer());
  EXPECT_FALSE(facade->ResumeLessonTimer());
  EXPECT_TRUE(meeting.sent.empty());
  EXPECT_EQ(log.Count("only a host or presenter may, refused"), 3u);
  // Every client follows the shared value all the same.
  meeting.confTime = 50000;
  room->OnSetUserData("udk.lesson.begin.time", 20000);
  // 50000 - 20000 = 30000 milliseconds, so following the value needs no more than the shared start
  // and the conference clock.
  EXPECT_EQ(facade->RoomGetLessonTime(), 30u);
}

TEST_F(RoomControlTest, AFailOverKeepsTheLessonsStartAndItsPause) {
  Join(1);
  meeting.confTime = 10000;
  ASSERT_TRUE(room->StartLessonTimer());
  room->OnSetUserData("udk.lesson.begin.time", 10000);
  // The conference clock goes on on the new server; the lesson goes on with it, from its start.
  meeting.sent.clear();
  meeting.confTime = 900000;
  // This confirm brings no resources and no lesson value is fed in after it, so what goes out
  // comes from the room's own memory. The clock is moved by 2000 milliseconds before the write is
  // looked for.
  room->OnJoinConfirm(0x1000, 0, nullptr);
  Advance(2000);
  // The start goes out unchanged and is not moved to the clock's 900000, which would begin the
  // lesson again from zero.
  EXPECT_EQ(meeting.Sent("data udk.lesson"), std::vector<std::string>{"data udk.lesson.begin.time=#10000"});
  EXPECT_EQ(room->LessonStartTime(), 10000u);
  // Paused, the pause is what goes out again.
  room->OnSetUserData("udk.lesson.begin.time", (LONGLONG{1} << 32) | 42);
  meeting.sent.clear();
  room->OnJoinConfirm(0x1000, 0, nullptr);
  Advance(2000);
  // The pause mark plus the seconds: 4294967296 + 42 = 4294967338. The reading stays at 42
  // although the clock stands at 900000.
  EXPECT_EQ(meeting.Sent("data udk.lesson"), std::vector<std::string>{"data udk.lesson.begin.time=#4294967338"});
  EXPECT_EQ(facade->RoomGetLessonTime(), 42u);
}

}  // namespace
}  // namespace corvane_test
