#include <fcntl.h>
#include <unistd.h>

#include "updater/install/bundle_archive.h"
#include "updater/qv_window_controller.h"
#include "updater/tests/updater_fixture.h"

using updater_test::UpdateServer;
using updater_test::UpdaterFixture;

namespace {

const char kPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleName</key>"
    "<string>Peltrix</string><key>CFBundleShortVersionString</key><string>%s</string>"
    "<key>CFBundleExecutable</key><string>bin/Peltrix</string></dict></plist>\n";

class InstallFlowTest : public UpdaterFixture {
 protected:
  void SetUp() override {
    UpdaterFixture::SetUp();
    if (!server()) GTEST_SKIP() << "no nginx";
    parent_ = dir_ + "/opt";
    product_ = parent_ + "/Peltrix.app";
    // The installed program, when started again, leaves its environment beside the test's files.
    recorder_ = dir_ + "/recorder";
    restarted_ = dir_ + "/restarted.env";
    install_test::writeFile(recorder_, "#!/bin/sh\nenv > '" + restarted_ + ".part' && mv '" + restarted_ + ".part' '" +
                                           restarted_ + "'\n");
    ASSERT_TRUE(install_test::run("chmod 755 '" + recorder_ + "'"));
    makeBundle(product_, "4.3.0.0", recorder_);
    install_test::writeFile(parent_ + "/canary", "canary");
    before_ = install_test::treeDigest(parent_);
    delegate_->productPath = QString::fromStdString(product_);
    delegate_->launchCode = QStringLiteral("kavrin://meeting-3838");
  }

  static void makeBundle(const std::string& path, const std::string& version, const std::string& program) {
    ASSERT_TRUE(install_test::run("mkdir -p '" + path + "/bin' '" + path + "/share' && cp " + program + " '" + path +
                                  "/bin/Peltrix'"));
    char plist[512];
    std::snprintf(plist, sizeof(plist), kPlist, version.c_str());
    install_test::writeFile(path + "/Info.plist", plist);
    install_test::writeFile(path + "/share/marker", version);
  }
  // A signed update of a bundle whose program is `program`, served as `name`.
  void serveBundle(const std::string& name, const std::string& program, const std::string& version = "4.4.0.0") {
    const std::string tree = dir_ + "/build-" + name + "/Peltrix.app";
    makeBundle(tree, version, program);
    ASSERT_TRUE(install_test::run(std::string(CORVANE_SOURCE_DIR) + "/scripts/make_update.sh --key '" + dir_ +
                                  "/key.pem' '" + tree + "' '" + UpdateServer::shared().www() + "/" + name + "'"));
    install_test::run("chmod 644 '" + UpdateServer::shared().www() + "/" + name + "'*");
  }
  void install(const std::string& name) {
    alerts_.clear();
    terminated_ = 0;
    view()->stopButtonDidFailure();
    start(UpdateServer::shared().url(name));
    ASSERT_TRUE(wait());
  }
  // A refusal leaves the installation as it was and ends in the installed program, started
  // again with the launch code, the update's address and the cause, which the window shows too.
  void expectRefused(const QString& reason, const std::string& name) {
    EXPECT_TRUE(alerts_.empty()) << alerts_[0].toStdString();
    EXPECT_EQ(terminated_, 1);
    EXPECT_TRUE(status().endsWith(QStringLiteral("( 安装失败：") + reason + ") ")) << status().toStdString();
    EXPECT_EQ(install_test::treeDigest(parent_), before_);
    // Refused whole, it would be refused again: nothing of it waits for a next run.
    EXPECT_EQ(install_test::output("ls -A '" + folder_ + "'"), "") << name;
    expectRestarted(reason, name);
  }
  void expectRestarted(const QString& reason, const std::string& name) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return install_test::run("test -e '" + restarted_ + "'"); }, 20000));
    const std::string environment = install_test::readFile(restarted_);
    std::remove(restarted_.c_str());
    EXPECT_NE(environment.find("PELTRIX_UPDATE_REFUSED=" + reason.toStdString() + "\n"), std::string::npos);
    EXPECT_NE(environment.find("PELTRIX_UPDATE_REFUSED_URL=" + UpdateServer::shared().url(name) + "\n"),
              std::string::npos);
    EXPECT_NE(environment.find("launchCode=kavrin://meeting-3838\n"), std::string::npos);
  }
  std::string marker() { return install_test::readFile(product_ + "/share/marker"); }

 public:
  // A download of `url` that fails and waits for Start, then the window closed instead.
  void downloadAndClose(const std::string& url) {
    delegate_->download_url = QString::fromStdString(url);
    start(url);
    ASSERT_TRUE(wait());
    status_at_failure_ = status();
    EXPECT_EQ(terminated_, 0);
    EXPECT_TRUE(view()->startButton()->isEnabled());
    EXPECT_FALSE(install_test::run("test -e '" + restarted_ + "'"));
    delegate_->shareWindowController()->windowShouldClose(view()->window());
    EXPECT_EQ(terminated_, 1);
  }
  QString shownStatus() const { return status_at_failure_; }
  // The installed program started again with the cause `told`, the installation as it was.
  void expectToldOnly(const QString& told, const std::string& url) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return install_test::run("test -e '" + restarted_ + "'"); }, 20000));
    const std::string environment = install_test::readFile(restarted_);
    EXPECT_NE(environment.find("PELTRIX_UPDATE_REFUSED=" + told.toStdString() + "\n"), std::string::npos) << environment;
    EXPECT_NE(environment.find("PELTRIX_UPDATE_REFUSED_URL=" + url + "\n"), std::string::npos);
    EXPECT_EQ(install_test::treeDigest(parent_), before_);
  }

 protected:
  QString status_at_failure_;

  std::string parent_, product_, before_, recorder_, restarted_;
};

TEST_F(InstallFlowTest, ASignedUpdateReplacesTheBundleAndStartsIt) {
  serveBundle("good.zip", "/usr/bin/true");
  install("good.zip");
  EXPECT_TRUE(alerts_.empty()) << alerts_[0].toStdString();
  EXPECT_EQ(terminated_, 1);
  EXPECT_EQ(marker(), "4.4.0.0");
  EXPECT_EQ(status(), QStringLiteral("检测到更新程序，安装更新文件 ( 安装成功) "));
  EXPECT_EQ(install_test::output("ls -A '" + parent_ + "'"), "Peltrix.app\ncanary\n");
  EXPECT_FALSE(install_test::run("test -e '" + target() + "'"));
}

// The site's range decides: an archive of a version outside it (a stale file on the site, even
// of the version installed, which would be installed, asked to update again, and again) is
// refused before the swap.
TEST_F(InstallFlowTest, AnArchiveOfAVersionTheSiteDoesNotTakeIsRefusedBeforeTheSwap) {
  delegate_->versionRange = QStringLiteral("4.5,4.9");
  const struct {
    const char *name, *version, *cause;
  } cases[] = {
      {"stale.zip", "4.3.0.0", "更新包的版本 4.3.0.0 不在要求的版本 4.5–4.9 之内"},
      {"older.zip", "4.4.0.0", "更新包的版本 4.4.0.0 不在要求的版本 4.5–4.9 之内"},
      {"newer.zip", "5.0", "更新包的版本 5.0 不在要求的版本 4.5–4.9 之内"},
      {"unnamed.zip", "", "更新包的版本 未标明 不在要求的版本 4.5–4.9 之内"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serveBundle(c.name, "/usr/bin/true", c.version);
    install(c.name);
    expectRefused(QString::fromUtf8(c.cause), c.name);
    EXPECT_EQ(install_test::output("ls -A '" + parent_ + "'"), "Peltrix.app\ncanary\n");
  }
}

TEST_F(InstallFlowTest, UnsafeArchivesAreRefusedAndTheInstallationStays) {
  QTemporaryDir made;
  const std::string archives = install_test::archives(made);
  for (const char* name : {"dotdot.zip", "absolute.zip", "symlink.zip", "device.zip", "duplicate.zip", "huge.zip",
                           "badcrc.zip", "bzip2.zip", "encrypted.zip", "notzip.zip"}) {
    SCOPED_TRACE(name);
    const std::string served = UpdateServer::shared().www() + "/unsafe-" + name;
    ASSERT_TRUE(install_test::run("cp '" + archives + "/" + name + "' '" + served + "' && chmod 644 '" + served + "'"));
    ASSERT_TRUE(install_test::sign(served, dir_ + "/key.pem"));
    install_test::run("chmod 644 '" + served + ".sig'");
    install(std::string("unsafe-") + name);
    expectRefused(QStringLiteral("更新包内容无效"), std::string("unsafe-") + name);
  }
}

TEST_F(InstallFlowTest, SignaturesAreCheckedBeforeTheArchiveIsOpened) {
  serveBundle("signed.zip", "/usr/bin/true");
  const std::string www = UpdateServer::shared().www();
  ASSERT_TRUE(install_test::run("cd '" + www + "' && cp signed.zip missing.zip && cp signed.zip bad.zip && "
                                "head -c 64 /dev/zero > bad.zip.sig && cp signed.zip short.zip && head -c 63 "
                                "signed.zip.sig > short.zip.sig && cp signed.zip other.zip && chmod 644 *.zip *.sig"));
  ASSERT_TRUE(install_test::makeKey(dir_, "stranger"));
  ASSERT_TRUE(install_test::sign(www + "/other.zip", dir_ + "/stranger.pem"));
  install_test::run("chmod 644 '" + www + "/other.zip.sig'");
  const int opened = update_install::BundleArchive::openedCount();
  struct Case {
    const char* name;
    const char* cause;
    bool downloaded;  // a signature missing or of the wrong length costs no download
  } cases[] = {
      {"missing.zip", "更新文件没有签名", false},
      {"short.zip", "更新文件签名无效", false},
      {"bad.zip", "更新文件签名无效", true},
      {"other.zip", "更新文件签名无效", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install(c.name);
    expectRefused(QString::fromUtf8(c.cause), c.name);
    EXPECT_FALSE(install_test::run("test -e '" + target() + "'"));
    EXPECT_EQ(UpdateServer::shared().requests(c.name + std::string(".sig")).size(), 1u);
    EXPECT_EQ(UpdateServer::shared().requests(c.name).size(), c.downloaded ? 1u : 0u);
  }
  // A build without a key refuses even a good signature.
  delegate_->trustedKeys = [] { return std::vector<std::string>(); };
  install("signed.zip");
  expectRefused(QStringLiteral("更新文件签名无效"), "signed.zip");
  EXPECT_EQ(update_install::BundleArchive::openedCount(), opened);
}

// A failed download waits for Start; closing the window instead ends in the installed program,
// told the cause in words that fit its own alert (it has no "开始" to press).
void closeAfterAFailedDownload(InstallFlowTest& t, const std::string& url, const QString& shown, const QString& told);

TEST_F(InstallFlowTest, ClosingTheWindowAfterARefusedDownloadStartsTheInstalledProgram) {
  serveBundle("gone.zip", "/usr/bin/true");
  std::remove((UpdateServer::shared().www() + "/gone.zip").c_str());  // its signature stays
  const QString cause = QStringLiteral("服务器拒绝了下载（错误码：404）");
  closeAfterAFailedDownload(*this, UpdateServer::shared().url("gone.zip"), cause, cause);
  EXPECT_EQ(install_test::output("ls -A '" + folder_ + "'"), "");
}

TEST_F(InstallFlowTest, ClosingTheWindowAfterACutDownloadTellsTheInstalledProgramWithoutStart) {
  const std::string served = UpdateServer::shared().www() + "/cut.zip";
  install_test::writeFile(served, std::string(2000000, 'c'));
  ASSERT_TRUE(install_test::sign(served, dir_ + "/key.pem"));
  install_test::run("chmod 644 '" + served + "'*");
  corvane_test::LoopbackPeer relay;
  ASSERT_TRUE(startCutRelay(relay));
  closeAfterAFailedDownload(*this, UpdateServer::shared().url("cut.zip", relay.Port()),
                            QStringLiteral("网络连接已断开，点击“开始”继续下载"), QStringLiteral("网络连接已断开，更新未下载完成"));
  // The part waits for the next run of the same archive; the 404 of the test above left none.
  EXPECT_EQ(install_test::output("cd '" + folder_ + "' && ls"), "cut.zip\ncut.zip.length\ncut.zip.sig\n");
}

void closeAfterAFailedDownload(InstallFlowTest& t, const std::string& url, const QString& shown, const QString& told) {
  t.downloadAndClose(url);
  EXPECT_TRUE(t.shownStatus().endsWith("( " + shown + ") ")) << t.shownStatus().toStdString();
  t.expectToldOnly(told, url);
}

TEST_F(InstallFlowTest, AProgramThatDoesNotStartIsRolledBack) {
  const std::string broken = dir_ + "/broken";
  install_test::writeFile(broken, std::string("\x7f" "ELF") + std::string(60, '\0'));
  ASSERT_TRUE(install_test::run("chmod 755 '" + broken + "'"));
  serveBundle("fails.zip", "/usr/bin/false");
  serveBundle("broken.zip", broken);
  for (const char* name : {"fails.zip", "broken.zip"}) {
    SCOPED_TRACE(name);
    install(name);
    const QString shown = status();
    EXPECT_TRUE(shown.contains(QStringLiteral("安装失败：新版本无法启动（"))) << shown.toStdString();
    expectRefused(shown.mid(shown.indexOf(QStringLiteral("新版本"))).chopped(2), name);
  }
}

TEST_F(InstallFlowTest, TheRestartedProgramGetsTheLaunchCodeOnlyWhenThereIsOne) {
  serveBundle("env.zip", "/usr/bin/env");
  setenv("downloadUrl", "aGlkZGVu", 1);
  setenv("versionRange", "aGlkZGVu", 1);
  for (const std::string& code : {std::string("kavrin://join?code=42"), std::string()}) {
    SCOPED_TRACE(code);
    // With the range that asked (an older hand-over names none), the program is told it, to
    // check itself against.
    if (code.empty()) {
      delegate_->launchCode.reset();
      delegate_->versionRange.reset();
    } else {
      delegate_->launchCode = QString::fromStdString(code);
      delegate_->versionRange = QStringLiteral("4.4,4.9");
    }
    // The program prints its environment on the standard output it inherits.
    const std::string printed = dir_ + "/printed";
    fflush(stdout);
    const int saved = dup(1);
    const int file = open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, 1);
    close(file);
    install("env.zip");
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    ASSERT_EQ(terminated_, 1);
    const std::string environment = install_test::readFile(printed);
    EXPECT_EQ(environment.find("downloadUrl="), std::string::npos);
    EXPECT_NE(environment.find("PATH="), std::string::npos);
    EXPECT_EQ(environment.find("launchCode=") != std::string::npos, !code.empty());
    if (!code.empty()) EXPECT_NE(environment.find("launchCode=" + code + "\n"), std::string::npos);
    EXPECT_EQ(environment.find("PELTRIX_UPDATE_INSTALLED_RANGE=4.4,4.9\n") != std::string::npos, !code.empty());
    EXPECT_EQ(environment.find("PELTRIX_UPDATE_INSTALLED_URL=" + UpdateServer::shared().url("env.zip") + "\n") !=
                  std::string::npos,
              !code.empty());
    EXPECT_EQ(environment.find("versionRange="), std::string::npos);
    // Back to the old bundle for the second round.
    ASSERT_TRUE(install_test::run("rm -rf '" + product_ + "'"));
    makeBundle(product_, "4.3.0.0", recorder_);
  }
  unsetenv("downloadUrl");
  unsetenv("versionRange");
}

TEST_F(InstallFlowTest, AnUpdateOfAnotherTypeGoesToTheSystemsOpener) {
  const std::string file = serve("setup.deb", 5000);
  // A recording xdg-open first on PATH.
  const std::string bin = dir_ + "/bin";
  ASSERT_TRUE(install_test::run("mkdir -p '" + bin + "' && printf '#!/bin/sh\\necho \"$1\" > \"" + dir_ +
                                "/xdg-open.log\"\\n' > '" + bin + "/xdg-open' && chmod 755 '" + bin + "/xdg-open'"));
  const std::string path = std::getenv("PATH");
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  delegate_->openFile = nullptr;
  install("setup.deb");
  EXPECT_EQ(terminated_, 1);
  EXPECT_TRUE(QTest::qWaitFor([this] { return install_test::run("test -s '" + dir_ + "/xdg-open.log'"); }, 20000));
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(install_test::readFile(dir_ + "/xdg-open.log"), target() + "\n");
  EXPECT_EQ(install_test::treeDigest(parent_), before_);
}

}  // namespace

#include "app/util/qv_dispatch_thread_help.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

// A program still running after three seconds has started well; until then nothing is decided,
// and the window keeps being served.
TEST_F(InstallFlowTest, AProgramStillRunningAfterTheGraceTimeIsKept) {
  peltrix_test::FakePlatformClock clock;
  serveBundle("runs.zip", "/usr/bin/cat");
  // cat reads the standard input it inherits: a pipe nobody writes keeps it running.
  int feed[2];
  ASSERT_EQ(pipe2(feed, O_CLOEXEC), 0);  // only the standard input made from it is inherited
  const int saved = dup(0);
  dup2(feed[0], 0);
  close(feed[0]);
  alerts_.clear();
  view()->stopButtonDidFailure();
  start(UpdateServer::shared().url("runs.zip"));
  const bool pending = QTest::qWaitFor([this] { return delegate_->startPending(); }, 60000);
  dup2(saved, 0);  // the program has its own copy now
  close(saved);
  ASSERT_TRUE(pending);
  clock.advanceMs(2900);
  bool barrier = false;
  QVDispatchThreadHelp::callInMainThread([&barrier] { barrier = true; });
  ASSERT_TRUE(QTest::qWaitFor([&barrier] { return barrier; }, 10000));
  EXPECT_TRUE(delegate_->startPending());
  EXPECT_EQ(terminated_, 0);
  EXPECT_TRUE(install_test::run("ls -A '" + parent_ + "' | grep -q '^.Peltrix.app.old-'"));
  clock.advanceMs(100);
  ASSERT_TRUE(QTest::qWaitFor([this] { return terminated_ > 0; }, 10000));
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(marker(), "4.4.0.0");
  EXPECT_EQ(install_test::output("ls -A '" + parent_ + "'"), "Peltrix.app\ncanary\n");
  close(feed[1]);  // cat ends
}

}  // namespace
