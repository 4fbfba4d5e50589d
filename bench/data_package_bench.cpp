// Data packages and byte streams beside plain memcpy: a typical message encoded and decoded
// through a stream against a hand-written memcpy serializer, and duplicating and splitting a
// 1 MiB chain, whose cost should follow the number of blocks rather than the bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/byte_stream.h"
#include "engine/base/data_package.h"

namespace {

using LEStream = CByteStreamT<CDataPackage, CLittleEndianConvertor>;

// A header of several integers and two short strings, shaped like a conference message.
struct Message {
  uint16 type = 0;
  uint32 confId = 0;
  uint32 nodeId = 0;
  uint64 stamp = 0;
  uint16 flags = 0;
  uint8 version = 0;
  std::string name;
  std::string topic;

  unsigned Length() const { return 2 + 4 + 4 + 8 + 2 + 1 + 2 + name.size() + 2 + topic.size(); }
};

Message Sample() {
  Message m;
  m.type = 110;
  m.confId = 0x12345678;
  m.nodeId = 42;
  m.stamp = 0x0102030405060708ull;
  m.flags = 3;
  m.version = 1;
  m.name = "Ada Lovelace";
  m.topic = "weekly review";
  return m;
}

bool EncodeOurs(const Message& m, CDataPackage& pkg) {
  LEStream out(pkg);
  out << m.type << m.confId << m.nodeId << m.stamp << m.flags << m.version;
  out.WriteString(m.name.data(), static_cast<DWORD>(m.name.size()));
  out.WriteString(m.topic.data(), static_cast<DWORD>(m.topic.size()));
  return out.IsGood();
}

bool DecodeOurs(CDataPackage& pkg, Message& m) {
  LEStream in(pkg);
  m = Message();
  in >> m.type >> m.confId >> m.nodeId >> m.stamp >> m.flags >> m.version >> m.name >> m.topic;
  return in.IsGood();
}

// The peer: a plain memcpy serializer with the same wire form (little-endian host).
char* Put(char* p, const void* v, size_t n) {
  memcpy(p, v, n);
  return p + n;
}

char* PutString(char* p, const std::string& s) {
  const uint16 n = static_cast<uint16>(s.size());
  p = Put(p, &n, 2);
  return Put(p, s.data(), n);
}

size_t EncodePeer(const Message& m, char* buf) {
  char* p = buf;
  p = Put(p, &m.type, 2);
  p = Put(p, &m.confId, 4);
  p = Put(p, &m.nodeId, 4);
  p = Put(p, &m.stamp, 8);
  p = Put(p, &m.flags, 2);
  p = Put(p, &m.version, 1);
  p = PutString(p, m.name);
  p = PutString(p, m.topic);
  return static_cast<size_t>(p - buf);
}

// Bounds-checked like any decoder of outside input.
struct PeerReader {
  const char* p;
  const char* end;
  bool ok = true;
  void Get(void* v, size_t n) {
    if (static_cast<size_t>(end - p) < n) {
      ok = false;
      return;
    }
    memcpy(v, p, n);
    p += n;
  }
  void GetString(std::string& s) {
    uint16 n = 0;
    Get(&n, 2);
    if (!ok || static_cast<size_t>(end - p) < n) {
      ok = false;
      return;
    }
    s.assign(p, n);
    p += n;
  }
};

bool DecodePeer(const char* buf, size_t len, Message& m) {
  PeerReader r{buf, buf + len};
  m = Message();
  r.Get(&m.type, 2);
  r.Get(&m.confId, 4);
  r.Get(&m.nodeId, 4);
  r.Get(&m.stamp, 8);
  r.Get(&m.flags, 2);
  r.Get(&m.version, 1);
  r.GetString(m.name);
  r.GetString(m.topic);
  return r.ok;
}

// Each encode makes its package (one allocation), as the engine's encoders do.
void BM_MessageEncode_Ours(benchmark::State& state) {
  const Message m = Sample();
  for (auto _ : state) {
    CDataPackage pkg(m.Length());
    bool ok = EncodeOurs(m, pkg);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(pkg.GetTopLevelReadPtr());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MessageEncode_Peer(benchmark::State& state) {
  const Message m = Sample();
  for (auto _ : state) {
    char* buf = static_cast<char*>(malloc(m.Length()));
    size_t n = EncodePeer(m, buf);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buf);
    free(buf);
  }
  state.SetItemsProcessed(state.iterations());
}

// The stream alone: into a caller's buffer, no allocation on either side.
void BM_MessageEncodeInPlace_Ours(benchmark::State& state) {
  const Message m = Sample();
  char buf[128];
  for (auto _ : state) {
    CDataPackage pkg(m.Length(), buf, CDataPackage::DONT_DELETE);
    bool ok = EncodeOurs(m, pkg);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MessageEncodeInPlace_Peer(benchmark::State& state) {
  const Message m = Sample();
  char buf[128];
  for (auto _ : state) {
    size_t n = EncodePeer(m, buf);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// A received message: the bytes are wrapped without a copy and decoded.
void BM_MessageDecode_Ours(benchmark::State& state) {
  const Message sample = Sample();
  std::vector<char> wire(sample.Length());
  EncodePeer(sample, wire.data());
  const unsigned len = static_cast<unsigned>(wire.size());
  Message m;
  for (auto _ : state) {
    CDataPackage pkg(len, wire.data(), CDataPackage::DONT_DELETE, len);
    bool ok = DecodeOurs(pkg, m);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MessageDecode_Peer(benchmark::State& state) {
  const Message sample = Sample();
  std::vector<char> wire(sample.Length());
  EncodePeer(sample, wire.data());
  Message m;
  for (auto _ : state) {
    bool ok = DecodePeer(wire.data(), wire.size(), m);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations());
}

constexpr unsigned kMiB = 1u << 20;

// 1 MiB of heap headers, one block each.
CDataPackage* MakeChain(unsigned blocks) {
  const unsigned each = kMiB / blocks;
  std::vector<char> bytes(each, 'x');
  CDataPackage* head = nullptr;
  CDataPackage* last = nullptr;
  for (unsigned i = 0; i < blocks; ++i) {
    auto* header = new CDataPackage(each, nullptr, CDataPackage::DUPLICATED);
    header->Write(bytes.data(), each);
    if (last)
      last->Append(header);  // Append walks from its header: keep it O(1) here
    else
      head = header;
    last = header;
  }
  return head;
}

void SetChainCounters(benchmark::State& state, unsigned blocks) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMiB);
  state.counters["blocks"] = blocks;
  state.counters["ns_per_block"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * blocks,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void DuplicateChain(benchmark::State& state, unsigned blocks) {
  CDataPackage* chain = MakeChain(blocks);
  for (auto _ : state) {
    CDataPackage* dup = chain->DuplicatePackage();
    benchmark::DoNotOptimize(dup);
    dup->DestroyPackage();
  }
  chain->DestroyPackage();
  SetChainCounters(state, blocks);
}

// The copy a package without shared blocks would have to make.
void Memcpy1MiB(benchmark::State& state) {
  std::vector<char> from(kMiB, 'x'), to(kMiB);
  for (auto _ : state) {
    memcpy(to.data(), from.data(), kMiB);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMiB);
}

// Splits in the middle of the chain (at a block boundary) and joins the rest again, so every
// iteration meets the same chain.
void DisjointChain(benchmark::State& state, unsigned blocks) {
  CDataPackage* chain = MakeChain(blocks);
  const unsigned middle = (blocks / 2) * (kMiB / blocks);
  for (auto _ : state) {
    CDataPackage* rest = chain->Disjoint(middle);
    benchmark::DoNotOptimize(rest);
    chain->Append(rest);
  }
  chain->DestroyPackage();
  SetChainCounters(state, blocks);
}

void BM_Duplicate1MiB_Ours(benchmark::State& state, unsigned blocks) {
  DuplicateChain(state, blocks);
}
void BM_Duplicate1MiB_Peer(benchmark::State& state, unsigned) {
  Memcpy1MiB(state);
}
void BM_Disjoint1MiB_Ours(benchmark::State& state, unsigned blocks) {
  DisjointChain(state, blocks);
}
void BM_Disjoint1MiB_Peer(benchmark::State& state, unsigned) {
  Memcpy1MiB(state);
}

}  // namespace

BENCHMARK(BM_MessageEncode_Ours);
BENCHMARK(BM_MessageEncode_Peer);
BENCHMARK(BM_MessageEncodeInPlace_Ours);
BENCHMARK(BM_MessageEncodeInPlace_Peer);
BENCHMARK(BM_MessageDecode_Ours);
BENCHMARK(BM_MessageDecode_Peer);
// The same 1 MiB in many blocks and in few: the cost follows the blocks.
BENCHMARK_CAPTURE(BM_Duplicate1MiB_Ours, 1024blocks, 1024u);
BENCHMARK_CAPTURE(BM_Duplicate1MiB_Peer, 1024blocks, 1024u);
BENCHMARK_CAPTURE(BM_Duplicate1MiB_Ours, 4blocks, 4u);
BENCHMARK_CAPTURE(BM_Duplicate1MiB_Peer, 4blocks, 4u);
BENCHMARK_CAPTURE(BM_Disjoint1MiB_Ours, 1024blocks, 1024u);
BENCHMARK_CAPTURE(BM_Disjoint1MiB_Peer, 1024blocks, 1024u);
BENCHMARK_CAPTURE(BM_Disjoint1MiB_Ours, 4blocks, 4u);
BENCHMARK_CAPTURE(BM_Disjoint1MiB_Peer, 4blocks, 4u);

BENCHMARK_MAIN();
