// A UpdaterAppDelegate for tests: its folder in a scratch directory, the alert, the end of the
// program and the opening of files recorded instead of done, and the key the test signs with
// trusted. wait() runs the event loop until the download and installation have come to rest.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "updater/install/update_signature.h"
#include "updater/install/tests/install_fixtures.h"
#include "updater/updater_app_delegate.h"
#include "updater/tests/update_server.h"

namespace updater_test {

class UpdaterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    dir_ = scratch_.path().toStdString();
    ASSERT_TRUE(install_test::makeKey(dir_, "key"));
    folder_ = dir_ + "/Update";
    ASSERT_TRUE(install_test::run("mkdir -p '" + folder_ + "'"));
    newRun();
  }
  // A delegate as a new run of the program has it (the last one's kept until the fixture ends:
  // the window is the process's).
  void newRun() {
    if (delegate_ != nullptr) earlier_.push_back(std::move(delegate_));
    delegate_ = std::make_unique<UpdaterAppDelegate>();
    delegate_->applicationWillFinishLaunching();
    delegate_->updaterFolder = QString::fromStdString(folder_);
    delegate_->bundleName = QStringLiteral("Peltrix.app");
    const std::string pem = install_test::readFile(dir_ + "/key.pub.pem");
    delegate_->trustedKeys = [pem] { return update_install::UpdateSignature::keysFromPem(pem); };
    delegate_->runAlert = [this](const QString& message, const QString& informative) {
      alerts_.push_back(message + "|" + informative);
    };
    delegate_->terminate = [this] { ++terminated_; };
    delegate_->openFile = [this](const QString& path) {
      opened_.push_back(path.toStdString());
      opened_digest_ = install_test::output("sha256sum < '" + path.toStdString() + "'");
      return true;
    };
    view()->stopButtonDidFailure();
    view()->setDownloadedStatusEmpty();
  }

  QVUpdaterView* view() { return delegate_->updaterView(); }
  QString status() { return view()->statusLabel()->attributedStringValue().string(); }
  bool server() {
    if (UpdateServer::shared().ready()) return true;
    if (std::getenv("CORVANE_REQUIRE_PEERS") != nullptr) ADD_FAILURE() << "nginx did not start";
    return false;
  }
  // A random file of `size` bytes on the server, signed with the test key.
  std::string serve(const std::string& path, size_t size) {
    const std::string file = UpdateServer::shared().www() + "/" + path;
    EXPECT_TRUE(install_test::run("head -c " + std::to_string(size) + " /dev/urandom > '" + file + "' && chmod 644 '" +
                                  file + "'"));
    EXPECT_TRUE(install_test::sign(file, dir_ + "/key.pem"));
    install_test::run("chmod 644 '" + file + ".sig'");
    return file;
  }
  void start(const std::string& url) {
    delegate_->download_url = QString::fromStdString(url);
    view()->startButton()->performClick(view()->startButton());
  }
  // Until the updater handed over, or gave up and enabled Start again.
  bool wait() {
    return QTest::qWaitFor([this] { return terminated_ > 0 || (!view()->isProgressRunning() && delegate_->requestOperation() == nullptr && view()->startButton()->isEnabled()); },
                           60000);
  }
  std::string target() { return delegate_->defualtTargetFilePath().toStdString(); }
  // The cut relay (cut_relay.py) in front of the update server: the first answer that carries
  // 800000 bytes is cut there.
  static bool startCutRelay(corvane_test::LoopbackPeer& relay) {
    return relay.StartPython(install_test::readFile(std::string(CORVANE_SOURCE_DIR) + "/updater/tests/cut_relay.py"),
                             {std::to_string(UpdateServer::shared().port()), "800000"});
  }

  QTemporaryDir scratch_;
  std::string dir_, folder_;
  std::unique_ptr<UpdaterAppDelegate> delegate_;
  std::vector<std::unique_ptr<UpdaterAppDelegate>> earlier_;
  std::vector<QString> alerts_;
  std::vector<std::string> opened_;
  std::string opened_digest_;
  int terminated_ = 0;
};

}  // namespace updater_test
