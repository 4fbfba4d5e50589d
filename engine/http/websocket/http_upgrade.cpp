// CHttpUpgrade: the WebSocket client's opening handshake, an HTTP request for the upgrade whose
// answer is checked before the connection is handed to the transport.
#include "engine/http/websocket/websocket_transport.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/util_api.h"
#include "engine/http/http_client.h"
#include "engine/http/http_manager.h"
#include "engine/http/http_text.h"
#include "engine/http/websocket_accept.h"
#include "engine/net/transport_options.h"
#include "engine/http/websocket/websocket_random.h"

// ---- the client's opening handshake ----

CHttpUpgrade::~CHttpUpgrade() {
  if (m_client) m_client->Disconnect(0);
  m_client = nullptr;
}

int CHttpUpgrade::Upgrade(const std::string& url, IHttpUpgradeSink* sink) {
  std::string text;
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) {
    text = "http://" + url;
  } else if (CHttpText::StartsWithNoCase(url, "ws://")) {
    text = "http://" + url.substr(5);
  } else {
    LOG_THIS_WARN("WRONG url=" << CHttpText::LogExcerpt(url, 200));
    return RV_ERROR_FAILURE;
  }
  CSmartPointer<CHttpUrl> parsed(new CHttpUrl());
  if (!parsed->Initialize(text)) {
    LOG_THIS_WARN("WRONG url2=" << CHttpText::LogExcerpt(url, 200));
    return RV_ERROR_FAILURE;
  }
  IHttpClient* client = nullptr;
  int rv = CHttpManager::Instance()->Client(client, parsed.Get(), 0);
  if (rv) {
    LOG_THIS_WARN("can't create http client, rv=" << rv);
    return rv;
  }
  CSmartPointer<IHttpClient> held(client);
  client->ReleaseReference();
  rv = held->AsyncOpen(this);
  m_sink = sink;
  if (rv == 0) {
    m_client = held;
    m_url = parsed;
  } else {
    held->Disconnect(0);
  }
  return rv;
}

void CHttpUpgrade::Fail() {
  if (m_client) m_client->Disconnect(0);
  m_client = nullptr;
  if (m_sink) m_sink->OnUpgrade(RV_ERROR_FAILURE, nullptr);
}

void CHttpUpgrade::OnConnect(int result, IHttpClient* client) {
  if (client != m_client.Get()) return;
  if (result) {
    LOG_THIS_WARN("connect failed, result=" << result);
    Fail();
    return;
  }
  // A new key for every connection, from the kernel's random source (RFC 6455 section 4.1).
  unsigned char nonce[16];
  if (!WebSocketRandomBytes(nonce, sizeof(nonce))) {
    LOG_THIS_ERROR("no random key");
    Fail();
    return;
  }
  m_key.clear();
  CUtilAPI::Base64Encoder(nonce, sizeof(nonce), m_key);
  m_client->SetOrAddRequestHeader("Connection", "Upgrade");
  m_client->SetOrAddRequestHeader("Pragma", "no-cache");
  m_client->SetOrAddRequestHeader("Cache-Control", "no-cache");
  m_client->SetOrAddRequestHeader("Upgrade", "websocket");
  m_client->SetOrAddRequestHeader("Origin", m_url->GetAsciiSpecNoPath());
  m_client->SetOrAddRequestHeader("Sec-WebSocket-Version", "13");
  m_client->SetOrAddRequestHeader("Sec-WebSocket-Key", m_key);
  CDataPackage empty(0);
  m_client->SendData(empty);
}

void CHttpUpgrade::OnReceive(CDataPackage& data, ITransport* transport) {
  if (m_upgraded) {
    // Frames the server sent right behind its 101, in the same read.
    if (ITransportSink* next = m_upgraded->GetSink()) next->OnReceive(data, m_upgraded);
    return;
  }
  if (transport != static_cast<ITransport*>(m_client.Get())) return;
  int status = -1;
  m_client->GetResponseStatus(status);
  std::string upgrade, connection, accept;
  m_client->GetResponseHeader("Upgrade", upgrade);
  m_client->GetResponseHeader("Connection", connection);
  m_client->GetResponseHeader("Sec-WebSocket-Accept", accept);
  const bool accepted =
      status == 101 && CHttpText::EqualsNoCase(CHttpText::TrimmedView(upgrade), "websocket") &&
      CHttpText::HasToken(connection, "upgrade") && CHttpText::TrimmedView(accept) == WebSocketAcceptFor(m_key);
  if (!accepted) {
    LOG_THIS_WARN("wrong status=" << status << ", strUpgrade=" << CHttpText::LogExcerpt(upgrade)
                                  << ",strConnect=" << CHttpText::LogExcerpt(connection)
                                  << ",accept=" << CHttpText::LogExcerpt(accept));
    Fail();
    return;
  }
  CHttpClient* http = dynamic_cast<CHttpClient*>(m_client.Get());
  ITransport* lower = nullptr;
  if (!http || http->TransferTransport(lower, 0) != 0 || !lower) {
    Fail();
    return;
  }
  m_upgraded = lower;
  if (m_sink) m_sink->OnUpgrade(0, lower);
  lower->ReleaseReference();  // the WebSocket transport took its own
}

void CHttpUpgrade::OnSend(ITransport*) {}

void CHttpUpgrade::OnDisconnect(int reason, ITransport* transport) {
  if (m_upgraded || transport != static_cast<ITransport*>(m_client.Get())) return;
  LOG_THIS_WARN("disconnected before the upgrade, reason=" << reason);
  Fail();
}
