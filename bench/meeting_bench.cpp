// The meeting facade beside plain code doing the same work: a roster of 1,000 users applied in
// one batch (and left again, so every round starts alike) beside std::unordered_map inserts and
// erases of the same records; a facade command carried to the link beside encoding the same
// message directly. Each reports heap allocations per round. The facade is joined to the
// in-process local server first.
#include <benchmark/benchmark.h>

#include "bench/counting_allocator.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/conference/meeting.h"
#include "engine/conference/simple_conf_wrapper.h"
#include "engine/pdu/room_pdu.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"


namespace {

constexpr int kUsers = 1000;

// Takes what the facade reports and keeps two results: how the join ended and how many roster
// changes came back. The benchmarks read both, so these two callbacks must keep their bodies while
// the others may stay empty.
class NullSink : public IMeetingSink {
 public:
  void OnJoinConfirm(int result, DWORD, const CSimpleResource*) override { joined = result == 0 ? 1 : -1; }
  void OnLeaveConfirm(int) override {}
  void OnLeaveIndication(int) override {}
  void OnRoster(DWORD count, CUCRosterUpdate*) override { reported += count; }
  void OnSessionIndication(SessType, IMeetingSession*, BOOL) override {}
  void OnResourceUpdate(DWORD, const CUpdateResource*) override {}
  void OnUserRole(int64, UserRole, int64) override {}
  void OnUserPriviledge(int64, int64, int64) override {}
  void OnStatus(int64, int64, DWORD) override {}
  void OnOrder(int64, int64, int64) override {}
  void OnEjectUser(int64, int64) override {}
  void OnEjectUserEx(int64, int64, int) override {}
  void OnRoomLock(int64, BOOL) override {}
  void OnUnicast(DATAFLAG, int64, const BYTE*, DWORD) override {}
  void OnBroadcast(DATAFLAG, int64, DWORD, const BYTE*, DWORD) override {}
  void OnSvrData(DATAFLAG, const BYTE*, DWORD) override {}
  void OnPublish(ActionType, int64) override {}
  void OnRecord(ActionType, int64, const std::string&, const std::string&) override {}
  void OnSetUserData(const std::string&, const std::string&) override {}
  void OnSetUserData(const std::string&, int64) override {}
  void OnTokenSetConfirm(int, const std::string&, const std::string&, BOOL) override {}
  void OnTokenSetIndication(int64, const std::string&, const std::string&, BOOL) override {}
  void OnBroadConfig(const std::string&, BOOL) override {}
  void OnTelSysStatus(BOOL) override {}
  void OnNetStatus(BYTE, BOOL) override {}
  void OnBroadMsgEx(const std::string&) override {}
  void OnTelCallStatus(const std::string&, int, int) override {}
  void OnUserNum(DWORD) override {}
  // 0 while no answer has come, 1 after a join confirm with result 0, -1 after any other result.
  // The wait in Joined ends on either answer; the benchmarks go on only with 1.
  int joined = 0;
  // Sum of the counts passed to OnRoster, not the number of calls: one call with 1000 changes adds
  // 1000.
  long long reported = 0;
};

// One facade joined to the local server for the whole run.
struct Joined {
  // Blocks for up to 10 s, calling HeartBeat about every 5 ms, until the join is answered. On a
  // timeout sink.joined stays 0 and construction still completes, so callers must check it.
  Joined() {
    CThreadManager::Instance();
    meeting = CreateMeeting(1, 0);
    CMeetInitParam param;
    param.m_strConfID = "8830021";
    param.m_strAlbAddr = "127.0.0.1:1110";
    CUCRosterInfo me;
    me.m_llUserId = 42;
    meeting->Init(param, 0, nullptr, me, &sink);
    meeting->Join(ROLE_HOST, 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sink.joined == 0 && std::chrono::steady_clock::now() < end) {
      HeartBeat();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  IMeeting* meeting = nullptr;
  // Init gets this member's address, so a Joined must not be copied or moved once built.
  NullSink sink;
};

// The first call pays for the join, so call it before the timed loop. A failed join is not tried
// again: later callers get the same object.
Joined& Meeting() {
  static Joined joined;
  return joined;
}

// Records depend only on the index, so batches of different kinds name the same users and a batch
// of kind 1 undoes one of kind 0. For i = 3: m_dwFirst 0x500301, user id 2^54 + 3, name "user 3".
std::vector<CUCRosterUpdate> Batch(uint32 kind) {
  std::vector<CUCRosterUpdate> out(kUsers);
  for (int i = 0; i < kUsers; ++i) {
    out[i].m_dwUpdateType = kind;
    out[i].m_roster.m_dwFirst = 0x500000u + (static_cast<uint32>(i) << 8) + 1;
    out[i].m_roster.m_llUserId = (uint64{1} << 54) + static_cast<uint64>(i);
    out[i].m_roster.m_strUserName = "user " + std::to_string(i);
  }
  return out;
}

// Call after the timed loop, when iterations() is the number of rounds run. 5000 allocations over
// 100 rounds give 50 allocs/round.
void Report(benchmark::State& state, long long allocations, long long items) {
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["allocs/round"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_Roster1000_Ours(benchmark::State& state) {
  Joined& j = Meeting();
  if (j.sink.joined != 1) {
    state.SkipWithError("the facade did not join the local server");
    return;
  }
  auto* facade = static_cast<CSimpleConfWrapper*>(j.meeting);
  // Built before the first AllocationCount, so making the records is not charged to the rounds.
  std::vector<CUCRosterUpdate> arrive = Batch(0), leave = Batch(1);
  // The sink is shared and the library may run this function several times with different round
  // counts, so the sum starts again here.
  j.sink.reported = 0;
  const long long before = AllocationCount();
  for (auto _ : state) {
    facade->OnRoster(kUsers, arrive.data());
    facade->OnRoster(kUsers, leave.data());
  }
  Report(state, AllocationCount() - before, kUsers);
  // A round reports 1000 arrivals and 1000 leaves, so 100 rounds must give 200000. Nothing is
  // waited for here: the reports must have come by the end of the loop.
  if (j.sink.reported != 2LL * kUsers * static_cast<long long>(state.iterations()))
    state.SkipWithError("not every change was reported");
}
BENCHMARK(BM_Roster1000_Ours);

void BM_Roster1000_Peer(benchmark::State& state) {
  std::vector<CUCRosterUpdate> arrive = Batch(0);
  std::unordered_map<int64, CUCRosterUpdate> map;
  const long long before = AllocationCount();
  for (auto _ : state) {
    // emplace copies the whole record, its name string included, so those copies count as
    // allocations. The erases below empty the map again; without them later rounds would find
    // every key taken and insert nothing.
    for (const CUCRosterUpdate& u : arrive) map.emplace(static_cast<int64>(u.m_roster.m_llUserId), u);
    for (const CUCRosterUpdate& u : arrive) map.erase(static_cast<int64>(u.m_roster.m_llUserId));
    benchmark::DoNotOptimize(map);
  }
  Report(state, AllocationCount() - before, kUsers);
}
BENCHMARK(BM_Roster1000_Peer);

// SetOrder needs a user the facade knows. The facade's figure includes the link and the
// in-process local server reading the message (it does not answer 234).
void BM_CommandToWire_Ours(benchmark::State& state) {
  Joined& j = Meeting();
  if (j.sink.joined != 1) {
    state.SkipWithError("the facade did not join the local server");
    return;
  }
  auto* facade = static_cast<CSimpleConfWrapper*>(j.meeting);
  std::vector<CUCRosterUpdate> one = Batch(0);
  // Done before counting starts, so adding the user is not part of a round. Only the first of the
  // 1000 records is passed.
  facade->OnRoster(1, one.data());
  const int64 user = static_cast<int64>(one[0].m_roster.m_llUserId);
  const long long before = AllocationCount();
  int failed = 0;
  // Counts non-zero results; a single one marks the whole run as failed below.
  for (auto _ : state) failed += j.meeting->SetOrder(7, user) != 0;
  Report(state, AllocationCount() - before, 1);
  if (failed) state.SkipWithError("a command failed");
}
BENCHMARK(BM_CommandToWire_Ours);

void BM_CommandToWire_Peer(benchmark::State& state) {
  const long long before = AllocationCount();
  for (auto _ : state) {
    CUcSvrSetUserSortRoomRqst rqst(0x400115, 0x400200, 0x500115, 7);
    // Sized from the message and built anew each round, so whatever the package allocates counts
    // towards the round.
    CDataPackage pkg(static_cast<unsigned>(rqst.GetLength()));
    benchmark::DoNotOptimize(rqst.Encode(pkg));
  }
  Report(state, AllocationCount() - before, 1);
}
BENCHMARK(BM_CommandToWire_Peer);

}  // namespace

BENCHMARK_MAIN();
