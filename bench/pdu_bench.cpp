// Conference messages encoded (into a package of GetLength() bytes) and decoded through the
// factory, beside the physical limit: one memcpy of the same encoded bytes. Each benchmark
// reports bytes per second and heap allocations per message. Session data links its payload
// instead of copying it, so its encode and its decode from a package holding a block stay flat
// in the payload size; decoding from a window onto a receive buffer copies the payload once.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/base/smart_pointer.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/room_token_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "engine/pdu/uc_pdu_class.h"

namespace {
std::atomic<long long> g_allocations{0};
}

// The counting allocation functions below hand out malloc'd memory and free it again; GCC
// sees both ends once they are inlined and takes the pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
// clang-format off
void* operator new[](size_t size) { return operator new(size); }
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// clang-format on

namespace {

CUCResource Resource(int i) {
  CUCResource r;
  r.m_wType = static_cast<uint16>(i % 20);  // never 22, which the join request logs
  r.m_dwId = 1000 + i;
  r.m_strDesc = "GEN_ROOM_DEF_CHANN_" + std::to_string(i);
  r.m_value.m_dwNumber = i % 3 ? 7u : CUCValue::kTextValue;
  r.m_value.m_strText = "value text";
  return r;
}

CUCRosterInfo Roster(int i) {
  CUCRosterInfo r;
  r.m_llUserId = 100000 + i;
  r.m_dwRole = 2;
  r.m_dwStatus = 5;
  r.m_strUserName = "Participant " + std::to_string(i);
  r.m_strUserData = "{\"dept\":\"sales\"}";
  return r;
}

std::vector<CUCResource> Resources(int n) {
  std::vector<CUCResource> v;
  for (int i = 0; i < n; ++i) v.push_back(Resource(i));
  return v;
}

std::vector<CUCResource*> Pointers(std::vector<CUCResource>& v) {
  std::vector<CUCResource*> p;
  for (auto& r : v) p.push_back(&r);
  return p;
}

// Builders of the measured messages; each keeps what its messages borrow.
struct JoinRequest {
  std::vector<CUCResource> res = Resources(10);
  CUCRosterInfo roster = Roster(1);
  CUcSvrJoinConfRqst* Make() {
    const uint8 version = 1;
    return new CUcSvrJoinConfRqst("conf-0042", "Weekly review", "pw", 77, 300, 10, 100001, IPOwner{},
                                  ServiceType{}, "root.example", "svr.example", 1, 2, 0, 100, 1, 5,
                                  res.data(), 5, res.data() + 5, version, &roster);
  }
};

struct JoinResponse {
  std::vector<CUCResource> a = Resources(20), b = Resources(20);
  std::vector<CUCResource*> pa = Pointers(a), pb = Pointers(b);
  CUcSvrJoinConfRspn* Make() { return new CUcSvrJoinConfRspn(0, 1, 2, 3, pa, 4, 5, pb, {"zone-a", "svr-7"}); }
};

struct RegisterConfirm {
  std::vector<CUCResource> res = Resources(30);
  std::vector<CUCResource*> p = Pointers(res);
  CUcSvrRegisterRoomRspn* Make() { return new CUcSvrRegisterRoomRspn(1, 2, 0, 3, 4, p, {}); }
};

struct RosterUpdate {
  std::unique_ptr<CUCRosterUpdate[]> updates{new CUCRosterUpdate[50]};
  RosterUpdate() {
    for (int i = 0; i < 50; ++i) {
      updates[i].m_dwUpdateType = UT_MODIFY;
      updates[i].m_roster = Roster(i);
    }
  }
  // The notice adopts the array until it is encoded, and forgets it then.
  CUcRosterNotifyRoom* Make() { return new CUcRosterNotifyRoom(1, 2, 50, updates.get()); }
};

struct TokenList {
  std::vector<CTokenInfo> tokens;
  std::vector<CTokenInfo*> p;
  TokenList() {
    tokens.resize(20);
    for (int i = 0; i < 20; ++i) {
      tokens[i].m_strName = "TOKEN_" + std::to_string(i);
      tokens[i].m_strDesc = "holder description";
      tokens[i].m_bFlag = i % 2;
      tokens[i].m_dwOwner = i;
      p.push_back(&tokens[i]);
    }
  }
  CUcSvrRoomTokenListNotify* Make() { return new CUcSvrRoomTokenListNotify(1, 2, p); }
};

struct SessionData {
  explicit SessionData(size_t n) : payload(static_cast<unsigned>(n)) {
    std::string bytes(n, 'm');
    payload.Write(bytes.data(), static_cast<unsigned>(n));
  }
  CDataPackage payload;
  CUcSvrSessAppData* Make() { return new CUcSvrSessAppData(1, 2, 0x8001, payload); }
};

template <class B>
std::string EncodedBytes(B& builder) {
  CSmartPointer<CUcPduBase> pdu(builder.Make());
  const CUcPduClass* cls = FindUcPduClass(pdu->GetType());
  CDataPackage pkg(static_cast<unsigned>(cls->pfnGetLength(*pdu)));
  cls->pfnEncode(*pdu, pkg);
  return pkg.FlattenPackage();
}

void Report(benchmark::State& state, size_t bytes, long long allocations) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["allocs/msg"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

// Build, size, package, encode, as a sender does; the message is released after the package.
template <class B>
void EncodeOurs(benchmark::State& state, B& builder) {
  const size_t bytes = EncodedBytes(builder).size();
  const long long before = g_allocations.load();
  for (auto _ : state) {
    auto* pdu = builder.Make();
    pdu->AddReference();
    CDataPackage pkg(static_cast<unsigned>(pdu->GetLength()));
    benchmark::DoNotOptimize(pdu->Encode(pkg));
    benchmark::DoNotOptimize(pkg.GetTopLevelReadPtr());
    pdu->ReleaseReference();
  }
  Report(state, bytes, g_allocations.load() - before);
}

// The physical limit of an encode: the encoded bytes copied once into a buffer.
template <class B>
void CopyPeer(benchmark::State& state, B& builder) {
  const std::string bytes = EncodedBytes(builder);
  std::vector<char> out(bytes.size());
  const long long before = g_allocations.load();
  for (auto _ : state) {
    memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  Report(state, bytes.size(), g_allocations.load() - before);
}

// Decode through the factory from a package that shares one block holding the bytes (each
// iteration takes a duplicate header of it), or from a window onto a receive buffer.
template <class B>
void DecodeOurs(benchmark::State& state, B& builder, bool window) {
  const std::string bytes = EncodedBytes(builder);
  CDataPackage held(static_cast<unsigned>(bytes.size()));
  held.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  const long long before = g_allocations.load();
  for (auto _ : state) {
    CUcPduBase* pdu = nullptr;
    if (window) {
      CDataPackage wrap(static_cast<unsigned>(bytes.size()), bytes.data(), 0,
                        static_cast<unsigned>(bytes.size()));
      benchmark::DoNotOptimize(CUcPduBase::DecodePdu(wrap, pdu));
    } else {
      CDataPackage* in = held.DuplicatePackage();
      benchmark::DoNotOptimize(CUcPduBase::DecodePdu(*in, pdu));
      in->DestroyPackage();
    }
    pdu->AddReference();
    pdu->ReleaseReference();
  }
  Report(state, bytes.size(), g_allocations.load() - before);
}

#define PDU_BENCH(Group, Builder)                     \
  void BM_##Group##Encode_Ours(benchmark::State& s) { \
    Builder b;                                        \
    EncodeOurs(s, b);                                 \
  }                                                   \
  void BM_##Group##Encode_Peer(benchmark::State& s) { \
    Builder b;                                        \
    CopyPeer(s, b);                                   \
  }                                                   \
  void BM_##Group##Decode_Ours(benchmark::State& s) { \
    Builder b;                                        \
    DecodeOurs(s, b, false);                          \
  }                                                   \
  void BM_##Group##Decode_Peer(benchmark::State& s) { \
    Builder b;                                        \
    CopyPeer(s, b);                                   \
  }                                                   \
  BENCHMARK(BM_##Group##Encode_Ours);                 \
  BENCHMARK(BM_##Group##Encode_Peer);                 \
  BENCHMARK(BM_##Group##Decode_Ours);                 \
  BENCHMARK(BM_##Group##Decode_Peer);

PDU_BENCH(JoinRequest10Res, JoinRequest)
PDU_BENCH(JoinResponse20x20, JoinResponse)
PDU_BENCH(RegisterConfirm30, RegisterConfirm)
PDU_BENCH(RosterUpdate50, RosterUpdate)
PDU_BENCH(TokenList20, TokenList)

void BM_SessionDataEncode_Ours(benchmark::State& s) {
  SessionData b(static_cast<size_t>(s.range(0)));
  EncodeOurs(s, b);
}
void BM_SessionDataEncode_Peer(benchmark::State& s) {
  SessionData b(static_cast<size_t>(s.range(0)));
  CopyPeer(s, b);
}
void BM_SessionDataDecode_Ours(benchmark::State& s) {
  SessionData b(static_cast<size_t>(s.range(0)));
  DecodeOurs(s, b, false);
}
void BM_SessionDataDecode_Peer(benchmark::State& s) {
  SessionData b(static_cast<size_t>(s.range(0)));
  CopyPeer(s, b);
}
void BM_SessionDataDecodeFromWindow_Ours(benchmark::State& s) {
  SessionData b(static_cast<size_t>(s.range(0)));
  DecodeOurs(s, b, true);
}
void BM_SessionDataDecodeFromWindow_Peer(benchmark::State& s) {
  SessionData b(static_cast<size_t>(s.range(0)));
  CopyPeer(s, b);
}
BENCHMARK(BM_SessionDataEncode_Ours)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_SessionDataEncode_Peer)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_SessionDataDecode_Ours)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_SessionDataDecode_Peer)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_SessionDataDecodeFromWindow_Ours)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_SessionDataDecodeFromWindow_Peer)->Arg(64)->Arg(1024)->Arg(65536);

}  // namespace

BENCHMARK_MAIN();
