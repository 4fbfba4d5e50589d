// The high-level meeting operations: each logs its entry line, answers without an engine
// object, and otherwise reaches its wrapper (or the engine) with converted arguments.
#include "app/bridge/tests/bridge_fixture.h"
#include <QtCore/QRegularExpression>

#include "app/records/yw_chat_message.h"
#include "app/docmodel/yw_doc_records.h"
#include "tests/support/qt/log_lines.h"

namespace bridge_test {
namespace {

// Drives the manager's operations against a recording fake engine and checks return value, log
// text and recorded engine calls together. One table of cases runs twice through the same manager:
// first with no engine object, where a case must answer 0 and reach nothing, then after connect(),
// where the fake is primed to answer 1 and the call texts must match exactly. The first pass has
// to precede connect(), since it depends on the engine object being absent. The smaller tests
// cover what the table cannot express: refused input, output parameters, call order and engine
// creation.
struct OperationCase {
  // An empty string differs from nullptr: it expects an entry line with nothing after its prefix,
  // as handDown() writes, whereas nullptr expects silence in the pass without an engine.
  const char* log;   // the entry line after the prefix; nullptr: no line
  // The number that opens each call text is also the key under which the fake's answer is set, so
  // it must match the engine call it stands for.
  const char* call;  // what the fake records, "|"-separated when several
  // Results are widened to long long so that bool answers and volume readings can share one table
  // and be compared with the same 0 and 1.
  std::function<long long(QVMeetingManager&)> run;
};

// Cuts at each bar and keeps the order, so "171 GetUserInfoByID(7)|29 RoomEjectUser(7, 0)" gives
// two texts, the look-up first. Text without a bar comes back as a single element.
std::vector<std::string> split(const char* calls) {
  std::vector<std::string> out;
  std::string all = calls;
  // The bound is <= so that an empty text, or one ending in a bar, still yields a last empty
  // element; substr accepts a start equal to the size. The loop normally ends at the break.
  for (size_t start = 0; start <= all.size();) {
    const size_t bar = all.find('|', start);
    out.push_back(all.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

// The text after "CorvaneSDK: QVMeetingManager::<operation> [Line <n>] ".
QStringList entryTexts(const QStringList& lines) {
  QStringList out;
  for (const QString& line : lines) {
    // The first "] " closes the line number, so a later "] " inside the logged text stays part of
    // it. The mark includes the space, which means an entry with no text still matches and yields
    // an empty string.
    const int end = line.indexOf(QStringLiteral("] "));
    // Lines without the prefix are dropped, so other output captured in the same log does not
    // disturb the counts or comparisons.
    if (line.startsWith(QStringLiteral("CorvaneSDK: ")) && end > 0) out << line.mid(end + 2);
  }
  return out;
}

// Call texts with each fresh chat message ID (an upper-case UUID) written as "UUID".
std::vector<std::string> withoutMessageIDs(std::vector<std::string> calls) {
  // Static, so the pattern is built once for all cases. It accepts upper-case digits only: an ID
  // in lower case would stay in the text and make the comparison with "UUID" fail.
  static const QRegularExpression uuid(QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
  for (std::string& call : calls) call = QString::fromStdString(call).replace(uuid, QStringLiteral("UUID")).toStdString();
  return calls;
}

// Builds an annotation with a non-zero engine handle, 0x100C for ID 12. The log shows the ID while
// the recorded call shows just "ptr", so the handle's exact value does not enter the expectations.
YWAnnoBasePtr engineBackedAnnotation(int64_t id) {
  auto annotation = std::make_shared<YWAnnoBase>();
  annotation->annoID = id;
  annotation->annoPtr = static_cast<YWEngineAnnotation>(0x1000 + id);
  return annotation;
}

YWChatMessagePtr chatMessage(const char* text, const char* richText) {
  auto message = std::make_shared<YWChatMessage>();
  message->text = QString::fromUtf8(text);
  // A null rich text becomes a null QString rather than an empty one. The log tells them apart by
  // writing "(null)", while the engine call receives an empty text.
  message->richText = richText != nullptr ? QString::fromUtf8(richText) : QString();
  return message;
}

// A new operation needs a row whose call texts are in the order the engine is reached. Some rows
// pin conversions: a volume of 65537 arrives as 1, which is 65537 modulo 65536, and status 9 is
// published as 0 while 3 passes unchanged.
TEST_F(BridgeTest, EachOperationLogsReachesItsTargetAndAnswersNothingWithoutEngine) {
  const std::vector<OperationCase> cases = {
      {"status: 3", "20 RoomPublish(3)", [](QVMeetingManager& m) { return m.setStatus(3); }},
      {"status: 9", "20 RoomPublish(0)", [](QVMeetingManager& m) { return m.setStatus(9); }},
      {"isLock: 1", "19 RoomLock(1)", [](QVMeetingManager& m) { return m.setRoomLock(true); }},
      {nullptr, "21 RoomPublishTime()", [](QVMeetingManager& m) { return m.broadcastRunningTime(); }},
      {"status: 1", "22 RoomRecord(1)", [](QVMeetingManager& m) { return m.setRecordingStatus(1); }},
      {"key: KEY_TOP_7, value = 1", "23 RoomSetData(KEY_TOP_7, 1)",
       [](QVMeetingManager& m) { return m.setBroadcastInfo(QStringLiteral("KEY_TOP_7"), 1); }},
      {"userID: 7", "24 RoomOpenUserAudio(7)", [](QVMeetingManager& m) { return m.activateUserMicrophone(7); }},
      {"userID: 7", "25 RoomCloseUserAudio(7)", [](QVMeetingManager& m) { return m.inactivateUserMicrophone(7); }},
      {"userID: 7", "26 RoomOpenUserVideo(7)", [](QVMeetingManager& m) { return m.activateUserCamera(7); }},
      {"userID: 7", "27 RoomCloseUserVideo(7)", [](QVMeetingManager& m) { return m.inactivateUserCamera(7); }},
      {"userID: 7", "171 GetUserInfoByID(7)|29 RoomEjectUser(7, 0)",
       [](QVMeetingManager& m) { return m.ejectUser(7); }},
      {"userID: 7, bOn : 1", "31 RoomInvateUserAudio(7, 1)",
       [](QVMeetingManager& m) { return m.inviteWebUser(7, true); }},
      {"number: 60", "36 RoomRollcall(60)", [](QVMeetingManager& m) { return m.checkinCountDownFrom(60); }},
      {"extraData: 急", "34 RoomHandup(急)", [](QVMeetingManager& m) { return m.handUp(QStringLiteral("急")); }},
      {"", "35 RoomHanddown(0)", [](QVMeetingManager& m) { return m.handDown(); }},
      {"", "35 RoomHanddown(1)", [](QVMeetingManager& m) { return m.handAllDown(); }},
      {"", "37 RoomRollcallAck()", [](QVMeetingManager& m) { return m.checkin(); }},
      {"userId: -7", "50 RoomGrantHost(-7)|23 RoomSetData(room.transfer.host, -7)",
       [](QVMeetingManager& m) { return m.changeRoomHostWithUserID(-7); }},
      {"userId: 7", "51 RoomGrantPresentor(7)",
       [](QVMeetingManager& m) { return m.changeRoomPresentorWithUserID(7); }},
      {"userId: 7, newName : Lee", "43 RoomRename(7, Lee, )",
       [](QVMeetingManager& m) { return m.setNameWithUserID(7, QStringLiteral("Lee")); }},
      {"userId: 7, newName : Lee, strData : ", "171 GetUserInfoByID(7)|43 RoomRename(7, Lee, )",
       [](QVMeetingManager& m) { return m.setNameWithUserID(7, QStringLiteral("Lee"), QString()); }},
      {"userId: 7, strData : ", "171 GetUserInfoByID(7)|43 RoomRename(7, Kim, )",
       [](QVMeetingManager& m) { return m.setStrUserDataWithUserID(7, QString()); }},
      {"idcID = bj", "46 RoomIDCSetCurrent(bj)",
       [](QVMeetingManager& m) { return m.setCurrentIDC(QStringLiteral("bj")); }},
      {"strNumber : 010", "60 RoomCallPhone(010)",
       [](QVMeetingManager& m) { return m.callPhoneNumber(QStringLiteral("010")); }},
      {"strNumber : 010", "61 RoomCancelCalling(010)",
       [](QVMeetingManager& m) { return m.cancelCallPhoneNumber(QStringLiteral("010")); }},
      {"bMute: 1", "99 AudioMuteSpeaker(1)", [](QVMeetingManager& m) { return m.muteSpeaker(true); }},
      {"vol : 65537", "104 AudioSetSpeakerVolume(1)", [](QVMeetingManager& m) { return m.setSpeakerVolume(65537); }},
      {nullptr, "173 LotteryBegin()", [](QVMeetingManager& m) { return m.LotteryBegin(); }},
      {nullptr, "174 LotteryEnd(Kim)", [](QVMeetingManager& m) { return m.LotteryEnd("Kim"); }},
      {nullptr, "175 LotteryCancel()", [](QVMeetingManager& m) { return m.LotteryCancel(); }},
      {nullptr, "176 InitPrvgFromXml(<x/>)", [](QVMeetingManager& m) { return m.InitPrvgFromXml("<x/>"); }},
      // Audio and video.
      {"", "93 AudioOpenMic()", [](QVMeetingManager& m) { return m.activateMicrophone(); }},
      {"", "94 AudioCloseMic()", [](QVMeetingManager& m) { return m.inactivateMicrophone(); }},
      {"", "96 AudioCloseSpeaker()", [](QVMeetingManager& m) { return m.inactivateSpeaker(); }},
      {"bMute: 1", "97 AudioMuteMic(1)", [](QVMeetingManager& m) { return m.muteMicrophone(true); }},
      {"", "98 AudioIsMicMute()", [](QVMeetingManager& m) { return m.isMicrophoneMute(); }},
      {"", "100 AudioIsSpeakerMute()", [](QVMeetingManager& m) { return m.isSpeakerMute(); }},
      {"", "101 AudioGetMicVolume()", [](QVMeetingManager& m) { return m.microphoneVolume(); }},
      {"vol : 65537", "102 AudioSetMicVolume(1)", [](QVMeetingManager& m) { return m.setMicrophoneVolume(65537); }},
      {"", "103 AudioGetSpeakerVolume()", [](QVMeetingManager& m) { return m.speakerVolume(); }},
      {"", "134 VideoOpenCamera()", [](QVMeetingManager& m) { return m.activateCamera(); }},
      {"", "135 VideoCloseCamera()", [](QVMeetingManager& m) { return m.inactivateCamera(); }},
      {"userID: 7", "136 VideoDisplayVideo(7)", [](QVMeetingManager& m) { return m.displayVideo(7); }},
      {"userID: 7", "137 VideoUndisplayVideo(7)", [](QVMeetingManager& m) { return m.undisplayVideo(7); }},
      {"userID:  7  active: 1", "138 VideoActive(7, 1)", [](QVMeetingManager& m) { return m.setVideo(7, true); }},
      // Documents.
      {"filePath: /d/a.ppt", "71 DocRemoteOpen(/d/a.ppt, )",
       [](QVMeetingManager& m) { return m.openRemoteDocumentForPath(QStringLiteral("/d/a.ppt")); }},
      {"name: wb, once : 1", "73 DocNewWhiteboard(wb, 1)",
       [](QVMeetingManager& m) { return m.createWhiteboardWithDocmentName(QStringLiteral("wb"), true); }},
      {"docId: 3, aPageId : 4, sync2Other : 1", "74 DocGotoPage(3, 4, 1)",
       [](QVMeetingManager& m) { return m.gotoDocumentWithDocumentId(3, 4, true); }},
      {"docId: 3, aPageId : 4, step : -1, sync2Other : 0", "75 DocGotoAnimation(3, 4, -1, 0)",
       [](QVMeetingManager& m) { return m.documentGotoAnimationWithDocumentId(3, 4, -1, false); }},
      {"docId: 3", "76 DocSaveToServer(3)", [](QVMeetingManager& m) { return m.saveDocumentToServerWithDocumentId(3); }},
      {"docId: 3, isDelete : 1", "77 DocClose(3, 1)",
       [](QVMeetingManager& m) { return m.closeDocumentWithDocumentId(3, true); }},
      {"docId: 3, aPageId : 4", "81 DocRemoveAllAnnotation(3, 4)",
       [](QVMeetingManager& m) { return m.removeAllAnnotationWithDocumentId(3, 4); }},
      {"docId: 3, aPageId : 4, eAnnotation : 12", "78 DocAddAnnotation(3, 4, ptr)",
       [](QVMeetingManager& m) { return m.addAnnotationWithDocumentId(3, 4, engineBackedAnnotation(12)); }},
      {"docId: 3, aPageId : 4, eAnnotation : 12", "80 DocRemoveAnnotation(3, 4, ptr)",
       [](QVMeetingManager& m) { return m.removeAnnotationWithDocumentId(3, 4, engineBackedAnnotation(12)); }},
      // Questions, chat and votes.
      {"questionContent : 为什么", "157 QaAddQuestion(为什么)",
       [](QVMeetingManager& m) { return m.askQuestion(QStringLiteral("为什么")); }},
      {"questionID : q1, answerContent : ok", "162 QaAddAnswer(q1, ok)",
       [](QVMeetingManager& m) { return m.answerQuestion(QStringLiteral("q1"), QStringLiteral("ok")); }},
      {"questionID : q1, isPublished : 0", "163 QaPublish(q1, 0)",
       [](QVMeetingManager& m) { return m.setQuestion(QStringLiteral("q1"), false); }},
      {"text: hi, richText: <b>hi</b> ", "89 ChatWithPublic(hi, <b>hi</b>, UUID)",
       [](QVMeetingManager& m) { return m.sendMessageToPublic(chatMessage("hi", "<b>hi</b>")); }},
      {"text: hi, richText: (null) ", "89 ChatWithPublic(hi, , UUID)",
       [](QVMeetingManager& m) { return m.sendMessageToPublic(chatMessage("hi", nullptr)); }},
      {"text: hi, richText: <b>hi</b> ", "88 ChatWithPanelist(hi, <b>hi</b>, UUID)",
       [](QVMeetingManager& m) { return m.sendMessageToPanelist(chatMessage("hi", "<b>hi</b>")); }},
      {"text: hi, richText: <b>hi</b> ", "87 ChatWithPersion(hi, <b>hi</b>, 7, UUID)",
       [](QVMeetingManager& m) { return m.sendMessageToPrivate(chatMessage("hi", "<b>hi</b>"), 7); }},
      {"text: hi, richText: <b>hi</b>, userID: 7", "87 ChatWithPersion(hi, <b>hi</b>, 7, UUID)",
       [](QVMeetingManager& m) { return m.sendMessage(chatMessage("hi", "<b>hi</b>"), 7); }},
      {"userID: 7, enabled:0", "90 ChatEnable(7, 0)", [](QVMeetingManager& m) { return m.setUser(7, false); }},
      {"investigationID: g1, answersArrayCount:0", "121 VoteSubmit(g1, [0])",
       [](QVMeetingManager& m) { return m.submitInvestigation(QStringLiteral("g1"), {}); }},
      {"investigationID: g1, answersArrayCount:2", "121 VoteSubmit(g1, [2])",
       [](QVMeetingManager& m) {
         // Two default-constructed answers are enough, because the expected texts show only how
         // many there are: "[2]" here and "[0]" for the empty list above.
         return m.submitInvestigation(QStringLiteral("g1"), {std::make_shared<YWInvestigationMyAnswer>(),
                                                             std::make_shared<YWInvestigationMyAnswer>()});
       }},
  };
  {
    peltrix_test::LogLines log;
    for (const OperationCase& c : cases) {
      SCOPED_TRACE(c.call);
      // The capture accumulates, so the number of entries before the call marks where this case's
      // own lines begin.
      const int before = entryTexts(log.lines()).size();
      EXPECT_EQ(c.run(*manager), 0);
      const QStringList lines = entryTexts(log.lines()).mid(before);
      if (c.log != nullptr) {
        // Exact equality fixes the order too: the operation writes its entry line before it finds
        // the engine missing.
        EXPECT_EQ(lines, (QStringList{QString::fromUtf8(c.log), QStringLiteral("mRoutine is nil")}));
      } else {
        EXPECT_TRUE(lines.isEmpty());
      }
    }
  }
  // None of the table's operations may create an engine object as a side effect; they report its
  // absence instead.
  EXPECT_EQ(engine.instancesMade, 0);

  connect();
  // User 7 must exist for the cases that look the user up first. The name is needed as well:
  // setStrUserDataWithUserID is given no name and renames with the stored "Kim".
  fake().users[7].strUserName = "Kim";
  // The old data makes an overwrite visible: the rename cases pass a null text and expect an empty
  // last argument, so "old" appearing there would fail them.
  fake().users[7].strUserData = "old";
  peltrix_test::LogLines log;
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.call);
    const std::vector<std::string> calls = split(c.call);
    // atoi stops at the first space, so "171 GetUserInfoByID(7)" primes answer 171. Cases with two
    // calls have both primed before the run.
    for (const std::string& call : calls) fake().answer(std::atoi(call.c_str()), 1);
    // Drops what connect() and the previous case recorded, so that the comparison below sees this
    // case's calls alone.
    fake().clearCalls();
    const int before = entryTexts(log.lines()).size();
    EXPECT_EQ(c.run(*manager), 1);
    // Compares the whole list, so an extra, missing or reordered call fails. For the host change,
    // the grant must come before the room data that announces it.
    EXPECT_EQ(withoutMessageIDs(fake().callTexts()), calls);
    const QStringList lines = entryTexts(log.lines()).mid(before);
    if (c.log != nullptr) {
      EXPECT_EQ(lines, QStringList{QString::fromUtf8(c.log)});
    }
  }
}

TEST_F(BridgeTest, UnknownUsersAndMissingTextsAreRefusedWithoutReachingTheEngine) {
  connect();
  peltrix_test::LogLines log;
  // User 99 is not among the fake's users, so the look-up finds nobody and the operation stops
  // there, before any eject or rename.
  EXPECT_FALSE(manager->ejectUser(99));
  EXPECT_FALSE(manager->setNameWithUserID(99, QStringLiteral("x"), QStringLiteral("y")));
  EXPECT_FALSE(manager->setStrUserDataWithUserID(99, QStringLiteral("y")));
  // Three look-ups and nothing else: each refusal costs one query and sends no change.
  EXPECT_EQ(fake().callTexts(), (std::vector<std::string>{"171 GetUserInfoByID(99)", "171 GetUserInfoByID(99)",
                                                          "171 GetUserInfoByID(99)"}));
  fake().clearCalls();
  // ID 0 is refused earlier than 99 was, without even a look-up, which is why the call list stays
  // empty after this group.
  EXPECT_FALSE(manager->setStrUserDataWithUserID(0, QStringLiteral("y")));
  EXPECT_FALSE(manager->callPhoneNumber(QString()));
  // An empty text counts as missing just like the null one above; together they give the two log
  // lines expected below.
  EXPECT_FALSE(manager->cancelCallPhoneNumber(QStringLiteral("")));
  EXPECT_TRUE(fake().callTexts().empty());
  EXPECT_EQ(entryTexts(log.lines()).filter(QStringLiteral("strNumber is nil or length 0")).size(), 2);
  EXPECT_EQ(entryTexts(log.lines()).filter(QStringLiteral("userId is nil")).size(), 1);
  // User 0 is refused before the engine check, also with no engine object.
  manager->invalidate();
  log.lines();
  EXPECT_FALSE(manager->setStrUserDataWithUserID(0, QString()));
  // Counts over the whole capture, so it holds only if the ID is tested first; the opposite order
  // would log one such line here.
  EXPECT_EQ(entryTexts(log.lines()).filter(QStringLiteral("mRoutine is nil")).size(), 0);
}

TEST_F(BridgeTest, TheSpeakerBufferIsClearedEvenWithoutAnEngineObject) {
  EXPECT_FALSE(manager->activateSpeaker());
  // The call above answered false for want of an engine object, yet the clear had already gone
  // through the engine entry.
  EXPECT_EQ(engine.playBufferClears, 1);
  connect();
  fake().answer(95, 1);
  EXPECT_TRUE(manager->activateSpeaker());
  EXPECT_EQ(engine.playBufferClears, 2);
  const std::vector<std::string> journal = engine.journal();
  // The last two journal entries prove the order: the play buffer is emptied before the speaker
  // opens.
  EXPECT_EQ(std::vector<std::string>(journal.end() - 2, journal.end()),
            (std::vector<std::string>{"clear_audio_playbuffer()", "95 AudioOpenSpeaker()"}));
}

TEST_F(BridgeTest, DataCentresComeAsRecordsAndAnEmptyListAsNoArray) {
  // Starts as an engaged but empty list, so that "left alone" and "reset to no array" can be told
  // apart: the first call keeps the value, the later successful one with no centres removes it.
  std::optional<QList<YWIDCInfoPtr>> list = QList<YWIDCInfoPtr>{};
  EXPECT_FALSE(manager->getIDCList(&list));
  EXPECT_TRUE(list.has_value());  // untouched without engine
  connect();
  fake().answer(44, 1);
  EXPECT_TRUE(manager->getIDCList(&list));
  EXPECT_FALSE(list.has_value());
  // The second name is invalid UTF-8: 0xC3 must be followed by a byte from 0x80 to 0xBF, and 0x28
  // is not one. The record is still delivered, with a null name, so one bad text does not cost the
  // list an entry.
  fake().idcList = {{"bj", "北京"}, {"bad", std::string("\xC3\x28", 2)}};
  EXPECT_TRUE(manager->getIDCList(&list));
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2);
  EXPECT_EQ((*list)[0]->idcID, QStringLiteral("bj"));
  EXPECT_EQ((*list)[0]->idcName, QStringLiteral("北京"));
  EXPECT_TRUE((*list)[1]->idcName.isNull());
  // The output pointer is optional; without it the engine's answer is still returned.
  EXPECT_TRUE(manager->getIDCList(nullptr));

  // A non-null starting value shows that the call overwrites the output even when there is no
  // current centre to report.
  QString current = QStringLiteral("before");
  fake().answer(45, 1);
  EXPECT_TRUE(manager->getCurrentIDC(&current));
  EXPECT_TRUE(current.isNull());  // the engine named none
  fake().currentIdc = "sh";
  EXPECT_TRUE(manager->getCurrentIDC(&current));
  EXPECT_EQ(current, QStringLiteral("sh"));
  // A failed query also clears the output: "sh" from the previous call must not survive as if it
  // were current.
  fake().answer(45, 0);
  EXPECT_FALSE(manager->getCurrentIDC(&current));
  EXPECT_TRUE(current.isNull());
}

TEST_F(BridgeTest, UserLookUpsConvertAtOnce) {
  EXPECT_EQ(manager->getUserInfoByID(7), nullptr);
  EXPECT_EQ(manager->GetMyUserInfo(), nullptr);
  connect();
  // The magnitude is 2^53 + 1, which a double cannot hold; a detour through floating point would
  // give -9007199254740992. The value also lies outside 32 bits and is negative, so narrowing or
  // loss of sign would show too.
  fake().users[-9007199254740993LL].llUserID = -9007199254740993LL;
  fake().users[-9007199254740993LL].strUserName = "Mo";
  fake().myUser = std::make_unique<UserInfo>();
  fake().myUser->llUserID = 5;
  // Only the ID and name were set, so role 8, type 0 and the empty data are the engine record's
  // defaults carried over.
  EXPECT_EQ(user(manager->getUserInfoByID(-9007199254740993LL)), "-9007199254740993 Mo role 8 type 0 data ");
  EXPECT_EQ(manager->getUserInfoByID(8), nullptr);
  EXPECT_EQ(manager->getMyUserInfo()->userID, 5);
  // This variant hands out the engine's own record, pointer for pointer, whereas getMyUserInfo()
  // above returns a converted one.
  EXPECT_EQ(manager->GetMyUserInfo(), fake().myUser.get());
}

TEST_F(BridgeTest, PrivilegesMakeTheEngineObjectEvenWhenTheTextIsRefused) {
  EXPECT_FALSE(manager->setPrivilegeFromXml(QString()));
  // There was no connect() here, so the refused call itself must have created the engine object.
  // The null text is turned down after that step and never reaches the engine.
  ASSERT_NE(manager->routine(), nullptr);
  EXPECT_TRUE(fake().callTexts().empty());
  fake().answer(176, 1);
  EXPECT_TRUE(manager->setPrivilegeFromXml(QStringLiteral("<globalpriviledge/>")));
  EXPECT_EQ(fake().callTexts(), std::vector<std::string>{"176 InitPrvgFromXml(<globalpriviledge/>)"});
}

}  // namespace
}  // namespace bridge_test
