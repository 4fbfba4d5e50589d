// The engine's room: a whole join and leave through IRoutine on the in-process local server
// (the load balancer a python3 stub naming it), one engine for all rounds, wall time and the
// process's CPU time per round; record lookups in the room's user list of 1,000 users, by user ID and by the
// conference node (the meeting facade's conversion, then the list), beside std::unordered_map; and a
// roster change of all 500 users of a room, applied to the user list and reported to the
// application's sink user by user, beside a plain loop that copies the same records into a hash map
// and calls the same sink.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/conference/simple_conf_wrapper.h"
#include "engine/conference/tests/meeting_sink_recorder.h"
#include "engine/room/room_impl.h"
#include "engine/room/tests/room_test_support.h"
#include "engine/room/user_mgr.h"
#include "engine/include/corvane.h"
#include "engine/include/routine.h"
#include "engine/sdk/tests/sdk_test_support.h"
#include "engine/selection/tests/selection_test_support.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tools/test_conference_server/peer_pump.h"

namespace {

constexpr int kUsers = 1000;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class JoinLog : public corvane_test::RecordingRoomEvent {
 public:
  void OnRoomJoin(JoinResult result, long long, unsigned char) override { joined = result == 0 ? 1 : -1; }
  void OnRoomLeave(LeaveReason) override { left = true; }
  int joined = 0;
  bool left = false;
};


void BM_JoinThroughRoutine_Ours(benchmark::State& state) {
  CThreadManager::Instance();
  corvane_test::SelectionStub alb;
  if (!alb.Start()) {
    state.SkipWithError("the load-balancer stub (python3) did not start");
    return;
  }
  const std::string ini = "ConfID=8830021\nGlobalUserID=5000000000\nOwnerSiteID=42\nUserName=Kim\nUserRole=1\n"
                          "ALBAddress=" + alb.Url("") + "\n[IDC]\ncount=0\n";
  // One engine for every round, launched once: each round is a join and a leave.
  auto* routine = static_cast<IRoutine*>(RoutineInstance(nullptr));
  JoinLog log;
  routine->SetRoomEvent(&log);
  routine->InitWithParam(ini);
  double cpu = 0;
  for (auto _ : state) {
    if (!alb.Answer(200, "<PingResult result=\"succeeded\" connectsvr=\"127.0.0.1\" idcid=\"bj\" hostid=\"h1\"/>")) {
      state.SkipWithError("the stub took no answer");
      break;
    }
    log.joined = 0;
    log.left = false;
    const double before = ProcessCpuSeconds();
    routine->Join();
    const bool joined = alb.Pump([&] { return log.joined != 0; }) && log.joined == 1;
    if (joined) routine->Leave(0);
    const bool left = joined && corvane_test::PumpMain([&] { return log.left; });
    cpu += ProcessCpuSeconds() - before;
    if (!left) {
      state.SkipWithError(joined ? "no leave" : "no join");
      break;
    }
  }
  routine->SetRoomEvent(nullptr);
  RoutineRelease();
  state.counters["cpu_ms/round"] = benchmark::Counter(cpu * 1000.0 / static_cast<double>(state.iterations()));
  alb.Stop();
}
BENCHMARK(BM_JoinThroughRoutine_Ours)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

std::vector<CUCRosterInfo> Users() {
  std::vector<CUCRosterInfo> out(kUsers);
  for (int i = 0; i < kUsers; ++i) {
    out[i].m_dwFirst = 0x500000u + (static_cast<uint32>(i) << 8) + 1;
    out[i].m_llUserId = (uint64{1} << 54) + static_cast<uint64>(i) * 7919;
    out[i].m_strUserName = "user " + std::to_string(i);
  }
  return out;
}

void BM_UserById_Ours(benchmark::State& state) {
  UserMgr users;
  const std::vector<CUCRosterInfo> list = Users();
  for (const CUCRosterInfo& u : list) users.AddUser(u);
  for (auto _ : state)
    for (const CUCRosterInfo& u : list) benchmark::DoNotOptimize(users.QueryUserById(static_cast<LONGLONG>(u.m_llUserId)));
  state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_UserById_Ours);

void BM_UserById_Peer(benchmark::State& state) {
  std::unordered_map<LONGLONG, UserInfo*> users;
  std::vector<UserInfo> records(kUsers);
  const std::vector<CUCRosterInfo> list = Users();
  for (int i = 0; i < kUsers; ++i) {
    ConvertUser(list[i], records[i]);
    users[records[i].llUserID] = &records[i];
  }
  for (auto _ : state)
    for (const CUCRosterInfo& u : list) benchmark::DoNotOptimize(users.find(static_cast<LONGLONG>(u.m_llUserId)));
  state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_UserById_Peer);


void BM_UserByNode_Ours(benchmark::State& state) {
  CThreadManager::Instance();
  IMeeting* meeting = CreateMeeting(1, 0);
  CMeetInitParam param;
  param.m_strConfID = "8830021";
  param.m_strAlbAddr = "127.0.0.1:1110";
  CUCRosterInfo me;
  me.m_llUserId = 42;
  corvane_test::MeetingSinkRecorder sink;
  meeting->Init(param, 0, nullptr, me, &sink);
  meeting->Join(ROLE_HOST, 0);
  if (!corvane_test::PumpMain([&] { return !sink.With("join").empty(); }) || sink.With("join 0").empty()) {
    state.SkipWithError("the facade did not join the local server");
    DestroyMeeting(meeting, 0);
    return;
  }
  auto* facade = static_cast<CSimpleConfWrapper*>(meeting);
  const std::vector<CUCRosterInfo> list = Users();
  std::vector<CUCRosterUpdate> arrive(kUsers);
  UserMgr users;
  for (int i = 0; i < kUsers; ++i) {
    arrive[i].m_roster = list[i];
    users.AddUser(list[i]);
  }
  facade->OnRoster(kUsers, arrive.data());
  long long missing = 0;
  for (auto _ : state) {
    for (const CUCRosterInfo& u : list) {
      UserInfo* user = users.QueryUserById(facade->GetGlobalIDByUserID(u.m_dwFirst));
      missing += user == nullptr;
      benchmark::DoNotOptimize(user);
    }
  }
  state.SetItemsProcessed(state.iterations() * kUsers);
  if (missing) state.SkipWithError("a node was not found");
  DestroyMeeting(meeting, 0);
  HeartBeat();
}
BENCHMARK(BM_UserByNode_Ours);

void BM_UserByNode_Peer(benchmark::State& state) {
  std::unordered_map<uint32, UserInfo*> users;
  std::vector<UserInfo> records(kUsers);
  const std::vector<CUCRosterInfo> list = Users();
  for (int i = 0; i < kUsers; ++i) {
    ConvertUser(list[i], records[i]);
    users[list[i].m_dwFirst] = &records[i];
  }
  for (auto _ : state)
    for (const CUCRosterInfo& u : list) benchmark::DoNotOptimize(users.find(u.m_dwFirst));
  state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_UserByNode_Peer);

constexpr int kRoomUsers = 500;

// The application's sink: counts the user updates.
class UpdateCount : public corvane_test::RecordingRoomEvent {
 public:
  void OnRoomUserUpdate(UserInfo* user, UserUpdateFlag) override {
    ++updates;
    benchmark::DoNotOptimize(user);
  }
  long long updates = 0;
};

// The same change of every user (a new status word each round).
std::vector<CUCRosterUpdate> RosterChange(uint32 status) {
  std::vector<CUCRosterUpdate> change(kRoomUsers);
  for (int i = 0; i < kRoomUsers; ++i) {
    change[i].m_dwUpdateType = UT_MODIFY;
    change[i].m_roster.m_llUserId = (uint64{1} << 54) + static_cast<uint64>(i) * 7919;
    change[i].m_roster.m_strUserName = "user " + std::to_string(i);
    change[i].m_roster.m_dwRole = 8;
    change[i].m_roster.m_dwStatus = status;
  }
  return change;
}

void BM_RosterChange500_Ours(benchmark::State& state) {
  CThreadManager::Instance();
  corvane_test::FakeMeeting meeting;
  auto facade = corvane_test::FacadeWithoutRoom();
  UpdateCount sink;
  facade->SetRoomEvent(&sink);
  {
    RoomImpl room(*facade, &meeting);
    corvane_test::JoinAs(*facade, room, 42, 1);
    std::vector<CUCRosterUpdate> arrive = RosterChange(0);
    for (CUCRosterUpdate& u : arrive) u.m_dwUpdateType = UT_ADD;
    room.OnRoster(kRoomUsers, arrive.data());
    std::vector<CUCRosterUpdate> changes[2] = {RosterChange(0x4), RosterChange(0x8004)};
    uint32 round = 0;
    for (auto _ : state) room.OnRoster(kRoomUsers, changes[++round & 1].data());
    if (sink.updates != static_cast<long long>(state.iterations()) * kRoomUsers) state.SkipWithError("updates lost");
    facade->SetRoomPort(nullptr);
  }
  state.SetItemsProcessed(state.iterations() * kRoomUsers);
}
BENCHMARK(BM_RosterChange500_Ours);

void BM_RosterChange500_Peer(benchmark::State& state) {
  std::unordered_map<LONGLONG, UserInfo> users;
  UpdateCount sink;
  IRoomEvent* events = &sink;
  for (const CUCRosterUpdate& u : RosterChange(0))
    ConvertUser(u.m_roster, users[static_cast<LONGLONG>(u.m_roster.m_llUserId)]);
  const std::vector<CUCRosterUpdate> changes[2] = {RosterChange(0x4), RosterChange(0x8004)};
  uint32 round = 0;
  for (auto _ : state) {
    for (const CUCRosterUpdate& u : changes[++round & 1]) {
      auto it = users.find(static_cast<LONGLONG>(u.m_roster.m_llUserId));
      if (it == users.end()) continue;
      ConvertUser(u.m_roster, it->second);
      events->OnRoomUserUpdate(&it->second, 0);
    }
  }
  if (sink.updates != static_cast<long long>(state.iterations()) * kRoomUsers) state.SkipWithError("updates lost");
  state.SetItemsProcessed(state.iterations() * kRoomUsers);
}
BENCHMARK(BM_RosterChange500_Peer);

}  // namespace

BENCHMARK_MAIN();
