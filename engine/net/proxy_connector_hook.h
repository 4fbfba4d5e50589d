// The maker of the connector wrapper's type-32 worker (through a proxy). That worker speaks
// HTTP CONNECT and so stands above the HTTP layer (engine/connect/); it installs
// its maker when the program starts. Until one is installed, type 32 is refused.
#pragma once

#include <atomic>

class CConnectorWrapper;
class IInternalConnector;

// A new worker reporting to owner; the caller owns (and deletes) it.
using ProxyConnectorMaker = IInternalConnector* (*)(CConnectorWrapper& owner);

inline std::atomic<ProxyConnectorMaker> g_proxyConnectorMaker{nullptr};
