// The engine's execution model beside its peers: posts to a task thread and to the network
// thread (throughput and post-to-run latency) against a mutex + condition variable + deque queue
// and against libevent's event_base_once from another thread; reactor ping-pong over a socketpair
// and loopback TCP against libevent's loop on the same sockets; timer schedule and cancel against
// a std::multimap timer queue; and the wake-up of an idle network thread against an idle
// libevent loop.
#include <benchmark/benchmark.h>
#include <event2/event.h>
#include <event2/thread.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "engine/base/event_wrapper.h"
#include "engine/base/log_wrapper.h"
#include "engine/thread/ordered_list_timer_queue.h"
#include "engine/thread/reactor_thread.h"
#include "engine/thread/thread_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads the steady clock, which all threads of the process share and which never goes back, so a
// stamp taken on the posting thread can be subtracted from one taken on the running thread. Only
// differences have a meaning, not the value itself.
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// ---- work items and the three ways to hand them to another thread ----

struct Job {
  // Runs on the target's thread, not on the thread that posted the job.
  virtual void Run() = 0;
  virtual ~Job() = default;
};

// A target borrows the jobs it is given and never deletes them. The poster must keep a job alive
// until its last run, and may post the same job again while earlier posts of it still wait.
struct Target {
  virtual void Post(Job* job) = 0;
  virtual ~Target() = default;
};

class EngineTarget : public Target {
 public:
  explicit EngineTarget(CThreadWrapper* thread) : m_queue(thread->GetMsgQueue()) {}
  // Each post allocates a message of its own around the borrowed job, so one CountJob can stand in
  // the queue thousands of times.
  void Post(Job* job) override { m_queue->Post(new JobMsg(job), IMsgQueue::MP_NORMAL); }

 private:
  struct JobMsg : IMsg {
    explicit JobMsg(Job* j) : job(j) {}
    int OnMsgHandled() override {
      job->Run();
      return 0;
    }
    Job* job;
  };
  IMsgQueue* m_queue;
};

// The mutex and condition variable peer. Posters append under the lock, and the thread takes the
// whole deque in one swap and runs it unlocked, so a burst of posts costs the consumer few lock
// operations and posters never wait for a running job.
class DequeTarget : public Target {
 public:
  DequeTarget() : m_thread([this] { Loop(); }) {}
  ~DequeTarget() override {
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      // The flag changes under the mutex so that it cannot slip in between the waiter's test of
      // its predicate and its sleep, which would lose the notification and hang the join.
      m_stop = true;
    }
    m_cv.notify_one();
    m_thread.join();
  }
  void Post(Job* job) override {
    // One heap item per post, freed by the loop after its run, which matches the allocation per
    // post in EngineTarget.
    Item* item = new Item{job};
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      m_items.push_back(item);
    }
    m_cv.notify_one();
  }

 private:
  struct Item {
    Job* job;
  };
  void Loop() {
    std::deque<Item*> batch;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_cv.wait(lock, [this] { return m_stop || !m_items.empty(); });
      // Leaves only once the deque is empty, so jobs posted before the stop still run before the
      // destructor's join returns.
      if (m_items.empty() && m_stop) return;
      // The batch is empty here, so the swap also leaves m_items empty for the posters.
      batch.swap(m_items);
      lock.unlock();
      for (Item* item : batch) {
        item->job->Run();
        delete item;
      }
      batch.clear();
      lock.lock();
    }
  }
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<Item*> m_items;
  bool m_stop = false;
  // Declared last because members are built in order of declaration: the thread enters Loop at
  // once and needs the mutex, the condition variable, the deque and the flag already built.
  std::thread m_thread;
};

class LibeventTarget : public Target {
 public:
  LibeventTarget()
      : m_base(event_base_new()), m_thread([this] { event_base_loop(m_base, EVLOOP_NO_EXIT_ON_EMPTY); }) {}
  ~LibeventTarget() override {
    event_base_loopbreak(m_base);
    m_thread.join();
    event_base_free(m_base);
  }
  void Post(Job* job) override {
    static const timeval kZero{0, 0};
    // With no descriptor and a zero timeout the callback is due at once on the loop's thread.
    // Calling this from another thread needs the locking that main turns on before any base is
    // made.
    event_base_once(m_base, -1, EV_TIMEOUT, &LibeventTarget::Run, job, &kZero);
  }

 private:
  static void Run(evutil_socket_t, short, void* arg) { static_cast<Job*>(arg)->Run(); }
  event_base* m_base;
  std::thread m_thread;
};

// The four targets are made on first use and then shared by all benchmarks that name them. The
// call is an argument of the measuring function, so starting a thread falls before the timed loop.
Target* TaskTarget() {
  static EngineTarget* target = [] {
    CThreadWrapper* task = nullptr;
    CThreadManager::Instance()->CreateTaskThread(task, FALSE);
    return new EngineTarget(task);
  }();
  return target;
}
Target* NetworkTarget() {
  static EngineTarget target(CThreadManager::Instance()->GetDefaultNetworkThread());
  return &target;
}
Target* DequePeer() {
  static DequeTarget target;
  return &target;
}
Target* LibeventPeer() {
  static LibeventTarget target;
  return &target;
}

// ---- posts per second ----

struct CountJob : Job {
  void Run() override {
    // fetch_sub gives the value before the subtraction, so the job that sees 1 is the last one:
    // with 40000 posts, the first run sees 40000 and the last sees 1 and signals.
    if (remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) done.Signal();
  }
  std::atomic<int> remaining{0};
  CEventWrapper done;
};

// Times the posts and their execution together: an iteration ends when the last job has run, not
// when the last post returns. The number of producers must divide 40000 exactly, as 1 and 4 do.
// Three would post only 39999 jobs, and the wait would never end.
void PostThroughput(benchmark::State& state, Target* target) {
  const int producers = static_cast<int>(state.range(0));
  const int kPerIteration = 40000;
  CountJob job;
  for (auto _ : state) {
    // Set before any producer starts, since a job may run as soon as it is posted.
    job.remaining = kPerIteration;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
      threads.emplace_back([&] {
        for (int i = 0; i < kPerIteration / producers; ++i) target->Post(&job);
      });
    }
    for (auto& t : threads) t.join();
    job.done.Wait();
  }
  state.SetItemsProcessed(state.iterations() * kPerIteration);
}

// ---- post-to-run latency: each producer keeps one message in flight ----

struct LatencyJob : Job {
  void Run() override {
    samples->push_back(NowNs() - stamp);
    // This store must stay the last access to the job. Once the producer sees it, it overwrites
    // the stamp for the next post or leaves the scope that holds the job. The release order also
    // makes the new sample visible to it.
    finished.store(true, std::memory_order_release);
  }
  int64_t stamp = 0;
  std::vector<int64_t>* samples = nullptr;
  std::atomic<bool> finished{false};
};

void PostLatency(benchmark::State& state, Target* target) {
  const int producers = static_cast<int>(state.range(0));
  const int kEach = 2000;
  std::vector<int64_t> all;
  for (auto _ : state) {
    std::vector<std::vector<int64_t>> samples(producers);
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
      // Room for all 2000 samples up front, so that push_back on the target's thread never
      // reallocates during a measurement.
      samples[p].reserve(kEach);
      threads.emplace_back([&, p] {
        LatencyJob job;
        job.samples = &samples[p];
        for (int i = 0; i < kEach; ++i) {
          job.finished.store(false, std::memory_order_relaxed);
          job.stamp = NowNs();
          target->Post(&job);
          // Spins instead of sleeping, so the next post follows promptly. The wait is not in the
          // sample, which Run took before it set the flag.
          while (!job.finished.load(std::memory_order_acquire)) {
          }
        }
      });
    }
    for (auto& t : threads) t.join();
    for (auto& s : samples) all.insert(all.end(), s.begin(), s.end());
  }
  std::sort(all.begin(), all.end());
  state.counters["p50_us"] = all[all.size() / 2] / 1000.0;
  // The percentiles span all iterations. One producer and one iteration give 2000 sorted samples,
  // so the median is at index 1000 and the 99th percentile at index 1980, with nanoseconds turned
  // into microseconds.
  state.counters["p99_us"] = all[all.size() * 99 / 100] / 1000.0;
  state.SetItemsProcessed(state.iterations() * producers * kEach);
}

// Defines and registers an engine benchmark and its peer around the same measuring function. The
// arguments 1 and 4 arrive as state.range(0), the number of producers. Real time is used because
// the work runs on other threads, which the benchmark thread's own CPU time would miss.
#define POST_PAIR(group, ours, peer, fn)                                                      \
  void BM_##group##_Ours(benchmark::State& state) {                                           \
    fn(state, ours());                                                                        \
  }                                                                                           \
  void BM_##group##_Peer(benchmark::State& state) {                                           \
    fn(state, peer());                                                                        \
  }                                                                                           \
  BENCHMARK(BM_##group##_Ours)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond); \
  BENCHMARK(BM_##group##_Peer)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

POST_PAIR(PostTaskVsDeque, TaskTarget, DequePeer, PostThroughput)
POST_PAIR(PostTaskVsLibevent, TaskTarget, LibeventPeer, PostThroughput)
POST_PAIR(PostNetworkVsDeque, NetworkTarget, DequePeer, PostThroughput)
POST_PAIR(PostNetworkVsLibevent, NetworkTarget, LibeventPeer, PostThroughput)
POST_PAIR(LatencyTaskVsDeque, TaskTarget, DequePeer, PostLatency)
POST_PAIR(LatencyTaskVsLibevent, TaskTarget, LibeventPeer, PostLatency)
POST_PAIR(LatencyNetworkVsDeque, NetworkTarget, DequePeer, PostLatency)
POST_PAIR(LatencyNetworkVsLibevent, NetworkTarget, LibeventPeer, PostLatency)

// ---- reactor ping-pong ----

void NonBlocking(int fd) {
  // Both ends of a pair are served by one thread, so a blocking recv in Bounce would stall the
  // very thread that has to produce the next byte.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void SocketPair(int fds[2]) {
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  NonBlocking(fds[0]);
  NonBlocking(fds[1]);
}

void TcpPair(int fds[2]) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is zero, so the kernel picks a free one. getsockname then writes it back into addr,
  // where connect needs it.
  bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  socklen_t len = sizeof(addr);
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  listen(listener, 1);
  fds[0] = socket(AF_INET, SOCK_STREAM, 0);
  // Connecting before accepting works on a single thread because the kernel completes the
  // handshake into the listen backlog. The sockets become non-blocking only afterwards, so this
  // connect waits for its result.
  connect(fds[0], reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  fds[1] = accept(listener, nullptr, nullptr);
  close(listener);
  int one = 1;
  for (int i = 0; i < 2; ++i) {
    setsockopt(fds[i], IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    NonBlocking(fds[i]);
  }
}

// Reads a byte and answers with one; the first end counts round trips.
struct PingPong {
  int fd = -1;
  bool counts = false;
  std::atomic<int>* remaining = nullptr;
  CEventWrapper* done = nullptr;
  // Returns false when the exchange is over.
  bool Bounce() {
    char byte;
    while (recv(fd, &byte, 1, 0) == 1) {
      // Only the counting end decides when to stop. On the last trip it keeps the byte instead of
      // answering, so nothing is in flight when the next iteration sends its opening byte.
      if (counts && remaining->fetch_sub(1, std::memory_order_relaxed) == 1) {
        done->Signal();
        return false;
      }
      send(fd, &byte, 1, MSG_NOSIGNAL);
    }
    return true;
  }
};

class PingPongHandler : public IEventHandler {
 public:
  explicit PingPongHandler(PingPong* p) : m_p(p) {}
  OS_HANDLE GetHandle() const override { return m_p->fd; }
  int OnInput(OS_HANDLE) override {
    // The result can be dropped: the network thread's reactor keeps running after the exchange,
    // and the benchmark thread learns of the end through the event.
    m_p->Bounce();
    return 0;
  }

 private:
  PingPong* m_p;
};

template <class F>
void OnNetwork(F f) {
  struct Msg : IMsg {
    explicit Msg(F* f) : m_f(f) {}
    int OnMsgHandled() override {
      (*m_f)();
      return 0;
    }
    F* m_f;
  };
  // The message holds only a pointer to f, which lives in this call's frame, so this relies on
  // Send returning after the message has run. A plain Post would leave the pointer dangling.
  CThreadManager::Instance()->GetDefaultNetworkThread()->GetMsgQueue()->Send(new Msg(&f));
}

const int kRoundTrips = 20000;

void PingPongOurs(benchmark::State& state, void (*make)(int[2])) {
  int fds[2];
  make(fds);
  std::atomic<int> remaining{0};
  CEventWrapper done;
  PingPong a{fds[0], true, &remaining, &done}, b{fds[1], false, &remaining, &done};
  PingPongHandler ha(&a), hb(&b);
  IACEReactor* reactor = CThreadManager::Instance()->GetDefaultNetworkThread()->GetReactor();
  OnNetwork([&] {
    reactor->RegisterHandler(&ha, IEventHandler::READ_MASK);
    reactor->RegisterHandler(&hb, IEventHandler::READ_MASK);
  });
  for (auto _ : state) {
    // Reset before the opening byte goes out, as the counting end may decrement it as soon as an
    // answer arrives.
    remaining = kRoundTrips;
    OnNetwork([&] { send(fds[0], "x", 1, MSG_NOSIGNAL); });
    done.Wait();
  }
  // The handlers live on this stack and the reactor knows them by address, so both are removed on
  // the network thread before the sockets close and the function returns.
  OnNetwork([&] {
    reactor->RemoveHandler(&ha, IEventHandler::ALL_EVENTS_MASK);
    reactor->RemoveHandler(&hb, IEventHandler::ALL_EVENTS_MASK);
  });
  close(fds[0]);
  close(fds[1]);
  state.SetItemsProcessed(state.iterations() * kRoundTrips);
}

// Here the loop runs on the benchmark thread itself, so one thread serves both ends, as the
// network thread does in the engine's version.
void PingPongPeer(benchmark::State& state, void (*make)(int[2])) {
  int fds[2];
  make(fds);
  event_base* base = event_base_new();
  std::atomic<int> remaining{0};
  CEventWrapper done;
  struct Side {
    PingPong p;
    event_base* base;
  };
  Side a{{fds[0], true, &remaining, &done}, base}, b{{fds[1], false, &remaining, &done}, base};
  auto cb = [](evutil_socket_t, short, void* arg) {
    Side* side = static_cast<Side*>(arg);
    // Bounce signals before it returns false, so after the break the Wait that follows the
    // dispatch already has its signal. EV_PERSIST keeps both events registered for the next
    // dispatch.
    if (!side->p.Bounce()) event_base_loopbreak(side->base);
  };
  event* ea = event_new(base, fds[0], EV_READ | EV_PERSIST, cb, &a);
  event* eb = event_new(base, fds[1], EV_READ | EV_PERSIST, cb, &b);
  event_add(ea, nullptr);
  event_add(eb, nullptr);
  for (auto _ : state) {
    remaining = kRoundTrips;
    send(fds[0], "x", 1, MSG_NOSIGNAL);
    event_base_dispatch(base);
    done.Wait();
  }
  event_free(ea);
  event_free(eb);
  event_base_free(base);
  close(fds[0]);
  close(fds[1]);
  state.SetItemsProcessed(state.iterations() * kRoundTrips);
}

void BM_PingPongSocketPair_Ours(benchmark::State& state) {
  PingPongOurs(state, SocketPair);
}
void BM_PingPongSocketPair_Peer(benchmark::State& state) {
  PingPongPeer(state, SocketPair);
}
void BM_PingPongTcp_Ours(benchmark::State& state) {
  PingPongOurs(state, TcpPair);
}
void BM_PingPongTcp_Peer(benchmark::State& state) {
  PingPongPeer(state, TcpPair);
}
BENCHMARK(BM_PingPongSocketPair_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PingPongSocketPair_Peer)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PingPongTcp_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PingPongTcp_Peer)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- timers: schedule n, then cancel them in another order ----

struct NoTimer : ITimerHandler {
  void OnTimeout(const CTimeValueWrapper&, void*) override {}
};

// The fixed seed gives the engine's queue and the multimap the same intervals and the same cancel
// order for a given n. cancelOrder is a permutation, so each timer is cancelled exactly once and
// the queue ends every iteration without them.
struct TimerPlan {
  explicit TimerPlan(int n) : handlers(n), intervals(n), cancelOrder(n) {
    std::mt19937 random(7);
    for (int i = 0; i < n; ++i) {
      intervals[i] = CTimeValueWrapper(0, static_cast<int64_t>(random() % 60000000));
      cancelOrder[i] = i;
    }
    std::shuffle(cancelOrder.begin(), cancelOrder.end(), random);
  }
  std::vector<NoTimer> handlers;
  std::vector<CTimeValueWrapper> intervals;
  std::vector<int> cancelOrder;
};

void BM_TimerScheduleCancel_Ours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TimerPlan plan(n);
  COrderedListTimerQueue queue;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) queue.Schedule(&plan.handlers[i], nullptr, plan.intervals[i], 1);
    for (int i : plan.cancelOrder) queue.Cancel(&plan.handlers[i]);
  }
  // Each iteration counts n schedules and n cancels, so an argument of 10 gives 20 items.
  state.SetItemsProcessed(state.iterations() * n * 2);
}

// The plain alternative: a multimap by expiry whose timers keep their own position.
struct MapTimer {
  // A multimap iterator stays valid while other entries come and go, so a cancel erases by
  // position without a search, and timers with equal expiry are not confused.
  std::multimap<CTimeValueWrapper, MapTimer*>::iterator it;
  bool scheduled = false;
};

void BM_TimerScheduleCancel_Peer(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TimerPlan plan(n);
  std::vector<MapTimer> timers(n);
  std::multimap<CTimeValueWrapper, MapTimer*> queue;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      MapTimer& t = timers[i];
      // Rescheduling would have to drop the old entry first. With this plan every timer was
      // cancelled in the previous iteration, so the branch is tested but not taken.
      if (t.scheduled) queue.erase(t.it);
      t.it = queue.emplace(CTimeValueWrapper::TimeOfDay() + plan.intervals[i], &t);
      t.scheduled = true;
    }
    for (int i : plan.cancelOrder) {
      queue.erase(timers[i].it);
      timers[i].scheduled = false;
    }
  }
  state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_TimerScheduleCancel_Ours)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_TimerScheduleCancel_Peer)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// ---- waking an idle thread: the time from the post to the start of the work ----

struct WakeJob : Job {
  void Run() override { ranAt.store(NowNs(), std::memory_order_release); }
  std::atomic<int64_t> ranAt{0};
};

// Measures only from just before the post to the start of Run. The sleep that lets the target go
// idle is left out, because the iteration time is reported by hand.
void WakeIdle(benchmark::State& state, Target* target) {
  WakeJob job;
  std::vector<int64_t> samples;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // back in its wait by now
    // Zero means not run yet, so it must be stored before the post, or the loop below would take
    // the previous iteration's stamp.
    job.ranAt.store(0, std::memory_order_relaxed);
    int64_t start = NowNs();
    target->Post(&job);
    int64_t ranAt;
    while ((ranAt = job.ranAt.load(std::memory_order_acquire)) == 0) {
    }
    samples.push_back(ranAt - start);
    // The library expects seconds: a wake-up of 5000 ns is reported as 0.000005.
    state.SetIterationTime((ranAt - start) / 1e9);
  }
  std::sort(samples.begin(), samples.end());
  state.counters["p50_us"] = samples[samples.size() / 2] / 1000.0;
  state.counters["p99_us"] = samples[samples.size() * 99 / 100] / 1000.0;
}
void BM_WakeIdleNetwork_Ours(benchmark::State& state) {
  WakeIdle(state, NetworkTarget());
}
void BM_WakeIdleNetwork_Peer(benchmark::State& state) {
  WakeIdle(state, LibeventPeer());
}
// The count is fixed because the library would otherwise choose it from the short reported times,
// while each iteration also sleeps at least 200 microseconds: 3000 of them take at least 0.6 s.
BENCHMARK(BM_WakeIdleNetwork_Ours)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_WakeIdleNetwork_Peer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

int main(int argc, char** argv) {
  CLogWrapper::Instance()->SetLogLevel(CLogWrapper::LEVEL_WARN);
  // Must come before the first event_base_new, since a base made earlier would have no locks and
  // could not take posts from other threads. The bases are made later, when the benchmarks run.
  evthread_use_pthreads();
  CThreadManager::Instance();  // this thread becomes the engine main thread
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
