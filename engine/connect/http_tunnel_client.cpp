#include "engine/connect/http_tunnel_client.h"

int CHttpTunnelClient::ParserHttpProtocol_t(CDataPackage& data) {
  // The sink may release us while it is told: we stay until this read is done.
  CSmartPointer<CHttpTunnelClient> hold(this);
  int rv = CHttpClient::ParserHttpProtocol_t(data);
  if (rv == 0 && m_tunnelSink) m_tunnelSink->OnResponseParsed(data);
  return rv;
}
