// Real proxies for the proxy tests, each started by the test on a free loopback port with its
// own configuration in a temporary folder, and stopped by its process id: tinyproxy (HTTP
// CONNECT, Basic), squid -N (Basic or Digest), danted (SOCKS 4 and 5) and microsocks (SOCKS 5
// with user name and password only). Plus python3 fixtures for what no real proxy does.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "engine/http/tests/http_peers.h"
#include "tests/support/loopback_peer.h"

namespace corvane_test {

// The proxy credentials of the tests (tinyproxy takes letters, digits, "-" and "_" in a password).
extern const char* const kProxyUser;
extern const char* const kProxyPassword;

class ProxyPeer {
 public:
  enum Auth { AUTH_NONE, AUTH_BASIC, AUTH_DIGEST };

  ProxyPeer() = default;
  ~ProxyPeer() { Stop(); }
  ProxyPeer(const ProxyPeer&) = delete;
  ProxyPeer& operator=(const ProxyPeer&) = delete;

  // tinyproxy; connectPort limits CONNECT to that one port (0: any port).
  bool StartTinyproxy(Auth auth, uint16_t connectPort = 0);
  // squid -N with the given scheme (Basic or Digest, realm "corp").
  bool StartSquid(Auth auth);
  // danted without authentication; blockedPort: a destination port on 127.0.0.1 it refuses.
  bool StartDante(uint16_t blockedPort = 0);
  // microsocks, which accepts only a user name and password (SOCKS 5 method 2).
  bool StartMicrosocks();

  uint16_t Port() const { return m_port; }
  const std::string& Dir() const { return m_dir.Path(); }
  void Stop();

 private:
  bool Run(const std::vector<std::string>& argv, int timeoutMs = static_cast<int>(kSpinDeadline.count()));

  TempDir m_dir;
  LoopbackPeer m_process;
  uint16_t m_port = 0;
  std::string m_pidFile;  // a pid the peer writes for itself (squid, danted)
};

// Python3 fixtures that send their answers in pieces, with bytes right behind the answer:
//   "http": an HTTP proxy answering CONNECT with "HTTP/1.1 200 Connection established" in
//           three pieces, the last one followed at once by "early:" and then an echo;
//   "socks5": a SOCKS 5 proxy with the method reply in two pieces and the connect reply in
//           three, the last followed at once by "early:" and then an echo.
//   "http-close": answers CONNECT with 200 and closes at once;
//   "get": an HTTP proxy answering every request with 200 and the body "via proxy";
//   "refuse": accepts and closes every connection at once.
// Each prints its port first and tells on its output the request lines it received ("get"
// adds " auth" when a Proxy-Authorization came with one).
extern const char* const kPiecewiseProxyScript;

}  // namespace corvane_test
