/*
 * Answers HTTP requests one at a time on a single thread: the loop polls the listening socket,
 * reads a request to its end, builds the reply and closes the connection. What the request asks
 * for is not looked at; the reply depends only on the texts the owner has set. They are read
 * together under the lock for each reply, so a change shows from the next reply built.
 */
#include "tools/meeting_client/load_balancer_stub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace corvane_test {
namespace {

constexpr size_t kMaxRequest = 64 * 1024;
// Bounds each wait for more bytes, not the request as a whole.
constexpr int kReadMs = 5000;

// Reads one request (its head, and a body its Content-Length announces) or gives up.
bool ReadRequest(int client) {
  std::string request;
  // Total size of the request, npos until the blank line that ends the head has arrived.
  size_t need = std::string::npos;
  char chunk[4096];
  while (request.size() < kMaxRequest) {
    if (need != std::string::npos && request.size() >= need) return true;
    pollfd fd{client, POLLIN, 0};
    if (poll(&fd, 1, kReadMs) <= 0) return false;
    const ssize_t n = read(client, chunk, sizeof chunk);
    if (n <= 0) return false;
    request.append(chunk, static_cast<size_t>(n));
    const size_t head = request.find("\r\n\r\n");
    if (head == std::string::npos || need != std::string::npos) continue;
    size_t body = 0;
    for (const char* key : {"Content-Length:", "content-length:"}) {
      const size_t at = request.find(key);
      if (at != std::string::npos && at < head) body = std::strtoul(request.c_str() + at + std::strlen(key), nullptr, 10);
    }
    // With the blank line found at 100 and a length of 20, the request is complete at 100 + 4 + 20
    // = 124 bytes.
    need = head + 4 + body;
  }
  return false;
}

void WriteAll(int client, const std::string& text) {
  for (size_t sent = 0; sent < text.size();) {
    // MSG_NOSIGNAL makes a connection closed by the peer an error here instead of a SIGPIPE that
    // could end the process.
    const ssize_t n = send(client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

LoadBalancerStub::~LoadBalancerStub() {
  // The flag comes first or the join would not return; the socket is closed only once the thread
  // has stopped using it.
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_listen >= 0) close(m_listen);
}

bool LoadBalancerStub::Start() {
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still zero, so bind picks a free one and getsockname reads it back.
  if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listen, 16) != 0 ||
      getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return false;
  m_port = ntohs(address.sin_port);
  m_thread = std::thread([this] { Run(); });
  return true;
}

void LoadBalancerStub::SetConf(const std::string& conf) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_conf = conf;
}

void LoadBalancerStub::Serve(const std::string& connectServer) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_server = connectServer;
}

std::string LoadBalancerStub::Body() {
  std::lock_guard<std::mutex> hold(m_lock);
  // An empty body makes Answer send 503, even when a configuration is set.
  if (m_server.empty()) return std::string();
  return "<PingResult result=\"succeeded\" connectsvr=\"" + m_server +
         "\" topsvr=\"https://top:443\" ipowner=\"2\" idcid=\"bj\" hostid=\"h1\"/>" + m_conf;
}

void LoadBalancerStub::Run() {
  while (!m_stop) {
    pollfd fd{m_listen, POLLIN, 0};
    // The short timeout lets the loop see m_stop when nobody connects.
    if (poll(&fd, 1, 50) <= 0) continue;
    const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Answer(client);
    close(client);
  }
}

void LoadBalancerStub::Answer(int client) {
  if (!ReadRequest(client)) return;
  const std::string body = Body();
  const std::string status = body.empty() ? "503 Service Unavailable" : "200 OK";
  WriteAll(client, "HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

}  // namespace corvane_test
