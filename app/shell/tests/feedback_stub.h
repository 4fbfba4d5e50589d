// startFeedbackStub: the feedback services' stub (feedback_stub.py) on a free loopback port, over
// HTTPS with a server certificate of a throwaway CA that the process trusts through
// PELTRIX_EXTRA_CA_FILE. The HTTP stack reads that file once per process, so the CA is made once
// and kept until exit; `tls` false starts the plain stub for the services that take plain HTTP.
//
// Main thread of the test.
#pragma once

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "tests/support/qt/python_peer.h"
#include "corvane_source_dir.h"

namespace shell_test {

inline const peltrix_test::TestCertificates* feedbackCertificates() {
  static QTemporaryDir folder;
  static peltrix_test::TestCertificates certs;
  static const bool made = [] {
    const bool ok =
        peltrix_test::makeTestCertificates(folder.path(), "feedback", {"DNS:localhost", "IP:127.0.0.1"}, certs);
    if (ok) qputenv("PELTRIX_EXTRA_CA_FILE", certs.ca_file.toUtf8());
    return ok;
  }();
  return made ? &certs : nullptr;
}

inline bool startFeedbackStub(peltrix_test::PythonPeer& stub, const QString& folder, const QString& constant,
                              bool tls = true) {
  QFile script(PELTRIX_SOURCE_DIR "/app/shell/tests/feedback_stub.py");
  if (!script.open(QIODevice::ReadOnly)) return false;
  QStringList args{constant};
  if (tls) {
    const peltrix_test::TestCertificates* certs = feedbackCertificates();
    if (certs == nullptr) return false;
    args << certs->cert_file << certs->key_file;
  }
  return stub.start(folder, QString::fromUtf8(script.readAll()), args);
}

}  // namespace shell_test
