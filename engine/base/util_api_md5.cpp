// MD5 as RFC 1321 defines it.
#include <cstdio>
#include <cstring>

#include "engine/base/util_api.h"

namespace {

// n must lie between 1 and 31, since a shift by 32 is undefined; the steps below use 4 to 23.
inline uint32_t Md5Rotl(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

// Building the word byte by byte gives the same result on any host and needs no alignment, so
// Transform can read straight from a caller's buffer. The bytes 01 02 03 04 give 0x04030201.
inline uint32_t LoadLE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Picks bits: where x has a 1 the result takes y, where it has a 0 it takes z, the same as (x & y)
// | (~x & z).
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Expands to two statements and evaluates a more than once, so use it as a full statement with
// plain variables, not as the body of an if without braces.
#define MD5_STEP(f, a, b, c, d, x, s, ac) \
  (a) += f((b), (c), (d)) + (x) + (ac);   \
  (a) = Md5Rotl((a), (s)) + (b)

// One compression of a 64-byte block into the chaining words.
void Transform(uint32_t buf[4], const uint8_t* block) {
  uint32_t x[16];
  for (int k = 0; k < 16; ++k) x[k] = LoadLE(block + 4 * k);
  uint32_t a = buf[0], b = buf[1], c = buf[2], d = buf[3];

  // Each step changes only its first argument and the next step shifts the four roles by one, so
  // four steps renew a, d, c and b in turn. This round takes the words in order.
  MD5_STEP(MD5_F, a, b, c, d, x[0], 7, 0xd76aa478);
  MD5_STEP(MD5_F, d, a, b, c, x[1], 12, 0xe8c7b756);
  MD5_STEP(MD5_F, c, d, a, b, x[2], 17, 0x242070db);
  MD5_STEP(MD5_F, b, c, d, a, x[3], 22, 0xc1bdceee);
  MD5_STEP(MD5_F, a, b, c, d, x[4], 7, 0xf57c0faf);
  MD5_STEP(MD5_F, d, a, b, c, x[5], 12, 0x4787c62a);
  MD5_STEP(MD5_F, c, d, a, b, x[6], 17, 0xa8304613);
  MD5_STEP(MD5_F, b, c, d, a, x[7], 22, 0xfd469501);
  MD5_STEP(MD5_F, a, b, c, d, x[8], 7, 0x698098d8);
  MD5_STEP(MD5_F, d, a, b, c, x[9], 12, 0x8b44f7af);
  MD5_STEP(MD5_F, c, d, a, b, x[10], 17, 0xffff5bb1);
  MD5_STEP(MD5_F, b, c, d, a, x[11], 22, 0x895cd7be);
  MD5_STEP(MD5_F, a, b, c, d, x[12], 7, 0x6b901122);
  MD5_STEP(MD5_F, d, a, b, c, x[13], 12, 0xfd987193);
  MD5_STEP(MD5_F, c, d, a, b, x[14], 17, 0xa679438e);
  MD5_STEP(MD5_F, b, c, d, a, x[15], 22, 0x49b40821);

  // The word index is (1 + 5k) mod 16 for step k: 1, 6, 11, 0 and so on. The next round uses (5 +
  // 3k) mod 16 and the last one 7k mod 16, so each round reads all sixteen words once.
  MD5_STEP(MD5_G, a, b, c, d, x[1], 5, 0xf61e2562);
  MD5_STEP(MD5_G, d, a, b, c, x[6], 9, 0xc040b340);
  MD5_STEP(MD5_G, c, d, a, b, x[11], 14, 0x265e5a51);
  MD5_STEP(MD5_G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
  MD5_STEP(MD5_G, a, b, c, d, x[5], 5, 0xd62f105d);
  MD5_STEP(MD5_G, d, a, b, c, x[10], 9, 0x02441453);
  MD5_STEP(MD5_G, c, d, a, b, x[15], 14, 0xd8a1e681);
  MD5_STEP(MD5_G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
  MD5_STEP(MD5_G, a, b, c, d, x[9], 5, 0x21e1cde6);
  MD5_STEP(MD5_G, d, a, b, c, x[14], 9, 0xc33707d6);
  MD5_STEP(MD5_G, c, d, a, b, x[3], 14, 0xf4d50d87);
  MD5_STEP(MD5_G, b, c, d, a, x[8], 20, 0x455a14ed);
  MD5_STEP(MD5_G, a, b, c, d, x[13], 5, 0xa9e3e905);
  MD5_STEP(MD5_G, d, a, b, c, x[2], 9, 0xfcefa3f8);
  MD5_STEP(MD5_G, c, d, a, b, x[7], 14, 0x676f02d9);
  MD5_STEP(MD5_G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

  MD5_STEP(MD5_H, a, b, c, d, x[5], 4, 0xfffa3942);
  MD5_STEP(MD5_H, d, a, b, c, x[8], 11, 0x8771f681);
  MD5_STEP(MD5_H, c, d, a, b, x[11], 16, 0x6d9d6122);
  MD5_STEP(MD5_H, b, c, d, a, x[14], 23, 0xfde5380c);
  MD5_STEP(MD5_H, a, b, c, d, x[1], 4, 0xa4beea44);
  MD5_STEP(MD5_H, d, a, b, c, x[4], 11, 0x4bdecfa9);
  MD5_STEP(MD5_H, c, d, a, b, x[7], 16, 0xf6bb4b60);
  MD5_STEP(MD5_H, b, c, d, a, x[10], 23, 0xbebfbc70);
  MD5_STEP(MD5_H, a, b, c, d, x[13], 4, 0x289b7ec6);
  MD5_STEP(MD5_H, d, a, b, c, x[0], 11, 0xeaa127fa);
  MD5_STEP(MD5_H, c, d, a, b, x[3], 16, 0xd4ef3085);
  MD5_STEP(MD5_H, b, c, d, a, x[6], 23, 0x04881d05);
  MD5_STEP(MD5_H, a, b, c, d, x[9], 4, 0xd9d4d039);
  MD5_STEP(MD5_H, d, a, b, c, x[12], 11, 0xe6db99e5);
  MD5_STEP(MD5_H, c, d, a, b, x[15], 16, 0x1fa27cf8);
  MD5_STEP(MD5_H, b, c, d, a, x[2], 23, 0xc4ac5665);

  MD5_STEP(MD5_I, a, b, c, d, x[0], 6, 0xf4292244);
  MD5_STEP(MD5_I, d, a, b, c, x[7], 10, 0x432aff97);
  MD5_STEP(MD5_I, c, d, a, b, x[14], 15, 0xab9423a7);
  MD5_STEP(MD5_I, b, c, d, a, x[5], 21, 0xfc93a039);
  MD5_STEP(MD5_I, a, b, c, d, x[12], 6, 0x655b59c3);
  MD5_STEP(MD5_I, d, a, b, c, x[3], 10, 0x8f0ccc92);
  MD5_STEP(MD5_I, c, d, a, b, x[10], 15, 0xffeff47d);
  MD5_STEP(MD5_I, b, c, d, a, x[1], 21, 0x85845dd1);
  MD5_STEP(MD5_I, a, b, c, d, x[8], 6, 0x6fa87e4f);
  MD5_STEP(MD5_I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
  MD5_STEP(MD5_I, c, d, a, b, x[6], 15, 0xa3014314);
  MD5_STEP(MD5_I, b, c, d, a, x[13], 21, 0x4e0811a1);
  MD5_STEP(MD5_I, a, b, c, d, x[4], 6, 0xf7537e82);
  MD5_STEP(MD5_I, d, a, b, c, x[11], 10, 0xbd3af235);
  MD5_STEP(MD5_I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
  MD5_STEP(MD5_I, b, c, d, a, x[9], 21, 0xeb86d391);

  buf[0] += a;
  buf[1] += b;
  buf[2] += c;
  buf[3] += d;
}

#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I
#undef MD5_STEP

}  // namespace

// Must run before the first MD5Update. The input buffer needs no clearing, because the bit count
// in i says how much of it is filled.
void CUtilAPI::MD5Init(MD5_CTX* ctx) {
  ctx->i[0] = ctx->i[1] = 0;
  ctx->buf[0] = 0x67452301;
  ctx->buf[1] = 0xefcdab89;
  ctx->buf[2] = 0x98badcfe;
  ctx->buf[3] = 0x10325476;
}

void CUtilAPI::MD5Update(MD5_CTX* ctx, const unsigned char* data, unsigned int len) {
  if (len == 0) return;
  // Bytes waiting in the buffer, taken from the old bit count, so this has to come before i[0]
  // changes. After 70 bytes i[0] is 560; 560 >> 3 is 70, and the mask leaves 6.
  unsigned int used = (ctx->i[0] >> 3) & 0x3F;
  uint32_t bits = static_cast<uint32_t>(len) << 3;
  // An unsigned sum smaller than what was added has wrapped, so one is carried into the high word.
  if ((ctx->i[0] += bits) < bits) ++ctx->i[1];
  // Adds the three bits that the shift by 3 pushed out of bits: a len of 0x20000000 gives bits 0
  // and adds 1 here.
  ctx->i[1] += static_cast<uint32_t>(len) >> 29;

  // Whole blocks go straight from the input; the buffer holds only a partial block.
  if (used != 0) {
    unsigned int take = 64 - used;
    if (len < take) {
      std::memcpy(ctx->in + used, data, len);
      return;
    }
    std::memcpy(ctx->in + used, data, take);
    Transform(ctx->buf, ctx->in);
    data += take;
    len -= take;
  }
  for (; len >= 64; data += 64, len -= 64) Transform(ctx->buf, data);
  if (len != 0) std::memcpy(ctx->in, data, len);
}

void CUtilAPI::MD5Final(MD5_CTX* ctx) {
  // The length is saved first because the padding below goes through MD5Update and would raise the
  // count.
  uint8_t length[8];
  for (int k = 0; k < 4; ++k) {
    length[k] = static_cast<uint8_t>(ctx->i[0] >> (8 * k));
    length[4 + k] = static_cast<uint8_t>(ctx->i[1] >> (8 * k));
  }
  static const uint8_t kPadding[64] = {0x80};
  unsigned int used = (ctx->i[0] >> 3) & 0x3F;
  // Fills up to 56 bytes modulo 64, leaving room for the 8 length bytes, and is at least 1 so that
  // 0x80 gets in. With 3 bytes used pad is 53; with 60 used it is 60 and spills into a second
  // block: 60 + 60 + 8 = 128.
  unsigned int pad = used < 56 ? 56 - used : 120 - used;
  MD5Update(ctx, kPadding, pad);
  MD5Update(ctx, length, 8);
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 4; ++j) ctx->digest[4 * k + j] = static_cast<uint8_t>(ctx->buf[k] >> (8 * j));
  }
}

unsigned char* CUtilAPI::MD5(const unsigned char* data, unsigned int len, unsigned char* out) {
  // One buffer per thread, so that callers without their own buffer cannot overwrite each
  // other's digest across threads.
  static thread_local unsigned char s_digest[16];
  MD5_CTX ctx;
  MD5Init(&ctx);
  MD5Update(&ctx, data, len);
  MD5Final(&ctx);
  // Without out the result lives in the thread's buffer, and the next such call on the same thread
  // overwrites it.
  unsigned char* dst = out != nullptr ? out : s_digest;
  std::memcpy(dst, ctx.digest, 16);
  return dst;
}

// Turns each digest byte into two lowercase digits, high half first, so 0xd4 becomes "d4"; the old
// content of out is replaced.
void CUtilAPI::HexMD5(const BYTE* data, DWORD len, std::string& out) {
  unsigned char digest[16];
  MD5(data, len, digest);
  static const char kDigits[] = "0123456789abcdef";
  out.resize(32);
  for (int k = 0; k < 16; ++k) {
    out[2 * k] = kDigits[digest[k] >> 4];
    out[2 * k + 1] = kDigits[digest[k] & 0x0F];
  }
}
