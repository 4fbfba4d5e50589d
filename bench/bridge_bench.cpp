// The engine bridge: the CPU an idle heartbeat costs the process (100 ticks a second into the
// real engine library) beside 100 empty ticks of the same platform timer, and a participant
// event from the room adapter to the converted delegate call beside one direct virtual call
// with the same engine record. Runs on Qt's offscreen platform (./bench.sh).
#include <benchmark/benchmark.h>

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <ctime>

#include "app/bridge/engine_entry.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "tests/support/engine/fake_routine.h"

namespace {

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs the main loop for one second of real time and answers the CPU it took.
double cpuOfOneSecond() {
  QEventLoop loop;
  QTimer::singleShot(1000, &loop, &QEventLoop::quit);
  const double before = processCpuSeconds();
  loop.exec();
  return processCpuSeconds() - before;
}

void BM_HeartbeatIdleSecond_Ours(benchmark::State& state) {
  bindEngineEntry(&corvaneEngineEntry());
  platform::setLogSink([](const QString&) {});
  QVMeetingManager manager;
  manager.checkRoutineInstance();
  manager.startHeartBeating();
  for (auto _ : state) state.SetIterationTime(cpuOfOneSecond());
  manager.invalidate();
  bindEngineEntry(nullptr);
  platform::setLogSink(nullptr);
}

void BM_HeartbeatIdleSecond_Peer(benchmark::State& state) {
  int ticks = 0;
  auto timer = platform::Timer::scheduledTimer(0.01, true, [&](platform::Timer&) { ++ticks; });
  for (const char* mode : {platform::kRunLoopCommonModes, platform::kModalPanelRunLoopMode,
                           platform::kEventTrackingRunLoopMode})
    platform::RunLoop::current()->addTimer(timer, QString::fromLatin1(mode));
  for (auto _ : state) state.SetIterationTime(cpuOfOneSecond());
  timer->invalidate();
  benchmark::DoNotOptimize(ticks);
}

class CountingDelegate : public QObject, public YWBroadcastDelegate {
 public:
  long long heard = 0;
  void didReceiveOtherUser(QVMeetingManager*, const YWUserInfoPtr& user) override { heard ^= user->userID; }
};

UserInfo sampleUser() {
  UserInfo user;
  user.llUserID = 9007199254740993LL;
  user.strUserName = "李雷 Lee";
  user.dwRole = 8;
  user.dwStatus = 0x8005;
  user.dwUserType = 11;
  user.strUserData = "tel:010";
  return user;
}

void BM_UserJoinToDelegate_Ours(benchmark::State& state) {
  fake_engine::FakeEngine& engine = fake_engine::FakeEngine::shared();
  engine.bind();
  platform::setLogSink([](const QString&) {});
  {
    QVMeetingManager manager;
    CountingDelegate delegate;
    manager.setBroadcastDelegate(&delegate);
    IRoomEvent* sink = engine.routine()->sinks.room;
    UserInfo user = sampleUser();
    for (auto _ : state) sink->OnRoomUserJoin(&user);
    benchmark::DoNotOptimize(delegate.heard);
    state.SetItemsProcessed(state.iterations());
  }
  engine.unbind();
  platform::setLogSink(nullptr);
}

class DirectSink {
 public:
  virtual ~DirectSink() = default;
  virtual void OnRoomUserJoin(UserInfo* user) = 0;
};
class CountingSink final : public DirectSink {
 public:
  long long heard = 0;
  void OnRoomUserJoin(UserInfo* user) override { heard ^= user->llUserID; }
};

void BM_UserJoinToDelegate_Peer(benchmark::State& state) {
  CountingSink counting;
  DirectSink* sink = &counting;
  benchmark::DoNotOptimize(sink);
  UserInfo user = sampleUser();
  for (auto _ : state) sink->OnRoomUserJoin(&user);
  benchmark::DoNotOptimize(counting.heard);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_HeartbeatIdleSecond_Ours)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeartbeatIdleSecond_Peer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserJoinToDelegate_Ours);
BENCHMARK(BM_UserJoinToDelegate_Peer);
