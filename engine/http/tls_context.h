// CTlsContext: the process-wide OpenSSL 3 client context of the engine's TLS connections:
// TLS 1.2 at least, peer verification against the system's trust store and, when set, one
// more CA file. Any thread.
#pragma once

#include <string>

#include "engine/base/mutex_wrapper.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

class CTlsContext {
 public:
  // Certificates of this PEM file are trusted beside the system's; empty for none. Applies to
  // connections started afterwards.
  static void SetCaFile(const std::string& path);
  static std::string GetCaFile();

  // A new connection object for host (SNI and the host-name or IP check set), null when
  // OpenSSL cannot make one. The caller frees it with SSL_free.
  static SSL* NewConnection(const std::string& host);

  // The text of OpenSSL's error queue, emptied.
  static std::string TakeErrors();

 private:
  static SSL_CTX* ContextLocked();

  static CMutexWrapper s_mutex;
  static SSL_CTX* s_context;
  static std::string s_caFile;
};
