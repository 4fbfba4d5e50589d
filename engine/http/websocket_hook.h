// IWebSocketMaker: how the HTTP manager and the HTTP acceptor make WebSocket transports. The
// WebSocket layer (engine/http/websocket/) stands above HTTP, whose client makes its handshake;
// it installs its maker when the program starts. Until then WebSocket connections are refused.
#pragma once

#include <atomic>
#include <string>

class ITransport;

class IWebSocketMaker {
 public:
  // A client transport to url with one reference for the caller; 0 when the handshake started.
  virtual int Client(ITransport*& out, const std::string& url) = 0;
  // The server side over an upgraded connection (lower: its one reference is taken over); no
  // reference is held for the caller, who takes its own.
  virtual ITransport* Server(ITransport* lower, const std::string& extensions, const std::string& cookie) = 0;
  virtual ~IWebSocketMaker() = default;

  // The installed maker (lives as long as the program), or null.
  static IWebSocketMaker* Instance() { return s_instance.load(std::memory_order_acquire); }
  static void Install(IWebSocketMaker* maker) { s_instance.store(maker, std::memory_order_release); }

 private:
  static inline std::atomic<IWebSocketMaker*> s_instance{nullptr};
};
