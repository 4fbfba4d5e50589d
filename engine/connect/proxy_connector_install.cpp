// Puts the type-32 worker behind the connector wrapper's hook when the program starts. Every
// program that links this layer links this unit too (cmake/CorvaneTargets.cmake), so such a
// program always has type 32; it has internal linkage only, so a second copy does no harm.
#include "engine/net/connector_wrapper.h"
#include "engine/connect/proxy_connector.h"
#include "engine/net/proxy_connector_hook.h"

namespace {

IInternalConnector* MakeProxyConnector(CConnectorWrapper& owner) {
  return new CProxyConnectorT<CConnectorWrapper, CTcpTransport, CTcpSocket>(owner, TRUE);
}

const bool g_installed = [] {
  g_proxyConnectorMaker.store(&MakeProxyConnector, std::memory_order_release);
  return true;
}();

}  // namespace
