// Starting tools/site_stub with the test's certificate, and pointing the quick-login server
// settings at its HTTPS port. Main thread of the test.
#pragma once

#include <QtCore/QFile>

#include "app/platform/foundation/user_defaults.h"
#include "tests/support/qt/python_peer.h"
#include "corvane_source_dir.h"

namespace entry_test {

// The HTTPS port, or 0 when the stub did not start.
inline quint16 startSiteStub(peltrix_test::PythonPeer& stub, const QString& folder,
                             const peltrix_test::TestCertificates& certs) {
  QFile script(QStringLiteral(PELTRIX_SOURCE_DIR "/tools/site_stub/site_stub.py"));
  if (!script.open(QIODevice::ReadOnly) ||
      !stub.start(folder, QString::fromUtf8(script.readAll()),
                  {"--dir", folder, "--cert", certs.cert_file, "--key", certs.key_file})) {
    return 0;
  }
  const QString tls = stub.readLine();
  if (!tls.startsWith(QLatin1String("tls="))) return 0;
  const quint16 port = tls.mid(4).toUShort();
  platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
  d.setObject(QStringLiteral("localhost"), QStringLiteral("ServerIP"));
  d.setObject(QString::number(port), QStringLiteral("ServerPort"));
  return port;
}

}  // namespace entry_test
