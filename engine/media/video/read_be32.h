// ReadBE32: the 32-bit big-endian word at p, as RTP headers and H.264 length prefixes carry it.
// A pure function; p must hold four bytes.
#pragma once

inline unsigned int ReadBE32(const unsigned char* p) {
  return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
         (static_cast<unsigned int>(p[2]) << 8) | p[3];
}
