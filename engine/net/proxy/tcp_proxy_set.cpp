#include "engine/net/proxy/tcp_proxy_set.h"

#include "engine/net/proxy_query.h"

extern "C" {
void SetTcpProxy(IProxyQuery* query) {
  IProxyQuery::s_tcp_proxy.store(query, std::memory_order_release);
}
}
