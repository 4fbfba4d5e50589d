#include <sys/resource.h>

#include <algorithm>
#include <csignal>

#include "app/util/qv_dispatch_thread_help.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/log_lines.h"
#include "updater/tests/updater_fixture.h"

using updater_test::UpdateServer;
using updater_test::UpdaterFixture;

namespace {

class UpdateDownloadTest : public UpdaterFixture {
 protected:
  std::string digest(const std::string& path) { return install_test::output("sha256sum < '" + path + "'"); }
  // A server that takes connections and never answers, spoken to in HTTPS: Qt keeps a stopped
  // request's connection, whose TLS handshake goes on in Qt's network thread until the program
  // ends that thread on its way out; the program's end follows the last stop by a few ms.
  static bool startSilentServer(corvane_test::LoopbackPeer& peer) {
    return peer.StartPython("import socket\ns = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(4)\n"
                            "print(s.getsockname()[1], flush=True)\nheld = []\nwhile True: held.append(s.accept())\n");
  }
};

TEST_F(UpdateDownloadTest, ResumesFromTheKeptBytesAndChecksTheWholeFile) {
  if (!server()) GTEST_SKIP() << "no nginx";
  const std::string source = serve("resume.bin", 300000);
  const std::string whole = install_test::readFile(source);
  struct Case {
    std::string kept;  // on disk before Start
    const char* range;
  } cases[] = {
      {"", "\"bytes=0-\" 206 300000"},
      {whole.substr(0, 1), "\"bytes=0-\" 206 300000"},
      {whole.substr(0, 1000), "\"bytes=999-\" 206 299001"},
      // A complete file left after a failed installation: one byte again.
      {whole, "\"bytes=299999-\" 206 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    opened_.clear();
    terminated_ = 0;
    delegate_->download_url = QString::fromStdString(UpdateServer::shared().url("resume.bin"));
    if (c.kept.empty()) {
      std::remove(target().c_str());
    } else {
      install_test::writeFile(target(), c.kept);
    }
    view()->stopButtonDidFailure();  // the last case ended in the finished state
    start(UpdateServer::shared().url("resume.bin"));
    ASSERT_TRUE(wait());
    EXPECT_EQ(UpdateServer::shared().requests("resume.bin").back(), c.range);
    ASSERT_EQ(opened_.size(), 1u) << alerts_.size();
    EXPECT_EQ(opened_digest_, digest(source));
    EXPECT_EQ(terminated_, 1);
    EXPECT_TRUE(status().contains(QStringLiteral("100.0% ")) || status().contains(QStringLiteral("安装")));
  }
}

TEST_F(UpdateDownloadTest, AnAnswerWithTheWholeFileStartsItAgain) {
  if (!server()) GTEST_SKIP() << "no nginx";
  const std::string source = serve("norange/whole.bin", 100000);
  delegate_->download_url = QString::fromStdString(UpdateServer::shared().url("norange/whole.bin"));
  install_test::writeFile(target(), std::string(5000, 'x'));
  start(UpdateServer::shared().url("norange/whole.bin"));
  ASSERT_TRUE(wait());
  EXPECT_EQ(UpdateServer::shared().requests("norange/whole.bin").back(), "\"bytes=4999-\" 200 100000");
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_digest_, digest(source));
}

TEST_F(UpdateDownloadTest, RangeNotSatisfiableDeletesTheFileAndShowsTheCode) {
  if (!server()) GTEST_SKIP() << "no nginx";
  serve("small.bin", 100);
  delegate_->download_url = QString::fromStdString(UpdateServer::shared().url("small.bin"));
  install_test::writeFile(target(), std::string(500, 'x'));
  start(UpdateServer::shared().url("small.bin"));
  ASSERT_TRUE(wait());
  EXPECT_TRUE(status().endsWith(QStringLiteral("( 服务器拒绝了下载（错误码：416）) "))) << status().toStdString();
  EXPECT_FALSE(install_test::run("test -e '" + target() + "'"));
  EXPECT_TRUE(opened_.empty());
  // Start again: from the first byte.
  start(UpdateServer::shared().url("small.bin"));
  ASSERT_TRUE(wait());
  EXPECT_EQ(UpdateServer::shared().requests("small.bin").back(), "\"bytes=0-\" 206 100");
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(UpdateDownloadTest, ADroppedConnectionSaysSoAndStartResumesWithoutReadingTheFileAgain) {
  if (!server()) GTEST_SKIP() << "no nginx";
  const std::string source = serve("cut.bin", 2000000);
  corvane_test::LoopbackPeer relay;
  ASSERT_TRUE(startCutRelay(relay));
  const std::string url = UpdateServer::shared().url("cut.bin", relay.Port());
  delegate_->download_url = QString::fromStdString(url);
  std::remove(target().c_str());
  peltrix_test::LogLines log;
  start(url);
  ASSERT_TRUE(wait());
  EXPECT_TRUE(status().endsWith(QStringLiteral("( 网络连接已断开，点击“开始”继续下载) "))) << status().toStdString();
  const long kept = static_cast<long>(install_test::readFile(target()).size());
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 2000000);
  EXPECT_TRUE(view()->startButton()->isEnabled());

  view()->startButton()->performClick(view()->startButton());
  ASSERT_TRUE(wait());
  EXPECT_EQ(UpdateServer::shared().requests("cut.bin").back(),
            "\"bytes=" + std::to_string(kept - 1) + "-\" 206 " + std::to_string(2000000 - kept + 1));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_digest_, digest(source));
  // The digest went on from where the cut left it: the kept bytes were not read back.
  EXPECT_FALSE(log.lines().join('\n').contains(QStringLiteral("read back")));
  EXPECT_EQ(UpdateServer::shared().requests("cut.bin.sig").size(), 1u);
}

// The window closed after a drop: the run ends and keeps the part, with its signature and the
// archive's size; the next run of the same archive resumes it (the kept bytes read back once for
// the digest) instead of fetching it all again, and removes a part of another archive.
TEST_F(UpdateDownloadTest, APartKeptWhenARunEndsIsResumedByTheNext) {
  if (!server()) GTEST_SKIP() << "no nginx";
  const std::string source = serve("kept.bin", 2000000);
  corvane_test::LoopbackPeer relay;
  ASSERT_TRUE(startCutRelay(relay));
  const std::string url = UpdateServer::shared().url("kept.bin", relay.Port());
  const std::string product = dir_ + "/opt/Peltrix.app";
  ASSERT_TRUE(install_test::run("mkdir -p '" + product + "' && printf '<plist/>' > '" + product + "/Info.plist'"));
  delegate_->download_url = QString::fromStdString(url);
  start(url);
  ASSERT_TRUE(wait());
  const long kept = static_cast<long>(install_test::readFile(target()).size());
  ASSERT_GT(kept, 0);
  ASSERT_LT(kept, 2000000);
  delegate_->applicationWillTerminate();
  EXPECT_EQ(install_test::readFile(target()).size(), static_cast<size_t>(kept));
  EXPECT_EQ(install_test::readFile(target() + ".length"), "2000000");
  EXPECT_EQ(install_test::readFile(target() + ".sig"), install_test::readFile(source + ".sig"));

  // A part an earlier update of another archive kept, which no run will resume now.
  const std::string older = folder_ + "/Peltrix-older.zip";
  install_test::writeFile(older, std::string(1000, 'o'));
  install_test::writeFile(older + ".sig", std::string(64, 's'));
  install_test::writeFile(older + ".length", "300000");

  // The next run, as the hand-over starts it.
  newRun();
  delegate_->redirectLog = nullptr;
  const auto base64 = [](const std::string& text) { return QByteArray::fromStdString(text).toBase64(); };
  setenv("downloadUrl", base64(url).constData(), 1);
  setenv("productPath", base64(product).constData(), 1);
  setenv("updaterFolder", base64(folder_).constData(), 1);
  peltrix_test::LogLines log;
  delegate_->applicationDidFinishLaunching();
  for (const char* key : {"downloadUrl", "productPath", "updaterFolder"}) unsetenv(key);
  ASSERT_TRUE(wait());
  EXPECT_EQ(UpdateServer::shared().requests("kept.bin").back(),
            "\"bytes=" + std::to_string(kept - 1) + "-\" 206 " + std::to_string(2000000 - kept + 1));
  ASSERT_EQ(opened_.size(), 1u) << (alerts_.empty() ? "" : alerts_[0].toStdString());
  EXPECT_EQ(opened_digest_, digest(source));
  EXPECT_TRUE(log.lines().join('\n').contains(QStringLiteral("read back %1 kept bytes").arg(kept - 1)));
  for (const char* suffix : {"", ".sig", ".length"}) EXPECT_FALSE(install_test::run("test -e '" + older + suffix + "'"));
}

// A kept part goes when it cannot be of the archive now offered: another signature, or the same
// signature over an archive of another size (the site changed the file but not its signature,
// which the end would refuse); the download then starts from the first byte.
TEST_F(UpdateDownloadTest, AKeptPartOfAnotherArchiveIsFetchedAnew) {
  if (!server()) GTEST_SKIP() << "no nginx";
  const std::string source = serve("anew.bin", 300000);
  const std::string whole = install_test::readFile(source);
  const std::string other = serve("other.bin", 300000);
  const struct {
    const char* name;
    std::string signature, length;
    std::vector<std::string> requests;  // those of this run, without the bytes sent
  } cases[] = {
      {"the same archive", install_test::readFile(source + ".sig"), "300000", {"\"bytes=999-\" 206"}},
      {"signed anew", install_test::readFile(other + ".sig"), "300000", {"\"bytes=0-\" 206"}},
      // The first answer is dropped at its head, whatever nginx had sent of it by then.
      {"another size", install_test::readFile(source + ".sig"), "300005", {"\"bytes=999-\" 206", "\"bytes=0-\" 206"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    newRun();
    opened_.clear();
    terminated_ = 0;
    const std::string url = UpdateServer::shared().url("anew.bin");
    delegate_->download_url = QString::fromStdString(url);
    install_test::writeFile(target(), whole.substr(0, 1000));
    install_test::writeFile(target() + ".sig", c.signature);
    install_test::writeFile(target() + ".length", c.length);
    const size_t before = UpdateServer::shared().requests("anew.bin").size();
    start(url);
    ASSERT_TRUE(wait());
    std::vector<std::string> made;
    for (const std::string& line : UpdateServer::shared().requests("anew.bin")) made.push_back(line.substr(0, line.rfind(' ')));
    // Sorted: nginx may log a dropped answer after the request that follows it.
    std::vector<std::string> run(made.begin() + static_cast<long>(before), made.end());
    std::vector<std::string> want = c.requests;
    std::sort(run.begin(), run.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(run, want);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_digest_, digest(source));
    EXPECT_EQ(install_test::readFile(target() + ".length"), "300000");
  }
}

TEST_F(UpdateDownloadTest, StopShowsNoCodeAndKeepsTheFile) {
  corvane_test::LoopbackPeer silent;
  ASSERT_TRUE(startSilentServer(silent));
  const std::string url = "https://127.0.0.1:" + std::to_string(silent.Port()) + "/stop.zip";
  delegate_->download_url = QString::fromStdString(url);
  install_test::writeFile(target(), "kept bytes");
  start(url);
  EXPECT_TRUE(delegate_->isLoading());
  view()->cancelButton()->performClick(view()->cancelButton());
  ASSERT_TRUE(wait());
  EXPECT_TRUE(status().endsWith(QStringLiteral("...")));
  // Stopped while the signature came: the file is as it was (the next Start keeps all of it but
  // its last byte).
  EXPECT_EQ(install_test::readFile(target()), "kept bytes");
  EXPECT_TRUE(alerts_.empty());
}

TEST_F(UpdateDownloadTest, ASilentServerTimesOutAfterSixtyIdleSeconds) {
  peltrix_test::FakePlatformClock clock;
  corvane_test::LoopbackPeer silent;
  ASSERT_TRUE(startSilentServer(silent));
  const std::string url = "https://127.0.0.1:" + std::to_string(silent.Port()) + "/idle.zip";
  delegate_->download_url = QString::fromStdString(url);
  start(url);
  clock.advanceMs(59000);
  // A block queued after the move runs after everything the move made due.
  bool barrier = false;
  QVDispatchThreadHelp::callInMainThread([&barrier] { barrier = true; });
  ASSERT_TRUE(QTest::qWaitFor([&barrier] { return barrier; }, 10000));
  EXPECT_TRUE(delegate_->isLoading());
  EXPECT_TRUE(view()->isProgressRunning());
  clock.advanceMs(1000);
  ASSERT_TRUE(wait());
  EXPECT_TRUE(status().endsWith(QStringLiteral("( 网络连接已断开，点击“开始”继续下载) "))) << status().toStdString();
}

TEST_F(UpdateDownloadTest, AWriteTheDiskRefusesFailsTheDownload) {
  if (!server()) GTEST_SKIP() << "no nginx";
  serve("big.bin", 1000000);
  delegate_->download_url = QString::fromStdString(UpdateServer::shared().url("big.bin"));
  std::remove(target().c_str());
  // Files may not grow past 100 kB while it runs: the write fails with EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  small.rlim_cur = 100000;
  setrlimit(RLIMIT_FSIZE, &small);
  start(UpdateServer::shared().url("big.bin"));
  const bool ended = wait();
  setrlimit(RLIMIT_FSIZE, &before);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(status().endsWith(QStringLiteral("( 无法写入更新文件（File too large）) "))) << status().toStdString();
  EXPECT_TRUE(opened_.empty());
  EXPECT_LE(install_test::readFile(target()).size(), 100000u);
}


TEST_F(UpdateDownloadTest, TheLogNeverHoldsTheQueryAndTheSignatureKeepsIt) {
  if (!server()) GTEST_SKIP() << "no nginx";
  const std::string source = serve("query.bin", 5000);
  peltrix_test::LogLines log;
  const std::string url = UpdateServer::shared().url("query.bin") + "?token=s3cr3t";
  delegate_->download_url = QString::fromStdString(url);
  std::remove(target().c_str());
  start(url);
  ASSERT_TRUE(wait());
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(UpdateServer::shared().requests("query.bin.sig").size(), 1u);
  EXPECT_FALSE(log.lines().join('\n').contains(QStringLiteral("s3cr3t")));
  EXPECT_EQ(UpdaterAppDelegate::loggable(QStringLiteral("Error transferring https://u:p@h/x.zip?t=1#f - 404")),
            QStringLiteral("Error transferring https://h/x.zip - 404"));
}

}  // namespace
