// The meeting configuration document: what the configuration of the join and a later
// broadcast set, push and hand to the modules; overrides; bounds; masked logs; URL parameters.
#include <gtest/gtest.h>

#include "engine/sdk/config.h"
#include "engine/sdk/tests/sdk_test_support.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

class FakeModules : public IAsFeatureSink,
                    public IFtFeatureSink,
                    public ILodFeatureSink,
                    public IVideoLogoSink {
 public:
  void SetFeature(const AsFeature& f) override { as.push_back(f); }
  void AsLogoNotity(const std::string& image) override { asLogos.push_back(image); }
  void SetFeature(const FtFeature& f) override { ft.push_back(f); }
  void SetFeature(const LodFeature& f) override { lod.push_back(f); }
  void VideoLogoNotity(const std::string& image) override { videoLogos.push_back(image); }
  std::vector<AsFeature> as;
  std::vector<FtFeature> ft;
  std::vector<LodFeature> lod;
  std::vector<std::string> asLogos, videoLogos;
};

class ConfigDocumentTest : public ::testing::Test {
 protected:
  ConfigDocumentTest() {
    config.SetAsSink(&modules);
    config.SetFtSink(&modules);
    config.SetLodSink(&modules);
    config.SetVideoLogoSink(&modules);
  }
  RecordingChannel channel;
  FakeModules modules;
  Config config;
};

const char* const kJoinConf =
    "<conf enablefakeuser=\"true\" defaultPushWebUsercount=\"TRUE\" usernotify=\"false\">"
    "<name>Physics 101</name><hostpassword>s3cret-host</hostpassword>"
    "<time begin=\"100\" end=\"200\" endAlertTimes=\"3\"/>"
    "<enableQa>1</enableQa><enableTest>x</enableTest><scene>7</scene>"
    "<meeting><number>8800</number><password>room-pass</password><url>https://play.example/m</url></meeting>"
    "<ipad enable=\"true\" delay=\"12\"/>"
    "<doc enable=\"TRUE\" maxcount=\"5\" preview=\"TRUE\"><record "
    "id=\"d1\">one</record><record>two</record></doc>"
    "<audio enable=\"true\" codec=\"3\"/>"
    "<video enable=\"true\" maxcount=\"6\" autofps=\"257\" maxfps=\"15\" maxsize=\"40\">"
    "<logo width=\"10\" height=\"20\"></logo></video>"
    "<qa enable=\"true\" mininterval=\"9\"><pushUrl>https://qa.example/push</pushUrl></qa>"
    "<vote enable=\"True\"><record>t1</record><record>t2</record></vote>"
    "<record enable=\"true\" automode=\"2\"><stopAction enable=\"true\">close</stopAction></record>"
    "<broadcast enable=\"true\" longDelay=\"30\" automode=\"1\"><textcast immediate=\"true\"/></broadcast>"
    "<telmeeting><number>400</number></telmeeting>"
    "<globalpriviledge><priviledge id=\"a\" bit=\"1\"/></globalpriviledge>"
    "<chat enable=\"true\" disableAttendeePrivate=\"true\"><pushUrl>https://chat.example/p</pushUrl></chat>"
    "<clientCloudTranscoding enable=\"true\"/><lockScreen>2</lockScreen>"
    "<lod enable=\"true\"><record "
    "codecType=\"2\"><url>rtmp://v/1</url><name>Intro</name><desc>d</desc></record></lod>"
    "<phrase><record>hello</record><record>bye</record><record>ok</record></phrase>"
    "<as enable=\"true\" doublestream=\"true\" maxfps=\"8\"/>"
    "<ft enable=\"true\" maxsize=\"1048576.9\" maxcount=\"4\"/>"
    "<leavingAction>https://leave.example/bye</leavingAction>"
    "<hongbao enable=\"true\"><api>https://gift.example</api><praise enable=\"true\"/></hongbao>"
    "<interactapi></interactapi>"
    "<recordingReminding enable=\"true\" recordingReminderInterval=\"300\"/>"
    "</conf>";

TEST_F(ConfigDocumentTest, EmptyConfigurationOfTheJoinAndOfABroadcast) {
  ASSERT_TRUE(config.OnConfigUpdate("<conf/>", 0));
  EXPECT_EQ((std::vector<std::string>{"user.attendee.push#1", "chat.disable.attendee.private#0",
                                      "client.CloudTranscoding=0", "def.lock.scr.config#0"}),
            channel.sink.settings);
  EXPECT_EQ(0, config.m_bChatEnable);
  EXPECT_EQ(0, config.m_bVideoEnable);
  EXPECT_EQ(0, config.m_bAudioEnable);
  channel.sink.settings.clear();
  ASSERT_TRUE(config.OnConfigUpdate("<conf/>", 1));
  EXPECT_TRUE(channel.sink.settings.empty());
  EXPECT_TRUE(modules.as.empty() && modules.ft.empty() && modules.lod.empty());
}

TEST_F(ConfigDocumentTest, TheJoinSetsPushesAndHandsFeaturesToTheModules) {
  config.m_myRoster.m_llUserId = 42;
  config.m_myRoster.m_strUserName = "a b";
  config.m_initParam.strConfId = "9000";
  LogCapture log;
  ASSERT_TRUE(config.OnConfigUpdate(kJoinConf, 0));
  const RecordingRoomEvent& s = channel.sink;
  EXPECT_EQ("1", s.Setting("fake.user.enable"));
  EXPECT_EQ(0, config.defaultPushWebUsercount);  // "TRUE" is not "true" here
  EXPECT_EQ("0", s.Setting("user.attendee.push"));
  EXPECT_EQ("Physics 101", config.m_initParam.strConfName);
  EXPECT_EQ("s3cret-host", s.Setting("host.password"));
  EXPECT_EQ("100", s.Setting("class.join.time"));
  EXPECT_EQ("0", s.Setting("endAlertInterval"));
  EXPECT_EQ("1", s.Setting("qa.enable"));
  EXPECT_EQ("0", s.Setting("vote.enable"));
  EXPECT_EQ(0u, s.Count("lod.enable"));
  EXPECT_EQ("7", s.Setting("client.training.type"));
  EXPECT_EQ("https://play.example/m", s.Setting("url.for.preview.of.webplayer"));
  EXPECT_EQ(1u, config.m_padFlags);
  EXPECT_EQ(12, config.m_padDelay);
  EXPECT_EQ(1, config.m_bDocEnable);
  EXPECT_EQ(0, config.m_bDocPreview);
  EXPECT_EQ((std::map<std::string, std::string>{{"d1", "one"}, {"", "two"}}), config.DocServerSaved);
  EXPECT_EQ("3", s.Setting("save.audio.codec"));
  EXPECT_EQ(640, config.m_videoWidth);
  EXPECT_EQ(480, config.m_videoHeight);
  EXPECT_EQ(1, config.m_bVideoAutoFps);  // low 8 bits of 257
  EXPECT_EQ(6, config.m_videoMaxCount);
  EXPECT_EQ("6", s.Setting("max.video.count"));
  EXPECT_EQ(0, config.m_bVoteEnable);
  EXPECT_EQ((std::list<std::string>{"t1", "t2"}), config.m_voteRecords);
  EXPECT_EQ("2", s.Setting("record.mode"));
  EXPECT_EQ("close", config.m_strStopAction);
  EXPECT_EQ(1, config.m_bBroadcastAutoMode);
  EXPECT_EQ(1, config.m_bTelMeeting);
  EXPECT_EQ("<telmeeting>\n    <number>400</number>\n</telmeeting>\n", config.m_strTelMeetingXml);
  EXPECT_NE(std::string::npos, config.m_strPrivilegeXml.find("<priviledge id=\"a\" bit=\"1\" />"));
  EXPECT_EQ("https://chat.example/p?userid=42&username=a+b&confid=9000", config.m_strChatPushUrl);
  EXPECT_EQ("1", s.Setting("chat.disable.attendee.private"));
  EXPECT_EQ("1", s.Setting("client.CloudTranscoding"));
  EXPECT_EQ("2", s.Setting("def.lock.scr.config"));
  ASSERT_EQ(1u, config.m_lodRecords.size());
  EXPECT_EQ("Intro", config.m_lodRecords.front().strName);
  EXPECT_TRUE(modules.lod.empty());  // the module reads its switches at the join itself
  EXPECT_EQ("hello", s.Setting("phrase.item.0"));
  EXPECT_EQ("ok", s.Setting("phrase.item.2"));
  ASSERT_EQ(1u, modules.as.size());
  EXPECT_EQ(1, modules.as[0].doubleStream);
  EXPECT_EQ(8, modules.as[0].maxFps);
  EXPECT_EQ(15, modules.as[0].compositionFps);
  ASSERT_EQ(1u, modules.ft.size());
  EXPECT_EQ(4, modules.ft[0].maxCount);
  EXPECT_EQ(1048576u, modules.ft[0].maxSize);
  EXPECT_EQ("https://leave.example/bye?userid=42&username=a+b&confid=9000",
            s.Setting("url.popup.before.leaving"));
  EXPECT_EQ("1", s.Setting("praise.enable"));
  EXPECT_EQ("1", s.Setting("hongbao.enable"));
  EXPECT_EQ("https://gift.example", s.Setting("Interact.url"));
  EXPECT_EQ("300", s.Setting("record.remind.interval"));

  // Secrets reach the application, never the log.
  EXPECT_EQ(0u, log.Count("s3cret-host"));
  EXPECT_EQ(0u, log.Count("room-pass"));
  EXPECT_GT(log.Count("Config::OnConfigUpdate: xml="), 0u);
}

TEST_F(ConfigDocumentTest, ABroadcastChangesOnlyWhatIsReadEveryTime) {
  ASSERT_TRUE(config.OnConfigUpdate(kJoinConf, 0));
  channel.sink.settings.clear();
  modules.as.clear();
  ASSERT_TRUE(
      config.OnConfigUpdate("<conf><name>Renamed</name><video maxsize=\"60\"/>"
                            "<relay enable=\"false\"/><as enable=\"true\" autoscale=\"true\">"
                            "<composition enable=\"true\" fps=\"5\"/></as></conf>",
                            1));
  EXPECT_EQ("Physics 101", config.m_initParam.strConfName);
  EXPECT_EQ(640, config.m_videoWidth);
  EXPECT_EQ(0u, channel.sink.Count("training.class.name"));
  EXPECT_EQ(0, config.m_bLodEnable);  // "relay" overrides what "lod" set
  EXPECT_TRUE(config.m_relayRecords.empty());
  ASSERT_EQ(1u, modules.lod.size());
  EXPECT_EQ(1u, modules.lod[0].lods.size());
  EXPECT_EQ(640, modules.lod[0].width);
  EXPECT_EQ(3u, modules.lod[0].codec);
  ASSERT_EQ(1u, modules.as.size());
  EXPECT_EQ(1, modules.as[0].autoScale);
  EXPECT_EQ(5, modules.as[0].compositionFps);
  EXPECT_EQ(1u, config.DocServerSaved.count("d1"));
}

TEST_F(ConfigDocumentTest, TheApplicationsOverridesReplaceTheConfiguration) {
  ExtraInitParam extra;
  extra.enablePhoneSupport = 0;
  extra.autoRecordOnServer = 0;
  extra.videoMaxWidth = 800;
  extra.videoMaxHeight = 600;
  extra.videoMaxFps = 25;
  extra.videoAutoFps = 0;
  extra.fileshareMaxFileQuantity = 70000;  // handed on as a 16-bit count
  extra.fileshareMaxSizePerFile = 99;
  config.SetExtraInitParam(&extra);
  extra.videoMaxWidth = 1;  // the engine holds its own copy
  ASSERT_TRUE(
      config.OnConfigUpdate("<conf><video maxsize=\"45\" maxfps=\"10\" autofps=\"1\"/>"
                            "<record automode=\"1\"/><telmeeting/><ft maxcount=\"3\"/></conf>",
                            0));
  EXPECT_EQ("800", channel.sink.Setting("max.video.width"));
  EXPECT_EQ("600", channel.sink.Setting("max.video.height"));
  EXPECT_EQ("25", channel.sink.Setting("max.video.fps"));
  EXPECT_EQ("0", channel.sink.Setting("auto.video.fps"));
  EXPECT_EQ("0", channel.sink.Setting("record.mode"));
  EXPECT_EQ(0, config.m_bTelMeeting);
  ASSERT_EQ(1u, modules.ft.size());
  EXPECT_EQ(static_cast<uint16_t>(70000), modules.ft[0].maxCount);
  EXPECT_EQ(99u, modules.ft[0].maxSize);
}

TEST_F(ConfigDocumentTest, VideoSizeCodes) {
  const std::pair<const char*, std::pair<int, int>> codes[] = {
      {"20", {320, 240}},  {"30", {352, 288}},   {"40", {640, 480}}, {"50", {720, 576}},
      {"60", {1280, 720}}, {"70", {1920, 1080}}, {"45", {176, 144}}, {"x", {176, 144}},
  };
  for (const auto& [code, size] : codes) {
    config.m_videoWidth = 0;
    ASSERT_TRUE(config.OnConfigUpdate(std::string("<conf><video maxsize=\"") + code + "\"/></conf>", 0));
    EXPECT_EQ(size.first, config.m_videoWidth) << code;
    EXPECT_EQ(size.second, config.m_videoHeight) << code;
  }
}

TEST_F(ConfigDocumentTest, ABadDocumentIsRefusedWholeAndChangesNothing) {
  ASSERT_TRUE(config.OnConfigUpdate(kJoinConf, 0));
  channel.sink.settings.clear();
  std::string deep = "<conf><name>X</name>";
  for (int i = 0; i < 40; ++i) deep += "<a>";
  const std::string bad[] = {
      "<conf><name>X</name><video maxsize=\"60\"",  // cut short
      "<other/>",
      deep,
      "<conf><name>X</name>" + std::string(Config::kLimits.maxBytes, ' ') + "</conf>",
  };
  for (const std::string& text : bad) {
    EXPECT_FALSE(config.OnConfigUpdate(text, 0)) << text.substr(0, 40);
    EXPECT_EQ("Physics 101", config.m_initParam.strConfName);
    EXPECT_EQ(640, config.m_videoWidth);
  }
  EXPECT_TRUE(channel.sink.settings.empty());
}

TEST_F(ConfigDocumentTest, UrlParametersAreEncoded) {
  config.m_myRoster.m_llUserId = 42;
  struct Case {
    std::string url, name, confId, out;
  } cases[] = {
      {"https://x.example/p", "a b", "9000", "https://x.example/p?userid=42&username=a+b&confid=9000"},
      {"https://x.example/p?k=1", "a~b.c_d-e", "9000",
       "https://x.example/p?k=1&userid=42&username=a~b.c_d-e&confid=9000"},
      {"u", "\xE6", "9000", "u?userid=42&username=%E6&confid=9000"},
      {"u", "n", "90&x=1 #", "u?userid=42&username=n&confid=90%26x%3D1+%23"},
      {"", "n", "c", ""},
  };
  for (const Case& c : cases) {
    config.m_myRoster.m_strUserName = c.name;
    config.m_initParam.strConfId = c.confId;
    EXPECT_EQ(c.out, config.MakeUrlParam(c.url));
  }
}

}  // namespace
