// Puts the WebSocket transport behind the HTTP layer's hook when the program starts. Every
// program that links this layer links this unit too (cmake/CorvaneTargets.cmake); it has
// internal linkage only, so a second copy does no harm.
#include "engine/base/smart_pointer.h"
#include "engine/http/websocket_hook.h"
#include "engine/http/websocket/websocket_transport.h"

namespace {

class CWebSocketMaker : public IWebSocketMaker {
 public:
  int Client(ITransport*& out, const std::string& url) override {
    CSmartPointer<CWebSocketTransport> transport(new CWebSocketTransport());
    int rv = transport->ConnectWS(url);
    if (rv) return rv;
    transport->AddReference();
    out = transport.Get();
    return 0;
  }
  ITransport* Server(ITransport* lower, const std::string& extensions, const std::string& cookie) override {
    return new CWebSocketTransport(lower, extensions, cookie);
  }
};

CWebSocketMaker g_maker;
const bool g_installed = [] {
  IWebSocketMaker::Install(&g_maker);
  return true;
}();

}  // namespace
