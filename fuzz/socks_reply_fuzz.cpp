// The SOCKS reply reader on arbitrary bytes. The first byte picks the reply kind and where the
// input is cut into reads; cut or whole, the reader must reach the same status after the same
// bytes, never take more than it was given, and never collect more than one reply.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/connect/socks_message.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Outcome {
  CSocksReplyReader::Status status = CSocksReplyReader::NEED_MORE;
  size_t taken = 0;
  std::string collected;
};

Outcome Run(CSocksReplyReader::Kind kind, const std::string& input, size_t step) {
  CSocksReplyReader reader(kind);
  Outcome outcome;
  for (size_t at = 0; at < input.size() && outcome.status == CSocksReplyReader::NEED_MORE;) {
    size_t length = step ? std::min(step, input.size() - at) : input.size() - at;
    size_t used = 0;
    outcome.status = reader.Feed(input.data() + at, length, used);
    Check(used <= length);
    Check(outcome.status != CSocksReplyReader::NEED_MORE || used == length);
    outcome.taken += used;
    at += length;
  }
  outcome.collected = reader.Collected();
  Check(outcome.collected.size() <= CSocksReplyReader::kMaxReply);
  Check(outcome.collected == input.substr(0, outcome.taken));
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  uint8_t control = data[0];
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  CSocksReplyReader::Kind kind = static_cast<CSocksReplyReader::Kind>(control % 3);
  Outcome whole = Run(kind, input, 0);
  Outcome split = Run(kind, input, 1 + (control >> 2) % 11);
  Check(whole.status == split.status);
  Check(whole.taken == split.taken);
  if (whole.status == CSocksReplyReader::GRANTED) {
    size_t expected = kind == CSocksReplyReader::SOCKS4_CONNECT  ? 8
                      : kind == CSocksReplyReader::SOCKS5_METHOD ? 2
                                                                 : 0;
    if (expected) Check(whole.taken == expected);
    Check(static_cast<unsigned char>(input[0]) == (kind == CSocksReplyReader::SOCKS4_CONNECT ? 0 : 5));
  }
  return 0;
}
