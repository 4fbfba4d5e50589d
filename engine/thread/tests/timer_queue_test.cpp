/*
 * Checks the ordered-list timer queue and the timing wheel without real waiting. For the list
 * queue, tests schedule handlers, move a fake clock and call CheckExpire; the wheel is driven by
 * calling TimerTick, and its zero-interval entries run from a message queue that the test empties
 * itself. Handlers append their name and time to a shared list, which the tests compare with the
 * expected order. A random run also holds the list queue against a simple map-based one built on
 * the same base class.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/thread/calendar_timer_queue.h"
#include "engine/thread/msg_queue_reactor.h"
#include "engine/thread/ordered_list_timer_queue.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

using corvane_test::FakeClock;
using corvane_test::LogCapture;

namespace {

// The arguments are seconds and microseconds, so half a second is written (0, 500000).
const CTimeValueWrapper kSecond(1, 0);

// at_ms is the time handed to OnTimeout, an absolute value on the fake clock; compare it with
// Ms(offset), not with a bare offset.
struct Firing {
  std::string name;
  int64_t at_ms;
};

// A handler that records its firings and runs an optional action inside OnTimeout.
class TimerHandler : public ITimerHandler {
 public:
  TimerHandler(std::string name, std::vector<Firing>* log) : m_name(std::move(name)), m_log(log) {}
  void OnTimeout(const CTimeValueWrapper& now, void*) override {
    // Logged before the action runs, so the firing is on record whatever the action then does to
    // the queue or the clock.
    m_log->push_back({m_name, now.TotalMilliseconds()});
    if (action) action();
  }
  std::function<void()> action;

 private:
  std::string m_name;
  std::vector<Firing>* m_log;
};

class TimerQueueTest : public ::testing::Test {
 protected:
  int64_t Ms(int64_t offset) const { return start_ms + offset; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& f : fired) names.push_back(f.name);
    return names;
  }

  // Must stay ahead of start_ms, which is initialized from it: members are built in the order they
  // are declared. It also outlives the queue, which is destroyed first.
  FakeClock clock;
  int64_t start_ms = clock.NowUs() / 1000;
  COrderedListTimerQueue queue;
  std::vector<Firing> fired;
};

TEST_F(TimerQueueTest, ZeroIntervalOnlyForOneShot) {
  TimerHandler h("h", &fired);
  LogCapture log;
  // A count of 0 means repeat without end. Repeating needs an interval above zero, or the next
  // expiry would never move forward, so only a count of 1 may come with zero.
  EXPECT_EQ(RV_ERROR_INVALID_ARG, queue.Schedule(&h, nullptr, CTimeValueWrapper::s_zero, 0));
  EXPECT_EQ(RV_ERROR_INVALID_ARG, queue.Schedule(&h, nullptr, CTimeValueWrapper::s_zero, 2));
  EXPECT_EQ(RV_ERROR_INVALID_ARG, queue.Schedule(&h, nullptr, CTimeValueWrapper(-1, 0), 3));
  EXPECT_EQ(3u, log.Count("Assert failed: inInterval > CTimeValueWrapper::s_zero || inCount == 1"));
  EXPECT_EQ(RV_ERROR_INVALID_ARG, queue.Schedule(nullptr, nullptr, kSecond, 1));
  EXPECT_EQ(RV_ERROR_INVALID_ARG, queue.Cancel(nullptr));
  EXPECT_EQ(2u, log.Count("Assert failed: inTh]"));
  EXPECT_EQ(0u, queue.GetCount());

  EXPECT_EQ(RV_OK, queue.Schedule(&h, nullptr, CTimeValueWrapper::s_zero, 1));
  // A zero interval is due at once, without any move of the clock. The return value is the number
  // of handlers called, so the second pass gives 0.
  EXPECT_EQ(1, queue.CheckExpire());
  EXPECT_EQ(0, queue.CheckExpire());
  EXPECT_EQ(1u, fired.size());
}

TEST_F(TimerQueueTest, RepeatsUntilCancelledOrItsCountRunsOut) {
  TimerHandler forever("forever", &fired), thrice("thrice", &fired);
  void* arg = &fired;
  struct ArgCheck : ITimerHandler {
    void OnTimeout(const CTimeValueWrapper&, void* a) override { got = a; }
    void* got = nullptr;
  } argCheck;
  ASSERT_EQ(RV_OK, queue.Schedule(&forever, nullptr, kSecond, 0));
  ASSERT_EQ(RV_OK, queue.Schedule(&thrice, nullptr, kSecond, 3));
  ASSERT_EQ(RV_OK, queue.Schedule(&argCheck, arg, kSecond, 1));
  for (int s = 1; s <= 5; ++s) {
    clock.AdvanceMs(1000);
    queue.CheckExpire();
  }
  EXPECT_EQ(arg, argCheck.got);
  int foreverCount = 0, thriceCount = 0;
  // argCheck never writes to fired, so every name other than "forever" belongs to thrice.
  for (auto& f : fired) (f.name == "forever" ? foreverCount : thriceCount)++;
  EXPECT_EQ(5, foreverCount);
  EXPECT_EQ(3, thriceCount);
  // The node went away with the third firing, so there is nothing to cancel, while the endless
  // timer is still held and cancels normally.
  EXPECT_EQ(RV_ERROR_NOT_FOUND, queue.Cancel(&thrice));
  EXPECT_EQ(RV_OK, queue.Cancel(&forever));
  EXPECT_EQ(0u, queue.GetCount());
}

TEST_F(TimerQueueTest, SameExpiryFiresNewestFirst) {
  TimerHandler a("a", &fired), b("b", &fired), c("c", &fired);
  // All three expire at the same moment. A later schedule goes ahead of earlier ones with an equal
  // expiry, so the order of firing is the reverse of this loop.
  for (TimerHandler* h : {&a, &b, &c}) queue.Schedule(h, nullptr, kSecond, 1);
  clock.AdvanceMs(1000);
  EXPECT_EQ(3, queue.CheckExpire());
  EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), Names());
}

TEST_F(TimerQueueTest, MissedPeriodsAreSkippedOnTheGrid) {
  TimerHandler h("h", &fired);
  queue.Schedule(&h, nullptr, kSecond, 0);
  clock.AdvanceMs(3500);  // blocked for 3.5 intervals
  CTimeValueWrapper remain;
  EXPECT_EQ(1, queue.CheckExpire(&remain));
  // Expiries stay on multiples of the interval from the start. At 3500 ms the ones due at 1000,
  // 2000 and 3000 collapse into a single firing and the next is 4000, leaving 500 ms. Counting
  // from the late pass would have given 4500.
  EXPECT_EQ(CTimeValueWrapper(0, 500000), remain);
  EXPECT_EQ(Ms(4000), queue.GetEarliestTime().TotalMilliseconds());
  clock.AdvanceMs(500);
  EXPECT_EQ(1, queue.CheckExpire(&remain));
  EXPECT_EQ(kSecond, remain);
}

TEST_F(TimerQueueTest, RescheduleReplacesTheOldNode) {
  TimerHandler h("h", &fired);
  EXPECT_EQ(RV_OK, queue.Schedule(&h, nullptr, CTimeValueWrapper(0, 500000), 1));
  // Here RV_ERROR_FOUND reports a replacement, not a refusal: the new schedule holds. The pass at
  // 1000 ms shows that the 500 ms expiry is gone, and the one firing comes at 2000.
  EXPECT_EQ(RV_ERROR_FOUND, queue.Schedule(&h, nullptr, CTimeValueWrapper(2, 0), 1));
  EXPECT_EQ(1u, queue.GetCount());
  clock.AdvanceMs(1000);
  EXPECT_EQ(0, queue.CheckExpire());
  clock.AdvanceMs(1000);
  EXPECT_EQ(1, queue.CheckExpire());
  ASSERT_EQ(1u, fired.size());
  EXPECT_EQ(Ms(2000), fired[0].at_ms);
}

TEST_F(TimerQueueTest, RemainingTime) {
  CTimeValueWrapper remain;
  EXPECT_EQ(0, queue.CheckExpire(&remain));
  // With nothing scheduled, both the time left and the earliest time are s_max, so an empty queue
  // is not mistaken for one with a timer due now.
  EXPECT_EQ(CTimeValueWrapper::s_max, remain);
  EXPECT_EQ(CTimeValueWrapper::s_max, queue.GetEarliestTime());
  TimerHandler h("h", &fired);
  queue.Schedule(&h, nullptr, CTimeValueWrapper(0, 250000), 1);
  EXPECT_EQ(0, queue.CheckExpire(&remain));
  EXPECT_EQ(CTimeValueWrapper(0, 250000), remain);
}

TEST_F(TimerQueueTest, HandlersMayCancelRescheduleAndScheduleInsideTheirCall) {
  TimerHandler self("self", &fired), victim("victim", &fired), late("late", &fired), again("again", &fired);
  int selfCancel = -1, lastCancel = -1, rescheduled = -1, added = -1;
  // Scheduled first, so it sorts after the others at the same expiry.
  queue.Schedule(&victim, nullptr, kSecond, 1);
  queue.Schedule(&again, nullptr, kSecond, 2);
  queue.Schedule(&self, nullptr, kSecond, 0);
  self.action = [&] {
    // A repeating timer is already armed for its next period when its handler is called, so
    // cancelling itself finds a node and succeeds.
    selfCancel = queue.Cancel(&self);
    queue.Cancel(&victim);  // due in this pass, but cancelled before its turn
    added = queue.Schedule(&late, nullptr, CTimeValueWrapper::s_zero, 1);
  };
  again.action = [&] {
    // One of its two firings is left, so a node is already armed again. This call replaces it with
    // a single firing 5 seconds later.
    rescheduled = queue.Schedule(&again, nullptr, CTimeValueWrapper(5, 0), 1);
    again.action = [&] { lastCancel = queue.Cancel(&again); };
  };
  clock.AdvanceMs(1000);
  // The pass order is self, again, victim. Self cancels the victim before its turn and late is not
  // yet due, which leaves two calls.
  EXPECT_EQ(2, queue.CheckExpire());
  EXPECT_EQ((std::vector<std::string>{"self", "again"}), Names());
  EXPECT_EQ(RV_OK, selfCancel);
  EXPECT_EQ(RV_ERROR_FOUND, rescheduled);  // replaces the re-armed node
  EXPECT_EQ(RV_OK, added);
  // Scheduled during the pass with a zero interval: it expires just after that pass's time, so
  // it fires in a later pass (a frozen clock must move by a microsecond).
  EXPECT_EQ(0, queue.CheckExpire());
  clock.AdvanceUs(1);
  EXPECT_EQ(1, queue.CheckExpire());
  EXPECT_EQ("late", fired.back().name);
  clock.AdvanceMs(5000);
  EXPECT_EQ(1, queue.CheckExpire());
  EXPECT_EQ(RV_ERROR_NOT_FOUND, lastCancel);  // after its last firing nothing is left
  EXPECT_EQ(0u, queue.GetCount());
}

TEST_F(TimerQueueTest, SelfDeletingHandlerIsNotTouchedAfterItsCall) {
  struct Doomed : ITimerHandler {
    explicit Doomed(int* count) : m_count(count) {}
    void OnTimeout(const CTimeValueWrapper&, void*) override {
      // The counter belongs to the test, because the handler no longer exists when it is checked.
      // After OnTimeout returns, the queue must not use the handler pointer again.
      ++*m_count;
      delete this;
    }
    int* m_count;
  };
  int count = 0;
  queue.Schedule(new Doomed(&count), nullptr, CTimeValueWrapper::s_zero, 1);
  EXPECT_EQ(1, queue.CheckExpire());
  EXPECT_EQ(1, count);
}

TEST_F(TimerQueueTest, SlowPassIsLogged) {
  std::vector<std::unique_ptr<TimerHandler>> handlers;
  for (int i = 0; i < 11; ++i) {
    handlers.emplace_back(new TimerHandler("h", &fired));
    // Each handler moves the clock itself, so the pass seems to take time: 11 calls of 100 ms give
    // the 1100 ms in the log line.
    handlers.back()->action = [this] { clock.AdvanceMs(100); };
    queue.Schedule(handlers.back().get(), nullptr, CTimeValueWrapper::s_zero, 1);
  }
  LogCapture log;
  EXPECT_EQ(11, queue.CheckExpire());
  auto records = log.Matching("SPEND too many time,llTime=");
  ASSERT_EQ(1u, records.size());
  std::string level;
  EXPECT_NE(std::string::npos, LogCapture::Body(records[0], &level).find("llTime=1100,dealCount=11]"));
  EXPECT_EQ("WARN", level);
}

// The plain storage the queue must agree with: a sorted map and an index beside it.
class MapStorageQueue : public CTimerQueueBase {
 protected:
  // Returns 1 if the handler already had a node, which is replaced, and 0 if it is new.
  // EraseNode_l reports the other way round, 0 for a node it removed, hence the swap.
  int PushNode_l(const CNode& node) override {
    int found = EraseNode_l(node.handler) == 0 ? 1 : 0;
    Insert(node);
    return found;
  }
  int EraseNode_l(ITimerHandler* handler) override {
    auto it = m_index.find(handler);
    if (it == m_index.end()) return 1;
    m_nodes.erase(it->second);
    m_index.erase(it);
    return 0;
  }
  // Inserts without erasing first, so the handler must have no node at this point. PopFirstNode_l
  // has removed both its map entry and its index entry by then.
  int RePushNode_l(const CNode& node) override {
    Insert(node);
    return 0;
  }
  // The map must not be empty, since begin() is read without a check. The node is copied out
  // before the erase because its handler is the key for the index.
  int PopFirstNode_l(CNode& node) override {
    node = m_nodes.begin()->second;
    m_index.erase(node.handler);
    m_nodes.erase(m_nodes.begin());
    return 0;
  }
  // Returns -1 and leaves time untouched when there is no node.
  int GetEarliestTime_l(CTimeValueWrapper& time) const override {
    if (m_nodes.empty()) return -1;
    time = m_nodes.begin()->first.first;
    return 0;
  }

 private:
  typedef std::map<std::pair<CTimeValueWrapper, uint64_t>, CNode> Nodes;
  // m_order counts down, so of two nodes with the same expiry the later one has the smaller key
  // and sorts first, matching the newest-first rule. It also keeps the keys distinct, so emplace
  // does not fail on equal expiries.
  void Insert(const CNode& node) { m_index[node.handler] = m_nodes.emplace(std::make_pair(node.expiry, m_order--), node).first; }
  Nodes m_nodes;
  // Storing iterators works because a std::map keeps them valid while other entries are inserted
  // or erased.
  std::map<ITimerHandler*, Nodes::iterator> m_index;
  uint64_t m_order = UINT64_MAX;
};

// Random schedules, reschedules, cancels and passes on both queues, on a coarse grid so that
// equal expiries are common; handlers cancel or reschedule others from inside their call.
TEST_F(TimerQueueTest, AgreesWithAPlainSortedMapUnderRandomOperations) {
  MapStorageQueue reference;
  struct Recorder : ITimerHandler {
    void OnTimeout(const CTimeValueWrapper& now, void*) override {
      // Folds handler and time into one number, so comparing the two logs checks who fired, when
      // and in what order.
      log->push_back(id * 1000003 + now.TotalMilliseconds());
      if (peerToCancel) queue->Cancel(peerToCancel);
    }
    int id = 0;
    std::vector<int64_t>* log = nullptr;
    CTimerQueueBase* queue = nullptr;
    ITimerHandler* peerToCancel = nullptr;
  };
  const int kHandlers = 200;
  std::vector<int64_t> logs[2];
  std::vector<Recorder> handlers[2];
  CTimerQueueBase* queues[2] = {&queue, &reference};
  for (int q = 0; q < 2; ++q) {
    // Sized once, before pointers to the elements are handed out; a later resize could move the
    // handlers.
    handlers[q].resize(kHandlers);
    for (int i = 0; i < kHandlers; ++i) {
      handlers[q][i].id = i;
      handlers[q][i].log = &logs[q];
      handlers[q][i].queue = queues[q];
      // Every 17th handler cancels another one of its own set from inside its call: 0 cancels 3,
      // 17 cancels 122, and 34 cancels (238 + 3) % 200 = 41.
      if (i % 17 == 0) handlers[q][i].peerToCancel = &handlers[q][(i * 7 + 3) % kHandlers];
    }
  }
  // The fixed seed repeats the same operations on every run, so a reported step number can be
  // reached again.
  std::mt19937 random(11);
  for (int step = 0; step < 20000; ++step) {
    const int op = static_cast<int>(random() % 10);
    const int who = static_cast<int>(random() % kHandlers);
    const CTimeValueWrapper interval(0, static_cast<int64_t>(random() % 8) * 1000);
    // A zero interval is accepted only with a count of 1. Otherwise the count is 0 to 3, where 0
    // repeats without end.
    const unsigned count = interval == CTimeValueWrapper::s_zero ? 1 : random() % 4;
    int results[2];
    for (int q = 0; q < 2; ++q) {
      // Of ten equally likely values, six schedule, two cancel and two run a pass.
      if (op < 6)
        results[q] = queues[q]->Schedule(&handlers[q][who], nullptr, interval, count);
      else if (op < 8)
        results[q] = queues[q]->Cancel(&handlers[q][who]);
      else
        results[q] = queues[q]->CheckExpire();
    }
    ASSERT_EQ(results[0], results[1]) << "step " << step;
    // The clock moves only after both queues have made their pass, so both see the same time.
    if (op >= 8) clock.AdvanceMs(static_cast<int64_t>(random() % 5));
    ASSERT_EQ(logs[0], logs[1]) << "step " << step;
    ASSERT_EQ(queue.GetEarliestTime(), reference.GetEarliestTime()) << "step " << step;
  }
  // Guards against an empty agreement, where the logs match because hardly anything fired.
  EXPECT_GT(logs[0].size(), 1000u);
  // The results are ignored because many handlers hold no timer by now. What counts is that no
  // node is left over.
  for (int i = 0; i < kHandlers; ++i) queue.Cancel(&handlers[0][i]);
  EXPECT_EQ(0u, queue.GetCount());
}

// ---- the timing wheel ----

class CalendarTest : public TimerQueueTest {
 protected:
  CMsgQueueByMutex msgs;  // the wheel's one-shot message lands here
  // Plays the part of the thread that would own the queue: takes the pending messages and runs
  // them here, or does nothing if the pop does not return RV_OK.
  void RunPosted() {
    CMsgQueueBase::MsgsType list;
    if (msgs.PopPendingMsgsLocked(list, 100, nullptr) == RV_OK) msgs.ProcessMsgs(list);
  }
};

TEST_F(CalendarTest, SlotsFromTickAndLongestInterval) {
  LogCapture log;
  CCalendarTimerQueue small(5, 20, &msgs);
  // A tick of 5 ms trips the assertion, yet the wheel is still built and can be queried.
  EXPECT_EQ(1u, log.Count("Assert failed: m_interval >= 10"));
  EXPECT_EQ(10u, small.GetMaxSlotNumber());
  CCalendarTimerQueue wheel(10, 1000, &msgs);
  // 1000 ms at 10 ms a tick make 100 slots. The farthest reachable one is 99 ahead, as 100 ahead
  // would be the current slot again.
  EXPECT_EQ(99u, wheel.GetMaxSlotNumber());
}

TEST_F(CalendarTest, FiresAtTheRoundedUpSlotAndRepeats) {
  CCalendarTimerQueue wheel(10, 1000, &msgs);
  TimerHandler twice("twice", &fired), once("once", &fired);
  EXPECT_EQ(RV_OK, wheel.Schedule(&twice, nullptr, CTimeValueWrapper(0, 25000), 2));  // 3 slots
  EXPECT_EQ(RV_OK, wheel.Schedule(&once, nullptr, CTimeValueWrapper(0, 10000), 1));
  std::vector<int> tickOf;
  for (int tick = 1; tick <= 8; ++tick) {
    size_t before = fired.size();
    wheel.TimerTick();
    // Assigns each firing added during this call to the current tick.
    for (size_t i = before; i < fired.size(); ++i) tickOf.push_back(tick);
  }
  // The wheel starts at slot 0; an entry `d` slots ahead fires on tick d + 1.
  EXPECT_EQ((std::vector<std::string>{"once", "twice", "twice"}), Names());
  // 10 ms is 1 slot, so once fires on tick 2. 25 ms rounds up to 3 slots, so twice fires on tick 4
  // and again 3 slots later, on tick 7.
  EXPECT_EQ((std::vector<int>{2, 4, 7}), tickOf);
  EXPECT_EQ(RV_ERROR_NOT_FOUND, wheel.Cancel(&twice));
}

TEST_F(CalendarTest, CancelAndReplace) {
  CCalendarTimerQueue wheel(10, 1000, &msgs);
  TimerHandler h("h", &fired);
  wheel.Schedule(&h, nullptr, CTimeValueWrapper(0, 20000), 0);
  wheel.Schedule(&h, nullptr, CTimeValueWrapper(0, 50000), 0);  // replaces the first
  // The first schedule, 2 slots ahead, would have fired on tick 3. The second is due on tick 6, so
  // the cancel below still comes in time.
  for (int i = 0; i < 4; ++i) wheel.TimerTick();
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(RV_OK, wheel.Cancel(&h));
  EXPECT_EQ(RV_ERROR_NOT_FOUND, wheel.Cancel(&h));
  for (int i = 0; i < 20; ++i) wheel.TimerTick();
  EXPECT_TRUE(fired.empty());
}

TEST_F(CalendarTest, ZeroIntervalRunsFromItsOwnMessage) {
  CCalendarTimerQueue wheel(10, 1000, &msgs);
  TimerHandler a("a", &fired), b("b", &fired), cancelled("cancelled", &fired);
  EXPECT_EQ(RV_OK, wheel.Schedule(&a, nullptr, CTimeValueWrapper::s_zero, 1));
  EXPECT_EQ(RV_OK, wheel.Schedule(&b, nullptr, CTimeValueWrapper::s_zero, 1));
  EXPECT_EQ(RV_OK, wheel.Schedule(&cancelled, nullptr, CTimeValueWrapper::s_zero, 1));
  EXPECT_EQ(1u, msgs.GetPendingCount());  // one message for the list
  EXPECT_EQ(RV_OK, wheel.Cancel(&cancelled));
  RunPosted();
  // The message is already posted when the cancel is made, so the entry is dropped from the list
  // it will run. The rest fire newest first.
  EXPECT_EQ((std::vector<std::string>{"b", "a"}), Names());
  msgs.StopAndDestroyPending();
  EXPECT_EQ(RV_ERROR_NOT_OPEN, wheel.Schedule(&a, nullptr, CTimeValueWrapper::s_zero, 1));
  // A schedule whose message the stopped queue refuses leaves no entry behind.
  EXPECT_EQ(RV_ERROR_NOT_FOUND, wheel.Cancel(&a));
}

TEST_F(CalendarTest, IntervalBeyondTheWheelIsClamped) {
  CCalendarTimerQueue wheel(10, 200, &msgs);  // 19 slots ahead at most
  TimerHandler h("h", &fired);
  LogCapture log;
  wheel.Schedule(&h, nullptr, CTimeValueWrapper(5, 0), 1);
  EXPECT_EQ(
      1u,
      log.Count("exceed max interval. interval_s=5, interval_us=0, slotDistance=500, m_maxSlotNumber=19"));
  EXPECT_EQ(1u, log.Count("Assert failed: FALSE"));
  // 5 s would be 500 slots and is cut to 19, so the timer fires on tick 19 + 1 = 20, the last one
  // of this loop.
  for (int i = 0; i < 20; ++i) wheel.TimerTick();
  EXPECT_EQ(1u, fired.size());
}

}  // namespace
