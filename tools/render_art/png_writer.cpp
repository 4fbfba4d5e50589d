/*
 * Builds a whole PNG in memory and then writes it out in one call. writePng lays out the header,
 * the rows and their compressed form, and hands each part to chunk, which frames it with a length
 * and a checksum through put32. The file is opened only after compression has succeeded, so a zlib
 * failure leaves whatever was at the path untouched.
 */
#include "tools/render_art/png_writer.h"

#include <zlib.h>

#include <cstdio>

namespace art_png {
namespace {

void put32(std::vector<unsigned char>* out, std::uint32_t value) {
  out->push_back(static_cast<unsigned char>(value >> 24));
  out->push_back(static_cast<unsigned char>(value >> 16));
  out->push_back(static_cast<unsigned char>(value >> 8));
  out->push_back(static_cast<unsigned char>(value));
}

// The length counts the data alone but the CRC also covers the type, so start is taken after the
// length is written. A 13-byte header adds 4 + 4 + 13 + 4 = 25 bytes.
void chunk(std::vector<unsigned char>* out, const char* type, const std::vector<unsigned char>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out->data() + start, static_cast<uInt>(out->size() - start));
  put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool writePng(const Picture& picture, const std::string& path) {
  std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<unsigned char> header;
  put32(&header, static_cast<std::uint32_t>(picture.width));
  put32(&header, static_cast<std::uint32_t>(picture.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  chunk(&out, "IHDR", header);

  std::vector<unsigned char> raw;
  // One extra byte per row holds its filter type: 16 x 16 pixels need 16 * (1 + 64) = 1040 bytes.
  raw.reserve(static_cast<std::size_t>(picture.height) * (1 + picture.width * 4));
  for (int y = 0; y < picture.height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < picture.width; ++x) {
      const Rgba& p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
    }
  }
  // packed_size goes in as the buffer's capacity and comes back as the bytes used, hence the
  // resize below.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
    return false;
  }
  packed.resize(packed_size);
  chunk(&out, "IDAT", packed);
  chunk(&out, "IEND", {});

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // fclose comes first so that the file is closed after a short write too, and a failed flush also
  // counts.
  return std::fclose(file) == 0 && written;
}

}  // namespace art_png
