// Conference messages encoded (into a package of GetLength() bytes) and decoded through the
// factory, beside the physical limit: one memcpy of the same encoded bytes. Each benchmark
// reports bytes per second and heap allocations per message. Session data links its payload
// instead of copying it, so its encode and its decode from a package holding a block stay flat
// in the payload size; decoding from a window onto a receive buffer copies the payload once.
#include <benchmark/benchmark.h>

#include "bench/counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/base/smart_pointer.h"
#include "engine/pdu/av_module_pdu.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/live_on_demand_pdu.h"
#include "engine/pdu/mcu_pdu.h"
#include "engine/pdu/room_module_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/room_token_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "engine/pdu/uc_pdu_class.h"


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

// The factory a builder's messages are decoded with.
struct Conference {
  typedef CUcPduBase Base;
  static int DecodePdu(CDataPackage& pkg, Base*& pdu) { return CUcPduBase::DecodePdu(pkg, pdu); }
};

// Builders of the measured messages; each keeps what its messages borrow.
struct JoinRequest : Conference {
  std::vector<CUCResource> res = Resources(10);
  CUCRosterInfo roster = Roster(1);
  CUcSvrJoinConfRqst* Make() {
    const uint8 version = 1;
    return new CUcSvrJoinConfRqst("conf-0042", "Weekly review", "pw", 77, 300, 10, 100001, IPOwner{},
                                  ServiceType{}, "root.example", "svr.example", 1, 2, 0, 100, 1, 5,
                                  res.data(), 5, res.data() + 5, version, &roster);
  }
};

struct JoinResponse : Conference {
  std::vector<CUCResource> a = Resources(20), b = Resources(20);
  std::vector<CUCResource*> pa = Pointers(a), pb = Pointers(b);
  CUcSvrJoinConfRspn* Make() { return new CUcSvrJoinConfRspn(0, 1, 2, 3, pa, 4, 5, pb, {"zone-a", "svr-7"}); }
};

struct RegisterConfirm : Conference {
  std::vector<CUCResource> res = Resources(30);
  std::vector<CUCResource*> p = Pointers(res);
  CUcSvrRegisterRoomRspn* Make() { return new CUcSvrRegisterRoomRspn(1, 2, 0, 3, 4, p, {}); }
};

struct RosterUpdate : Conference {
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

struct TokenList : Conference {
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

struct SessionData : Conference {
  explicit SessionData(size_t n) : payload(static_cast<unsigned>(n)) {
    std::string bytes(n, 'm');
    payload.Write(bytes.data(), static_cast<unsigned>(n));
  }
  CDataPackage payload;
  CUcSvrSessAppData* Make() { return new CUcSvrSessAppData(1, 2, 0x8001, payload); }
};

struct McuSync : Conference {
  std::vector<CUCResource> first = Resources(100), second = Resources(100);
  CUcMcuConfInfoSync* Make() {
    return new CUcMcuConfInfoSync(1, 2, 100, first.data(), 100, second.data(), 7, 8, 9, 10);
  }
};

struct AvParam {
  typedef CUcAvModulePduBase Base;
  static int DecodePdu(CDataPackage& pkg, Base*& pdu) { return CUcAvModulePduBase::DecodePdu(pkg, pdu); }
  CUcAvModuleVideoParamForce* Make() { return new CUcAvModuleVideoParamForce(9, 640, 480, (2 << 8) | 15); }
};

struct MediaBlock {
  typedef CUcLiveOnDemandBase Base;
  static int DecodePdu(CDataPackage& pkg, Base*& pdu) { return CUcLiveOnDemandBase::DecodePdu(pkg, pdu); }
  MediaBlock() : payload(4096) {
    std::string bytes(4096, 'v');
    payload.Write(bytes.data(), 4096);
  }
  CDataPackage payload;
  CUcLiveOnDemandLocalFileData* Make() { return new CUcLiveOnDemandLocalFileData(payload, 1, 2); }
};

template <class B>
std::string EncodedBytes(B& builder) {
  auto* pdu = builder.Make();
  pdu->AddReference();
  CDataPackage pkg(static_cast<unsigned>(pdu->GetLength()));
  pdu->Encode(pkg);
  std::string bytes = pkg.FlattenPackage();
  pdu->ReleaseReference();
  return bytes;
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
  const long long before = AllocationCount();
  for (auto _ : state) {
    auto* pdu = builder.Make();
    pdu->AddReference();
    CDataPackage pkg(static_cast<unsigned>(pdu->GetLength()));
    benchmark::DoNotOptimize(pdu->Encode(pkg));
    benchmark::DoNotOptimize(pkg.GetTopLevelReadPtr());
    pdu->ReleaseReference();
  }
  Report(state, bytes, AllocationCount() - before);
}

// The physical limit of an encode: the encoded bytes copied once into a buffer.
template <class B>
void CopyPeer(benchmark::State& state, B& builder) {
  const std::string bytes = EncodedBytes(builder);
  std::vector<char> out(bytes.size());
  const long long before = AllocationCount();
  for (auto _ : state) {
    memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  Report(state, bytes.size(), AllocationCount() - before);
}

// Decode through the factory from a package that shares one block holding the bytes (each
// iteration takes a duplicate header of it), or from a window onto a receive buffer.
template <class B>
void DecodeOurs(benchmark::State& state, B& builder, bool window) {
  const std::string bytes = EncodedBytes(builder);
  CDataPackage held(static_cast<unsigned>(bytes.size()));
  held.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  const long long before = AllocationCount();
  for (auto _ : state) {
    typename B::Base* pdu = nullptr;
    if (window) {
      CDataPackage wrap(static_cast<unsigned>(bytes.size()), bytes.data(), 0,
                        static_cast<unsigned>(bytes.size()));
      benchmark::DoNotOptimize(B::DecodePdu(wrap, pdu));
    } else {
      CDataPackage* in = held.DuplicatePackage();
      benchmark::DoNotOptimize(B::DecodePdu(*in, pdu));
      in->DestroyPackage();
    }
    pdu->AddReference();
    pdu->ReleaseReference();
  }
  Report(state, bytes.size(), AllocationCount() - before);
}

// A room-module list of 100 entries, sent the way the session layer sends it: encoded, carried
// by a 3010 message, and decoded from the carrier with the room-module factory.
struct CarriedSequenceList {
  std::vector<CSequenceData> entries;
  std::vector<CSequenceData*> pointers;
  CarriedSequenceList() {
    entries.resize(100);
    for (int i = 0; i < 100; ++i) {
      entries[i].m_dwUserId = 100000 + i;
      entries[i].m_strText = "hand up, please";
      pointers.push_back(&entries[i]);
    }
  }
  CUcRoomModuleSequencePublish* MakeModule() {
    return new CUcRoomModuleSequencePublish(1, pointers, nullptr, 0, 5);
  }
};

void BM_CarriedRoomModuleList100Encode_Ours(benchmark::State& state) {
  CarriedSequenceList list;
  size_t bytes = 0;
  const long long before = AllocationCount();
  for (auto _ : state) {
    CSmartPointer<CUcRoomModulePduBase> module(list.MakeModule());
    auto* seq = static_cast<CUcRoomModuleSequencePublish*>(module.Get());
    CDataPackage inner(static_cast<unsigned>(seq->GetLength()));
    seq->Encode(inner);
    CUcRoomAppDataBase carrier(5, 77, inner);
    CDataPackage outer(static_cast<unsigned>(carrier.GetLength()));
    benchmark::DoNotOptimize(carrier.Encode(outer));
    bytes = outer.GetPackageLength();
  }
  Report(state, bytes, AllocationCount() - before);
}

std::string CarriedBytes() {
  CarriedSequenceList list;
  CSmartPointer<CUcRoomModulePduBase> module(list.MakeModule());
  auto* seq = static_cast<CUcRoomModuleSequencePublish*>(module.Get());
  CDataPackage inner(static_cast<unsigned>(seq->GetLength()));
  seq->Encode(inner);
  CUcRoomAppDataBase carrier(5, 77, inner);
  CDataPackage outer(static_cast<unsigned>(carrier.GetLength()));
  carrier.Encode(outer);
  return outer.FlattenPackage();
}

void BM_CarriedRoomModuleList100Decode_Ours(benchmark::State& state) {
  const std::string bytes = CarriedBytes();
  CDataPackage held(static_cast<unsigned>(bytes.size()));
  held.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  const long long before = AllocationCount();
  for (auto _ : state) {
    CDataPackage* in = held.DuplicatePackage();
    CUcPduBase* raw = nullptr;
    CUcPduBase::DecodePdu(*in, raw);
    CSmartPointer<CUcPduBase> carrier(raw);
    CUcRoomModulePduBase* module = nullptr;
    benchmark::DoNotOptimize(
        CUcRoomModulePduBase::DecodePdu(*static_cast<CUcRoomAppDataBase*>(raw)->GetData(), module));
    CSmartPointer<CUcRoomModulePduBase> hold(module);
    in->DestroyPackage();
  }
  Report(state, bytes.size(), AllocationCount() - before);
}

void CarriedCopyPeer(benchmark::State& state) {
  const std::string bytes = CarriedBytes();
  std::vector<char> out(bytes.size());
  const long long before = AllocationCount();
  for (auto _ : state) {
    memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  Report(state, bytes.size(), AllocationCount() - before);
}
void BM_CarriedRoomModuleList100Encode_Peer(benchmark::State& state) {
  CarriedCopyPeer(state);
}
void BM_CarriedRoomModuleList100Decode_Peer(benchmark::State& state) {
  CarriedCopyPeer(state);
}
BENCHMARK(BM_CarriedRoomModuleList100Encode_Ours);
BENCHMARK(BM_CarriedRoomModuleList100Encode_Peer);
BENCHMARK(BM_CarriedRoomModuleList100Decode_Ours);
BENCHMARK(BM_CarriedRoomModuleList100Decode_Peer);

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
PDU_BENCH(McuSync100x100, McuSync)
PDU_BENCH(AvVideoParam, AvParam)
PDU_BENCH(MediaBlock4K, MediaBlock)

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
