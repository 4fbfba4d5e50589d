// The WebSocket frame decoder over arbitrary bytes arriving in arbitrary chunks. Input: the
// first byte picks the chunk size (1 to 256), the rest is the stream. Every decoded frame is
// checked against its header and encoded again, and the re-encoded stream must decode to the
// same frames. Run libFuzzer with -close_fd_mask=2: refused frames log.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/http/websocket/websocket_frame.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Seen {
  unsigned char opcode;
  bool fin;
  std::string payload;
};

// Decodes a whole stream in chunks of `step`; the frames found, and the decoder's last result.
int DecodeAll(const uint8_t* data, size_t size, size_t step, std::vector<Seen>& seen) {
  CWebSocketFrame decoder;
  decoder.SetMaxDecodePayload(1 << 20);
  int rv = 10013;
  for (size_t at = 0; at < size; at += step) {
    const size_t n = size - at < step ? size - at : step;
    CDataPackage chunk(static_cast<unsigned>(n), reinterpret_cast<const char*>(data + at), 0,
                       static_cast<unsigned>(n));
    rv = decoder.Decode(chunk);
    while (rv == 0) {
      CDataPackage* payload = decoder.GetPayload();
      const std::string bytes = payload ? payload->FlattenPackage() : std::string();
      Check(bytes.size() == decoder.GetPayloadLength());
      Check(!payload == bytes.empty());
      if (decoder.IsControl()) Check(decoder.IsFin() && bytes.size() <= 125);
      seen.push_back(Seen{decoder.GetOpcode(), decoder.IsFin() != 0, bytes});
      rv = decoder.Continue();
    }
    if (rv != 10013) break;
  }
  return rv;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t step = static_cast<size_t>(data[0]) + 1;
  std::vector<Seen> seen;
  DecodeAll(data + 1, size - 1, step, seen);

  std::string again;
  for (const Seen& s : seen) {
    CDataPackage p(static_cast<unsigned>(s.payload.size()), s.payload.data(), 0,
                   static_cast<unsigned>(s.payload.size()));
    CWebSocketFrame frame(s.opcode, s.payload.size() & 1, s.payload.empty() ? nullptr : &p, s.fin);
    CDataPackage* out = nullptr;
    frame.Encode(out);
    again += out->FlattenPackage();
    out->DestroyPackage();
  }
  std::vector<Seen> back;
  Check(DecodeAll(reinterpret_cast<const uint8_t*>(again.data()), again.size(), 4096, back) == 10013);
  Check(back.size() == seen.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    Check(back[i].opcode == seen[i].opcode && back[i].fin == seen[i].fin &&
          back[i].payload == seen[i].payload);
  }
  return 0;
}
