// The launch-link, name-and-password and leave flows against the site stub, on the fake clock:
// their texts and alerts, the request and join time-outs, the stop control and the mends.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>

#include "app/entry/qv_base_launcher_helper.h"
#include "app/entry/qv_base_leave_helper.h"
#include "app/entry/qv_base_login_helper.h"
#include "app/entry/tests/entry_fixture.h"
#include "app/platform/foundation/http_request_operation.h"
#include "app/platform/foundation/log.h"

namespace entry_test {
namespace {

const QString kAlertClosed = QStringLiteral("alert closed");
QString alertOf(const QString& text) { return "alert 温馨提示 | " + text + " | 确定"; }

class Entry : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    if (IsSkipped()) return;
    center()->setIsMeetingReach(true);
  }
  // What the flows told their owner and the alerts they showed (the coordinator's own alerts
  // say "确认"; its banners and the state's services are left out).
  QStringList told() const {
    QStringList out;
    for (const QString& line : journal) {
      const bool flowAlert = line.startsWith(QLatin1String("alert ")) && line != kAlertClosed &&
                             !line.endsWith(QStringLiteral("| 确认"));
      const bool recorded = line.endsWith(QLatin1Char(')')) || line == QLatin1String("failed") ||
                            line == QLatin1String("success") || line.startsWith(QLatin1String("notice "));
      if (flowAlert || (recorded && !line.startsWith(QLatin1String("alert ")))) out << line;
    }
    return out;
  }
  // The coordinator's connect and join results, as the engine reports them.
  void connectAndJoin(int64_t user = 5000000009) {
    fake().answer(4, 1);  // the engine takes the join
    coordinator()->didReceiveBroadcastConnectResult(manager(), 0);
    drain();
    joinAs(user);
  }
};

TEST_F(Entry, ALaunchLinkGoesThroughPortalAndQuickLoginToTheEngineAndJoinsOnce) {
  auto launcher = flow<QVBaseLauncherHelper>();
  const QString link = launchLink(portal("ok"), QStringLiteral("8899"));
  ASSERT_TRUE(launcher->fastLoginWithURLLauncherCode(link));
  EXPECT_EQ(request(), "portal ok eventId=8830021 userId=5000000009 siteId=42 os=");
  EXPECT_EQ(request(), "quickLogin username=Kim pCode=8899 clientType=11 version=1.0.0");
  ASSERT_TRUE(until([&] { return journalHas("正在连接会议... (0)"); }));
  // The answer is stored with its codes decrypted; the engine got the options and the link.
  const QVariantMap& info = center()->loginInfoDictionary();
  EXPECT_EQ(info.value("gPcode").toString(), "g-8899");
  EXPECT_EQ(info.value("hPcode").toString(), "h-8899");
  EXPECT_EQ(center()->meetingName(), "Physics");
  EXPECT_EQ(center()->meetingGPcode(), "g-8899");
  EXPECT_EQ(center()->meetingJoinWebUrl(), "https://meet.example/j/8830021");
  EXPECT_EQ(center()->fixUserName(), "Kim");
  EXPECT_TRUE(coordinator()->launcherState() & QVLauncherStateConnecting);
  EXPECT_EQ(coordinator()->URLSchemesUserCode(), "8899");
  platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
  EXPECT_EQ(d.stringForKey("ExtraInitParam.videoMaxWidth"), "640");
  EXPECT_EQ(d.stringForKey("ExtraInitParam.enablePhoneSupport"), "1");
  EXPECT_EQ(d.stringForKey("testServerPort"), QString::number(tlsPort));
  EXPECT_EQ(d.stringForKey("testLoginUserName"), "Kim");
  EXPECT_EQ(d.stringForKey("feedbackUrl"), "https://feedback.example/files");
  EXPECT_EQ(credentials->secret("testLoginPassword"), QStringLiteral("8899"));
  EXPECT_EQ(credentials->secret("sessivo.cached.launchercode"), link);
  bool sawCode = false;
  for (const std::string& call : commands({"Init"})) sawCode |= call.find(link.toStdString()) != std::string::npos;
  EXPECT_TRUE(sawCode);
  EXPECT_TRUE(launcher->isCallConnect());
  EXPECT_TRUE(launcher->hasLoginJoiningTimer());

  connectAndJoin();
  joinAs(5000000009);  // a second join notification: the text again, no second callback
  EXPECT_EQ(told(), (QStringList{"连接到会议服务器 (0)", "解析网络会议数据 (0)", "正在连接会议... (0)",
                                 "进入网络会议成功！ (0)", "success", "notice joined", "进入网络会议成功！ (0)",
                                 "notice joined"}));
  EXPECT_FALSE(launcher->hasLoginJoiningTimer());
  EXPECT_EQ(launcher->infoOperation(), nullptr);
  EXPECT_EQ(launcher->loginOperation(), nullptr);
}

TEST_F(Entry, EachTextOfTheLaunchLinkFlow) {
  struct Case {
    const char* mode;
    const char* code;
    QStringList texts;  // after "连接到会议服务器 (0)"
    QString alert;      // empty: none
  };
  const QString expired = QStringLiteral("会议信息已过期，请再次登陆后重试");
  const QString unreadable = QStringLiteral("解析会议信息错误，请确认后重试");
  const std::vector<Case> cases = {
      {"fail", "8899", {"failed", expired + " (2)"}, expired},
      {"nouser", "8899", {"failed", expired + " (2)"}, expired},
      {"malformed", "8899", {"failed", unreadable + " (2)"}, unreadable},
      {"ok", "4711", {"解析网络会议数据 (0)", "failed", "会议密码错误，请重新输入 (2)"}, "会议密码错误，请重新输入"},
      {"ok", "refusedmsg", {"解析网络会议数据 (0)", "failed", "服务器拒绝 (2)"}, "服务器拒绝"},
      {"shorturl", "nolauncher", {"解析网络会议数据 (0)", "failed", unreadable + " (2)"}, unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.code);
    journal.clear();
    auto launcher = flow<QVBaseLauncherHelper>();
    ASSERT_TRUE(launcher->fastLoginWithURLLauncherCode(launchLink(portal(c.mode), c.code)));
    ASSERT_TRUE(until([&] { return journal.contains(kAlertClosed); }));
    EXPECT_EQ(told(), QStringList{"连接到会议服务器 (0)"} + c.texts + QStringList{alertOf(c.alert)});
  }
}

TEST_F(Entry, AStatus500WithAnOkBodyGoesOnAndShortLinksTakeTheAnswersLaunchCode) {
  auto launcher = flow<QVBaseLauncherHelper>();
  ASSERT_TRUE(launcher->fastLoginWithURLLauncherCode(launchLink(portal("status500"), "8899")));
  EXPECT_TRUE(request().startsWith("portal status500"));
  EXPECT_EQ(request(), "quickLogin username=Kim pCode=8899 clientType=11 version=1.0.0");
  ASSERT_TRUE(until([&] { return journalHas("正在连接会议... (0)"); }));

  // "SortUrlLogin": the stored name goes out, and the engine starts with the answer's link.
  platform::UserDefaults::standardUserDefaults().setObject(QStringLiteral("Ann"), QStringLiteral("testLoginUserName"));
  auto shortLink = flow<QVBaseLauncherHelper>();
  ASSERT_TRUE(shortLink->fastLoginWithURLLauncherCode(launchLink(portal("shorturl"), "8899")));
  EXPECT_TRUE(request().startsWith("portal shorturl"));
  EXPECT_EQ(request(), "quickLogin username=Ann pCode=8899 clientType=11 version=1.0.0");
  ASSERT_TRUE(until([&] { return center()->fixUserName() == "Ann" && shortLink->isCallConnect(); }));
  EXPECT_EQ(credentials->secret("sessivo.cached.launchercode"),
            center()->loginInfoDictionary().value("launcherCode").toString());

  // A key that decrypts nothing leaves the codes as they came.
  auto badKey = flow<QVBaseLauncherHelper>();
  ASSERT_TRUE(badKey->fastLoginWithURLLauncherCode(launchLink(portal("ok"), "badkey")));
  ASSERT_TRUE(until([&] { return badKey->isCallConnect(); }));
  EXPECT_FALSE(center()->loginInfoDictionary().value("gPcode").toString().startsWith("g-"));
  EXPECT_FALSE(center()->loginInfoDictionary().value("gPcode").toString().isEmpty());
}

TEST_F(Entry, TheIdsAreSentAsXmlTextAndOnlyWebApisAreAsked) {
  auto launcher = flow<QVBaseLauncherHelper>();
  ASSERT_TRUE(launcher->fastLoginWithURLLauncherCode(launchLink(portal("fail"), "8899", "E&7</eventId><x>")));
  EXPECT_EQ(request(), "portal fail eventId=E&7</eventId><x> userId=5000000009 siteId=42 os=");
  // The first flow ends on the portal's failure before the others are tried: its answer comes
  // in its own time and must neither be counted with theirs nor, cut by the stub's stop, reach
  // the next case as a parse error.
  const QString failedAlert = alertOf(QStringLiteral("会议信息已过期，请再次登陆后重试"));
  ASSERT_TRUE(until([&] { return told().contains(failedAlert); }));
  drain();
  const QStringList first = told();
  EXPECT_EQ(QVBaseLauncherHelper::eventParamBody("1001", "77", "5"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><getEventParam><eventId>1001</eventId><userId>77</userId>"
            "<siteId>5</siteId></getEventParam>");
  // Each refusal is logged by its reason, never with the link's values.
  QStringList logged;
  platform::setLogSink([&](const QString& line) {
    if (line.startsWith(QLatin1String("launch link"))) logged << line;
  });
  for (const QString& api : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x"),
                             QStringLiteral("http:///nohost"), QStringLiteral("")}) {
    auto refused = flow<QVBaseLauncherHelper>();
    EXPECT_FALSE(refused->fastLoginWithURLLauncherCode(launchLink(api, "8899"))) << api.toStdString();
  }
  EXPECT_FALSE(flow<QVBaseLauncherHelper>()->fastLoginWithURLLauncherCode(QString()));
  EXPECT_FALSE(flow<QVBaseLauncherHelper>()->fastLoginWithURLLauncherCode(QStringLiteral("garbage")));
  platform::setLogSink(nullptr);
  EXPECT_EQ(logged, (QStringList{"launch link refused: api is not an http or https address",
                                 "launch link refused: api is not an http or https address",
                                 "launch link refused: api is not an http or https address",
                                 "launch link refused: api, evtID, userID or siteID missing",
                                 "launch link refused: empty", "launch link refused: api, evtID, userID or siteID missing"}));
  drain();
  EXPECT_EQ(told(), first);  // only the first flow spoke
}

TEST_F(Entry, ASilentServerAndAJoinTimeOutInsideAModalAlert) {
  // The portal never answers: 20 s after the request went out it times out, while an alert is
  // open, well before the flow's own 60 s.
  auto launcher = flow<QVBaseLauncherHelper>();
  ASSERT_TRUE(launcher->fastLoginWithURLLauncherCode(launchLink(portal("silent"), "8899")));
  EXPECT_EQ(request(), "portal silent eventId=8830021 userId=5000000009 siteId=42 os=");
  ASSERT_TRUE(until([&] { return launcher->infoOperation() != nullptr && launcher->infoOperation()->isAwaitingAnswer(); }));
  alerts.whileOpen = [&] {
    advanceSeconds(19.5);
    EXPECT_FALSE(journal.contains("failed"));
    advanceSeconds(1);
  };
  coordinator()->showMainWindowAlertModelMessage("other", "open", {"OK"}, nullptr);
  const QString timedOut = QStringLiteral("网络连接超时，请检查网络或服务器设置");
  EXPECT_EQ(told(), (QStringList{"连接到会议服务器 (0)", "alert other | open | OK", "failed", timedOut + " (2)",
                                 alertOf(timedOut)}));

  // Connected, no result within 60 s: the join time-out, inside an alert as well.
  journal.clear();
  auto joining = flow<QVBaseLoginHelper>();
  ASSERT_TRUE(joining->fastLoginButtonPress(nullptr, "Ann", "8899"));
  ASSERT_TRUE(until([&] { return joining->isCallConnect(); }));
  journal.clear();
  alerts.whileOpen = [&] { advanceSeconds(61); };
  coordinator()->showMainWindowAlertModelMessage("other", "open", {"OK"}, nullptr);
  const QString joinTimeout = QStringLiteral("加入会议超时，请检查网络或服务器设置");
  EXPECT_EQ(told(), (QStringList{"alert other | open | OK", joinTimeout + " (1)", "failed", alertOf(joinTimeout)}));
}

// The engine asks for an update instead of joining: the entry ends at once with the cause, and
// no join time-out follows.
TEST_F(Entry, AnUpdateRequestEndsTheJoinWithItsCause) {
  QStringList handedOver;
  coordinator()->setUpgradeHandOver([&](const QString& url) { handedOver << url; });
  auto joining = flow<QVBaseLoginHelper>();
  ASSERT_TRUE(joining->fastLoginButtonPress(nullptr, "Ann", "8899"));
  ASSERT_TRUE(until([&] { return joining->isCallConnect(); }));
  journal.clear();
  coordinator()->upgradedAppDownLoadUrl(manager(), "https://downloads.test/Peltrix-9.zip");
  drain();
  EXPECT_EQ(handedOver, QStringList{"https://downloads.test/Peltrix-9.zip"});
  EXPECT_FALSE(joining->isCallConnect());
  EXPECT_EQ(told(), (QStringList{"此版本需要更新后才能入会 (2)", "failed"}));
  journal.clear();
  advanceSeconds(61);
  EXPECT_TRUE(told().isEmpty()) << told().join(", ").toStdString();
  coordinator()->setUpgradeHandOver(nullptr);
}

TEST_F(Entry, TheStopControlInEachPhase) {
  // During the event-parameter request, the quick login, and the connect.
  for (const char* phase : {"portal", "login", "connect"}) {
    SCOPED_TRACE(phase);
    journal.clear();
    auto launcher = flow<QVBaseLauncherHelper>();
    const bool atPortal = QLatin1String(phase) == QLatin1String("portal");
    ASSERT_TRUE(launcher->fastLoginWithURLLauncherCode(
        launchLink(portal(atPortal ? "silent" : "ok"), QLatin1String(phase) == QLatin1String("login") ? "silent" : "8899")));
    if (atPortal) {
      EXPECT_TRUE(request().startsWith("portal silent"));
    } else {
      EXPECT_TRUE(request().startsWith("portal ok"));
      EXPECT_TRUE(request().startsWith("quickLogin"));
    }
    if (QLatin1String(phase) == QLatin1String("connect")) {
      ASSERT_TRUE(until([&] { return launcher->isCallConnect(); }));
    }
    launcher->stopLogin();
    EXPECT_TRUE(center()->cancelLogin());
    EXPECT_EQ(launcher->infoOperation(), nullptr);
    EXPECT_EQ(launcher->loginOperation(), nullptr);
    advanceSeconds(1);
    for (const QString& line : journal) EXPECT_FALSE(line.startsWith("alert")) << line.toStdString();
  }
  // The name-and-password flow stopped during its request: its time-out sees the cancel, silently.
  journal.clear();
  auto login = flow<QVBaseLoginHelper>();
  ASSERT_TRUE(login->fastLoginButtonPress(nullptr, "Ann", "silent"));
  EXPECT_TRUE(request().startsWith("quickLogin"));
  login->setLoginDelegate(&recorder);
  login->stopLogin();
  EXPECT_EQ(login->loginOperation(), nullptr);
  for (const QString& line : journal) EXPECT_FALSE(line.startsWith("alert")) << line.toStdString();
}

TEST_F(Entry, TheNameAndPasswordFlowsFailuresAndSuccess) {
  struct Case {
    QString name, password;
    QStringList told;
  };
  const QString refused = QStringLiteral("会议密码错误，请重新输入");
  const std::vector<Case> cases = {
      {"", "8899", {alertOf("用户名不能为空，请输入用户名")}},
      {" \n ", "8899", {alertOf("用户名不能为空，请输入用户名")}},
      {"Ann", "", {alertOf("会议密码不能为空，请输入会议密码")}},
      {"Ann", "4711", {"连接到会议服务器 (0)", "解析网络会议数据 (0)", "failed", refused + " (2)", alertOf(refused)}},
      {"Ann", "refusedmsg", {"连接到会议服务器 (0)", "解析网络会议数据 (0)", "failed", "服务器拒绝 (2)", alertOf("服务器拒绝")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString() + "/" + c.password.toStdString());
    journal.clear();
    auto login = flow<QVBaseLoginHelper>();
    const bool started = login->fastLoginButtonPress(nullptr, c.name, c.password);
    EXPECT_EQ(started, c.told.size() > 1);
    if (started) {
      ASSERT_TRUE(until([&] { return journal.contains(kAlertClosed); }));
    }
    EXPECT_EQ(told(), c.told);
  }
  // A password of blanks is sent as typed; the login is remembered.
  journal.clear();
  auto login = flow<QVBaseLoginHelper>();
  ASSERT_TRUE(login->fastLoginButtonPress(nullptr, "  Bo ", " 8899"));
  EXPECT_EQ(request().section(' ', 0, 0), "quickLogin");  // the 4711 case
  EXPECT_EQ(request().section(' ', 0, 0), "quickLogin");  // refusedmsg
  EXPECT_EQ(request(), "quickLogin username=Bo pCode= 8899 clientType=11 version=1.0.0");
  ASSERT_TRUE(until([&] { return journal.contains(kAlertClosed); }));
  EXPECT_EQ(credentials->secret("loginPassword"), QStringLiteral(" 8899"));
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("loginUserName"), "Bo");
  login->setLoginDelegate(nullptr);
  login.reset();

  journal.clear();
  auto joined = flow<QVBaseLoginHelper>();
  ASSERT_TRUE(joined->fastLoginButtonPress(nullptr, "Bo", "8899"));
  ASSERT_TRUE(until([&] { return joined->isCallConnect(); }));
  coordinator()->didReceiveBroadcastConnectResult(manager(), 7);  // connect failed, with a text
  drain();
  EXPECT_TRUE(joined->hasLoginJoiningTimer());  // no failure step on a connect failure here
  connectAndJoin();
  EXPECT_EQ(told(), (QStringList{"连接到会议服务器 (0)", "解析网络会议数据 (0)", "正在连接会议... (0)",
                                 "参数异常，请刷新网页重试 (2)", "notice connect failed", "进入网络会议成功！ (0)",
                                 "success", "notice joined"}));
}

TEST_F(Entry, ATransportFailureNamesTheNetworkState) {
  for (const bool reachable : {true, false}) {
    journal.clear();
    center()->setIsMeetingReach(reachable);
    platform::UserDefaults::standardUserDefaults().setObject(QString::number(stub.port()), QStringLiteral("ServerPort"));
    auto login = flow<QVBaseLoginHelper>();  // TLS to the plain port: the handshake fails
    ASSERT_TRUE(login->fastLoginButtonPress(nullptr, "Ann", "8899"));
    ASSERT_TRUE(until([&] { return journal.contains(kAlertClosed); }));
    const QString text = reachable ? QStringLiteral("网络连接异常，请检查网络或服务器设置")
                                   : QStringLiteral("未连接到网络，请检查网络连接设置");
    EXPECT_EQ(told(), (QStringList{"连接到会议服务器 (0)", "failed", "连接到服务器出现错误 (2)", text + " (2)", alertOf(text)}));
  }
}

// A server that refused or whose certificate failed verification was reached: the text names
// that, whatever the reachability monitor says, and nothing offers to go on anyway.
TEST_F(Entry, ARefusedServerAndABadCertificateAreNamed) {
  peltrix_test::TestCertificates untrusted;
  ASSERT_TRUE(peltrix_test::makeTestCertificates(folder_->path(), "untrusted", {"DNS:localhost"}, untrusted));
  peltrix_test::PythonPeer impostor;
  QTemporaryDir impostor_dir;
  const quint16 impostor_port = startSiteStub(impostor, impostor_dir.path(), untrusted);
  ASSERT_NE(impostor_port, 0);
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 closed_port = closed.serverPort();
  closed.close();
  struct Case {
    quint16 port;
    QString text;
  };
  const Case cases[] = {
      {closed_port, QStringLiteral("服务器拒绝连接，请检查服务器地址和端口设置")},
      {impostor_port, QStringLiteral("服务器证书验证失败，请检查服务器地址设置")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    journal.clear();
    center()->setIsMeetingReach(false);
    platform::UserDefaults::standardUserDefaults().setObject(QString::number(c.port), QStringLiteral("ServerPort"));
    auto login = flow<QVBaseLoginHelper>();
    ASSERT_TRUE(login->fastLoginButtonPress(nullptr, "Ann", "8899"));
    ASSERT_TRUE(until([&] { return journal.contains(kAlertClosed); }));
    EXPECT_EQ(told(), (QStringList{"连接到会议服务器 (0)", "failed", "连接到服务器出现错误 (2)", c.text + " (2)", alertOf(c.text)}));
  }
}

// The server of a launch link is the link's: its refusal does not send the user to the settings.
TEST_F(Entry, ARefusedServerOfALaunchLinkIsTheLinks) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 closed_port = closed.serverPort();
  closed.close();
  auto launcher = flow<QVBaseLauncherHelper>();
  const QString api = QStringLiteral("http://127.0.0.1:%1/portal/ok").arg(closed_port);
  ASSERT_TRUE(launcher->fastLoginWithURLLauncherCode(launchLink(api, QStringLiteral("8899"))));
  ASSERT_TRUE(until([&] { return journal.contains(kAlertClosed); }));
  const QString text = QStringLiteral("会议链接中的服务器拒绝连接，请从网页重新进入会议");
  EXPECT_EQ(told(), (QStringList{"连接到会议服务器 (0)", "failed", text + " (2)", alertOf(text)}));
}

TEST_F(Entry, TheLeaveFlow) {
  auto notInMeeting = flow<QVBaseLeaveHelper>();
  notInMeeting->fastLeaveButtonPress(nullptr, false);
  drain();
  EXPECT_EQ(told(), QStringList{"success"});
  EXPECT_TRUE(commands({"Leave"}).empty());
  notInMeeting.reset();

  joinAs(5000000009);
  journal.clear();
  fake().clearCalls();
  auto leave = flow<QVBaseLeaveHelper>();
  leave->fastLeaveButtonPress(nullptr, true);
  leave->fastLeaveButtonPress(nullptr, true);  // ignored while leaving
  EXPECT_TRUE(center()->cancelLogin());
  advanceSeconds(0.6);
  EXPECT_FALSE(commands({"Leave"}).empty());
  coordinator()->didSelfLeaveBroadcastFor(manager(), 0);
  drain();
  coordinator()->didSelfLeaveBroadcastFor(manager(), 0);
  drain();
  leave->setLoginDelegate(nullptr);
  EXPECT_EQ(told(), (QStringList{"正在断开连接... (0)", "会议连接已经断开！ (0)", "notice self leave", "success",
                                 "会议连接已经断开！ (0)", "notice self leave"}));

  // Never confirmed: the state's supervision reports the leave after about ten seconds.
  center()->uninstallLeaveTestTimer();
  joinAs(5000000009);
  journal.clear();
  auto unconfirmed = flow<QVBaseLeaveHelper>();
  unconfirmed->fastLeaveButtonPress(nullptr, false);
  advanceSeconds(9);
  EXPECT_FALSE(journal.contains("success"));
  advanceSeconds(2);
  EXPECT_TRUE(journal.contains("success"));
}

}  // namespace
}  // namespace entry_test

namespace entry_test {
namespace {

using JoinTimeout = meeting_test::MeetingTest;

// A flow of the base class as the subclasses drive it.
class BareFlow : public QVBaseLoginEvent {
 public:
  ~BareFlow() override = default;

 private:
  friend class QVBaseLoginEvent;
  BareFlow() = default;
};

TEST_F(JoinTimeout, CountsFromTheLastInstallAndReportsOnlyWithoutANotificationOrOnACancel) {
  Recorder recorder;
  recorder.journal = &journal;
  auto f = QVBaseLoginEvent::create<BareFlow>();
  f->setLoginDelegate(&recorder);
  f->setIsCallConnect(true);
  f->installJoinningTestTimer();
  advance(30000, 100);
  f->installJoinningTestTimer();  // one timer, 60 s from now
  advance(40000, 100);
  EXPECT_TRUE(journal.isEmpty());
  advance(21000, 100);
  const QString text = QStringLiteral("加入会议超时，请检查网络或服务器设置");
  EXPECT_EQ(journal, (QStringList{text + " (1)", "alert 温馨提示 | " + text + " | 确定", "alert closed"}));

  // A connect failure came: nothing, unless the user cancelled.
  journal.clear();
  f->setIsCallConnect(true);
  f->installJoinningTestTimer();
  f->didReceiveConnectFailed(platform::Notification{});
  advance(61000, 500);
  EXPECT_TRUE(journal.isEmpty());
  center()->setCancelLogin(true);
  f->installJoinningTestTimer();
  // The owner lets go: the timer keeps the flow, and its alert still shows.
  f->setLoginDelegate(nullptr);
  std::weak_ptr<QVBaseLoginEvent> weak = f;
  f.reset();
  EXPECT_FALSE(weak.expired());
  advance(61000, 500);
  EXPECT_EQ(journal, (QStringList{"alert 温馨提示 | 用户取消本次快速入会 | 确定", "alert closed"}));
  drain();
  EXPECT_TRUE(weak.expired());
}

TEST_F(JoinTimeout, ReadingTheEventParameterAnswer) {
  auto launcher = QVBaseLoginEvent::create<QVBaseLauncherHelper>();
  auto answer = [](const QString& result, const QString& param) {
    return "<getEventParamResponse><result>" + result + "</result><param>" +
           QString::fromLatin1(param.toUtf8().toBase64()) + "</param></getEventParamResponse>";
  };
  struct Case {
    QString text;
    int result;
    QString userName;
  };
  for (const Case& c : std::vector<Case>{
           {answer("ok", "ConfID=1\nusername=小王\n"), 1, "小王"},
           {answer("ok", "ConfID=1\nUserName=Kim"), 0, ""},  // no closing line feed
           {answer("fail", ""), 0, ""},
           {answer("maybe", "UserName=Kim\n"), -1, ""},
           {"<getEventParamResponse><result></result></getEventParamResponse>", -1, ""},
           {"<other/>", -1, ""},
           {"not xml", -1, ""},
           {"", -1, ""}}) {
    auto fresh = QVBaseLoginEvent::create<QVBaseLauncherHelper>();
    EXPECT_EQ(fresh->checkResponseXMLString(c.text), c.result) << c.text.toStdString();
    EXPECT_EQ(fresh->userName(), c.userName) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace entry_test
