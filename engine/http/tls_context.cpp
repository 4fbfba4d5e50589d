#include "engine/http/tls_context.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "engine/base/log_wrapper.h"

CMutexWrapper CTlsContext::s_mutex;
SSL_CTX* CTlsContext::s_context = nullptr;
std::string CTlsContext::s_caFile;

void CTlsContext::SetCaFile(const std::string& path) {
  CLockObjT<CMutexWrapper> guard(s_mutex);
  s_caFile = path;
  // Connections hold their own reference to the context they were made from.
  if (s_context) SSL_CTX_free(s_context);
  s_context = nullptr;
}

std::string CTlsContext::GetCaFile() {
  CLockObjT<CMutexWrapper> guard(s_mutex);
  return s_caFile;
}

std::string CTlsContext::TakeErrors() {
  std::string out;
  char text[256];
  while (unsigned long code = ERR_get_error()) {
    ERR_error_string_n(code, text, sizeof(text));
    if (!out.empty()) out += "; ";
    out += text;
  }
  return out;
}

SSL_CTX* CTlsContext::ContextLocked() {
  if (s_context) return s_context;
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) {
    LOG_ERROR("SSL_CTX_new failed, err=" << TakeErrors());
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  if (SSL_CTX_set_default_verify_paths(ctx) != 1) LOG_WARN("no system trust store, err=" << TakeErrors());
  if (!s_caFile.empty() && SSL_CTX_load_verify_locations(ctx, s_caFile.c_str(), nullptr) != 1)
    LOG_WARN("CA file not loaded, file=" << s_caFile << " err=" << TakeErrors());
  s_context = ctx;
  return s_context;
}

SSL* CTlsContext::NewConnection(const std::string& host) {
  SSL* ssl = nullptr;
  {
    CLockObjT<CMutexWrapper> guard(s_mutex);
    SSL_CTX* ctx = ContextLocked();
    if (ctx) ssl = SSL_new(ctx);
  }
  if (!ssl) {
    LOG_ERROR("SSL_new failed, err=" << TakeErrors());
    return nullptr;
  }
  in6_addr ip6;
  in_addr ip4;
  bool isIp = inet_pton(AF_INET, host.c_str(), &ip4) == 1 || inet_pton(AF_INET6, host.c_str(), &ip6) == 1;
  bool ok = true;
  if (isIp) {
    // An address is checked against the certificate's IP entries; SNI carries names only.
    ok = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
  } else {
    SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    ok = SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 && SSL_set1_host(ssl, host.c_str()) == 1;
  }
  if (!ok) {
    LOG_ERROR("TLS host not settable, host=" << host << " err=" << TakeErrors());
    SSL_free(ssl);
    return nullptr;
  }
  SSL_set_connect_state(ssl);
  return ssl;
}
