// A minimal PNG encoder: 8-bit RGBA, no ancillary chunks (so readers take one point per pixel),
// fixed compression, so the same pixels always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art_png {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // rows top first
  Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
  Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Writes the picture; false when the file cannot be written.
bool writePng(const Picture& picture, const std::string& path);

}  // namespace art_png
