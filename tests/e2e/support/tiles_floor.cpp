// tiles_floor WIDTH HEIGHT FRAMES STREAM.h264...: the work below which no client can show these
// streams as the tiles do, for the sixteen-tile measurement's floor. Each stream is decoded on
// one thread, repacked to the engine's 4:2:2 and converted to WIDTH x HEIGHT 32-bit pixels
// (TileStream), the streams' frames taken in turn, as they arrive in a meeting. Nothing is drawn
// or shown (tiles_shown_floor adds that). FRAMES pictures of each stream; prints "frames N" (all
// streams'), status 1 with a message when a stream cannot be read or decoded.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/support/tiles_streams.h"

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "tiles_floor: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return fail("usage: tiles_floor WIDTH HEIGHT FRAMES STREAM.h264...");
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), frames = std::atoi(argv[3]);
  if (width < 1 || height < 1 || width > 4096 || height > 4096 || frames < 1)
    return fail("bad sizes or frames");
  std::vector<std::unique_ptr<TileStream>> streams;
  for (int k = 4; k < argc; ++k) {
    streams.push_back(std::make_unique<TileStream>());
    if (const std::string why = streams.back()->open(argv[k]); !why.empty()) return fail(why);
  }
  long total = 0;
  for (int n = 0; n < frames; ++n) {
    for (const auto& s : streams) {
      if (!s->next(width, height))
        return fail("a stream ended or failed after " + std::to_string(s->done()) + " frames");
      ++total;
    }
  }
  std::printf("frames %ld\n", total);
  return 0;
}
