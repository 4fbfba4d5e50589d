// The connector wrapper's worker for connection type 32: a CProxyConnectorT that speaks the
// proxies' own protocols. The wrapper owns (and deletes) what it gets.
#pragma once

class CConnectorWrapper;
class IInternalConnector;

IInternalConnector* CreateProxyConnector(CConnectorWrapper& owner);
