// Connection results of the proxy connectors, beside those of engine/net/net_result_codes.h.
#pragma once

#include "engine/net/net_result_codes.h"

// An HTTP proxy answered the tunnel request with a server error (500 to 599); the proxy
// stays in the proxy manager's cache.
#define RV_ERROR_NETWORK_PROXY_SERVER_ERROR 20007
// The proxy settings became known after a wait, but no connection through a proxy could start.
#define RV_ERROR_NETWORK_PROXY_NONE 20008
