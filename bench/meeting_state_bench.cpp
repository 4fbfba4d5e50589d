// The meeting state and coordinator over the fake engine: 1,000 participants arriving, from the
// bridge's call to the last notification, beside inserting the same records into a QHash
// (time and allocations); a two-letter name search over 1,000 sessions beside a plain substring
// scan of the same names; and one engine callback to its observer through the main run loop
// (mean, p50 and p99) beside a bare queued QMetaObject::invokeMethod. Offscreen (./bench.sh).
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>

#include <algorithm>
#include <vector>

#include "app/bridge/engine_entry.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"
#include "app/meeting/state/pinyin_service.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "bench/counting_allocator.h"
#include "tests/support/engine/fake_routine.h"

namespace {

// Both sides of each pair use the same count, and it is also the divisor of the per-arrival
// figures, so changing it keeps the pairs comparable.
constexpr int kParticipants = 1000;

// A few surnames with their readings, as the attendee list's table would give them.
class SurnameTable : public QVPinyinTable {
 public:
  // A character outside the table gives an empty list, since QHash::value falls back to a default
  // value.
  QStringList readings(char16_t code) const override { return table_.value(code); }
  // Takes the first reading only, so 长 gives 'c' from "chang" although it can also be read
  // "zhang"; an unknown character gives 0.
  char firstLetter(char16_t code) const override {
    const QStringList r = table_.value(code);
    return r.isEmpty() ? 0 : r.first().at(0).toLatin1();
  }

 private:
  QHash<char16_t, QStringList> table_ = {{u'张', {"zhang"}}, {u'王', {"wang"}}, {u'李', {"li"}},
                                         {u'长', {"chang", "zhang"}}, {u'明', {"ming"}}};
};

// Cycles through the six stems and appends the index, which keeps names distinct: 0 gives 张明0, 6
// gives 张明6 and 7 gives 王长7.
QString nameOf(int i) {
  static const QStringList stems = {"张明", "王长", "李明", "Anna", "Lee", "Kim"};
  return stems[i % stems.size()] + QString::number(i);
}

// IDs run from 100000 to 100999 for the thousand users, so no two arrivals share one.
UserInfo engineUser(int i) {
  UserInfo user;
  user.llUserID = 100000 + i;
  user.strUserName = nameOf(i).toStdString();
  user.dwRole = 8;
  user.dwStatus = 0x5;
  user.dwUserType = 11;
  return user;
}

// The bridge over the fake engine with the coordinator installed, logging silenced.
class Meeting {
 public:
  // Both shared instances are reset before the delegate is fetched, so the one installed is the
  // one in use afterwards. The room sink is read last, once the bridge is set up on the bound
  // engine.
  Meeting() {
    platform::setLogSink([](const QString&) {});
    engine.bind();
    manager()->checkRoutineInstance();
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    QVMeetingDelegate::sharedInstance()->installBroadcastManagerEventDelegate(QVMeetingDelegate::sharedInstance());
    sink = engine.routine()->sinks.room;
  }
  // Undoes the setup: the delegate is detached while the manager is still valid, and logging is
  // restored last so the teardown stays silent too.
  ~Meeting() {
    QVMeetingDelegate::sharedInstance()->installBroadcastManagerEventDelegate(nullptr);
    manager()->invalidate();
    engine.unbind();
    platform::setLogSink(nullptr);
  }
  static QVMeetingManager* manager() { return QVMeetingManager::sharedMeetingManager(); }
  // Runs the main thread's events until `done` holds.
  static void runUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  // A reference to the process-wide fake, as the manager is shared too, so two Meeting objects
  // must not be alive at once.
  fake_engine::FakeEngine& engine = fake_engine::FakeEngine::shared();
  IRoomEvent* sink = nullptr;
};

void BM_ThousandArrivals_Ours(benchmark::State& state) {
  Meeting meeting;
  std::vector<UserInfo> users;
  for (int i = 0; i < kParticipants; ++i) users.push_back(engineUser(i));
  // The ID as text, "100999", because the observer compares it with the notification's newUserID.
  const QString last = QString::number(users.back().llUserID);
  bool done = false;
  QObject observer;
  // The flag latches: once the last user has been heard, a later notification for someone else
  // cannot clear it.
  platform::NotificationCenter::defaultCenter().addObserver(
      &observer, QStringLiteral("broadcastManager:didReceiveOtherUser:"), {},
      [&](const platform::Notification& n) { done = done || n.object.toMap().value(QStringLiteral("newUserID")) == last; });
  long long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Runs with the timer paused, so each round starts from an emptied meeting without its cleanup
    // being measured. The flag must be cleared too, or the wait below would end at once.
    QVMeetingCenter::sharedInstance()->cleanAllSessivoInfoWhenLeaveSelf();
    done = false;
    state.ResumeTiming();
    const long long before = AllocationCount();
    for (UserInfo& user : users) meeting.sink->OnRoomUserJoin(&user);
    // Waiting inside the timed part makes the figure, and the allocation count, include the event
    // loop's work up to the last notification.
    Meeting::runUntil([&] { return done; });
    allocations += AllocationCount() - before;
  }
  state.counters["allocs_per_arrival"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * kParticipants);
  state.SetItemsProcessed(state.iterations() * kParticipants);
}

void BM_ThousandArrivals_Peer(benchmark::State& state) {
  std::vector<UserInfo> users;
  for (int i = 0; i < kParticipants; ++i) users.push_back(engineUser(i));
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = AllocationCount();
    // Built afresh and without reserve, so the growth of the table is counted along with the
    // inserts.
    QHash<long long, UserInfo> table;
    for (const UserInfo& user : users) table.insert(user.llUserID, user);
    benchmark::DoNotOptimize(table);
    allocations += AllocationCount() - before;
  }
  state.counters["allocs_per_arrival"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * kParticipants);
  state.SetItemsProcessed(state.iterations() * kParticipants);
}

void BM_NameSearchTwoLetters_Ours(benchmark::State& state) {
  SurnameTable table;
  // The table is a local handed over by address, so it has to be uninstalled before this function
  // returns.
  QVSetPinyinTable(&table);
  std::vector<QVUserSessionPtr> sessions;
  for (int i = 0; i < kParticipants; ++i) {
    auto info = std::make_shared<YWUserInfo>();
    info->userID = i;
    info->userName = nameOf(i);
    QVUserSessionPtr session = QVUserSession::create();
    session->updateSessionUserInfo(info);
    sessions.push_back(session);
  }
  // The initials of 张明, the stem of every sixth name: 167 of the 1,000. No name holds the literal
  // text "zm", so the plain scan finds 0 hits.
  const QString key = QStringLiteral("zm");
  int hits = 0;
  for (auto _ : state) {
    // Reset each round, so the counter shows one pass and not a sum over all iterations.
    hits = 0;
    for (const QVUserSessionPtr& session : sessions) hits += session->isUserNameHitWithKey(key) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed(state.iterations() * kParticipants);
  QVSetPinyinTable(nullptr);
}

void BM_NameSearchTwoLetters_Peer(benchmark::State& state) {
  QStringList names;
  for (int i = 0; i < kParticipants; ++i) names << nameOf(i);
  const QString key = QStringLiteral("zm");
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const QString& name : names) hits += name.contains(key, Qt::CaseInsensitive) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed(state.iterations() * kParticipants);
}

// Each iteration's time is one event's latency; p50 and p99 over all of them as counters.
void reportLatencies(benchmark::State& state, std::vector<double>& seconds) {
  // Sorts the caller's vector in place. With 5,000 samples p50 is element 2500 and p99 element
  // 4950; with a single sample both are element 0.
  std::sort(seconds.begin(), seconds.end());
  if (seconds.empty()) return;
  state.counters["p50_us"] = seconds[seconds.size() / 2] * 1e6;
  state.counters["p99_us"] = seconds[std::min(seconds.size() - 1, seconds.size() * 99 / 100)] * 1e6;
}

void BM_CallbackToObserver_Ours(benchmark::State& state) {
  Meeting meeting;
  QElapsedTimer clock;
  clock.start();
  qint64 heardAt = -1;
  QObject observer;
  platform::NotificationCenter::defaultCenter().addObserver(
      &observer, QStringLiteral("broadcastManager:didReceiveBroadcastInfoKey:value:"), {},
      [&](const platform::Notification&) { heardAt = clock.nsecsElapsed(); });
  std::vector<double> latencies;
  long long value = 0;
  for (auto _ : state) {
    // -1 means not heard yet; without the reset the wait would end immediately on the previous
    // round's time.
    heardAt = -1;
    const qint64 start = clock.nsecsElapsed();
    meeting.sink->OnRoomData("KEY_TOP_", ++value);
    Meeting::runUntil([&] { return heardAt >= 0; });
    // The end time is taken inside the observer, so the loop's return and the check of the
    // condition are not counted.
    const double seconds = static_cast<double>(heardAt - start) / 1e9;
    latencies.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  reportLatencies(state, latencies);
}

void BM_CallbackToObserver_Peer(benchmark::State& state) {
  QElapsedTimer clock;
  clock.start();
  qint64 heardAt = -1;
  QObject target;
  std::vector<double> latencies;
  for (auto _ : state) {
    heardAt = -1;
    const qint64 start = clock.nsecsElapsed();
    // The queued connection is essential: target lives on this thread, so the default connection
    // type would call the lambda directly and skip the event loop.
    QMetaObject::invokeMethod(&target, [&] { heardAt = clock.nsecsElapsed(); }, Qt::QueuedConnection);
    Meeting::runUntil([&] { return heardAt >= 0; });
    const double seconds = static_cast<double>(heardAt - start) / 1e9;
    latencies.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  reportLatencies(state, latencies);
}

}  // namespace

BENCHMARK(BM_ThousandArrivals_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandArrivals_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameSearchTwoLetters_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NameSearchTwoLetters_Peer)->Unit(benchmark::kMicrosecond);
// Manual time makes the library use the latency passed to SetIterationTime. The fixed count gives
// both sides equally many samples for the percentiles.
BENCHMARK(BM_CallbackToObserver_Ours)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CallbackToObserver_Peer)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);
