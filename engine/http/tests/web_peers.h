// Peers of the request, download, web-service, server and WebSocket tests, each started by the
// test on free loopback ports with its own configuration in a temporary folder: the python3
// http.server of odd answers (peers/odd_http_server.py), nginx serving ranges, a slow location
// (limit_rate) and HTTPS with a test authority, and the helpers to drive the engine's main
// thread with the fake clock moving.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/http/tests/http_peers.h"
#include "tests/support/fake_clock.h"
#include "tests/support/spin_until.h"

namespace corvane_test {

// The bytes the odd server sends for a body of this size.
std::string OddBody(size_t size);
// The text of a file kept with the tests (path below engine/http/tests/peers).
std::string PeerFile(const std::string& name);
std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);

class OddHttpPeer {
 public:
  // On the given port, or any free one.
  bool Start(uint16_t port = 0);
  void Stop() { m_process.Stop(); }
  std::string Url(const std::string& pathAndQuery) const;
  uint16_t Port() const { return m_process.Port(); }
  // The lines of /getlog (GETs with their Range header) or /log (POST bodies).
  std::vector<std::string> GetLog() const;
  std::vector<std::string> PostLog() const;

 private:
  LoopbackPeer m_process;
};

// nginx with /files (a web root with Range answers), /slow (the same files at a limited rate),
// /service (200 "service answer" to any method) and the same on HTTPS with a certificate of a
// test authority.
class RangeNginx {
 public:
  ~RangeNginx() { Stop(); }
  // accessLog false: no access log (for measurements).
  bool Start(size_t slowRateBytes = 64 * 1024, bool accessLog = true);
  void Stop() { m_process.Stop(); }
  // A file of random bytes at /files/name; its content.
  std::string MakeFile(const std::string& name, size_t size);
  std::string Url(const std::string& path) const;
  std::string TlsUrl(const std::string& path) const;
  const std::string& Dir() const { return m_dir.Path(); }
  const std::string& CaFile() const { return m_certs.caFile; }
  // Lines "uri range status port=N" of the requests answered so far.
  std::vector<std::string> AccessLog() const;
  uint16_t m_port = 0, m_tlsPort = 0;

 private:
  TempDir m_dir;
  TestCertificates m_certs;
  LoopbackPeer m_process;
};

// A blocking GET over a socket of its own ("Connection: close"); the body, or empty.
std::string FetchPlain(uint16_t port, const std::string& path);
std::vector<std::string> SplitLines(const std::string& text);

// Runs work on a thread of its own while the main thread is pumped (bounded to ms of real time);
// false when work did not end in time (the thread is then left to end by itself).
bool RunWhilePumping(const std::function<void()>& work, int ms = static_cast<int>(kSpinDeadline.count()));
// A shell command's standard output and exit status, run while the main thread is pumped.
std::string RunCommandPumping(const std::string& command, int* status = nullptr);
// Raw HTTP over a socket of its own: sends bytes, then reads until the peer closes, until
// `until` returns true for what came, or for timeoutMs. Blocking: run it off the main thread.
std::string RawExchange(uint16_t port, const std::string& bytes,
                        const std::function<bool(const std::string&)>& until, int timeoutMs = 5000,
                        const char* host = "127.0.0.1");
// One raw connection for requests in several writes; blocking, off the main thread.
class RawConnection {
 public:
  explicit RawConnection(uint16_t port);
  ~RawConnection();
  bool Send(const std::string& bytes);
  // What arrives within timeoutMs, or until `until` holds or the peer closes.
  std::string Read(int timeoutMs, const std::function<bool(const std::string&)>& until = nullptr);

 private:
  int m_fd = -1;
};

// True once text holds a whole HTTP answer (head and Content-Length bytes).
bool WholeAnswer(const std::string& text);

// Pumps the main thread until pred holds or ms of real time passed (spinUntil), the fake clock
// (when given) moving by stepMs a round.
bool PumpClock(FakeClock* clock, int64_t stepMs, const std::function<bool()>& pred,
               int ms = static_cast<int>(kSpinDeadline.count()));

}  // namespace corvane_test
