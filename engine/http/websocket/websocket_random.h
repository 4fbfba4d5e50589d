// Bytes from the kernel's cryptographic random source (getrandom), for WebSocket masking keys
// and handshake keys, which RFC 6455 requires to be unpredictable. Any thread.
#pragma once

#include <cstddef>

// Fills all `count` bytes; false only when the kernel refuses, and then the bytes are unusable.
bool WebSocketRandomBytes(void* out, size_t count);
