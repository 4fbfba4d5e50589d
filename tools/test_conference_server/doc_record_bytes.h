// DocBytes: the document session's records written byte by byte (little-endian, field by field
// as the record tables give them), independently of the engine's encoders: for the document
// session's root server of the tests and for the document module's tests. Header only.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace corvane_test {

struct DocBytes {
  std::string b;
  DocBytes& u8(uint32_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  DocBytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  DocBytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  DocBytes& u64(uint64_t v) { return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32)); }
  DocBytes& f32(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    return u32(u);
  }
  DocBytes& s16(const std::string& s) {
    u16(static_cast<uint32_t>(s.size()));
    b += s;
    return *this;
  }
  DocBytes& s32(const std::string& s) {
    u32(static_cast<uint32_t>(s.size()));
    b += s;
    return *this;
  }
  // The module record header: one byte 1, then the 16-bit record type.
  DocBytes& head(uint16_t type) { return u8(1).u16(type); }
  // A page record (514) of 24 bits a pixel with empty texts and animation step 0.
  DocBytes& page(uint32_t id, const std::string& name, uint32_t width, uint32_t height) {
    head(514).u32(0).s16(name).u32(0).u8(24).u16(width).u16(height).u32(id);
    return s16("").s32("").s32("").s16("").s32("").u32(0);
  }
  // The part every annotation record but the cleaner begins with.
  DocBytes& common(uint16_t type, int64_t id, uint32_t doc, uint32_t page, uint32_t owner) {
    return head(type).u64(static_cast<uint64_t>(id)).u32(doc).u32(page).u32(owner);
  }
};

}  // namespace corvane_test
