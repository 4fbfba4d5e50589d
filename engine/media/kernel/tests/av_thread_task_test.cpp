// The media worker thread over scripted thread and event objects (waits asked of the event,
// stops that fail on purpose) and over the real ones; the frame slot and the frame statistic.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/media/kernel/av_thread_task.h"
#include "engine/media/kernel/frame_stat.h"
#include "engine/media/kernel/video_frame.h"
#include "tests/support/log_capture.h"

namespace {

// Records each wait asked of it; never sleeps.
class RecordingEvent : public voe::EventWrapper {
 public:
  bool Set() override {
    sets.fetch_add(1);
    return true;
  }
  EventTypeWrapper Wait(unsigned long ms) override {
    std::lock_guard<std::mutex> guard(mutex);
    waits.push_back(ms);
    return kEventTimeout;
  }
  std::mutex mutex;
  std::vector<unsigned long> waits;
  std::atomic<int> sets{0};
};

// Runs the function on the test's own thread, one pass per Step; Stop fails a scripted
// number of times.
class ScriptedThread : public voe::ThreadWrapper {
 public:
  ScriptedThread(voe::ThreadRunFunction f, void* o) : function(f), object(o) {}
  void SetNotAlive() override { ++*notAlive; }
  bool Start(unsigned int& id) override {
    id = 77;
    return true;
  }
  bool Stop() override { return ++*stops > failingStops; }
  bool Step() { return function(object); }
  voe::ThreadRunFunction function;
  void* object;
  int* notAlive = nullptr;  // counted outside: a stopped thread is freed by its task
  int* stops = nullptr;
  int failingStops = 0;
};

ScriptedThread* g_thread = nullptr;
RecordingEvent* g_event = nullptr;
int g_failingStops = 0;
int g_stops = 0;
int g_notAlive = 0;

CUCLnxThreadTaskImpl::Factory ScriptedFactory() {
  CUCLnxThreadTaskImpl::Factory factory;
  factory.thread = [](voe::ThreadRunFunction f, void* o, voe::ThreadPriority priority,
                      const char* name) -> voe::ThreadWrapper* {
    EXPECT_EQ(voe::kNormalPriority, priority);
    EXPECT_STREQ("CUCLnxThreadTaskImpl", name);
    g_thread = new ScriptedThread(f, o);
    g_thread->failingStops = g_failingStops;
    g_thread->stops = &g_stops;
    g_thread->notAlive = &g_notAlive;
    return g_thread;
  };
  factory.event = []() -> voe::EventWrapper* { return g_event = new RecordingEvent(); };
  return factory;
}

class WaitSink : public CUcAVThreadSink {
 public:
  bool OnThreadRun(int id, CTimeValueWrapper& wait) override {
    ids.push_back(id);
    EXPECT_EQ(CTimeValueWrapper(0, 5000), wait);  // each pass presets 5 ms
    wait = asked;
    return answer;
  }
  CTimeValueWrapper asked;
  bool answer = true;
  std::vector<int> ids;
};

}  // namespace

TEST(WorkerThread, EachPassSleepsOnTheEventForTheSinksWaitWithAFiveMillisecondFloor) {
  struct Case {
    bool answer;
    CTimeValueWrapper asked;
    unsigned long slept;
  } cases[] = {
      {false, CTimeValueWrapper(0, 30000), 5},  // false: the default
      {true, CTimeValueWrapper(0, 1000), 5},    // below the floor
      {true, CTimeValueWrapper(0, 0), 5},
      {true, CTimeValueWrapper(0, 30000), 30},
      {true, CTimeValueWrapper(0, 5999), 5},    // whole milliseconds
      {true, CTimeValueWrapper(0, 999999), 999},
  };
  for (const Case& c : cases) {
    WaitSink sink;
    sink.asked = c.asked;
    sink.answer = c.answer;
    g_failingStops = 0;
    auto* task = new CUCLnxThreadTaskImpl(&sink, 9, ScriptedFactory());
    ScriptedThread* thread = g_thread;
    RecordingEvent* event = g_event;
    EXPECT_TRUE(thread->Step());
    EXPECT_TRUE(thread->Step());
    ASSERT_EQ(2u, event->waits.size());
    EXPECT_EQ(c.slept, event->waits[0]);
    EXPECT_EQ(c.slept, event->waits[1]);
    EXPECT_EQ((std::vector<int>{9, 9}), sink.ids);
    delete task;
  }
}

TEST(WorkerThread, FailedStopsAreRetriedTwiceAndLogged) {
  struct Case {
    int failingStops;
    const char* line;
    int stops;
  } cases[] = {{0, "stop OK", 1}, {1, "stop 2 OK", 2}, {2, "stop 3 OK", 3}, {3, "stop no OK", 3}};
  for (const Case& c : cases) {
    corvane_test::LogCapture log;
    WaitSink sink;
    g_failingStops = c.failingStops;
    g_stops = g_notAlive = 0;
    auto* task = new CUCLnxThreadTaskImpl(&sink, 4, ScriptedFactory());
    ScriptedThread* thread = g_thread;
    RecordingEvent* event = g_event;
    EXPECT_EQ(1u, log.Count("crete thread=77"));
    delete task;
    EXPECT_EQ(1u, log.Count(c.line)) << c.line;
    EXPECT_EQ(c.stops, g_stops);
    EXPECT_EQ(c.stops, g_notAlive);
    EXPECT_EQ(1u, log.Count(",closed"));
    if (c.failingStops == 3) {
      // Left to the thread that would not stop: neither its object nor the event is freed.
      EXPECT_EQ(1, event->sets.load());
      EXPECT_EQ((std::vector<unsigned long>{5, 5}), event->waits);  // 5 ms before each retry
      delete thread;
      delete event;
    } else {
      EXPECT_EQ(0u, log.Count("stop no OK"));
    }
  }
}

TEST(WorkerThread, RealThreadStopsWhileTheSinkRuns) {
  // The sink holds the worker inside its call until the owner has begun the delete.
  struct BlockingSink : CUcAVThreadSink {
    bool OnThreadRun(int, CTimeValueWrapper& wait) override {
      std::unique_lock<std::mutex> guard(mutex);
      ++calls;
      inside = true;
      cond.notify_all();
      cond.wait(guard, [this] { return release; });
      wait.Set(10, 0);  // a long wait: only the delete's signal ends it
      return true;
    }
    std::mutex mutex;
    std::condition_variable cond;
    bool inside = false;
    bool release = false;
    int calls = 0;
  } sink;
  corvane_test::LogCapture log;
  auto* task = new CUCLnxThreadTaskImpl(&sink, 1);
  {
    std::unique_lock<std::mutex> guard(sink.mutex);
    sink.cond.wait(guard, [&] { return sink.inside; });
  }
  std::thread releaser([&] {
    // Released only once the delete has logged its start, so the stop meets a running sink.
    while (log.Count("delete thread, id=1") == 0) std::this_thread::yield();
    std::lock_guard<std::mutex> guard(sink.mutex);
    sink.release = true;
    sink.cond.notify_all();
  });
  delete task;
  releaser.join();
  EXPECT_EQ(1, sink.calls);
  EXPECT_EQ(1u, log.Count("stop OK"));
}

TEST(VoeObjects, EventKeepsASetMadeBeforeTheWaitAndThreadCallsUntilFalse) {
  voe::EventWrapper* event = voe::EventWrapper::Create();
  event->Set();
  EXPECT_EQ(voe::EventWrapper::kEventSignaled, event->Wait(0));
  EXPECT_EQ(voe::EventWrapper::kEventTimeout, event->Wait(0));  // auto-reset
  struct Counter {
    std::atomic<int> n{0};
    voe::EventWrapper* done = voe::EventWrapper::Create();
    static bool Run(void* o) {
      auto* c = static_cast<Counter*>(o);
      if (++c->n < 5) return true;
      c->done->Set();
      return false;
    }
  } counter;
  EXPECT_EQ(nullptr, voe::ThreadWrapper::CreateThread(nullptr, &counter));
  voe::ThreadWrapper* thread =
      voe::ThreadWrapper::CreateThread(&Counter::Run, &counter, voe::kNormalPriority, "a-name-longer-than-15");
  unsigned int id = 0;
  ASSERT_TRUE(thread->Start(id));
  EXPECT_NE(0u, id);
  EXPECT_FALSE(thread->Start(id));
  // The loop ends by itself once the function says false; Stop then only joins.
  EXPECT_EQ(voe::EventWrapper::kEventSignaled, counter.done->Wait(60000));
  EXPECT_TRUE(thread->Stop());
  EXPECT_EQ(5, counter.n.load());
  delete thread;
  delete event;
  delete counter.done;
}

TEST(FrameSlot, HandsOverTheNewestFrameBySwappingBuffers) {
  CVideoFrame slot;
  CVideoFrame dst;
  EXPECT_FALSE(slot.GetFrame(dst));
  EXPECT_EQ(0, dst.GetCapacity());
  char a[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  char b[8] = {2, 2, 2, 2, 2, 2, 2, 2};
  VideoParam pa;
  pa.Width = 4;
  VideoParam pb;
  pb.Width = 5;
  corvane_test::LogCapture log;
  slot.SetBuffer(a, 8, pa);
  slot.SetBuffer(b, 6, pb);  // overwrites the first
  EXPECT_EQ(1u, log.Count("CVideoFrame SetBuffer alloc buffer"));
  const char* given = slot.GetData();
  ASSERT_TRUE(slot.GetFrame(dst));
  EXPECT_FALSE(slot.HasFrame());
  EXPECT_TRUE(dst.HasFrame());
  EXPECT_EQ(given, dst.GetData());  // moved, not copied
  EXPECT_EQ(6, dst.GetLength());
  EXPECT_EQ(5, dst.GetParam().Width);
  EXPECT_EQ(2, dst.GetData()[5]);
  EXPECT_FALSE(slot.GetFrame(dst));
  // dst had no buffer; a second round trip gives the slot dst's old buffer back.
  slot.SetBuffer(a, 8, pa);
  CVideoFrame third;
  third.SetBuffer(a, 8, pa);
  const char* thirds = third.GetData();
  ASSERT_TRUE(slot.GetFrame(third));
  EXPECT_EQ(thirds, slot.GetData());
  log.Clear();
  slot.SetBuffer(b, 8, pb);  // same size: no allocation
  EXPECT_EQ(0u, log.Count("alloc buffer"));
  char* data = nullptr;
  int len = 0;
  VideoParam p;
  ASSERT_TRUE(slot.GetBuffer(data, len, p));
  EXPECT_EQ(8, len);
  EXPECT_TRUE(slot.HasFrame());
}

TEST(FrameStatistic, ReportsOnceTheIntervalHasPassed) {
  FrameStat stat;
  bool report = true;
  EXPECT_STREQ("", stat.AddAndStatInfo(100000, report));  // never initialised
  EXPECT_FALSE(report);
  stat.Init("video send", 1000, 60000);
  EXPECT_STREQ("", stat.AddAndStatInfo(1000, report));
  EXPECT_FALSE(report);
  stat.AddAndStatInfo(31000, report);
  EXPECT_FALSE(report);
  stat.AddAndStatInfo(61000, report);  // exactly the interval: not yet
  EXPECT_FALSE(report);
  EXPECT_STREQ("video send use 60001 ms process 4 frame, total time 60001", stat.AddAndStatInfo(61001, report));
  EXPECT_TRUE(report);
  EXPECT_STREQ("", stat.AddAndStatInfo(61002, report));
  EXPECT_FALSE(report);
  // Ticks wrap: the difference is unsigned.
  FrameStat wrap;
  wrap.Init("w", 0xFFFFFF00u, 100);
  EXPECT_STREQ("w use 257 ms process 1 frame, total time 257", wrap.AddAndStatInfo(1, report));
  // Names are cut at 50 bytes.
  FrameStat longName;
  longName.Init(std::string(80, 'n').c_str(), 0, 0);
  EXPECT_EQ(std::string(50, 'n') + " use 1 ms process 1 frame, total time 1", longName.AddAndStatInfo(1, report));
}
