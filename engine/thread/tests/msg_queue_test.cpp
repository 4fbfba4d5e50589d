#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/thread/msg_queue_reactor.h"
#include "engine/thread/tests/thread_test_util.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

using corvane_test::CountingMsg;
using corvane_test::FakeClock;
using corvane_test::LogCapture;
using corvane_test::MakeMsg;

namespace {

// The queue without a thread: the test pops and processes itself.
class QueueFixture : public ::testing::Test {
 protected:
  void Drain() {
    CMsgQueueBase::MsgsType msgs;
    if (queue.PopPendingMsgsLocked(msgs, 0xFFFFFFFF, nullptr) == RV_OK) queue.ProcessMsgs(msgs);
  }
  CMsgQueueByMutex queue;
};

class SlowMsg : public IMsg {
 public:
  SlowMsg(FakeClock& clock, int ms) : m_clock(clock), m_ms(ms) {}
  int OnMsgHandled() override {
    m_clock.AdvanceMs(m_ms);
    return 0;
  }

 private:
  FakeClock& m_clock;
  int m_ms;
};

TEST_F(QueueFixture, HandlesInPostingOrderWhateverThePriority) {
  std::vector<int> order;
  const IMsgQueue::MsgPriority priorities[] = {IMsgQueue::MP_HIGH, IMsgQueue::MP_LOW, IMsgQueue::MP_NORMAL,
                                               IMsgQueue::MP_HIGH, IMsgQueue::MP_LOW};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(RV_OK, queue.Post(MakeMsg([&order, i] { order.push_back(i); }), priorities[i]));
  }
  EXPECT_EQ(5u, queue.GetPendingCount());
  Drain();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), order);
  EXPECT_EQ(0u, queue.GetPendingCount());
}

TEST_F(QueueFixture, RefusesNullAndDestroysRefusedMessagesOnce) {
  EXPECT_EQ(RV_ERROR_INVALID_ARG, queue.Post(nullptr, IMsgQueue::MP_NORMAL));
  EXPECT_EQ(RV_ERROR_INVALID_ARG, queue.Send(nullptr));

  CountingMsg accepted;
  ASSERT_EQ(RV_OK, queue.Post(&accepted, IMsgQueue::MP_NORMAL));
  LogCapture log;
  queue.StopAndDestroyPending();
  EXPECT_EQ(0, accepted.handled);
  EXPECT_EQ(1, accepted.destroyed);

  CountingMsg posted, sent;
  EXPECT_EQ(RV_ERROR_NOT_OPEN, queue.Post(&posted, IMsgQueue::MP_NORMAL));
  EXPECT_EQ(RV_ERROR_WRONG_STATE, queue.Send(&sent));
  EXPECT_EQ(0, posted.handled + sent.handled);
  EXPECT_EQ(1, posted.destroyed);
  EXPECT_EQ(1, sent.destroyed);
  EXPECT_EQ(1u, log.Count("][CMsgQueueBase::Post, stopped.]"));
  EXPECT_EQ(1u, log.Count("][stopped.]"));
}

TEST_F(QueueFixture, SendOnTheQueueThreadRunsAtOnceAheadOfEarlierPosts) {
  queue.SetThreadId(GetCurrentThreadId());
  std::vector<std::string> order;
  queue.Post(MakeMsg([&] { order.push_back("posted"); }), IMsgQueue::MP_NORMAL);
  EXPECT_EQ(42, queue.Send(MakeMsg([&] {
    order.push_back("sent");
    return 42;
  })));
  EXPECT_EQ(std::vector<std::string>{"sent"}, order);
  Drain();
  EXPECT_EQ((std::vector<std::string>{"sent", "posted"}), order);
}

TEST_F(QueueFixture, OverloadRecordAtMostOncePerThreeSeconds) {
  FakeClock clock;
  CMsgQueueByMutex flooded;  // its last check is now
  LogCapture log;
  for (int i = 0; i < 150; ++i) flooded.Post(MakeMsg([] {}), IMsgQueue::MP_NORMAL);
  EXPECT_EQ(0u, log.Count("m_pendingCount="));
  clock.AdvanceMs(3000);  // exactly 3 s is not more than 3 s
  flooded.Post(MakeMsg([] {}), IMsgQueue::MP_NORMAL);
  EXPECT_EQ(0u, log.Count("m_pendingCount="));
  clock.AdvanceMs(1000);
  flooded.Post(MakeMsg([] {}), IMsgQueue::MP_NORMAL);
  clock.AdvanceMs(1000);
  flooded.Post(MakeMsg([] {}), IMsgQueue::MP_NORMAL);
  auto records = log.Matching("CMsgQueueBase::Post, m_pendingCount=");
  ASSERT_EQ(1u, records.size());
  std::string level;
  EXPECT_NE(std::string::npos, LogCapture::Body(records[0], &level).find("m_pendingCount=152,m_threadId="));
  EXPECT_EQ("ERROR", level);
}

TEST_F(QueueFixture, NoOverloadRecordWithFewMessagesPending) {
  FakeClock clock;
  CMsgQueueByMutex quiet;
  LogCapture log;
  for (int i = 0; i < 100; ++i) quiet.Post(MakeMsg([] {}), IMsgQueue::MP_NORMAL);
  clock.AdvanceMs(4000);
  quiet.Post(MakeMsg([] {}), IMsgQueue::MP_NORMAL);  // 101 pending: above 100
  EXPECT_EQ(1u, log.Count("m_pendingCount=101"));
  CMsgQueueByMutex::MsgsType msgs;
  quiet.PopPendingMsgsLocked(msgs, 0xFFFFFFFF, nullptr);
  CMsgQueueBase::DestroyMsgs(msgs);
  clock.AdvanceMs(4000);
  quiet.Post(MakeMsg([] {}), IMsgQueue::MP_NORMAL);
  EXPECT_EQ(1u, log.Count("m_pendingCount="));
}

TEST_F(QueueFixture, PopsTakeTheOldestAndReportWhatRemains) {
  struct Case {
    DWORD max;
    size_t moved;
    DWORD remaining;
  };
  for (Case c : {Case{2, 2, 3}, Case{5, 5, 0}, Case{9, 5, 0}}) {
    CMsgQueueByMutex q;
    std::vector<IMsg*> posted;
    for (int i = 0; i < 5; ++i) {
      posted.push_back(MakeMsg([] {}));
      q.Post(posted.back(), IMsgQueue::MP_NORMAL);
    }
    CMsgQueueBase::MsgsType out;
    DWORD remaining = 77;
    ASSERT_EQ(RV_OK, q.PopPendingMsgsLocked(out, c.max, &remaining));
    ASSERT_EQ(c.moved, out.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(posted[i], out[i]);
    EXPECT_EQ(c.remaining, remaining);
    EXPECT_EQ(c.remaining, q.GetPendingCount());
    CMsgQueueBase::DestroyMsgs(out);
  }
  CMsgQueueBase::MsgsType out;
  EXPECT_EQ(RV_ERROR_NOT_FOUND, queue.PopPendingMsgsLocked(out, 10, nullptr));
  IMsg* one = nullptr;
  EXPECT_EQ(RV_ERROR_NOT_FOUND, queue.PopOnePendingMsg(one));
  IMsg* first = MakeMsg([] {});
  queue.Post(first, IMsgQueue::MP_NORMAL);
  queue.Post(MakeMsg([] {}), IMsgQueue::MP_NORMAL);
  DWORD remaining = 0;
  ASSERT_EQ(RV_OK, queue.PopOnePendingMsg(one, &remaining));
  EXPECT_EQ(first, one);
  EXPECT_EQ(1u, remaining);
  one->OnDestory();
}

TEST_F(QueueFixture, SlowMessageRecordNamesItsClass) {
  FakeClock clock;
  LogCapture log;
  queue.Post(new SlowMsg(clock, 200), IMsgQueue::MP_NORMAL);
  Drain();
  EXPECT_EQ(0u, log.Count("spend too many time="));
  IMsg* slow = new SlowMsg(clock, 250);
  std::string address = [&] {
    char text[32];
    snprintf(text, sizeof(text), "%p", static_cast<void*>(slow));
    return std::string(text);
  }();
  queue.Post(slow, IMsgQueue::MP_NORMAL);
  Drain();
  auto records = log.Matching("spend too many time=");
  ASSERT_EQ(1u, records.size());
  std::string level;
  std::string body = LogCapture::Body(records[0], &level);
  EXPECT_EQ("INFO", level);
  // Appended step by step: GCC 12 under ThreadSanitizer misreads a chain of + on a temporary as
  // an out-of-bounds copy (-Warray-bounds).
  std::string expected = "spend too many time=250,msgname=";
  expected += typeid(SlowMsg).name();
  expected += ",pMsg=";
  expected += address;
  EXPECT_NE(std::string::npos, body.find(expected));
}

// In one batch each message is timed alone: neither its predecessors' time nor a record's
// writing counts towards it.
TEST_F(QueueFixture, EachMessageOfABatchIsTimedAlone) {
  FakeClock clock;
  LogCapture log;
  for (int ms : {150, 150, 250, 10, 201}) queue.Post(new SlowMsg(clock, ms), IMsgQueue::MP_NORMAL);
  Drain();
  auto records = log.Matching("spend too many time=");
  ASSERT_EQ(2u, records.size());
  EXPECT_NE(std::string::npos, LogCapture::Body(records[0]).find("spend too many time=250,"));
  EXPECT_NE(std::string::npos, LogCapture::Body(records[1]).find("spend too many time=201,"));
}

TEST_F(QueueFixture, DestroyingPendingMessagesHandlesNone) {
  CountingMsg a, b;
  queue.Post(&a, IMsgQueue::MP_NORMAL);
  queue.Post(&b, IMsgQueue::MP_NORMAL);
  queue.DestoryPendingMsgs();
  EXPECT_EQ(0u, queue.GetPendingCount());
  EXPECT_EQ(0, a.handled + b.handled);
  EXPECT_EQ(1, a.destroyed);
  EXPECT_EQ(1, b.destroyed);
}

}  // namespace
