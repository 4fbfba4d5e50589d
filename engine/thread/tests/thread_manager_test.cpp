/*
 * Exercises the process-wide thread manager: which thread it adopts as main, how threads are
 * looked up and registered, how long a thread object lives, and the order in which Destroy takes
 * everything down. The tests share one manager, so what one of them leaves behind is there for the
 * next. For the exit sequence, probe classes append event names to g_order through Record from
 * whichever thread they run on, and the tests compare positions through Where once Destroy has
 * returned.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/base/singleton_t.h"
#include "engine/thread/ace_reactor_select.h"
#include "engine/thread/msg_queue_task.h"
#include "engine/thread/reactor_thread.h"
#include "engine/thread/reference_control_timer_delete.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/log_capture.h"

using corvane_test::BlockingMsg;
using corvane_test::LogCapture;
using corvane_test::MakeMsg;
using corvane_test::PostTo;
using corvane_test::RunOn;
using corvane_test::SpinUntil;

namespace {

// Held by Record and Where because engine threads append while others may be appending too. The
// direct reads of g_order come after Destroy, when the recording threads have been joined.
std::mutex g_mutex;
std::vector<std::string> g_order;
void Record(const std::string& what) {
  std::lock_guard<std::mutex> guard(g_mutex);
  g_order.push_back(what);
}
// Gives the index of the first match, or g_order.size() when the event never happened. So "less
// than size" means it happened and "equal to size" means it did not. In a check that A comes
// before B, a missing A fails, but a missing B passes, because its index is the size.
size_t Where(const std::string& what) {
  std::lock_guard<std::mutex> guard(g_mutex);
  return std::find(g_order.begin(), g_order.end(), what) - g_order.begin();
}

TEST(ThreadManager, FirstCallerBecomesTheMainThreadAndOneNetworkThreadStarts) {
  // The capture must be open before Instance, since the line about the default network thread is
  // logged while the manager is brought up.
  LogCapture log;
  CThreadManager* manager = CThreadManager::Instance();
  ASSERT_NE(nullptr, manager);
  EXPECT_EQ(manager, CThreadManager::Instance());
  CThreadWrapper* mainThread = manager->GetMainThread();
  EXPECT_EQ(mainThread, manager->GetCurrentThread());
  EXPECT_EQ(CThreadManager::TT_MAIN, mainThread->GetType());
  EXPECT_TRUE(IsEqualCurrentThread(mainThread->GetId()));
  EXPECT_NE(nullptr, mainThread->GetTimerQueue());
  std::vector<CThreadWrapper*> list;
  manager->GetNetworkThreadList(list);
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(manager->GetDefaultNetworkThread(), list[0]);
  EXPECT_EQ(CThreadManager::TT_NETWORK, list[0]->GetType());
  EXPECT_EQ(1u,
            log.Count("default network threadid =" + std::to_string(list[0]->GetId()) + ",nAttachCPus=-1]"));
  EXPECT_EQ(RV_ERROR_FAILURE, mainThread->Join(500));  // the adopted thread has nothing to join
  EXPECT_EQ(RV_ERROR_ALREADY_OPEN, manager->Initialize());
}

TEST(ThreadManager, LookupsOfOtherThreads) {
  CThreadManager* manager = CThreadManager::Instance();
  // Starts as a non-null marker, never dereferenced, so the null check below can only pass if the
  // foreign thread really stored the lookup's result.
  CThreadWrapper* found = reinterpret_cast<CThreadWrapper*>(1);
  std::thread foreign([&] { found = manager->GetCurrentThread(); });
  foreign.join();
  EXPECT_EQ(nullptr, found);
  LogCapture log;
  // The calling thread is the main thread, which is not among the network threads. The logged size
  // of 1 counts the single network thread only.
  EXPECT_EQ(nullptr, manager->GetNetworkThread(GetCurrentThreadId()));
  EXPECT_EQ(1u, log.Count("can't find thread=" + std::to_string(GetCurrentThreadId()) + ", size=1]"));
  CThreadWrapper* network = manager->GetDefaultNetworkThread();
  EXPECT_EQ(network, manager->GetNetworkThread(network->GetId()));
  EXPECT_EQ(1, RunOn(network, [&] { return manager->GetCurrentThread() == network ? 1 : 0; }));
}

class FakeThread : public CThreadWrapper {
 public:
  // Writes the type and id straight into the base's fields and starts no thread, so a test can
  // claim an id that already belongs to a running one.
  FakeThread(CThreadManager::ThreadType type, OS_THREAD_ID id) {
    m_threadType = type;
    m_osThreadId = id;
  }
  void OnThreadRun() override {}
  void OnRelease() override {}
};

TEST(ThreadManager, RegistrationKeepsTheFirstEntryOfAnId) {
  CThreadManager* manager = CThreadManager::Instance();
  CThreadWrapper* network = manager->GetDefaultNetworkThread();
  FakeThread duplicate(CThreadManager::TT_NETWORK, network->GetId());
  LogCapture log;
  EXPECT_EQ(RV_ERROR_FOUND, manager->RegisterThread(&duplicate));
  EXPECT_EQ(1u, log.Count("Assert failed: FALSE"));
  EXPECT_EQ(network, manager->GetNetworkThread(network->GetId()));
  // Removal goes by the object and not by its id alone: the duplicate carries the network thread's
  // id, yet it is not found and the real entry stays.
  EXPECT_EQ(RV_ERROR_NOT_FOUND, manager->UnregisterThread(&duplicate));
  EXPECT_EQ(network, manager->GetNetworkThread(network->GetId()));
  EXPECT_EQ(RV_ERROR_INVALID_ARG, manager->RegisterThread(nullptr));
}

TEST(ThreadManager, CreateRefusesAnUnknownType) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  CMsgQueueTask task;
  LogCapture log;
  EXPECT_EQ(RV_ERROR_UNEXPECTED,
            task.Create(static_cast<CThreadManager::ThreadType>(3), CThreadManager::TF_JOINABLE, -1));
  EXPECT_EQ(1u, log.Count("wrong thread type! type =3]"));
  EXPECT_EQ(RV_ERROR_FAILURE, task.Join(500));  // nothing was started
}

TEST(ThreadManager, JoinOnTheThreadItselfIsRefused) {
  CThreadWrapper* task = nullptr;
  ASSERT_EQ(RV_OK, CThreadManager::Instance()->CreateTaskThread(task, FALSE));
  // The synchronous send makes Join run on the very thread it would wait for. Were it not refused,
  // the thread would wait for its own end and this call would never return.
  EXPECT_EQ(RV_ERROR_FAILURE, RunOn(task, [&] { return task->Join(30000); }));
  // Stop, Join, Destory is the order for a joinable thread: Destory deletes the object at once, so
  // the thread must have ended by then.
  task->Stop(nullptr);
  EXPECT_EQ(RV_OK, task->Join(1));  // the time-out does not limit the wait
  task->Destory(0);
}

std::atomic<int> g_deleted{0};
CEventWrapper* g_deletedEvent = new CEventWrapper();  // outlives every probe

class DetachedProbe : public CMsgQueueTask {
 public:
  // May run on the ending thread or in the caller of Destory. The count rises before the signal,
  // so a test woken by Wait reads the new total.
  ~DetachedProbe() override {
    ++g_deleted;
    g_deletedEvent->Signal();
  }
};

TEST(ThreadManager, DetachedThreadLivesUntilBothItsEndAndDestory) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  // Destory first: the thread is still in a handler and deletes the object when it ends.
  auto* first = new DetachedProbe();
  ASSERT_EQ(RV_OK, first->Create(CThreadManager::TT_TASK, CThreadManager::TF_DETACHED, -1));
  BlockingMsg blocker;
  first->GetMsgQueue()->Post(&blocker, IMsgQueue::MP_NORMAL);
  // Queued behind the blocker, so the stop flag cannot be set before Release. That holds the
  // thread inside its handler while Destory is called and makes the count of 0 below certain.
  first->GetMsgQueue()->Post(MakeMsg([first] { first->SetStopFlag(); }), IMsgQueue::MP_NORMAL);
  blocker.WaitStarted();
  first->Destory(0);
  EXPECT_EQ(0, g_deleted.load());
  blocker.Release();
  g_deletedEvent->Wait();
  EXPECT_EQ(1, g_deleted.load());

  // The thread ends first: Destory deletes (or the ending thread does, whichever is second).
  auto* second = new DetachedProbe();
  ASSERT_EQ(RV_OK, second->Create(CThreadManager::TT_TASK, CThreadManager::TF_DETACHED, -1));
  EXPECT_EQ(RV_OK, second->Stop(nullptr));
  second->Destory(0);
  // Either thread may be the one that deletes, so the count is read only after the destructor has
  // signalled.
  g_deletedEvent->Wait();
  EXPECT_EQ(2, g_deleted.load());

  // Joinable: Destory deletes at once.
  CThreadWrapper* joinable = nullptr;
  auto* third = new DetachedProbe();
  ASSERT_EQ(RV_OK, third->Create(CThreadManager::TT_TASK, CThreadManager::TF_JOINABLE, -1));
  joinable = third;
  joinable->Stop(nullptr);
  joinable->Join(30000);
  joinable->Destory(0);
  EXPECT_EQ(3, g_deleted.load());
}

TEST(ThreadManager, NetworkPoolSize) {
  LogCapture log;
  EXPECT_EQ(RV_ERROR_INVALID_ARG, CThreadManager::SetNetThreadNum(0));
  EXPECT_EQ(1, CThreadManager::GetNetThreadNum());
  // An oversized request is accepted but cut to the number of online processors: 8 on an
  // 8-processor machine.
  EXPECT_EQ(RV_OK, CThreadManager::SetNetThreadNum(0xFFFF));
  EXPECT_EQ(sysconf(_SC_NPROCESSORS_ONLN), CThreadManager::GetNetThreadNum());
  EXPECT_EQ(1u, log.Count("inNetPoolSize=0]"));
  // The pool size is static and outlasts this test. The list size of 1 expected above and the four
  // destroyed threads expected below both assume a pool of one.
  EXPECT_EQ(RV_OK, CThreadManager::SetNetThreadNum(1));
}

// ---- the exit sequence ----

class ProbeTask : public CMsgQueueTask {
 public:
  // Recorded on entry, so the position shows when the stop was asked for, not when it took effect.
  int Stop(CTimeValueWrapper* timeout) override {
    Record("stop task");
    return CMsgQueueTask::Stop(timeout);
  }
  // The base call returns when the message loop is over, so the event marks the end of the loop
  // and is recorded on the task's own thread.
  void OnThreadRun() override {
    CMsgQueueTask::OnThreadRun();
    Record("task ended");
  }
  ~ProbeTask() override { Record("delete task"); }
};

class ProbeNetwork : public CReactorThread {
 public:
  int Stop(CTimeValueWrapper* timeout) override {
    Record("stop network");
    return CReactorThread::Stop(timeout);
  }
  void OnThreadRun() override {
    CReactorThread::OnThreadRun();
    Record("network ended");
  }
  ~ProbeNetwork() override { Record("delete network"); }
};

struct OlderSingleton {
  ~OlderSingleton() { Record("clean older"); }
};
struct NewerSingleton {
  ~NewerSingleton() { Record("clean newer"); }
};

TEST(ThreadManager, ExitStopsTasksThenNetworkJoinsCleansNewestFirstAndDeletesMainLast) {
  CThreadManager* manager = CThreadManager::Instance();
  auto* task = new ProbeTask();
  ASSERT_EQ(RV_OK, task->Create(CThreadManager::TT_TASK, CThreadManager::TF_JOINABLE, -1));
  auto* network = new ProbeNetwork();
  // The reactor has to be in place before Create, because the new thread may enter OnThreadRun at
  // once.
  network->Initialize(CThreadManager::CreateNetworkReactor());
  ASSERT_EQ(RV_OK, network->Create(CThreadManager::TT_NETWORK, CThreadManager::TF_JOINABLE, -1));
  // The order of these two calls is what the clean-up order is measured against.
  CSingletonT<OlderSingleton>::Instance();
  CSingletonT<NewerSingleton>::Instance();
  // Kept as a bare address: after Destroy it is only printed and compared with the log, never
  // dereferenced.
  const void* mainThread = manager->GetMainThread();
  LogCapture log;
  CThreadManager::Destroy();  // what the exit handler runs
  EXPECT_EQ(nullptr, CThreadManager::Existing());

  EXPECT_LT(Where("stop task"), Where("stop network"));
  EXPECT_LT(Where("task ended"), Where("clean newer"));  // joined before the clean-up
  EXPECT_LT(Where("network ended"), Where("clean newer"));
  EXPECT_LT(Where("clean newer"), Where("clean older"));
  EXPECT_LT(Where("clean older"), Where("delete task"));
  EXPECT_LT(Where("delete task"), Where("delete network"));
  // Two stops, two ends, two clean-ups and two deletions make 8. This also catches a missing event
  // that the order checks alone would let pass.
  EXPECT_EQ(8u, g_order.size());
  auto destroyed = log.Matching("[inReason=0]");
  ASSERT_EQ(4u, destroyed.size());  // task, both network threads, main
  char mainText[32];
  snprintf(mainText, sizeof(mainText), "[this=%p]", mainThread);
  EXPECT_NE(std::string::npos, destroyed.back().find(mainText));
}

// An object deleted at its thread's next timer pass, as the engine defers the deletion of
// connections; onDelete runs in its destructor.
struct Doomed {
  Doomed(std::string what, std::function<void()> then = {}) : name(std::move(what)), onDelete(std::move(then)) {}
  // The deletion is recorded before onDelete runs, so whatever that hands on comes later in
  // g_order.
  ~Doomed() {
    Record(name + " deleted");
    if (onDelete) onDelete();
  }
  std::string name;
  std::function<void()> onDelete;
  // Launching it ends in the deletion of this object, so a Doomed that is launched must come from
  // new.
  CTimerDeleteT<Doomed> deleter{this};
};

// A message that is handled leaves "ran" and then "gone"; one that is freed without being run
// leaves only "gone".
class Probe : public IMsg {
 public:
  explicit Probe(std::string name, std::function<void()> work = {}) : m_name(std::move(name)), m_work(std::move(work)) {}
  ~Probe() override { Record(m_name + " gone"); }
  int OnMsgHandled() override {
    Record(m_name + " ran");
    if (m_work) m_work();
    return RV_OK;
  }

 private:
  std::string m_name;
  std::function<void()> m_work;
};

// The engine torn down with work still queued: the close queued on the network thread runs
// there, with the deletion it defers; the main thread's deferred deletion goes ahead while the
// network thread can still take what it hands on; callbacks for the main thread are freed, not
// run, and a send to it is refused instead of waiting for a thread that is tearing down.
TEST(ThreadManager, ExitRunsTheNetworkQueueAndDeferredDeletionsAndFreesTheMainQueue) {
  // Drops the events of the previous exit test, whose Destroy also removed the manager; Instance
  // now sets up another one.
  g_order.clear();
  CThreadManager* manager = CThreadManager::Instance();
  CThreadWrapper* mainThread = manager->GetMainThread();
  CThreadWrapper* network = manager->GetDefaultNetworkThread();
  auto* reactor = dynamic_cast<CACEReactor*>(network->GetReactor());
  ASSERT_NE(nullptr, reactor);
  // The network thread is held until its stop is asked; the drain ends with the batch it was
  // in, so the close behind the fillers is still queued when the loop ends.
  ASSERT_EQ(RV_OK, PostTo(network, [&] {
              if (!SpinUntil([&] { return reactor->IsFlagStopped(); }, std::chrono::seconds(30)))
                Record("gate timed out");
            }));
  // The count starts at 1 because the gate is the batch's first message. With a batch of 4, three
  // fillers would complete it and the close would be the fifth message, outside the batch.
  for (DWORD i = 1; i < CACEReactor::kDrainBatch; ++i) PostTo(network, [] {});
  // Written on the network thread and read after Destroy. Starting at RV_OK means a send that
  // never took place fails the last check.
  int sendResult = RV_OK;
  ASSERT_EQ(RV_OK, network->GetMsgQueue()->Post(new Probe("close", [&] {
    (new Doomed("connection"))->deleter.Launch();
    mainThread->GetMsgQueue()->Post(new Probe("callback"), IMsgQueue::MP_NORMAL);
    sendResult = mainThread->GetMsgQueue()->Send(new Probe("answer"));
  }), IMsgQueue::MP_NORMAL));
  ASSERT_EQ(RV_OK, mainThread->GetMsgQueue()->Post(new Probe("main callback"), IMsgQueue::MP_NORMAL));
  // Launched on the main thread, where no HeartBeat follows, so the deletion is left for Destroy
  // to carry out.
  ASSERT_EQ(RV_OK, (new Doomed("main object", [network] {
                     network->GetMsgQueue()->Post(new Probe("handed on"), IMsgQueue::MP_NORMAL);
                   }))->deleter.Launch());

  CThreadManager::Destroy();  // what the exit handler runs, with no drain before it

  EXPECT_EQ(g_order.size(), Where("gate timed out"));
  EXPECT_LT(Where("close ran"), Where("connection deleted"));
  EXPECT_LT(Where("connection deleted"), g_order.size());
  EXPECT_LT(Where("main object deleted"), Where("handed on ran"));
  EXPECT_LT(Where("handed on ran"), g_order.size());
  for (const char* callback : {"callback", "answer", "main callback"}) {
    SCOPED_TRACE(callback);
    EXPECT_EQ(g_order.size(), Where(std::string(callback) + " ran"));
    EXPECT_LT(Where(std::string(callback) + " gone"), g_order.size());
  }
  EXPECT_EQ(RV_ERROR_WRONG_STATE, sendResult);
}

}  // namespace
