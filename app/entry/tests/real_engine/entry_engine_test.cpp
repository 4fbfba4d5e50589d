// Meeting entry with the real engine library on its in-process local server, no window: the
// site stub plays the portal, the quick-login service over HTTPS (trusted through its throwaway
// CA), the launch INI and the load balancer, which names 127.0.0.1. A launch link, then a name
// and meeting code, each go all the way to a joined meeting; each join's re-login check passes
// at the stub.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "app/bridge/engine_entry.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/entry/qv_base_launcher_helper.h"
#include "app/entry/qv_base_login_helper.h"
#include "app/entry/qv_meeting_utility.h"
#include "app/entry/tests/site_stub_peer.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/platform/services/credential_store.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/log_lines.h"
#include "tests/support/qt/python_peer.h"

namespace {

QVMeetingCenter* center() { return QVMeetingCenter::sharedInstance(); }
QVMeetingDelegate* coordinator() { return QVMeetingDelegate::sharedInstance(); }
QVMeetingManager* manager() { return QVMeetingManager::sharedMeetingManager(); }

class Owner : public QObject, public QVLoginEventViewDelegate {
 public:
  std::optional<bool> loginEventViewShowWindowStateLabel(QVBaseLoginEvent*, const QString& text, int64_t type) override {
    texts << QStringLiteral("%1 (%2)").arg(text).arg(type);
    return true;
  }
  std::optional<bool> loginEventViewSuccessHideJoinMeetingView(QVBaseLoginEvent*, const QVariant&) override {
    ++successes;
    return true;
  }
  std::optional<bool> loginEventViewFailedHideJoinMeetingView(QVBaseLoginEvent*, const QVariant&) override {
    texts << QStringLiteral("failed");
    return true;
  }
  QStringList texts;
  int successes = 0;
};

class EntryRealEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir();
    certsOk_ = peltrix_test::makeTestCertificates(folder_->path(), "site", {"DNS:localhost", "IP:127.0.0.1"}, certs_);
    if (certsOk_) qputenv("PELTRIX_EXTRA_CA_FILE", certs_.ca_file.toUtf8());
  }
  static void TearDownTestSuite() { delete folder_; }
  void SetUp() override {
    if (!certsOk_) GTEST_SKIP() << "openssl";
    bindEngineEntry(&corvaneEngineEntry());
    platform::CredentialStore::setShared(std::make_shared<platform::MemoryCredentialStore>());
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    coordinator()->setTerminateHandler([](const QVariant&) {});
    QVMeetingUtility::installServices();
    ASSERT_NE(entry_test::startSiteStub(stub, folder_->path(), certs_), 0);
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("testLoginUserName"));
  }
  void TearDown() override {
    if (!certsOk_) return;
    coordinator()->installBroadcastManagerEventDelegate(nullptr);
    center()->uninstallLeaveTestTimer();
    manager()->invalidate();
    peltrix_test::drainEvents();
    QVMeetingServices::setLoginCheck(nullptr);
    coordinator()->setServiceUrlProvider(nullptr);
    bindEngineEntry(nullptr);
    platform::CredentialStore::setShared(nullptr);
    stub.stop();
  }
  // The stub's request log until a line starting with `prefix` (the lines before it kept).
  bool requestStarting(const QString& prefix) {
    for (int i = 0; i < 40; ++i) {
      const QString line = stub.readLine(30000);
      if (line.isNull()) return false;
      seen << line;
      if (line.startsWith(prefix)) return true;
    }
    return false;
  }
  void expectJoined(Owner& owner) {
    ASSERT_TRUE(peltrix_test::spinUntil([&] { return owner.successes > 0 || owner.texts.contains("failed"); }))
        << owner.texts.join(" | ").toStdString();
    EXPECT_EQ(owner.successes, 1) << owner.texts.join(" | ").toStdString();
    EXPECT_TRUE(owner.texts.contains(QStringLiteral("进入网络会议成功！ (0)")));
    EXPECT_NE(center()->myUserID(), 0);
    EXPECT_TRUE(center()->myWorkStatus() & QVWorkStatusJoined);
  }

  peltrix_test::PythonPeer stub;
  QStringList seen;
  static inline QTemporaryDir* folder_ = nullptr;
  static inline peltrix_test::TestCertificates certs_;
  static inline bool certsOk_ = false;
};

QString hexText(const QString& text) { return QString::fromLatin1(text.toUtf8().toHex()); }

TEST_F(EntryRealEngine, FromALaunchLinkThroughPortalQuickLoginAndTheLocalServer) {
  peltrix_test::LogLines log;
  Owner owner;
  auto launcher = QVBaseLoginEvent::create<QVBaseLauncherHelper>();
  launcher->setLoginDelegate(&owner);
  // As the coordinator hands it on: the text after the link's "kavrin://".
  const QString link = hexText(QStringLiteral("api=http://127.0.0.1:%1/portal/ok\nevtID=8830021\nuserID=5000000031\n"
                                              "siteID=42\nupdateRoot=\nproductName=meet\nproductLang=zh_CN\n")
                                   .arg(stub.port())) +
                       "-" + hexText("8899");
  ASSERT_TRUE(launcher->fastLoginWithURLLauncherCode(link));
  expectJoined(owner);
  // The application's request, the quick login, then the engine's own request, INI and ping.
  ASSERT_TRUE(requestStarting("portal ok eventId=8830021 userId=5000000031 siteId=42 os=")) << seen.join("\n").toStdString();
  ASSERT_TRUE(requestStarting("quickLogin username=Kim pCode=8899 clientType=11")) << seen.join("\n").toStdString();
  ASSERT_TRUE(requestStarting("portal ok eventId=8830021 userId=5000000031 siteId=42 os=Mac")) << seen.join("\n").toStdString();
  ASSERT_TRUE(requestStarting("ini")) << seen.join("\n").toStdString();
  ASSERT_TRUE(requestStarting("ping /albcmd/")) << seen.join("\n").toStdString();
  // The join's re-login check at the stub.
  ASSERT_TRUE(requestStarting("quickLogin username=Kim pCode=8899 clientType=7")) << seen.join("\n").toStdString();
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return log.lines().contains(QStringLiteral("test recontent is ok!")); }));
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("ExtraInitParam.videoMaxWidth"), "640");
  EXPECT_EQ(coordinator()->URLSchemesUserCode(), "8899");
  launcher->setLoginDelegate(nullptr);
}

TEST_F(EntryRealEngine, FromANameAndMeetingCode) {
  Owner owner;
  auto login = QVBaseLoginEvent::create<QVBaseLoginHelper>();
  login->setLoginDelegate(&owner);
  ASSERT_TRUE(login->fastLoginButtonPress(nullptr, "Ann", "8899"));
  expectJoined(owner);
  ASSERT_TRUE(requestStarting("quickLogin username=Ann pCode=8899 clientType=11")) << seen.join("\n").toStdString();
  ASSERT_TRUE(requestStarting("portal ok eventId=8830021 userId=5000000001 siteId=42 os=Mac")) << seen.join("\n").toStdString();
  ASSERT_TRUE(requestStarting("ping /albcmd/")) << seen.join("\n").toStdString();
  ASSERT_TRUE(requestStarting("quickLogin username=Ann pCode=8899 clientType=7")) << seen.join("\n").toStdString();
  login->setLoginDelegate(nullptr);
}

}  // namespace
