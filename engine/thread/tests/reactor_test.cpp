#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/event_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/ace_reactor_select.h"
#include "engine/thread/reactor_thread.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/timer_queue.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

using corvane_test::BlockingMsg;
using corvane_test::FakeClock;
using corvane_test::LogCapture;
using corvane_test::MakeMsg;
using corvane_test::RunOn;
using corvane_test::SpinUntil;

namespace {

typedef std::vector<std::string> Events;

// A socket handler whose callbacks record themselves and then run the test's choice.
class Handler : public IEventHandler {
 public:
  Handler(OS_HANDLE fd, std::string name, Events* events, std::atomic<int>* calls)
      : m_fd(fd), m_name(std::move(name)), m_events(events), m_calls(calls) {}
  OS_HANDLE GetHandle() const override { return m_fd; }
  int OnInput(OS_HANDLE fd) override {
    char buffer[256];
    while (recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) {
    }
    return Record("in", fd, onInput);
  }
  int OnOutput(OS_HANDLE fd) override { return Record("out", fd, onOutput); }
  int OnClose(OS_HANDLE, MASK mask) override {
    closedWith = mask;
    ++closes;
    return 0;
  }
  std::function<int()> onInput, onOutput;
  int closes = 0;
  MASK closedWith = 0;

 private:
  int Record(const char* what, OS_HANDLE fd, const std::function<int()>& then) {
    EXPECT_EQ(m_fd, fd);
    m_events->push_back(std::string(what) + ":" + m_name);
    int rv = then ? then() : 0;
    ++*m_calls;
    return rv;
  }
  OS_HANDLE m_fd;
  std::string m_name;
  Events* m_events;
  std::atomic<int>* m_calls;
};

class ReactorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, CThreadManager::Instance());
    network = CThreadManager::Instance()->GetDefaultNetworkThread();
    reactor = static_cast<CACEReactorSelect*>(network->GetReactor());
  }
  void TearDown() override {
    RunOn(network, [&] {
      for (auto& h : handlers) reactor->RemoveHandler(h.get(), IEventHandler::ALL_EVENTS_MASK);
    });
    for (int fd : fds) close(fd);
  }
  // A connected pair; returns the end the handler watches, the other end in *peer.
  int Pair(int* peer) {
    int sv[2];
    EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sv));
    fds.push_back(sv[0]);
    fds.push_back(sv[1]);
    *peer = sv[1];
    return sv[0];
  }
  Handler* Add(int fd, const std::string& name) {
    handlers.emplace_back(new Handler(fd, name, &events, &calls));
    return handlers.back().get();
  }
  // Copied on the network thread, which writes the events.
  Events Seen() {
    Events copy;
    RunOn(network, [&] { copy = events; });
    return copy;
  }

  CThreadWrapper* network = nullptr;
  CACEReactorSelect* reactor = nullptr;
  std::vector<std::unique_ptr<Handler>> handlers;
  std::vector<int> fds;
  Events events;
  std::atomic<int> calls{0};
};

TEST(ReactorWait, ComputedFromTheNextTimer) {
  struct Case {
    CTimeValueWrapper remain, wait;
  };
  for (const Case& c : {Case{CTimeValueWrapper::s_max, CTimeValueWrapper(1, 0)},
                        Case{CTimeValueWrapper(2, 0), CTimeValueWrapper(1, 0)},
                        Case{CTimeValueWrapper(0, 10000), CTimeValueWrapper(0, 40000)},
                        Case{CTimeValueWrapper(0, 0), CTimeValueWrapper(0, 40000)},
                        Case{CTimeValueWrapper(1, 500000), CTimeValueWrapper(1, 500000)},
                        Case{CTimeValueWrapper(1, 10000), CTimeValueWrapper(1, 40000)},
                        Case{CTimeValueWrapper(1, 999999), CTimeValueWrapper(1, 999999)},
                        Case{CTimeValueWrapper(0, 250000), CTimeValueWrapper(0, 250000)}}) {
    EXPECT_EQ(c.wait, CACEReactorSelect::ComputeWait(c.remain))
        << c.remain.GetSec() << "." << c.remain.GetUsec();
  }
}

TEST_F(ReactorTest, RegistrationAddsBitsAndRemovalClearsThem) {
  int peer;
  Handler* h = Add(Pair(&peer), "h");
  Handler* negative = Add(-1, "negative");
  Handler* tooHigh = Add(4096, "tooHigh");
  LogCapture log;
  RunOn(network, [&] {
    CEventHandlerRepository& table = reactor->GetRepository();
    EXPECT_EQ(RV_ERROR_INVALID_ARG, reactor->RegisterHandler(nullptr, IEventHandler::READ_MASK));
    EXPECT_EQ(RV_ERROR_INVALID_ARG, reactor->RegisterHandler(h, IEventHandler::EVENTQUEUE_MASK));
    EXPECT_EQ(RV_ERROR_INVALID_ARG, reactor->RegisterHandler(negative, IEventHandler::READ_MASK));
    EXPECT_EQ(RV_ERROR_INVALID_ARG, reactor->RegisterHandler(tooHigh, IEventHandler::READ_MASK));
    EXPECT_EQ(RV_OK, reactor->RegisterHandler(h, IEventHandler::READ_MASK));
    EXPECT_EQ(RV_OK, reactor->RegisterHandler(h, IEventHandler::READ_MASK));
    // A transport whose send would block adds WRITE and drops it again once flushed.
    EXPECT_EQ(RV_ERROR_FOUND, reactor->RegisterHandler(h, IEventHandler::WRITE_MASK));
    EXPECT_EQ(IEventHandler::READ_MASK | IEventHandler::WRITE_MASK, table.Find(h->GetHandle())->m_mask);
    EXPECT_EQ(RV_ERROR_FOUND, reactor->RemoveHandler(h, IEventHandler::WRITE_MASK));
    EXPECT_EQ(IEventHandler::READ_MASK, table.Find(h->GetHandle())->m_mask);
    EXPECT_EQ(RV_OK, reactor->RemoveHandler(h, IEventHandler::CONNECT_MASK));  // not registered
    EXPECT_EQ(RV_ERROR_INVALID_ARG, reactor->RemoveHandler(h, IEventHandler::NULL_MASK));
    EXPECT_EQ(RV_OK, reactor->RemoveHandler(h, IEventHandler::ALL_EVENTS_MASK));
    EXPECT_EQ(nullptr, table.Find(h->GetHandle()));
    EXPECT_EQ(RV_ERROR_NOT_FOUND, reactor->RemoveHandler(h, IEventHandler::READ_MASK));
  });
  EXPECT_EQ(0, h->closes);  // a removal asked for is never told
  EXPECT_EQ(1u, log.Count("Assert failed: inEh]"));
  EXPECT_EQ(1u, log.Count("NULL_MASK. inMask=256]"));
  EXPECT_EQ(1u, log.Count("NULL_MASK. inMask=0]"));
  EXPECT_EQ(1u, log.Count("[inFd=-1]"));
  EXPECT_EQ(1u, log.Count("[inFd=4096]"));
  EXPECT_EQ(1u, log.Count("mask is equal. inMask=2]"));
}

TEST_F(ReactorTest, ReadReadinessFirstThenWriteEachInAscendingHandleOrder) {
  int p1, p2, p3;
  std::vector<int> mine = {Pair(&p1), Pair(&p2), Pair(&p3)};
  std::vector<int> peers = {p1, p2, p3};
  ASSERT_TRUE(std::is_sorted(mine.begin(), mine.end()));
  Handler* writeOnly = Add(mine[0], "1");
  Handler* both = Add(mine[1], "2");
  Handler* readOnly = Add(mine[2], "3");
  for (int peer : {peers[1], peers[2]}) ASSERT_EQ(1, send(peer, "x", 1, 0));
  auto flushed = [this](Handler* h) {
    return [this, h] { return reactor->RemoveHandler(h, IEventHandler::WRITE_MASK) == RV_OK ? 0 : 0; };
  };
  writeOnly->onOutput = flushed(writeOnly);
  both->onOutput = flushed(both);
  RunOn(network, [&] {
    reactor->RegisterHandler(writeOnly, IEventHandler::WRITE_MASK);
    reactor->RegisterHandler(both, IEventHandler::READ_MASK | IEventHandler::WRITE_MASK);
    reactor->RegisterHandler(readOnly, IEventHandler::READ_MASK);
  });
  ASSERT_TRUE(SpinUntil([&] { return calls == 4; }));
  EXPECT_EQ((Events{"in:2", "in:3", "out:1", "out:2"}), Seen());
  RunOn(network,
        [&] { EXPECT_EQ(IEventHandler::READ_MASK, reactor->GetRepository().Find(mine[1])->m_mask); });
}

// The wake-up pipe and a socket ready in the same wait are still handled in handle order, the
// pipe (opened with the reactor, so the lower handle) first.
TEST_F(ReactorTest, WakeUpPipeReadyWithASocketGoesFirstInHandleOrder) {
  int latePeer;
  int lateFd = Pair(&latePeer);
  ASSERT_LT(reactor->GetNotifyPipe().GetReadHandle(), lateFd);
  Handler* late = Add(lateFd, "late");
  RunOn(network, [&] { reactor->RegisterHandler(late, IEventHandler::READ_MASK); });
  BlockingMsg block;
  corvane_test::PostTo(network, [&] { block.OnMsgHandled(); });
  block.WaitStarted();
  // Both become ready while the thread is busy: the next wait sees them together.
  corvane_test::PostTo(network, [this] { events.push_back("msg"); });
  ASSERT_EQ(1, send(latePeer, "y", 1, 0));
  block.Release();
  ASSERT_TRUE(SpinUntil([&] { return calls == 1; }));
  EXPECT_EQ((Events{"msg", "in:late"}), Seen());
}

TEST_F(ReactorTest, FailingHandlerIsDroppedWithOnClose) {
  int peer;
  Handler* h = Add(Pair(&peer), "h");
  h->onInput = [] { return -1; };
  RunOn(network, [&] { reactor->RegisterHandler(h, IEventHandler::READ_MASK | IEventHandler::EXCEPT_MASK); });
  ASSERT_EQ(1, send(peer, "x", 1, 0));
  ASSERT_TRUE(SpinUntil([&] { return calls == 1; }));
  RunOn(network, [&] { EXPECT_EQ(nullptr, reactor->GetRepository().Find(h->GetHandle())); });
  EXPECT_EQ(1, h->closes);
  EXPECT_EQ(IEventHandler::READ_MASK | IEventHandler::EXCEPT_MASK, h->closedWith);
  ASSERT_EQ(1, send(peer, "y", 1, 0));
  EXPECT_EQ((Events{"in:h"}), Seen());
}

TEST_F(ReactorTest, HandlerRemovedByItsOwnReadIsSkippedInTheWritePass) {
  int p1, p2;
  int first = Pair(&p1), second = Pair(&p2);
  ASSERT_LT(first, second);
  Handler* leaving = Add(first, "leaving");
  Handler* sentinel = Add(second, "sentinel");
  leaving->onInput = [&] { return reactor->RemoveHandler(leaving, IEventHandler::ALL_EVENTS_MASK); };
  sentinel->onOutput = [&] { return reactor->RemoveHandler(sentinel, IEventHandler::ALL_EVENTS_MASK); };
  ASSERT_EQ(1, send(p1, "x", 1, 0));
  RunOn(network, [&] {
    reactor->RegisterHandler(leaving, IEventHandler::READ_MASK | IEventHandler::WRITE_MASK);
    reactor->RegisterHandler(sentinel, IEventHandler::WRITE_MASK);
  });
  ASSERT_TRUE(SpinUntil([&] { return calls == 2; }));
  EXPECT_EQ((Events{"in:leaving", "out:sentinel"}), Seen());
  EXPECT_EQ(0, leaving->closes);
}

TEST_F(ReactorTest, ResultsOfOneEvent) {
  int peer;
  Handler* h = Add(Pair(&peer), "h");
  LogCapture log;
  RunOn(network, [&] {
    OS_HANDLE fd = h->GetHandle();
    reactor->RegisterHandler(h, IEventHandler::READ_MASK);
    h->onInput = [] { return -2; };
    EXPECT_EQ(RV_ERROR_NEED_AUTH, reactor->ProcessHandleEvent(fd, 0x7, false));
    EXPECT_NE(nullptr, reactor->GetRepository().Find(fd));
    EXPECT_EQ(RV_OK, reactor->ProcessHandleEvent(fd, IEventHandler::WRITE_MASK, false));
    EXPECT_EQ(RV_OK, reactor->ProcessHandleEvent(fd, IEventHandler::WRITE_MASK, true));  // quietly
    EXPECT_EQ(RV_ERROR_INVALID_ARG, reactor->ProcessHandleEvent(5000, 0x7, false));
    EXPECT_EQ(RV_ERROR_NOT_FOUND, reactor->ProcessHandleEvent(peer, 0x7, false));
    h->onInput = [] { return 3; };
    EXPECT_EQ(RV_ERROR_FAILURE, reactor->ProcessHandleEvent(fd, 0x7, false));
    EXPECT_EQ(nullptr, reactor->GetRepository().Find(fd));
  });
  EXPECT_EQ(1, h->closes);
  EXPECT_EQ(1u, log.Count("mask not registered. fd="));
  EXPECT_EQ(1u, log.Count(", inMask=8, m_Mask=4, inReason=0]"));
}

// Handles of 1024 and up overflow a select(2) set; the poll wait serves them like any other.
TEST_F(ReactorTest, HandlesAboveTheSelectSetSizeAreServed) {
  int peer;
  int low = Pair(&peer);
  int high = dup2(low, 1500);
  int top = dup2(low, CEventHandlerRepository::kMaxHandlers - 1);
  ASSERT_EQ(1500, high);
  ASSERT_EQ(CEventHandlerRepository::kMaxHandlers - 1, top);
  fds.push_back(high);
  fds.push_back(top);
  Handler* h = Add(high, "1500");
  Handler* t = Add(top, "4095");
  h->onInput = [&] { return reactor->RemoveHandler(h, IEventHandler::READ_MASK); };
  t->onInput = [&] { return reactor->RemoveHandler(t, IEventHandler::READ_MASK); };
  RunOn(network, [&] {
    EXPECT_EQ(RV_OK, reactor->RegisterHandler(h, IEventHandler::READ_MASK));
    EXPECT_EQ(RV_OK, reactor->RegisterHandler(t, IEventHandler::READ_MASK));
  });
  ASSERT_EQ(1, send(peer, "x", 1, 0));
  ASSERT_TRUE(SpinUntil([&] { return calls == 2; }));
  EXPECT_EQ((Events{"in:1500", "in:4095"}), Seen());
}

TEST_F(ReactorTest, NotifyHandlerFromAnotherThreadDispatchesOnTheNetworkThread) {
  int peer;
  Handler* h = Add(Pair(&peer), "h");
  OS_THREAD_ID ranOn{};
  h->onOutput = [&] {
    ranOn = GetCurrentThreadId();
    // A writable socket would report CONNECT every turn: done after the first.
    return reactor->RemoveHandler(h, IEventHandler::ALL_EVENTS_MASK);
  };
  RunOn(network, [&] { reactor->RegisterHandler(h, IEventHandler::CONNECT_MASK); });
  // Only registered bits reach the handler: READ is dropped, CONNECT goes to OnOutput.
  EXPECT_EQ(RV_OK, reactor->NotifyHandler(h, IEventHandler::CONNECT_MASK | IEventHandler::READ_MASK));
  ASSERT_TRUE(SpinUntil([&] { return calls >= 1; }));
  Events seen = Seen();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ("out:h", seen[0]);
  EXPECT_TRUE(IsThreadEqual(network->GetId(), ranOn));
}

TEST_F(ReactorTest, NotifyPipeIsCloseOnExec) {
  const CPipeWrapper& pipe = reactor->GetNotifyPipe();
  for (int fd : {pipe.GetReadHandle(), pipe.GetWriteHandle()}) {
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
  }
}

TEST_F(ReactorTest, OneRecordWakesTheThreadForAWholeBurst) {
  BlockingMsg blocker;
  network->GetMsgQueue()->Post(&blocker, IMsgQueue::MP_NORMAL);
  blocker.WaitStarted();
  std::atomic<int> ran{0};
  for (int i = 0; i < 1000; ++i) corvane_test::PostTo(network, [&] { ++ran; });
  int unread = -1;
  ASSERT_EQ(0, ioctl(reactor->GetNotifyPipe().GetReadHandle(), FIONREAD, &unread));
  EXPECT_EQ(static_cast<int>(sizeof(CACEReactorNotifyPipe::CNotifyRecord)), unread);
  blocker.Release();
  RunOn(network, [] {});
  EXPECT_EQ(1000, ran.load());
}

TEST_F(ReactorTest, SendToItsOwnQueueRunsAtOnceWithoutARecord) {
  RunOn(network, [&] {
    bool ran = false;
    int before = -1, after = -1;
    ioctl(reactor->GetNotifyPipe().GetReadHandle(), FIONREAD, &before);
    EXPECT_EQ(9, network->GetMsgQueue()->Send(MakeMsg([&] {
      ran = true;
      return 9;
    })));
    ioctl(reactor->GetNotifyPipe().GetReadHandle(), FIONREAD, &after);
    EXPECT_TRUE(ran);
    EXPECT_EQ(before, after);
  });
}

// Messages are drained ten at a time for up to 500 ms of a turn; the rest waits for a later turn,
// after the timers. A zero-delay timer set from a message shows where the turn ended.
class DrainTest : public ReactorTest {
 protected:
  struct Mark : ITimerHandler {
    explicit Mark(Events* e) : events(e) {}
    void OnTimeout(const CTimeValueWrapper&, void*) override { events->push_back("timer"); }
    Events* events;
  };
  void PostBurst(int markAt, int64_t advanceMs) {
    BlockingMsg blocker;
    network->GetMsgQueue()->Post(&blocker, IMsgQueue::MP_NORMAL);
    blocker.WaitStarted();
    for (int i = 1; i <= 25; ++i) {
      corvane_test::PostTo(network, [this, i, markAt, advanceMs] {
        events.push_back(std::to_string(i));
        if (i == markAt) {
          clock.AdvanceMs(advanceMs);
          network->GetTimerQueue()->Schedule(&mark, nullptr, CTimeValueWrapper::s_zero, 1);
        }
        ++calls;
      });
    }
    blocker.Release();
    ASSERT_TRUE(SpinUntil([&] { return calls == 25; }));
    clock.AdvanceUs(1);  // the mark expires just after the time its pass read
    RunOn(network, [] {});
    RunOn(network, [] {});
  }
  Events Numbers(int from, int to) {
    Events out;
    for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
    return out;
  }
  FakeClock clock;
  Mark mark{&events};
};

TEST_F(DrainTest, QuickMessagesAllRunInOneTurn) {
  LogCapture log;
  PostBurst(5, 0);
  Events expected = Numbers(1, 25);
  expected.push_back("timer");
  EXPECT_EQ(expected, Seen());
  EXPECT_EQ(0u, log.Count("handle msg too long"));
}

TEST_F(DrainTest, ATurnStopsDrainingAfter500Ms) {
  LogCapture log;
  PostBurst(10, 500);
  Events expected = Numbers(1, 10);
  expected.push_back("timer");
  for (auto& n : Numbers(11, 25)) expected.push_back(n);
  EXPECT_EQ(expected, Seen());
  auto records = log.Matching("handle msg too long");
  ASSERT_EQ(1u, records.size());
  EXPECT_NE(std::string::npos, records[0].find("[handle msg too long,dwNow=500, remain=15,nMsgSize=10]"));
}

}  // namespace
