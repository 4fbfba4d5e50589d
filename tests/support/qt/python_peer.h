// PythonPeer: a python3 script started by an application test as the other end of its requests,
// on a free loopback port that the script prints as its first line; its later lines (a request
// log, say) can be read. The destructor ends it by its own pid. Under CORVANE_REQUIRE_PEERS only
// the cases of tests/peer_suites.txt (CORVANE_PEER_TEST) may start one.
//
// makeTestCertificates: a throwaway CA and a server certificate signed by it, made with the
// openssl tool into a folder of the test's own.
//
// Main thread of the test.
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

#include "tests/support/spin_until.h"

namespace peltrix_test {

class PythonPeer {
 public:
  PythonPeer() = default;
  ~PythonPeer();
  PythonPeer(const PythonPeer&) = delete;
  PythonPeer& operator=(const PythonPeer&) = delete;

  // Writes the script into `folder` and runs it with the arguments; false (with a test failure
  // under CORVANE_REQUIRE_PEERS) when it cannot start or prints no port within 20 s.
  bool start(const QString& folder, const QString& script, const QStringList& args = {});
  quint16 port() const { return port_; }
  // The next line the script printed, or a null QString after `timeout_ms` without one.
  QString readLine(int timeout_ms = static_cast<int>(corvane_test::kSpinDeadline.count()));
  void stop();

 private:
  std::unique_ptr<QProcess> process_;
  quint16 port_ = 0;
};

struct TestCertificates {
  QString ca_file;    // the CA's certificate, PEM
  QString cert_file;  // the server's certificate, PEM
  QString key_file;   // the server's key, PEM
};

// Server certificate for the given subject alternative names ("DNS:localhost", "IP:127.0.0.1").
// False (with a test failure under CORVANE_REQUIRE_PEERS) when openssl fails.
bool makeTestCertificates(const QString& folder, const QString& name, const QStringList& alt_names,
                          TestCertificates& out);

// Runs the event loop until `done` answers true or 20 s of real time have passed.
bool runEventsUntil(const std::function<bool()>& done,
                    int timeout_ms = static_cast<int>(corvane_test::kSpinDeadline.count()));

// Whether a test may start outside programs; a failure under CORVANE_REQUIRE_PEERS when not.
bool peersAllowed();

}  // namespace peltrix_test
