/*
 * Runs the test servers as child processes and talks to them over plain blocking sockets. The odd
 * peer hands out its logs over HTTP and nginx writes its log to a file, and both end up in
 * SplitLines. Blocking work that needs the engine goes through RunWhilePumping, which moves it to
 * a worker while the calling thread pumps through PumpClock. RangeNginx::Start must come before
 * MakeFile, since it creates the folder the files go to.
 */
#include "engine/http/tests/web_peers.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <arpa/inet.h>
#include <poll.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "corvane_source_dir.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/tests/thread_test_util.h"

namespace corvane_test {

std::string OddBody(size_t size) {
  std::string s(size, '\0');
  // 7 is odd, so i * 7 alone would repeat every 256 bytes; i / 256 shifts each block by one. Byte
  // 0 is 0 and byte 256 is 1 (1793 & 0xFF), so a body displaced by a whole block still compares
  // unequal.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return s;
}

// A file that cannot be opened gives an empty string, the same as an empty file;
// OddHttpPeer::Start relies on this to notice a lacking script.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

std::string PeerFile(const std::string& name) {
  return ReadWholeFile(std::string(CORVANE_SOURCE_DIR) + "/engine/http/tests/peers/" + name);
}

bool OddHttpPeer::Start(uint16_t port) {
  const std::string script = PeerFile("odd_http_server.py");
  std::vector<std::string> args;
  if (port) args.push_back(std::to_string(port));
  return !script.empty() && LoopbackPeer::Available("python3") && m_process.StartPython(script, args);
}

std::string OddHttpPeer::Url(const std::string& pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(m_process.Port()) + pathAndQuery;
}

// A newline ends a line and does not start another: "a\nb\n" gives two lines, "a\n\nb" three with
// an empty one between, and an empty text none.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    // A last line without a newline runs to the end of the text; at then passes the size and the
    // loop ends.
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

std::string FetchPlain(uint16_t port, const std::string& path) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string();
  // Ten seconds for each recv, so a peer that accepts and stays silent cannot hold the test
  // forever.
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  sockaddr_in address;
  std::memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    // With "Connection: close" the end of the stream marks the end of the body, so the loop below
    // needs no Content-Length.
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char chunk[65536];
      ssize_t n;
      while ((n = recv(fd, chunk, sizeof(chunk), 0)) > 0) answer.append(chunk, static_cast<size_t>(n));
    }
  }
  close(fd);
  const size_t body = answer.find("\r\n\r\n");
  return body == std::string::npos ? std::string() : answer.substr(body + 4);
}

std::vector<std::string> OddHttpPeer::GetLog() const {
  return SplitLines(FetchPlain(Port(), "/getlog"));
}
std::vector<std::string> OddHttpPeer::PostLog() const {
  return SplitLines(FetchPlain(Port(), "/log"));
}

std::vector<std::string> RangeNginx::AccessLog() const {
  return SplitLines(ReadWholeFile(Dir() + "/access.log"));
}

std::string RangeNginx::MakeFile(const std::string& name, size_t size) {
  const std::string path = Dir() + "/www/files/" + name;
  // The file is made readable for all because nginx started as root serves from workers of another
  // user.
  if (!RunQuiet("head -c " + std::to_string(size) + " /dev/urandom > '" + path + "' && chmod a+r '" + path +
                "'"))
    return std::string();
  return ReadWholeFile(path);
}

bool RangeNginx::Start(size_t slowRateBytes, bool accessLog) {
  if (Dir().empty() || !LoopbackPeer::Available("nginx") || !LoopbackPeer::Available("openssl")) return false;
  const std::string& d = Dir();
  if (!RunQuiet("mkdir -p '" + d + "/www/files' && chmod 755 '" + d + "'")) return false;
  if (!m_certs.Make(d)) return false;
  m_port = FreeLoopbackPort(SOCK_STREAM);
  m_tlsPort = FreeLoopbackPort(SOCK_STREAM);
  // Both servers share these locations. root appends the whole path, so /files/blob is
  // www/files/blob, while alias replaces the prefix and /slow/blob reaches the same file.
  // limit_rate counts bytes per second: at 65536 a file of 300000 bytes takes between four and
  // five seconds.
  const std::string site =
      "    root " + d +
      "/www;\n"
      "    location /files/ { }\n"
      "    location = /service { default_type text/plain; return 200 \"service answer\"; }\n"
      "    location /slow/ { alias " +
      d + "/www/files/; limit_rate " + std::to_string(slowRateBytes) + "; }\n";
  // The pid file, logs and temporary folders all lie below the test's own folder, so nginx needs
  // no write access to system paths and several instances do not meet.
  std::string conf =
      "worker_processes 1;\npid " + d + "/nginx.pid;\nerror_log " + d +
      "/error.log;\nevents { worker_connections 512; }\nhttp {\n" +
      (accessLog
           ? "  log_format ranges '$request_uri $http_range $status port=$server_port';\n  access_log " + d +
                 "/access.log ranges;\n"
           : std::string("  access_log off;\n")) +
      "  client_body_temp_path " + d + "/body;\n  proxy_temp_path " + d + "/proxy;\n  fastcgi_temp_path " +
      d + "/fcgi;\n  uwsgi_temp_path " + d + "/uwsgi;\n  scgi_temp_path " + d +
      "/scgi;\n  keepalive_requests 100000;\n"
      "  server { listen 127.0.0.1:" +
      std::to_string(m_port) + ";\n" + site +
      "  }\n"
      "  server { listen 127.0.0.1:" +
      std::to_string(m_tlsPort) + " ssl; ssl_certificate " + d + "/good.pem; ssl_certificate_key " + d +
      "/good.key;\n" + site + "  }\n}\n";
  // The capital X opens folders for everyone without making plain files executable.
  if (!m_dir.Write("nginx.conf", conf) || !RunQuiet("chmod -R a+rX '" + d + "'")) return false;
  // "daemon off;" keeps nginx in the foreground; otherwise the started process would fork and
  // exit, and m_process would hold one that is no longer the server.
  if (!m_process.StartProgram({"nginx", "-p", d, "-c", d + "/nginx.conf", "-g", "daemon off;"}, m_port))
    return false;
  return WaitForPort(m_port) && WaitForPort(m_tlsPort);
}

std::string RangeNginx::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string RangeNginx::TlsUrl(const std::string& path) const {
  return "https://localhost:" + std::to_string(m_tlsPort) + path;
}

bool RunWhilePumping(const std::function<void()>& work, int ms) {
  // Shared with the worker, which after a time-out outlives this call and still sets the flag.
  // Whatever work itself captures by reference must live as long.
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread worker([work, done] {
    work();
    done->store(true);
  });
  bool finished = PumpClock(
      nullptr, 0, [&] { return done->load(); }, ms);
  if (finished) {
    worker.join();
  } else {
    // Joining would wait for the work that is overdue, and destroying a joinable thread ends the
    // process.
    worker.detach();
  }
  return finished;
}

std::string RunCommandPumping(const std::string& command, int* status) {
  auto output = std::make_shared<std::string>();
  auto rv = std::make_shared<int>(-1);
  bool ended = RunWhilePumping([command, output, rv] {
    if (FILE* p = popen(command.c_str(), "r")) {
      char chunk[4096];
      size_t n;
      while ((n = fread(chunk, 1, sizeof(chunk), p)) > 0) output->append(chunk, n);
      *rv = pclose(p);
    }
  });
  // ended is tested first, so the status is read only after the worker has stored it. A time-out,
  // a failed popen or pclose and a shell killed by a signal all give -1.
  if (status) *status = ended && *rv != -1 && WIFEXITED(*rv) ? WEXITSTATUS(*rv) : -1;
  return *output;
}

bool WholeAnswer(const std::string& text) {
  const size_t head = text.find("\r\n\r\n");
  if (head == std::string::npos) return false;
  size_t length = 0;
  const size_t at = text.find("Content-Length: ");
  // 16 is the length of "Content-Length: ". A match behind the head belongs to the body and is
  // ignored; without the header the head alone counts as whole.
  if (at != std::string::npos && at < head) length = static_cast<size_t>(atol(text.c_str() + at + 16));
  return text.size() >= head + 4 + length;
}

std::string RawExchange(uint16_t port, const std::string& bytes,
                        const std::function<bool(const std::string&)>& until, int timeoutMs,
                        const char* host) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string();
  sockaddr_in address;
  std::memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // host must be a numeric IPv4 address, as names are not resolved here.
  inet_pton(AF_INET, host, &address.sin_addr);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      (bytes.empty() ||
       send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()))) {
    for (int waited = 0; waited < timeoutMs && !(until && until(answer));) {
      pollfd p = {fd, POLLIN, 0};
      int rv = poll(&p, 1, 20);
      // Each round counts as 20 ms even when data came sooner, so timeoutMs of 5000 means at most
      // 250 rounds.
      waited += 20;
      if (rv <= 0) continue;
      char chunk[65536];
      ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
      if (n <= 0) break;
      answer.append(chunk, static_cast<size_t>(n));
    }
  } else {
    // Tells a failed connect or send from a peer that closed without a word, which gives an empty
    // answer.
    answer = "(connect failed)";
  }
  close(fd);
  return answer;
}

RawConnection::RawConnection(uint16_t port) {
  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address;
  std::memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (m_fd >= 0 && connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(m_fd);
    // A constructor returns no result, so a failed connect shows later: Send returns false and
    // Read an empty string at once.
    m_fd = -1;
  }
}

RawConnection::~RawConnection() {
  if (m_fd >= 0) close(m_fd);
}

bool RawConnection::Send(const std::string& bytes) {
  return m_fd >= 0 &&
         send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string RawConnection::Read(int timeoutMs, const std::function<bool(const std::string&)>& until) {
  // Starts empty on each call, so until sees only what this call received, not earlier answers on
  // the connection.
  std::string answer;
  for (int waited = 0; m_fd >= 0 && waited < timeoutMs && !(until && until(answer));) {
    pollfd p = {m_fd, POLLIN, 0};
    int rv = poll(&p, 1, 20);
    waited += 20;
    if (rv <= 0) continue;
    char chunk[65536];
    ssize_t n = recv(m_fd, chunk, sizeof(chunk), 0);
    if (n <= 0) break;
    answer.append(chunk, static_cast<size_t>(n));
  }
  return answer;
}

bool PumpClock(FakeClock* clock, int64_t stepMs, const std::function<bool()>& pred, int ms) {
  return PumpMainUntil(std::chrono::milliseconds(ms), pred, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The fake clock moves once per real millisecond of sleep or a little more: with a step of 20,
    // one fake second takes 50 rounds. ms still bounds real time.
    if (clock && stepMs) clock->AdvanceMs(stepMs);
  });
}

}  // namespace corvane_test
