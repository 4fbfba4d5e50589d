#include "engine/http/websocket_accept.h"

#include "engine/base/sha1.h"
#include "engine/base/util_api.h"

std::string WebSocketAcceptFor(const std::string& key) {
  const std::string text = key + kWebSocketAcceptGuid;
  unsigned char digest[20];
  sha1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  std::string out;
  CUtilAPI::Base64Encoder(digest, sizeof(digest), out);
  return out;
}
