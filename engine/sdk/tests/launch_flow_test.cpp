// The whole launch against the fixed-answer portal of the site stub (tools/site_stub) on free loopback
// ports: the launch code, the event-parameter request (the portal checks its body), the launch
// INI over HTTP and HTTPS (test authority), the version check, the settings push and OnInit;
// the upgrade notice; a silent portal on the fake clock; the configuration's own downloads;
// what the log of a launch holds of the launch code and of the launch's passwords.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "corvane_source_dir.h"
#include "engine/base/util_api.h"
#include "engine/http/tests/http_peers.h"
#include "engine/http/tests/http_test_sink.h"
#include "engine/http/tls_context.h"
#include "engine/include/room_event.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/include/corvane.h"
#include "engine/sdk/launch_code.h"
#include "engine/sdk/singleton.h"
#include "engine/sdk/tests/sdk_test_support.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/spin_until.h"

using namespace corvane_test;

namespace {

std::string HexOf(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Base64(const std::string& text) {
  std::string out;
  CUtilAPI::Base64Encoder(reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()), out);
  return out;
}

std::string PortalScript() {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/tools/site_stub/site_stub.py");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* const kRequest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><getEventParam os=\"Mac\"><eventId>E&amp;7</eventId>"
    "<userId>5000000000</userId><siteId>42</siteId></getEventParam>";
const char* const kLaunchParams =
    "ConfID=9000\nConfName=Physics\nGlobalUserID=5000000000\nOwnerSiteID=42\nUserName=Kim\nUserRole=8\n"
    "ALBAddress=alb.example:80\nALBAddress2=alb2.example:80\n[IDC]\ncount=1\nid1=bj\nname1=Beijing\n";

class LaunchFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    REQUIRE_PEER("openssl");
    CThreadManager::Instance();
    ASSERT_TRUE(certs.Make(dir.Path()));
    CTlsContext::SetCaFile(certs.caFile);
    routine = static_cast<IRoutine*>(RoutineInstance(nullptr));
    facade = Singleton<CorvaneImpl>::existing();
    room.textAnswers["app.version"] = "4.6.2";
    routine->SetRoomEvent(&room);
  }
  void TearDown() override {
    // The portal goes first, so the engine sees its connections end; then the facade, whose
    // dropped connections are deleted on the network thread.
    portal.Stop();
    Settle();
    if (routine) {
      routine->SetRoomEvent(nullptr);
      RoutineRelease();
    }
    // Some of them go on a timer: let the clock run for it.
    for (int i = 0; i < 30; ++i) {
      clock.AdvanceMs(100);
      Settle();
    }
    CTlsContext::SetCaFile("");
  }

  // Writes the portal's files and starts it; the reply names the INI over scheme ("@HTTP@" or
  // "@HTTPS@").
  void StartPortal(const std::string& reply, const std::string& ini) {
    ASSERT_TRUE(dir.Write("expected", kRequest));
    ASSERT_TRUE(dir.Write("reply", reply));
    ASSERT_TRUE(dir.Write("launch.ini", ini));
    ASSERT_NE(0, StartPythonPeer(portal, PortalScript(),
                                 {dir.Path(), dir.Path() + "/good.pem", dir.Path() + "/good.key"}));
    httpPort = portal.Port();
    const std::string tls = portal.ReadLine();
    ASSERT_EQ(0u, tls.rfind("tls=", 0));
    httpsPort = static_cast<uint16_t>(atoi(tls.c_str() + 4));
  }
  std::string Reply(const std::string& base, bool withParam = true) const {
    return "<getEventParamResponse><result>ok</result>" +
           (withParam ? "<param>" + Base64(kLaunchParams) + "</param>" : std::string()) + "<iniUrl>" + base +
           "/files/launch.ini</iniUrl></getEventParamResponse>";
  }
  std::string LaunchCode(const std::string& api) const {
    return HexOf("api=" + api +
               "\nevtID=E&7\nuserID=5000000000\nsiteID=42\nupdateRoot=u\nproductName=p\n"
               "productLang=zh\n");
  }
  // Pumps the main thread with the clock moving stepMs per round until done holds.
  bool Pump(const std::function<bool()>& done, int64_t stepMs = 0) {
    return corvane_test::PumpMainUntil(corvane_test::kSpinDeadline, done, [&] {
      usleep(1000);
      if (stepMs) clock.AdvanceMs(stepMs);
    });
  }
  bool Ended() const { return !room.events.empty(); }

  FakeClock clock;
  TempDir dir;
  TestCertificates certs;
  LoopbackPeer portal;
  uint16_t httpPort = 0, httpsPort = 0;
  IRoutine* routine = nullptr;
  CorvaneImpl* facade = nullptr;
  RecordingRoomEvent room;
};

TEST_F(LaunchFlowTest, LaunchCodeToOnInitOverHttpsAndHttp) {
  StartPortal(Reply("@HTTPS@"), "[osx]\nVersionRange=4.6.0.0,4.6.9.9\nFile1=https://up.example/p.zip\n");
  for (const std::string scheme : {"https", "http"}) {
    room.settings.clear();
    room.events.clear();
    const uint16_t port = scheme == "https" ? httpsPort : httpPort;
    ASSERT_TRUE(routine->Init(LaunchCode(scheme + "://127.0.0.1:" + std::to_string(port) + "/portal")));
    // Decoding pushes three settings at once.
    EXPECT_EQ(
        (std::vector<std::string>{"site.id#42", "training.class.id=E&7", "training.user.my.id=5000000000"}),
        room.settings);
    ASSERT_TRUE(Pump([&] { return Ended(); })) << scheme;
    EXPECT_EQ("portal ok", portal.ReadLine()) << scheme;
    EXPECT_EQ("get launch.ini", portal.ReadLine()) << scheme;
    EXPECT_EQ((std::vector<std::string>{"OnInit(1)"}), room.events) << scheme;
    EXPECT_EQ("Physics", room.Setting("training.class.name"));
    EXPECT_EQ("alb2.example:80", room.Setting("alb.address.2"));
    std::vector<IDCInfo> idcs;
    routine->RoomIDCGetList(idcs);
    ASSERT_EQ(1u, idcs.size());
    EXPECT_EQ("Beijing", idcs[0].strName);
  }
}

TEST_F(LaunchFlowTest, VersionOutsideTheRangeAsksForTheUpdate) {
  StartPortal(Reply("@HTTP@"), "[osx]\nVersionRange=4.7,4.9\nFile1=https://up.example/p.zip\n");
  ASSERT_TRUE(routine->Init(LaunchCode("http://127.0.0.1:" + std::to_string(httpPort) + "/portal")));
  ASSERT_TRUE(Pump([&] { return Ended(); }));
  EXPECT_EQ((std::vector<std::string>{"OnUpgradeNotify(https://up.example/p.zip)"}), room.events);
  EXPECT_EQ(0u, room.Count("training.class.name"));
  // The range that asked goes with the request.
  EXPECT_EQ("4.7,4.9", room.Setting("update.version.range"));
  // The update of that address was refused: the launch goes on; another address is asked for.
  for (const std::string refused : {"https://up.example/p.zip", "https://up.example/other.zip"}) {
    room.events.clear();
    room.textAnswers["update.refused"] = refused;
    ASSERT_TRUE(routine->Init(LaunchCode("http://127.0.0.1:" + std::to_string(httpPort) + "/portal")));
    ASSERT_TRUE(Pump([&] { return Ended(); })) << refused;
    const std::string ended = refused == "https://up.example/p.zip" ? "OnInit(1)" : "OnUpgradeNotify(https://up.example/p.zip)";
    EXPECT_EQ((std::vector<std::string>{ended}), room.events) << refused;
  }
}

TEST_F(LaunchFlowTest, AnUpdateOfferedOverPlainHttpIsDropped) {
  StartPortal(Reply("@HTTP@"), "[OSX]\nversionrange=4.7,4.9\nFile1=http://up.example/p.zip\n");
  ASSERT_TRUE(routine->Init(LaunchCode("http://127.0.0.1:" + std::to_string(httpPort) + "/portal")));
  ASSERT_TRUE(Pump([&] { return Ended(); }));
  EXPECT_EQ((std::vector<std::string>{"OnInit(0)"}), room.events);
  // The application can tell the user why.
  EXPECT_EQ(kLaunchFailedUpdateNotHttps, room.Setting("launch.failed"));
}

TEST_F(LaunchFlowTest, WithoutARangeOrAVersionTheLaunchSaysSo) {
  StartPortal(Reply("@HTTP@"), "[osx]\nFile1=https://up.example/p.zip\n");
  ASSERT_TRUE(routine->InitWithParam("http://127.0.0.1:" + std::to_string(httpPort) + "/portal", 42, "E&7",
                                     5000000000LL));
  ASSERT_TRUE(Pump([&] { return Ended(); }));
  EXPECT_EQ((std::vector<std::string>{"OnInit(1)"}), room.events);  // no range: no check
  EXPECT_TRUE(room.settings.size() > 3);

  room.events.clear();
  room.textAnswers.clear();
  ASSERT_TRUE(routine->InitWithParam("http://127.0.0.1:" + std::to_string(httpPort) + "/portal", 42, "E&7",
                                     5000000000LL));
  ASSERT_TRUE(Pump([&] { return Ended(); }));
  EXPECT_EQ("WebLaunchParser::OnDownloadResult: application's current version not set!",
            room.Setting("launch.failed"));
}

TEST_F(LaunchFlowTest, ThePortalsReasonReachesTheApplication) {
  StartPortal(
      "<getEventParamResponse><result>fail</result><reason>meeting over</reason></getEventParamResponse>",
      "");
  ASSERT_TRUE(routine->Init(LaunchCode("http://127.0.0.1:" + std::to_string(httpPort) + "/portal")));
  ASSERT_TRUE(Pump([&] { return Ended(); }));
  EXPECT_EQ((std::vector<std::string>{"OnInit(0)"}), room.events);
  EXPECT_EQ("meeting over", room.Setting("launch.failed"));
}

TEST_F(LaunchFlowTest, AReplyWithoutParametersDoesNotReuseTheLastLaunchs) {
  StartPortal(Reply("@HTTP@"), "");
  const std::string code = LaunchCode("http://127.0.0.1:" + std::to_string(httpPort) + "/portal");
  ASSERT_TRUE(routine->Init(code));
  ASSERT_TRUE(Pump([&] { return Ended(); }));
  EXPECT_EQ("9000", room.Setting("training.class.id"));
  ASSERT_TRUE(dir.Write("reply", Reply("@HTTP@", false)));
  room.settings.clear();
  room.events.clear();
  ASSERT_TRUE(routine->Init(code));
  ASSERT_TRUE(Pump([&] { return Ended(); }));
  EXPECT_EQ((std::vector<std::string>{"OnInit(1)"}), room.events);
  EXPECT_EQ("", room.Setting("training.class.name"));
  EXPECT_EQ("", Singleton<Config>::instance()->m_initParam.strConfId);
}

TEST_F(LaunchFlowTest, ASilentPortalEndsTheLaunchAtTheTimeLimit) {
  StartPortal("", "");
  ASSERT_TRUE(routine->Init(LaunchCode("http://127.0.0.1:" + std::to_string(httpPort) + "/silent")));
  // The barrier: the portal has the request and will never answer.
  std::string line;
  ASSERT_TRUE(Pump([&] { return !(line = portal.ReadLine(1)).empty(); }));
  EXPECT_EQ("silent", line);
  clock.AdvanceMs((WebLaunchParser::kReplyLimitSeconds - 1) * 1000);
  for (int i = 0; i < 50; ++i) HeartBeat();
  EXPECT_TRUE(room.events.empty());
  clock.AdvanceMs(1000);
  ASSERT_TRUE(Pump([&] { return Ended(); }));
  EXPECT_EQ((std::vector<std::string>{"OnInit(0)"}), room.events);
  EXPECT_EQ("Error!", room.Setting("launch.failed"));
  // Nothing is sent again once the launch has failed.
  clock.AdvanceMs(120000);
  for (int i = 0; i < 200; ++i) HeartBeat();
  EXPECT_EQ("", portal.ReadLine(200));
  EXPECT_EQ(1u, room.events.size());
}

class LogoModules : public IAsFeatureSink, public IVideoLogoSink {
 public:
  void SetFeature(const AsFeature&) override {}
  void AsLogoNotity(const std::string& image) override { asLogos.push_back(image); }
  void VideoLogoNotity(const std::string& image) override { videoLogos.push_back(image); }
  std::vector<std::string> asLogos, videoLogos;
};

TEST_F(LaunchFlowTest, TheConfigurationFetchesItsListsAndTheLogoOnce) {
  StartPortal("", "");
  ASSERT_TRUE(dir.Write("music.json", "[\"song\"]"));
  ASSERT_TRUE(dir.Write("logo.png", "\x89PNG-logo"));
  ASSERT_TRUE(dir.Write("urls.json", "{\"fav\":[]}"));
  Config* config = Singleton<Config>::instance();
  LogoModules modules;
  config->SetAsSink(&modules);
  config->SetVideoLogoSink(&modules);
  const std::string base = "https://127.0.0.1:" + std::to_string(httpsPort) + "/files/";
  ASSERT_TRUE(config->OnConfigUpdate(
      "<conf><music enable=\"true\"><mediaUrl>" + base + "music.json</mediaUrl></music><video><logo>" + base +
          "logo.png</logo></video><cobrowse><urllistapi>" + base + "urls.json</urllistapi></cobrowse></conf>",
      0));
  ASSERT_TRUE(Pump([&] {
    return room.Count("music.list.json") && room.Count("json.of.cobrowse.fav.urls") &&
           !modules.asLogos.empty();
  }));
  EXPECT_EQ("[\"song\"]", room.Setting("music.list.json"));
  EXPECT_EQ("{\"fav\":[]}", config->m_strCobrowseUrls);
  EXPECT_EQ((std::vector<std::string>{"\x89PNG-logo"}), modules.videoLogos);
  // A later configuration naming another logo gets the stored image, nothing is fetched.
  ASSERT_TRUE(config->OnConfigUpdate("<conf><video><logo>" + base + "other.png</logo></video></conf>", 0));
  EXPECT_EQ(2u, modules.videoLogos.size());
  EXPECT_EQ(2u, modules.asLogos.size());
  // A failed download pushes nothing.
  room.settings.clear();
  ASSERT_TRUE(
      config->OnConfigUpdate("<conf><music><mediaUrl>" + base + "missing.json</mediaUrl></music></conf>", 1));
  // The barrier: one download object fetches one address after another, so the list that
  // arrives next proves the failed download has ended. The waiting one starts on a timer.
  ASSERT_TRUE(dir.Write("music2.json", "[\"next\"]"));
  ASSERT_TRUE(
      config->OnConfigUpdate("<conf><music><mediaUrl>" + base + "music2.json</mediaUrl></music></conf>", 1));
  ASSERT_TRUE(Pump([&] { return room.Count("music.list.json") > 0; }, 50));
  EXPECT_EQ(1u, room.Count("music.list.json"));
  EXPECT_EQ("[\"next\"]", room.Setting("music.list.json"));
  config->SetAsSink(nullptr);
  config->SetVideoLogoSink(nullptr);
}

// The launch code carries the user's encrypted code: the log of a whole launch names the keys
// it found and holds none of the values (the HTTP client names the address it connects to, the
// decoder does not); a malformed code is logged by its length only.
TEST_F(LaunchFlowTest, TheLogOfALaunchNamesTheCodesKeysAndHoldsNoneOfItsValues) {
  StartPortal(Reply("@HTTP@"), "[osx]\nVersionRange=4.6.0.0,4.6.9.9\nFile1=https://up.example/p.zip\n");
  const std::string api = "http://127.0.0.1:" + std::to_string(httpPort) + "/portal";
  const std::vector<std::string> values = {
      "Evt-Qx7", "Usr-Kp3-enc", "Site-Wz9", "https://upd-Rv4.example/", "Prod-Name-Jm2", "lang-Ty8"};
  std::string expected;
  ASSERT_TRUE(BuildEventParamRequest(values[0], values[1], values[2], expected));
  ASSERT_TRUE(dir.Write("expected", expected));
  const std::string lines = "api=" + api + "\nevtID=" + values[0] + "\nuserID=" + values[1] +
                            "\nsiteID=" + values[2] + "\nupdateRoot=" + values[3] +
                            "\nproductName=" + values[4] + "\nproductLang=" + values[5] + "\n";
  {
    LogCapture log;
    ASSERT_TRUE(routine->Init(HexOf(lines)));
    ASSERT_TRUE(Pump([&] { return Ended(); }));
    Settle();
    EXPECT_EQ("portal ok", portal.ReadLine());
    EXPECT_EQ((std::vector<std::string>{"OnInit(1)"}), room.events);
    const std::string text = log.Text();
    for (const std::string& value : values) EXPECT_EQ(std::string::npos, text.find(value)) << value;
    const std::vector<std::string> found = log.Matching("ParseWithLaunchCode: found");
    ASSERT_EQ(1u, found.size()) << text;
    for (const char* key : {"api", "evtID", "userID", "siteID", "updateRoot", "productName", "productLang"})
      EXPECT_NE(std::string::npos, found[0].find(key)) << key;
    for (const std::string& record : log.Matching("WebLaunchParser"))
      EXPECT_EQ(std::string::npos, record.find(api)) << record;
  }
  // The last line lacks its line feed: the code is malformed, the log says how long it was.
  room.events.clear();
  LogCapture log;
  const std::string malformed = HexOf(lines.substr(0, lines.size() - 1));
  EXPECT_FALSE(routine->Init(malformed));
  EXPECT_TRUE(room.events.empty());
  const std::string text = log.Text();
  EXPECT_EQ(1u, log.Count("malformed launch code, length=" + std::to_string(malformed.size()))) << text;
  EXPECT_EQ(0u, log.Count("ParseWithLaunchCode: found"));
  for (const std::string& value : values) EXPECT_EQ(std::string::npos, text.find(value)) << value;
}

// The passwords of a launch (in the launch INI, in the portal's parameter INI, in the direct
// launch INI and in the configuration that pushes "host.password") reach Config and the
// application, never the log.
TEST_F(LaunchFlowTest, ThePasswordsOfALaunchNeverReachTheLog) {
  const std::vector<std::string> secrets = {"Conf-Pw-Ah3",     "Host-Pw-Bk5",   "Ini-Pw-Cm7",
                                            "Ini-Host-Pw-Dn9", "Direct-Pw-Ep2", "Conf-Host-Pw-Fq4",
                                            "Meet-Pw-Gr6"};
  const std::string withPasswords =
      "ConfPassword=" + secrets[0] + "\nHostPassword=" + secrets[1] + "\n" + kLaunchParams;
  const std::string reply = "<getEventParamResponse><result>ok</result><param>" + Base64(withPasswords) +
                            "</param><iniUrl>@HTTP@/files/launch.ini</iniUrl></getEventParamResponse>";
  StartPortal(reply, "[osx]\nVersionRange=4.6.0.0,4.6.9.9\nFile1=https://up.example/p.zip\nConfPassword=" +
                         secrets[2] + "\nHostPassword=" + secrets[3] + "\n");
  Config* config = Singleton<Config>::instance();
  LogCapture log;
  ASSERT_TRUE(routine->Init(LaunchCode("http://127.0.0.1:" + std::to_string(httpPort) + "/portal")));
  ASSERT_TRUE(Pump([&] { return Ended(); }));
  EXPECT_EQ((std::vector<std::string>{"OnInit(1)"}), room.events);
  EXPECT_EQ(secrets[0], config->m_initParam.strConfPassword);
  EXPECT_EQ(secrets[1], config->m_strHostPassword);
  // The direct launch with an INI of its own.
  room.events.clear();
  ASSERT_TRUE(routine->InitWithParam("ConfID=9001\nConfPassword=" + secrets[4] +
                                     "\nHostPassword=" + secrets[4] + "\nUserName=Kim\n"));
  EXPECT_EQ((std::vector<std::string>{"OnInit(1)"}), room.events);
  EXPECT_EQ(secrets[4], config->m_initParam.strConfPassword);
  // The configuration that follows the launch pushes the host password to the application.
  ASSERT_TRUE(config->OnConfigUpdate("<conf><name>Physics</name><hostpassword>" + secrets[5] +
                                         "</hostpassword><meeting><password>" + secrets[6] +
                                         "</password></meeting></conf>",
                                     0));
  EXPECT_EQ(secrets[5], room.Setting("host.password"));
  EXPECT_EQ(secrets[6], config->m_strMeetingPassword);
  Settle();
  const std::string text = log.Text();
  EXPECT_NE(std::string::npos, text.find("ParseWithINI")) << "the launch was logged";
  EXPECT_NE(std::string::npos, text.find("Config::OnConfigUpdate: xml="));
  for (const std::string& secret : secrets) EXPECT_EQ(std::string::npos, text.find(secret)) << secret;
}

}  // namespace
