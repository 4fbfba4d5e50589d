// The entry tests' ground: the meeting fixture (fake engine, fake clock, recorded alerts), the
// site stub on free loopback ports trusted through its throwaway CA, a delegate that records
// what the flows tell their owner, and launch links built by the test.
#pragma once

#include <QtCore/QTemporaryDir>

#include <memory>

#include "app/entry/qv_base_login_event.h"
#include "app/entry/tests/site_stub_peer.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "tests/support/qt/python_peer.h"

namespace entry_test {

// Texts as "text (type)", outcomes as "failed", "success", notifications as "notice <name>".
class Recorder : public QObject, public QVLoginEventViewDelegate {
 public:
  std::optional<bool> loginEventViewShowWindowStateLabel(QVBaseLoginEvent*, const QString& text, int64_t type) override {
    return note(QStringLiteral("%1 (%2)").arg(text).arg(type));
  }
  std::optional<bool> loginEventViewFailedHideJoinMeetingView(QVBaseLoginEvent*, const QVariant&) override {
    return note(QStringLiteral("failed"));
  }
  std::optional<bool> loginEventViewSuccessHideJoinMeetingView(QVBaseLoginEvent*, const QVariant&) override {
    return note(QStringLiteral("success"));
  }
  std::optional<bool> loginEventViewDidSelfLeaveBroadcastFor(QVBaseLoginEvent*, const platform::Notification&) override {
    return note(QStringLiteral("notice self leave"));
  }
  std::optional<bool> loginEventViewDidReceiveConnectFailed(QVBaseLoginEvent*, const platform::Notification&) override {
    return note(QStringLiteral("notice connect failed"));
  }
  std::optional<bool> loginEventViewDidReceiveJoinResultSuccess(QVBaseLoginEvent*, const platform::Notification&) override {
    return note(QStringLiteral("notice joined"));
  }
  std::optional<bool> loginEventViewDidReceiveJoinResultFailed(QVBaseLoginEvent*, const platform::Notification&) override {
    return note(QStringLiteral("notice join failed"));
  }
  QStringList* journal = nullptr;

 private:
  bool note(const QString& line) {
    if (journal != nullptr) *journal << line;
    return true;
  }
};

inline QString hexText(const QString& text) { return QString::fromLatin1(text.toUtf8().toHex()); }

// A launch link of the portal at `api` with the plain user code `code`.
inline QString launchLink(const QString& api, const QString& code, const QString& evtID = QStringLiteral("8830021")) {
  return "kavrin://" +
         hexText("api=" + api + "\nevtID=" + evtID + "\nuserID=5000000009\nsiteID=42\nupdateRoot=\nproductName=meet\n"
                 "productLang=zh_CN\n") +
         (code.isEmpty() ? QString() : "-" + hexText(code));
}

class EntryTest : public meeting_test::MeetingTest {
 protected:
  static void SetUpTestSuite() {
    // The process trusts one CA for its whole life (the HTTPS client reads it at its first
    // request): the stubs of every case of every suite here use its certificate, so it is made
    // once and kept until the process ends.
    if (folder_) return;
    folder_ = std::make_unique<QTemporaryDir>();
    certsOk_ = peltrix_test::makeTestCertificates(folder_->path(), "site", {"DNS:localhost", "IP:127.0.0.1"}, certs_);
    if (certsOk_) qputenv("PELTRIX_EXTRA_CA_FILE", certs_.ca_file.toUtf8());
  }
  void SetUp() override {
    MeetingTest::SetUp();
    if (!certsOk_) GTEST_SKIP() << "openssl";
    tlsPort = startSiteStub(stub, folder_->path(), certs_);
    ASSERT_NE(tlsPort, 0);
    platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
    for (const char* key : {"testLoginUserName", "loginUserName", "testServerIP", "testServerPort"}) {
      d.removeObjectForKey(QString::fromLatin1(key));
    }
    recorder.journal = &journal;
  }
  void TearDown() override {
    // Flows that still wait for a result leave no timer behind for the next case.
    for (const std::weak_ptr<QVBaseLoginEvent>& made : flows_) {
      if (auto f = made.lock()) {
        f->uninstallJoinningTestTimer();
        f->uninstallLoginTestTimer();
      }
    }
    drain();
    stub.stop();
    MeetingTest::TearDown();
  }
  QString portal(const QString& mode) const { return QStringLiteral("http://127.0.0.1:%1/portal/%2").arg(stub.port()).arg(mode); }
  // The next request-log line of the stub.
  QString request() { return stub.readLine(); }
  // Serves the main thread (in real time: the requests are real) until `done`.
  static bool until(const std::function<bool()>& done) { return peltrix_test::spinUntil(done); }
  bool journalHas(const QString& line) const { return journal.contains(line); }
  template <class Flow>
  std::shared_ptr<Flow> flow() {
    auto f = QVBaseLoginEvent::create<Flow>();
    f->setLoginDelegate(&recorder);
    flows_.push_back(f);
    return f;
  }
  // Moves the fake clock by `seconds` in steps, running what falls due.
  void advanceSeconds(double seconds) { advance(seconds * 1000, 100); }

  peltrix_test::PythonPeer stub;
  quint16 tlsPort = 0;
  Recorder recorder;
  std::vector<std::weak_ptr<QVBaseLoginEvent>> flows_;

  static inline std::unique_ptr<QTemporaryDir> folder_;
  static inline peltrix_test::TestCertificates certs_;
  static inline bool certsOk_ = false;
};

}  // namespace entry_test
