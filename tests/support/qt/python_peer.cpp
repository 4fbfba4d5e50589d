/*
 * Runs outside programs for a test: a python3 script that stays alive as a peer, and short openssl
 * calls that make certificates. PythonPeer::start writes the script, launches it and takes its
 * first line as the port; readLine then hands out later lines while keeping the application's
 * event loop turning, and stop ends the process. Both kinds of start first ask peersAllowed. Where
 * CORVANE_REQUIRE_PEERS is set, a failed launch or tool also fails the test instead of only
 * returning false.
 */
#include "tests/support/qt/python_peer.h"
#include "tests/support/spin_until.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>

namespace peltrix_test {

namespace {

QString python() { return QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

bool required() { return std::getenv("CORVANE_REQUIRE_PEERS") != nullptr; }

// Blocks for up to 60 s without running the event loop. A program that cannot be started also ends
// here as false, since waitForFinished then fails. The channels are merged so that the failure
// message carries what the tool wrote to standard error.
bool runTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (required()) ADD_FAILURE() << program.toStdString() << " failed: " << p.readAll().toStdString();
    return false;
  }
  return true;
}

}  // namespace

bool peersAllowed() {
  if (required() && std::getenv("CORVANE_PEER_TEST") == nullptr) {
    ADD_FAILURE() << "this case starts a peer: list it in tests/peer_suites.txt";
    return false;
  }
  return true;
}

// Each round handles pending events and then sleeps 1 ms, so that waiting does not keep a
// processor busy.
bool runEventsUntil(const std::function<bool()>& done, int timeout_ms) {
  return corvane_test::spinUntil(std::chrono::milliseconds(timeout_ms), done, [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  });
}

PythonPeer::~PythonPeer() { stop(); }

bool PythonPeer::start(const QString& folder, const QString& script, const QStringList& args) {
  if (!peersAllowed()) return false;
  const QString path = folder + "/peer.py";
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(script.toUtf8()) < 0) return false;
  // Closing flushes the script to disk before python3 opens it.
  f.close();
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // A test that dies without its destructors (a sanitizer halting it) must not leave the peer
  // holding the test's error stream open, which keeps the test runner waiting for it.
  process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  // With -u python does not buffer its output; otherwise the port line could sit in the pipe's
  // buffer while the script waits for requests.
  process_->start(python(), QStringList{"-u", path} + args);
  if (!process_->waitForStarted(20000)) {
    if (required()) ADD_FAILURE() << "python3 did not start";
    process_.reset();
    return false;
  }
  // An empty answer, from a timeout or a script that ended early, fails the number parse below and
  // so takes the same path as a line that is not a number.
  const QString first = readLine();
  bool ok = false;
  port_ = static_cast<quint16>(first.trimmed().toUInt(&ok));
  if (!ok) {
    if (required()) ADD_FAILURE() << "the peer printed no port: " << first.toStdString();
    stop();
    return false;
  }
  return true;
}

QString PythonPeer::readLine(int timeout_ms) {
  if (process_ == nullptr) return {};
  QElapsedTimer waited;
  waited.start();
  // A complete line already buffered is returned even if the process has ended or the time is up;
  // the checks inside apply only while there is none.
  while (!process_->canReadLine()) {
    const qint64 left = timeout_ms - waited.elapsed();
    if (left <= 0 || process_->state() == QProcess::NotRunning) return {};
    // The application's requests need its event loop while the test waits for the peer.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    process_->waitForReadyRead(5);
  }
  // Drops the newline that canReadLine waited for, so a blank line gives an empty string that is
  // not null.
  return QString::fromUtf8(process_->readLine()).chopped(1);
}

// May be called repeatedly: after the first call there is no process and port() answers 0.
void PythonPeer::stop() {
  if (process_ == nullptr) return;
  if (process_->state() != QProcess::NotRunning) {
    process_->kill();
    process_->waitForFinished(10000);
  }
  process_.reset();
  port_ = 0;
}

bool makeTestCertificates(const QString& folder, const QString& name, const QStringList& alt_names,
                          TestCertificates& out) {
  if (!peersAllowed()) return false;
  QDir().mkpath(folder);
  const QString ca_key = folder + "/" + name + "-ca.key";
  out.ca_file = folder + "/" + name + "-ca.pem";
  out.key_file = folder + "/" + name + ".key";
  out.cert_file = folder + "/" + name + ".pem";
  const QString request = folder + "/" + name + ".csr";
  const QString extensions = folder + "/" + name + ".ext";
  QFile ext(extensions);
  if (!ext.open(QIODevice::WriteOnly)) return false;
  ext.write(("subjectAltName=" + alt_names.join(',') + "\nbasicConstraints=CA:FALSE\n").toUtf8());
  ext.close();
  // P-256 keys: an RSA key takes OpenSSL over half a second to make, one of these a few milliseconds.
  const QStringList key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  // The order matters, and the first failure ends the chain: the CA's key and certificate, then
  // the server's key and request, then the signing that needs all of these. The extensions are
  // passed at the signing step because the request does not contain them.
  return runTool("openssl", QStringList{"req", "-x509"} + key +
                                QStringList{"-keyout", ca_key, "-out", out.ca_file, "-days", "2", "-subj",
                                            "/CN=" + name + " test CA"}) &&
         runTool("openssl", QStringList{"req"} + key + QStringList{"-keyout", out.key_file, "-out", request, "-subj",
                                                                   "/CN=" + name}) &&
         runTool("openssl", {"x509", "-req", "-in", request, "-CA", out.ca_file, "-CAkey", ca_key, "-CAcreateserial",
                             "-out", out.cert_file, "-days", "2", "-extfile", extensions});
}

}  // namespace peltrix_test
