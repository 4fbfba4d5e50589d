// WebSocket frame encoding and decoding, masked and plain, beside the physical limit: one
// memcpy of the same bytes into a fresh buffer (what any codec must at least do to hand the
// payload over in bytes of its own). Rates are payload bytes per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/data_package.h"
#include "engine/http/websocket/websocket_frame.h"

namespace {

std::string Payload(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 31 + 7);
  return s;
}

std::string Wire(const std::string& payload, bool mask) {
  CDataPackage p(static_cast<unsigned>(payload.size()), payload.data(), 0,
                 static_cast<unsigned>(payload.size()));
  CWebSocketFrame frame(CWebSocketFrame::OP_BINARY, mask, &p, 1);
  CDataPackage* out = nullptr;
  frame.Encode(out);
  std::string s = out->FlattenPackage();
  out->DestroyPackage();
  return s;
}

void Encode(benchmark::State& state, bool mask) {
  const std::string payload = Payload(static_cast<size_t>(state.range(0)));
  // The payload as a transport's sender holds it: a block of its own, shared into the frame.
  CDataPackage p(static_cast<unsigned>(payload.size()));
  p.Write(payload.data(), static_cast<unsigned>(payload.size()));
  for (auto _ : state) {
    CWebSocketFrame frame(CWebSocketFrame::OP_BINARY, mask, &p, 1);
    CDataPackage* out = nullptr;
    frame.Encode(out);
    benchmark::DoNotOptimize(out->GetTopLevelReadPtr());
    out->DestroyPackage();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Decode(benchmark::State& state, bool mask) {
  const std::string wire = Wire(Payload(static_cast<size_t>(state.range(0))), mask);
  // The received chunk as a socket transport lends it: a block of its own.
  CDataPackage chunk(static_cast<unsigned>(wire.size()));
  chunk.Write(wire.data(), static_cast<unsigned>(wire.size()));
  CWebSocketFrame decoder;
  for (auto _ : state) {
    int rv = decoder.Decode(chunk);
    benchmark::DoNotOptimize(decoder.GetPayload());
    if (rv != 0) state.SkipWithError("decode failed");
    decoder.Continue();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Copy(benchmark::State& state) {
  const std::string payload = Payload(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    char* dst = static_cast<char*>(malloc(payload.size()));
    memcpy(dst, payload.data(), payload.size());
    benchmark::DoNotOptimize(dst);
    benchmark::ClobberMemory();
    free(dst);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_WsEncodeMasked_Ours(benchmark::State& s) {
  Encode(s, true);
}
void BM_WsEncodeMasked_Peer(benchmark::State& s) {
  Copy(s);
}
void BM_WsEncodePlain_Ours(benchmark::State& s) {
  Encode(s, false);
}
void BM_WsEncodePlain_Peer(benchmark::State& s) {
  Copy(s);
}
void BM_WsDecodeMasked_Ours(benchmark::State& s) {
  Decode(s, true);
}
void BM_WsDecodeMasked_Peer(benchmark::State& s) {
  Copy(s);
}
void BM_WsDecodePlain_Ours(benchmark::State& s) {
  Decode(s, false);
}
void BM_WsDecodePlain_Peer(benchmark::State& s) {
  Copy(s);
}

#define SIZES Arg(125)->Arg(16364)->Arg(1 << 20)
BENCHMARK(BM_WsEncodeMasked_Ours)->SIZES;
BENCHMARK(BM_WsEncodeMasked_Peer)->SIZES;
BENCHMARK(BM_WsEncodePlain_Ours)->SIZES;
BENCHMARK(BM_WsEncodePlain_Peer)->SIZES;
BENCHMARK(BM_WsDecodeMasked_Ours)->SIZES;
BENCHMARK(BM_WsDecodeMasked_Peer)->SIZES;
BENCHMARK(BM_WsDecodePlain_Ours)->SIZES;
BENCHMARK(BM_WsDecodePlain_Peer)->SIZES;

}  // namespace

BENCHMARK_MAIN();
