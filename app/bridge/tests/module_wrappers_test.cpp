// Every module wrapper through the fake engine: its slot with its arguments, the engine's
// answer passed back, and no call at all (false, 0 or null) without an engine object.
#include <QtCore/QRegularExpression>

#include <functional>

#include "app/bridge/tests/module_recorders.h"

namespace bridge_test {
namespace {

TEST_F(BridgeTest, EveryModuleWrapperCallsItsSlotAndAnswersTheEnginesAnswerOrNothingWithoutEngine) {
  static CVoteGroup group;
  static const std::list<CVoteResultItem> answers(2);
  static const std::list<std::pair<int, std::string>> items = {{1, "A"}, {2, "B"}};
  static std::string title = "t", full = "f", ani = "a", comment = "c", data = "d";
  RtAnnoBase* anno = reinterpret_cast<RtAnnoBase*>(&group);
  const std::vector<WrapperCase> cases = {
      {"93 AudioOpenMic()", [](QVMeetingManager& m) { return m.AudioOpenMic(); }},
      {"94 AudioCloseMic()", [](QVMeetingManager& m) { return m.AudioCloseMic(); }},
      {"95 AudioOpenSpeaker()", [](QVMeetingManager& m) { return m.AudioOpenSpeaker(); }},
      {"96 AudioCloseSpeaker()", [](QVMeetingManager& m) { return m.AudioCloseSpeaker(); }},
      {"97 AudioMuteMic(1)", [](QVMeetingManager& m) { return m.AudioMuteMic(true); }},
      {"98 AudioIsMicMute()", [](QVMeetingManager& m) { return m.AudioIsMicMute(); }},
      {"99 AudioMuteSpeaker(0)", [](QVMeetingManager& m) { return m.AudioMuteSpeaker(false); }},
      {"100 AudioIsSpeakerMute()", [](QVMeetingManager& m) { return m.AudioIsSpeakerMute(); }},
      {"101 AudioGetMicVolume()", [](QVMeetingManager& m) { return m.AudioGetMicVolume(); }},
      {"102 AudioSetMicVolume(65535)", [](QVMeetingManager& m) { return m.AudioSetMicVolume(65535); }},
      {"103 AudioGetSpeakerVolume()", [](QVMeetingManager& m) { return m.AudioGetSpeakerVolume(); }},
      {"104 AudioSetSpeakerVolume(7)", [](QVMeetingManager& m) { return m.AudioSetSpeakerVolume(7); }},
      {"105 AudioStreamPlay(http://s, mp3, 1, /tmp/c)",
       [](QVMeetingManager& m) { return m.AudioStreamPlay("http://s", "mp3", true, "/tmp/c"); }},
      {"106 AudioStreamStop()", [](QVMeetingManager& m) { return m.AudioStreamStop(); }},
      {"134 VideoOpenCamera()", [](QVMeetingManager& m) { return m.VideoOpenCamera(); }},
      {"135 VideoCloseCamera()", [](QVMeetingManager& m) { return m.VideoCloseCamera(); }},
      {"136 VideoDisplayVideo(9007199254740993)",
       [](QVMeetingManager& m) { return m.VideoDisplayVideo(9007199254740993LL); }},
      {"137 VideoUndisplayVideo(-5)", [](QVMeetingManager& m) { return m.VideoUndisplayVideo(-5); }},
      {"138 VideoActive(7, 1)", [](QVMeetingManager& m) { return m.VideoActive(7, true); }},
      {"139 VideoSetSyncDisplay(1)", [](QVMeetingManager& m) { return m.VideoSetSyncDisplay(true); }},
      {"141 VideoSetParam(7, 640, 480, 15, 3)", [](QVMeetingManager& m) { return m.VideoSetParam(7, 640, 480, 15, 3); }},
      {"90 ChatEnable(0, 0)", [](QVMeetingManager& m) { return m.ChatEnable(0, false); }},
      {"71 DocRemoteOpen(/tmp/a.ppt, )", [](QVMeetingManager& m) { return m.DocRemoteOpen("/tmp/a.ppt"); }},
      {"73 DocNewWhiteboard(wb, 1)", [](QVMeetingManager& m) { return m.DocNewWhiteboard("wb", true); }},
      {"77 DocClose(4000000000, 0)", [](QVMeetingManager& m) { return m.DocClose(4000000000u); }},
      {"77 DocClose(3, 1)", [](QVMeetingManager& m) { return m.DocClose(3, true); }},
      {"74 DocGotoPage(3, 4, 1)", [](QVMeetingManager& m) { return m.DocGotoPage(3, 4, true); }},
      {"75 DocGotoAnimation(3, 4, -1, 0)", [](QVMeetingManager& m) { return m.DocGotoAnimation(3, 4, -1, false); }},
      {"76 DocSaveToServer(3)", [](QVMeetingManager& m) { return m.DocSaveToServer(3); }},
      {"78 DocAddAnnotation(3, 4, ptr)", [=](QVMeetingManager& m) { return m.DocAddAnnotation(3, 4, anno); }},
      {"80 DocRemoveAnnotation(3, 4, ptr)", [=](QVMeetingManager& m) { return m.DocRemoveAnnotation(3, 4, anno); }},
      {"81 DocRemoveAllAnnotation(3, 4)", [](QVMeetingManager& m) { return m.DocRemoveAllAnnotation(3, 4); }},
      {"82 DocTranslateBegin(3)", [](QVMeetingManager& m) { return m.DocTranslateBegin(3); }},
      {"83 DocTranslataData(3, 1, 800, 600, 24, t, f, a, c, d)",
       [](QVMeetingManager& m) {
         return m.DocTranslataData(3, 1, 800, 600, 24, &title, &full, &ani, &comment, &data);
       }},
      {"84 DocTranslateEnd(3, 1)", [](QVMeetingManager& m) { return m.DocTranslateEnd(3, true); }},
      {"150 AsBegin(0)", [](QVMeetingManager& m) { return m.AsBegin(); }},
      {"150 AsBegin(1)", [](QVMeetingManager& m) { return m.AsBegin(true); }},
      {"151 AsEnd()", [](QVMeetingManager& m) { return m.AsEnd(); }},
      {"157 QaAddQuestion(why?)", [](QVMeetingManager& m) { return m.QaAddQuestion("why?"); }},
      {"162 QaAddAnswer(q1, so)", [](QVMeetingManager& m) { return m.QaAddAnswer("q1", "so"); }},
      {"163 QaPublish(q1, 0)", [](QVMeetingManager& m) { return m.QaPublish("q1", false); }},
      {"164 QaPush2Panelist(q1)", [](QVMeetingManager& m) { return m.QaPush2Panelist("q1"); }},
      {"165 QaAssign2Panelist(q1, -9)", [](QVMeetingManager& m) { return m.QaAssign2Panelist("q1", -9); }},
      {"166 QaSetReplyByVoice(q1, 1)", [](QVMeetingManager& m) { return m.QaSetReplyByVoice("q1", true); }},
      {"167 QaNowReplyingByVoice(q1, 0)", [](QVMeetingManager& m) { return m.QaNowReplyingByVoice("q1", false); }},
      {"168 QaNowReplyingByText(q1, 4000000000)",
       [](QVMeetingManager& m) { return m.QaNowReplyingByText("q1", 4000000000u); }},
      {"169 QaSetState(1, 0, 1)", [](QVMeetingManager& m) { return m.QaSetState(true, false, true); }},
      {"117 VoteAdd(ptr)", [](QVMeetingManager& m) { return m.VoteAdd(&group); }},
      {"118 VoteDel(v1)", [](QVMeetingManager& m) { return m.VoteDel("v1"); }},
      {"119 VotePublish(v1, 1)", [](QVMeetingManager& m) { return m.VotePublish("v1", true); }},
      {"120 VotePublishResult(v1)", [](QVMeetingManager& m) { return m.VotePublishResult("v1"); }},
      {"121 VoteSubmit(v1, [2])", [](QVMeetingManager& m) { return m.VoteSubmit("v1", answers); }},
      {"122 VoteDeadline(v1)", [](QVMeetingManager& m) { return m.VoteDeadline("v1"); }},
      {"123 VoteAddThirdUrl(http://u)", [](QVMeetingManager& m) { return m.VoteAddThirdUrl("http://u"); }},
      {"124 VoteImport(<module/>)", [](QVMeetingManager& m) { return m.VoteImport("<module/>"); }},
      {"127 CardPublish(2, [2], 30)", [](QVMeetingManager& m) { return m.CardPublish(2, items, 30); }},
      {"128 CardPublishResult([0])", [](QVMeetingManager& m) { return m.CardPublishResult({}); }},
      {"129 CardSubmit([3])", [](QVMeetingManager& m) { return m.CardSubmit({1, 2, 3}); }},
      {"130 CardEnd()", [](QVMeetingManager& m) { return m.CardEnd(); }},
      {"109 LodStart(m1, 4000000000, -1)", [](QVMeetingManager& m) { return m.LodStart("m1", 4000000000u, -1); }},
      {"110 LodSkip(m1, 5)", [](QVMeetingManager& m) { return m.LodSkip("m1", 5); }},
      {"111 LodStop(m1)", [](QVMeetingManager& m) { return m.LodStop("m1"); }},
      {"112 LodPause(m1)", [](QVMeetingManager& m) { return m.LodPause("m1"); }},
      {"113 LodAdd(song, /tmp/s.mp3)", [](QVMeetingManager& m) { return m.LodAdd("song", "/tmp/s.mp3"); }},
      {"114 LodRemove(m1)", [](QVMeetingManager& m) { return m.LodRemove("m1"); }},
      {"146 FtUploadFile(/tmp/f)", [](QVMeetingManager& m) { return m.FtUploadFile("/tmp/f"); }},
      // Cancelling an upload is its own engine operation, not a removal.
      {"148 FtCancelUpload(5)", [](QVMeetingManager& m) { return m.FtCancelUpload(5); }},
      {"145 FtDownloadFile(5, /tmp/d)", [](QVMeetingManager& m) { return m.FtDownloadFile(5, "/tmp/d"); }},
      {"147 FtCancelDownload(5)", [](QVMeetingManager& m) { return m.FtCancelDownload(5); }},
      {"149 FtRemoveFile(5)", [](QVMeetingManager& m) { return m.FtRemoveFile(5); }},
  };
  checkWrappers(cases);
}

TEST_F(BridgeTest, WrappersThatReadOrAnswerOnTheirOwnPassTheEnginesValues) {
  int w = -1, h = -1, fps = -1, q = -1;
  bool wide = true;
  std::string exported = "kept";
  EXPECT_FALSE(manager->VideoGetParam(7, &w, &h, &fps, &q));
  EXPECT_FALSE(manager->LodGetPlayParam(&w, &h, &fps, &wide));
  EXPECT_FALSE(manager->LodSetPlayParam(0, 0, 0, false));
  EXPECT_FALSE(manager->AsForceKey());
  EXPECT_FALSE(manager->VoteExport(&exported));
  EXPECT_EQ(manager->DocOpen("/tmp/a"), nullptr);
  EXPECT_EQ(manager->DocGetCurrentDoc(), nullptr);
  EXPECT_EQ(std::vector<int>({w, h, fps, q}), std::vector<int>({-1, -1, -1, -1}));  // untouched
  EXPECT_TRUE(wide);
  EXPECT_EQ(exported, "kept");
  EXPECT_EQ(engine.instancesMade, 0);

  connect();
  // The play parameters and the key frame answer true whatever the engine says.
  fake().lodPlayParam[0] = 640;
  fake().lodPlayParam[3] = 0;
  EXPECT_TRUE(manager->LodGetPlayParam(&w, &h, &fps, &wide));
  EXPECT_EQ(std::vector<int>({w, h, fps}), std::vector<int>({640, 240, 15}));
  EXPECT_FALSE(wide);
  EXPECT_TRUE(manager->LodSetPlayParam(0, 480, 25, true));
  EXPECT_TRUE(manager->AsForceKey());
  fake().videoParam[0] = 1280;
  fake().videoParam[3] = 4;
  EXPECT_FALSE(manager->VideoGetParam(7, &w, &h, &fps, &q));
  fake().answer(142, 1);
  EXPECT_TRUE(manager->VideoGetParam(7, &w, &h, &fps, &q));
  EXPECT_EQ(std::vector<int>({w, q}), std::vector<int>({1280, 4}));
  fake().exportedVotes = "<module name=\"vote\"/>";
  fake().answer(126, 1);
  EXPECT_TRUE(manager->VoteExport(&exported));
  EXPECT_EQ(exported, "<module name=\"vote\"/>");
  RtDocument* doc = reinterpret_cast<RtDocument*>(&exported);
  fake().openedDocument = doc;
  fake().currentDocument = doc;
  EXPECT_EQ(manager->DocOpen("/tmp/a"), doc);
  EXPECT_EQ(manager->DocGetCurrentDoc(), doc);
  EXPECT_EQ(fake().callTexts(),
            (std::vector<std::string>{"115 LodGetPlayParam(-1, -1, -1, 1)", "116 LodSetPlayParam(0, 480, 25, 1)",
                                      "152 AsForceKey()", "142 VideoGetParam(7, 640, 240, 15, -1)",
                                      "142 VideoGetParam(7, 640, 240, 15, -1)", "126 VoteExport(kept)",
                                      "69 DocOpen(/tmp/a)", "85 DocGetCurrentDoc()"}));
}

TEST_F(BridgeTest, EachSentChatMessageCarriesAFreshMessageID) {
  EXPECT_FALSE(manager->ChatWithPublic("hi", "<span>hi</span>"));
  connect();
  fake().answer(87, 1);
  fake().answer(88, 1);
  fake().answer(89, 1);
  EXPECT_TRUE(manager->ChatWithPublic("hi", "<span>hi</span>"));
  EXPECT_TRUE(manager->ChatWithPublic("hi", "<span>hi</span>"));
  EXPECT_TRUE(manager->ChatWithPanelist("p", ""));
  EXPECT_TRUE(manager->ChatWithPersion("d", "r", -7));
  const std::vector<std::string> calls = fake().callTexts();
  ASSERT_EQ(calls.size(), 4u);
  const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\)$"));
  const std::vector<std::string> heads = {"89 ChatWithPublic(hi, <span>hi</span>, ", "89 ChatWithPublic(hi, <span>hi</span>, ",
                                          "88 ChatWithPanelist(p, , ", "87 ChatWithPersion(d, r, -7, "};
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(calls[i]);
    ASSERT_EQ(calls[i].rfind(heads[i], 0), 0u);
    EXPECT_TRUE(uuid.match(QString::fromStdString(calls[i].substr(heads[i].size()))).hasMatch());
  }
  EXPECT_NE(calls[0].substr(heads[0].size()), calls[1].substr(heads[1].size()));
}

}  // namespace
}  // namespace bridge_test
