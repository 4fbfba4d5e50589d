// LoadBalancerStub: the load balancer of one engine client process, an HTTP server on a free
// port of 127.0.0.1. Every request (the engine's ping of the balancer) is answered 200 with the
// same text: a "PingResult" naming the conference server, followed by the meeting configuration
// ("conf"), which tells the engine which modules the meeting has. Until a server is named, a
// request is answered 503.
//
// Threads: Start, SetConf, Serve and the destructor on the owner's thread; requests are answered
// on the stub's own thread; the answer's texts are shared under a lock. Ownership: the stub owns
// its socket and thread; the destructor ends both.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace corvane_test {

class LoadBalancerStub {
 public:
  LoadBalancerStub() = default;
  LoadBalancerStub(const LoadBalancerStub&) = delete;
  LoadBalancerStub& operator=(const LoadBalancerStub&) = delete;
  ~LoadBalancerStub();

  // Listens on 127.0.0.1 (a free port) and starts answering; false when no socket could be had.
  bool Start();
  uint16_t Port() const { return m_port; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

  // The meeting configuration (a "conf" element, or empty for none) sent with every answer.
  void SetConf(const std::string& conf);
  // From now on the answers name this conference server ("tcp://host:port").
  void Serve(const std::string& connectServer);

 private:
  void Run();
  void Answer(int client);
  std::string Body();

  int m_listen = -1;
  uint16_t m_port = 0;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;  // guards the two texts below
  std::string m_conf;
  std::string m_server;
};

}  // namespace corvane_test
