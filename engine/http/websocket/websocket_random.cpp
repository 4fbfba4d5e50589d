#include "engine/http/websocket/websocket_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace {

// Masking keys are drawn for every frame; a small per-thread stock keeps that to one system
// call per 64 frames. The stock is used once and never handed out twice.
struct RandomStock {
  unsigned char bytes[256];
  size_t left = 0;
};

bool FillFromKernel(unsigned char* out, size_t count) {
  size_t got = 0;
  while (got < count) {
    ssize_t n = getrandom(out + got, count - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WebSocketRandomBytes(void* out, size_t count) {
  thread_local RandomStock stock;
  auto* dst = static_cast<unsigned char*>(out);
  while (count > 0) {
    if (stock.left == 0) {
      if (!FillFromKernel(stock.bytes, sizeof(stock.bytes))) return false;
      stock.left = sizeof(stock.bytes);
    }
    size_t take = count < stock.left ? count : stock.left;
    unsigned char* from = stock.bytes + sizeof(stock.bytes) - stock.left;
    memcpy(dst, from, take);
    memset(from, 0, take);
    stock.left -= take;
    dst += take;
    count -= take;
  }
  return true;
}
