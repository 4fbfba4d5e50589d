// SHA-1 as FIPS 180-1 defines it, and HMAC over it as RFC 2104 defines it.
#include "engine/base/sha1.h"

#include <cstdio>
#include <cstring>

namespace {

inline uint32_t Rotl(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

inline uint32_t LoadBE(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

inline void StoreBE(uint32_t v, uint8_t* p) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// One compression of a 64-byte block; the 80-word schedule is kept as a rolling 16 words.
void Process(uint32_t state[5], const uint8_t* block) {
  uint32_t w[16];
  for (int t = 0; t < 16; ++t) w[t] = LoadBE(block + 4 * t);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

  auto schedule = [&w](int t) {
    uint32_t v = Rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
    w[t & 15] = v;
    return v;
  };
  auto round = [&](uint32_t f, uint32_t k, uint32_t x) {
    uint32_t temp = Rotl(a, 5) + f + e + k + x;
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = temp;
  };

  for (int t = 0; t < 16; ++t) round(d ^ (b & (c ^ d)), 0x5A827999, w[t]);
  for (int t = 16; t < 20; ++t) round(d ^ (b & (c ^ d)), 0x5A827999, schedule(t));
  for (int t = 20; t < 40; ++t) round(b ^ c ^ d, 0x6ED9EBA1, schedule(t));
  for (int t = 40; t < 60; ++t) round((b & c) | (d & (b | c)), 0x8F1BBCDC, schedule(t));
  for (int t = 60; t < 80; ++t) round(b ^ c ^ d, 0xCA62C1D6, schedule(t));

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

}  // namespace

extern "C" {

void sha1_starts(sha1_state* ctx) {
  ctx->total[0] = 0;
  ctx->total[1] = 0;
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xEFCDAB89;
  ctx->state[2] = 0x98BADCFE;
  ctx->state[3] = 0x10325476;
  ctx->state[4] = 0xC3D2E1F0;
}

void sha1_update(sha1_state* ctx, const unsigned char* input, size_t len) {
  if (len == 0) return;
  size_t used = ctx->total[0] & 0x3F;
  uint32_t low = static_cast<uint32_t>(len);
  ctx->total[0] += low;
  if (ctx->total[0] < low) ++ctx->total[1];
  ctx->total[1] += static_cast<uint32_t>(static_cast<uint64_t>(len) >> 32);

  if (used != 0) {
    size_t take = 64 - used;
    if (len < take) {
      std::memcpy(ctx->buffer + used, input, len);
      return;
    }
    std::memcpy(ctx->buffer + used, input, take);
    Process(ctx->state, ctx->buffer);
    input += take;
    len -= take;
  }
  for (; len >= 64; input += 64, len -= 64) Process(ctx->state, input);
  if (len != 0) std::memcpy(ctx->buffer, input, len);
}

void sha1_finish(sha1_state* ctx, unsigned char out[20]) {
  uint32_t high = (ctx->total[0] >> 29) | (ctx->total[1] << 3);
  uint32_t low = ctx->total[0] << 3;
  uint8_t length[8];
  StoreBE(high, length);
  StoreBE(low, length + 4);
  static const uint8_t kPadding[64] = {0x80};
  size_t used = ctx->total[0] & 0x3F;
  size_t pad = used < 56 ? 56 - used : 120 - used;
  sha1_update(ctx, kPadding, pad);
  sha1_update(ctx, length, 8);
  for (int k = 0; k < 5; ++k) StoreBE(ctx->state[k], out + 4 * k);
}

void sha1(const unsigned char* input, size_t len, unsigned char out[20]) {
  sha1_state ctx;
  sha1_starts(&ctx);
  sha1_update(&ctx, input, len);
  sha1_finish(&ctx, out);
}

int sha1_file(const char* path, unsigned char out[20]) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return -1;
  sha1_state ctx;
  sha1_starts(&ctx);
  unsigned char chunk[1024];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) sha1_update(&ctx, chunk, n);
  sha1_finish(&ctx, out);
  std::memset(&ctx, 0, sizeof(ctx));
  int failed = std::ferror(f);
  std::fclose(f);
  return failed != 0 ? -1 : 0;
}

void sha1_hmac_starts(sha1_state* ctx, const unsigned char* key, size_t keylen) {
  unsigned char digest[20];
  if (keylen > 64) {
    sha1(key, keylen, digest);
    key = digest;
    keylen = 20;
  }
  std::memset(ctx->ipad, 0x36, 64);
  std::memset(ctx->opad, 0x5C, 64);
  for (size_t k = 0; k < keylen; ++k) {
    ctx->ipad[k] ^= key[k];
    ctx->opad[k] ^= key[k];
  }
  sha1_starts(ctx);
  sha1_update(ctx, ctx->ipad, 64);
  std::memset(digest, 0, sizeof(digest));
}

void sha1_hmac_update(sha1_state* ctx, const unsigned char* input, size_t len) {
  sha1_update(ctx, input, len);
}

void sha1_hmac_finish(sha1_state* ctx, unsigned char out[20]) {
  unsigned char inner[20];
  sha1_finish(ctx, inner);
  sha1_starts(ctx);
  sha1_update(ctx, ctx->opad, 64);
  sha1_update(ctx, inner, 20);
  sha1_finish(ctx, out);
  std::memset(inner, 0, sizeof(inner));
}

void sha1_hmac_reset(sha1_state* ctx) {
  sha1_starts(ctx);
  sha1_update(ctx, ctx->ipad, 64);
}

void sha1_hmac(const unsigned char* key, size_t keylen, const unsigned char* input, size_t len,
               unsigned char out[20]) {
  sha1_state ctx;
  sha1_hmac_starts(&ctx, key, keylen);
  sha1_hmac_update(&ctx, input, len);
  sha1_hmac_finish(&ctx, out);
  std::memset(&ctx, 0, sizeof(ctx));
}

}  // extern "C"
