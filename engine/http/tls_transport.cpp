#include "engine/http/tls_transport.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "engine/base/log_wrapper.h"
#include "engine/http/tls_context.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/transport_options.h"

CTlsTransport::CTlsTransport(ITransport* lower, const std::string& host) : m_host(host), m_lower(lower) {
  m_ssl = CTlsContext::NewConnection(host);
  if (!m_ssl) return;
  m_networkIn = BIO_new(BIO_s_mem());
  m_networkOut = BIO_new(BIO_s_mem());
  if (!m_networkIn || !m_networkOut) {
    BIO_free(m_networkIn);
    BIO_free(m_networkOut);
    m_networkIn = m_networkOut = nullptr;
    SSL_free(m_ssl);
    m_ssl = nullptr;
    return;
  }
  // An empty memory BIO asks OpenSSL to retry, never reports the end of the stream.
  BIO_set_mem_eof_return(m_networkIn, -1);
  SSL_set_bio(m_ssl, m_networkIn, m_networkOut);  // the SSL owns both BIOs now
}

CTlsTransport::~CTlsTransport() {
  CloseLower(0);
  if (m_pendingCipher) m_pendingCipher->DestroyPackage();
  if (m_ssl) SSL_free(m_ssl);
}

int CTlsTransport::StartHandshake(IHandshakeSink* sink) {
  if (!m_ssl || !m_lower) return RV_ERROR_FAILURE;
  m_handshakeSink = sink;
  int rv = m_lower->OpenWithSink(this);
  if (rv) return rv;
  ContinueHandshake();
  return 0;
}

void CTlsTransport::AbortHandshake() {
  m_handshakeSink = nullptr;
  Disconnect(0);
}

void CTlsTransport::ContinueHandshake() {
  if (m_handshakeDone || !m_ssl) return;
  ERR_clear_error();
  int r = SSL_do_handshake(m_ssl);
  if (r == 1) {
    FlushOut();
    m_handshakeDone = true;
    LOG_THIS_INFO("TLS up, host=" << m_host << " version=" << SSL_get_version(m_ssl)
                                  << " cipher=" << SSL_get_cipher_name(m_ssl));
    FinishHandshake(0, std::string());
    if (!m_closed) ReadPlain();
    return;
  }
  int err = SSL_get_error(m_ssl, r);
  if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
    FlushOut();
    return;
  }
  std::string why;
  long verify = SSL_get_verify_result(m_ssl);
  if (verify != X509_V_OK) {
    why = std::string("verify=") + X509_verify_cert_error_string(verify);
  } else {
    why = "err=" + CTlsContext::TakeErrors();
  }
  FlushOut();  // the alert, if any
  FinishHandshake(RV_ERROR_NETWORK_SOCKET_ERROR, why);
}

void CTlsTransport::FinishHandshake(int result, const std::string& why) {
  if (result) {
    LOG_THIS_ERROR("TLS handshake failed, host=" << m_host << " " << why);
    CloseLower(0);
    m_closed = true;
  }
  IHandshakeSink* sink = m_handshakeSink;
  m_handshakeSink = nullptr;
  if (sink) sink->OnHandshakeDone(result);
}

int CTlsTransport::FlushOut() {
  if (!m_lower || !m_networkOut) return 0;
  size_t waiting = BIO_ctrl_pending(m_networkOut);
  if (waiting) {
    CDataPackage* out = new CDataPackage(static_cast<unsigned>(waiting), nullptr, CDataPackage::DUPLICATED);
    int n = BIO_read(m_networkOut, out->GetTopLevelWritePtr(), static_cast<int>(waiting));
    out->AdvanceTopLevelWritePtr(n > 0 ? static_cast<unsigned>(n) : 0);
    if (m_pendingCipher) {
      m_pendingCipher->Append(out);
    } else {
      m_pendingCipher = out;
    }
  }
  if (!m_pendingCipher) return 0;
  int rv = m_lower->SendData(*m_pendingCipher);
  if (rv == RV_ERROR_WOULD_BLOCK && m_pendingCipher->GetPackageLength()) {
    m_pendingCipher = m_pendingCipher->ReclaimGarbage();
    return RV_ERROR_WOULD_BLOCK;
  }
  m_pendingCipher->DestroyPackage();
  m_pendingCipher = nullptr;
  return rv == RV_ERROR_WOULD_BLOCK ? 0 : rv;
}

int CTlsTransport::OpenWithSink(ITransportSink* sink) {
  if (!sink) return RV_ERROR_INVALID_ARG;
  if (!m_handshakeDone || m_closed) return RV_ERROR_NOT_OPEN;
  m_sink = sink;
  if (!m_earlyPlain.empty()) {
    std::string early;
    early.swap(m_earlyPlain);
    DeliverPlain(early);
  }
  return 0;
}

int CTlsTransport::SendData(CDataPackage& data) {
  if (!m_handshakeDone || m_closed || !m_lower) return RV_ERROR_NOT_OPEN;
  if (m_pendingCipher) {
    m_needOnSend = true;
    return RV_ERROR_WOULD_BLOCK;
  }
  for (CDataPackage* block = &data; block; block = block->GetNext()) {
    unsigned length = block->GetTopLevelLength();
    if (!length) continue;
    ERR_clear_error();
    int n = SSL_write(m_ssl, block->GetTopLevelReadPtr(), static_cast<int>(length));
    if (n <= 0 || static_cast<unsigned>(n) != length) {
      LOG_THIS_ERROR("SSL_write failed, err=" << CTlsContext::TakeErrors());
      return RV_ERROR_NETWORK_SOCKET_ERROR;
    }
  }
  // Everything is taken; ciphertext the lower transport could not take makes the next send wait.
  int rv = FlushOut();
  return rv == RV_ERROR_WOULD_BLOCK ? 0 : rv;
}

int CTlsTransport::SetOption(unsigned int id, void* value) {
  return m_lower ? m_lower->SetOption(id, value) : RV_ERROR_NULL_OBJECT;
}

int CTlsTransport::GetOption(unsigned int id, void* value) {
  return m_lower ? m_lower->GetOption(id, value) : RV_ERROR_NULL_OBJECT;
}

void CTlsTransport::CloseLower(int reason) {
  if (!m_lower) return;
  CSmartPointer<ITransport> lower = m_lower;
  m_lower = nullptr;
  lower->Disconnect(reason);
}

int CTlsTransport::Disconnect(int reason) {
  m_sink = nullptr;
  if (m_closed) return 0;
  m_closed = true;
  if (m_handshakeDone && m_ssl && m_lower) {
    SSL_shutdown(m_ssl);  // close_notify, best effort
    FlushOut();
  }
  CloseLower(reason);
  return 0;
}

void CTlsTransport::OnReceive(CDataPackage& data, ITransport* transport) {
  UC_ASSERT(m_lower.Get() == transport);
  if (m_closed || !m_ssl) return;
  for (CDataPackage* block = &data; block; block = block->GetNext()) {
    unsigned length = block->GetTopLevelLength();
    if (length && BIO_write(m_networkIn, block->GetTopLevelReadPtr(), static_cast<int>(length)) !=
                      static_cast<int>(length)) {
      LOG_THIS_ERROR("BIO_write failed");
      return;
    }
  }
  if (!m_handshakeDone) {
    ContinueHandshake();
    return;
  }
  ReadPlain();
}

void CTlsTransport::ReadPlain() {
  std::string plain;
  char buffer[16384];
  bool peerClosed = false;
  bool failed = false;
  while (!m_closed) {
    ERR_clear_error();
    int n = SSL_read(m_ssl, buffer, sizeof(buffer));
    if (n > 0) {
      plain.append(buffer, static_cast<size_t>(n));
      if (plain.size() >= kMaxDelivery) DeliverPlain(plain);
      continue;
    }
    int err = SSL_get_error(m_ssl, n);
    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) break;
    if (err == SSL_ERROR_ZERO_RETURN) {
      peerClosed = true;
    } else {
      LOG_THIS_ERROR("SSL_read failed, host=" << m_host << " err=" << CTlsContext::TakeErrors());
      failed = true;
    }
    break;
  }
  if (!m_closed) FlushOut();  // session tickets, key updates
  if (!m_closed) DeliverPlain(plain);
  if ((peerClosed || failed) && !m_closed) {
    ITransportSink* sink = m_sink;
    m_sink = nullptr;
    m_closed = true;
    CloseLower(0);
    if (sink) sink->OnDisconnect(RV_ERROR_NETWORK_SOCKET_ERROR, this);
  }
}

void CTlsTransport::DeliverPlain(std::string& plain) {
  if (plain.empty()) return;
  if (!m_sink) {
    m_earlyPlain += plain;
    plain.clear();
    return;
  }
  CDataPackage package(static_cast<unsigned>(plain.size()), plain.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(plain.size()));
  m_sink->OnReceive(package, this);
  plain.clear();
}

void CTlsTransport::OnSend(ITransport* transport) {
  UC_ASSERT(m_lower.Get() == transport);
  if (m_closed) return;
  if (FlushOut() != 0) return;
  if (m_needOnSend && m_sink) {
    m_needOnSend = false;
    m_sink->OnSend(this);
  }
}

void CTlsTransport::OnDisconnect(int reason, ITransport* transport) {
  UC_ASSERT(m_lower.Get() == transport);
  m_lower = nullptr;
  if (m_closed) return;
  m_closed = true;
  if (!m_handshakeDone) {
    FinishHandshake(reason ? reason : RV_ERROR_NETWORK_SOCKET_ERROR, "connection lost in the handshake");
    return;
  }
  ITransportSink* sink = m_sink;
  m_sink = nullptr;
  if (sink) sink->OnDisconnect(reason, this);
}
