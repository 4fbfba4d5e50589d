#include "engine/net/proxy/proxy_connector_factory.h"

#include "engine/net/connector_wrapper.h"
#include "engine/net/proxy/proxy_connector.h"

IInternalConnector* CreateProxyConnector(CConnectorWrapper& owner) {
  return new CProxyConnectorT<CConnectorWrapper, CTcpTransport, CTcpSocket>(owner, TRUE);
}
