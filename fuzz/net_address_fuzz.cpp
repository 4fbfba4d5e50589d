// Network addresses from outside text (server addresses and URLs from launch data and replies):
// CNetAddress::Set over arbitrary bytes, checked against a plain model of the parsing rules,
// then printed and compared. Run libFuzzer with -close_fd_mask=2: texts without a port log.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/net/net_address.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

uint16_t ModelPort(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  unsigned value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    value = (value * 10 + static_cast<unsigned>(*text - '0')) & 0xFFFF;
  return static_cast<uint16_t>(negative ? (0x10000 - value) & 0xFFFF : value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // up to the first NUL, as a C string arrives

  std::string rest = text;
  size_t scheme = text.find("://");
  if (scheme != std::string::npos) rest = text.substr(scheme + 3);
  size_t colon = rest.find(':');
  std::string host = rest.substr(0, colon);
  uint16_t port = 0;
  if (colon != std::string::npos)
    port = ModelPort(rest.c_str() + colon + 1);
  else if (text.find("http://") != std::string::npos)
    port = 80;
  else if (text.find("https://") != std::string::npos)
    port = 443;

  CNetAddress address("before", 1);
  int rv = address.Set(text.c_str());
  if (host.size() >= 256) {
    Check(rv == 10009);
    Check(address.GetHostName() == "before" && address.GetPort() == 1);
    return 0;
  }
  Check(rv == 0);
  Check(address.GetHostName() == host);
  Check(address.GetPort() == port);
  Check(address.IsResolved() == host.empty());
  Check(address.GetIpAddr() == 0);
  std::string whole = address.GetWholeAddress(true, 80);
  Check(whole.compare(0, host.empty() ? 7 : host.size(), host.empty() ? "0.0.0.0" : host) == 0);
  CNetAddress copy = address;
  CNetAddressCmp less;
  Check(!less(copy, address) && !less(address, copy));
  return 0;
}
