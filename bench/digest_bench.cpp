// MD5 and SHA-1 throughput of the engine's own digests beside OpenSSL's EVP digests, on
// 64-byte, 4 KiB and 1 MiB inputs.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <vector>

#include "engine/base/sha1.h"
#include "engine/base/util_api.h"

namespace {

// Xorshift32 from a fixed seed, keeping the low byte of each state, so both sides of a pair hash
// the same bytes in every run. The seed must not be zero: the shifts and XORs would then yield
// only zeros.
std::vector<unsigned char> Input(size_t n) {
  std::vector<unsigned char> data(n);
  uint32_t x = 2463534242u;
  for (auto& b : data) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x);
  }
  return data;
}

void PeerDigest(benchmark::State& state, const EVP_MD* md) {
  auto data = Input(static_cast<size_t>(state.range(0)));
  // Made once outside the timed loop, so its allocation is not measured.
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  for (auto _ : state) {
    // Needed in every round: a finalised context takes no more data until it is initialised again.
    EVP_DigestInit_ex(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, data.data(), data.size());
    EVP_DigestFinal_ex(ctx, out, &len);
    benchmark::DoNotOptimize(out);
  }
  EVP_MD_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_MD5_Ours(benchmark::State& state) {
  auto data = Input(static_cast<size_t>(state.range(0)));
  unsigned char out[16];
  for (auto _ : state) {
    // The narrowing of the length loses nothing here, as the largest input is 1 << 20 bytes.
    CUtilAPI::MD5(data.data(), static_cast<unsigned>(data.size()), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_MD5_Peer(benchmark::State& state) {
  PeerDigest(state, EVP_md5());
}

void BM_SHA1_Ours(benchmark::State& state) {
  auto data = Input(static_cast<size_t>(state.range(0)));
  unsigned char out[20];
  for (auto _ : state) {
    sha1(data.data(), data.size(), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_SHA1_Peer(benchmark::State& state) {
  PeerDigest(state, EVP_sha1());
}

}  // namespace

// Padding adds at least 9 bytes, so 64 bytes cost two 64-byte blocks, while 4096 cost 65, close to
// the bulk rate.
BENCHMARK(BM_MD5_Ours)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_MD5_Peer)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_SHA1_Ours)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_SHA1_Peer)->Arg(64)->Arg(4096)->Arg(1 << 20);

BENCHMARK_MAIN();
