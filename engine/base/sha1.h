// SHA-1 (FIPS 180-1) and HMAC-SHA1 (RFC 2104, 64-byte block), with C linkage. Every function
// runs on the caller's thread and touches only the caller's state record and output.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "engine/base/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct sha1_state {
  uint32_t total[2];   // message length in bytes, low word first
  uint32_t state[5];   // chaining words
  uint8_t buffer[64];  // bytes of the block not yet compressed
  uint8_t ipad[64];    // HMAC inner pad (key XOR 0x36), set by sha1_hmac_starts
  uint8_t opad[64];    // HMAC outer pad (key XOR 0x5C)
} sha1_state;

CORVANE_EXPORT void sha1_starts(sha1_state* ctx);
CORVANE_EXPORT void sha1_update(sha1_state* ctx, const unsigned char* input, size_t len);
CORVANE_EXPORT void sha1_finish(sha1_state* ctx, unsigned char out[20]);
CORVANE_EXPORT void sha1(const unsigned char* input, size_t len, unsigned char out[20]);
// 0, or -1 when the file cannot be opened (out untouched) or a read fails (out holds the
// digest of the bytes read so far).
CORVANE_EXPORT int sha1_file(const char* path, unsigned char out[20]);

CORVANE_EXPORT void sha1_hmac_starts(sha1_state* ctx, const unsigned char* key, size_t keylen);
CORVANE_EXPORT void sha1_hmac_update(sha1_state* ctx, const unsigned char* input, size_t len);
CORVANE_EXPORT void sha1_hmac_finish(sha1_state* ctx, unsigned char out[20]);
// Starts a new message under the key given to sha1_hmac_starts.
CORVANE_EXPORT void sha1_hmac_reset(sha1_state* ctx);
CORVANE_EXPORT void sha1_hmac(const unsigned char* key, size_t keylen, const unsigned char* input, size_t len,
                              unsigned char out[20]);

#ifdef __cplusplus
}
#endif
