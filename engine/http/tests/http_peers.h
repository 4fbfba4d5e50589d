// Outside peers for the HTTP client tests, each started by the test on free loopback ports
// with its own configuration in a temporary folder: nginx (static files, redirects, Basic
// authentication, HTTPS with certificates of a test authority made by openssl at test time)
// and a python3 http.server handler for what nginx will not do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/loopback_peer.h"
#include "tests/support/spin_until.h"

namespace corvane_test {

// A folder under /tmp removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return m_path; }
  bool Write(const std::string& name, const std::string& content) const;

 private:
  std::string m_path;
};

// Runs a shell command quietly; true when it exits 0.
bool RunQuiet(const std::string& command);
// True once something accepts on 127.0.0.1:port (bounded by timeoutMs).
bool WaitForPort(uint16_t port, int timeoutMs = static_cast<int>(kSpinDeadline.count()));

// A test certificate authority and the server certificates the TLS tests need.
struct TestCertificates {
  // ca.pem; good (localhost, 127.0.0.1), wrong (other name), expired (2020), self (not from
  // the authority): <name>.pem with <name>.key.
  bool Make(const std::string& dir);
  std::string caFile;
};

class NginxPeer {
 public:
  static constexpr const char* kUser = "tester";
  static constexpr const char* kPassword = "Pa55-w0rd secret";

  ~NginxPeer();
  bool Start();
  void Stop();

  std::string Url(const std::string& path) const;       // http on the main port
  std::string OtherUrl(const std::string& path) const;  // http, a second origin
  std::string TlsUrl(const char* cert, const std::string& host, const std::string& path) const;
  const std::string& Dir() const { return m_dir.Path(); }
  const std::string& CaFile() const { return m_certs.caFile; }
  // A file of size bytes at /name in the web root.
  bool MakeFile(const std::string& name, size_t size) const;

  uint16_t m_port = 0, m_otherPort = 0, m_goodPort = 0, m_wrongPort = 0, m_expiredPort = 0, m_selfPort = 0;

 private:
  bool StartOnNewPorts();

  TempDir m_dir;
  TestCertificates m_certs;
  LoopbackPeer m_process;
};

// The python3 http.server handler of odd answers; see http_peers.cpp for its paths.
class PythonHttpPeer {
 public:
  bool Start();
  std::string Url(const std::string& path) const;
  uint16_t Port() const { return m_port; }

 private:
  LoopbackPeer m_process;
  uint16_t m_port = 0;
};

// Starts a python3 peer that prints its port first; waits longer than LoopbackPeer alone
// when the machine is busy. The port, or 0.
uint16_t StartPythonPeer(LoopbackPeer& process, const std::string& script,
                         const std::vector<std::string>& args = {});

// A raw python3 peer that reports every request it reads (as a line of Base64 on its output)
// and answers by mode: "ok" (200 "ok"), "proxy" (407 Basic until Proxy-Authorization comes,
// then 200, or for CONNECT 200 with "TUNNEL" right behind the head), "digestproxy" (the same
// with a Digest challenge), "wwwauth" (401 Basic to requests without Authorization and to every
// other request on a connection, the first included).
class CapturePeer {
 public:
  bool Start(const std::string& mode);
  uint16_t Port() const { return m_port; }
  // The next request read, head and body; empty when none came within timeoutMs.
  std::string NextRequest(int timeoutMs = 10000);

 private:
  LoopbackPeer m_process;
  uint16_t m_port = 0;
};

}  // namespace corvane_test
