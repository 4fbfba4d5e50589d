#include <gtest/gtest.h>

#include <thread>

#include "engine/base/result_codes.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/reference_control_timer_delete.h"
#include "engine/thread/tests/thread_test_util.h"
#include "tests/support/log_capture.h"

using corvane_test::LogCapture;

namespace {

class Deferred : public CReferenceControlTimerDeleteT<CMutexWrapper> {
 public:
  explicit Deferred(int* deleted) : m_deleted(deleted) {}
  ~Deferred() override { ++*m_deleted; }

 private:
  int* m_deleted;
};

TEST(DeferredDelete, LastReleaseOnTheMainThreadDeletesAtTheNextHeartBeat) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  int deleted = 0;
  auto* object = new Deferred(&deleted);
  object->AddReference();
  EXPECT_EQ(0u, object->ReleaseReference());
  EXPECT_EQ(0, deleted);  // released and scheduled; nobody holds it, it is still alive
  HeartBeat();
  EXPECT_EQ(1, deleted);
  HeartBeat();
  EXPECT_EQ(1, deleted);
}

TEST(DeferredDelete, ReleaseInsideATimerPassDeletesOnAFollowingPass) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  CThreadWrapper* network = CThreadManager::Instance()->GetDefaultNetworkThread();
  int deleted = 0;
  auto* object = new Deferred(&deleted);
  object->AddReference();
  CEventWrapper gone;
  struct Probe : IMsg {
    int OnMsgHandled() override { return 0; }
  };
  corvane_test::RunOn(network, [&] { object->ReleaseReference(); });
  // The network thread's next turn deletes it; a round trip after that sees it gone.
  EXPECT_TRUE(corvane_test::SpinUntil(
      [&] {
        corvane_test::RunOn(network, [] {});
        return corvane_test::RunOn(network, [&] { return deleted; }) == 1;
      }));
}

TEST(DeferredDelete, OffAnEngineThreadNothingIsDeleted) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  int deleted = 0;
  auto* object = new Deferred(&deleted);
  object->AddReference();
  LogCapture log;
  std::thread foreign([&] { object->ReleaseReference(); });
  foreign.join();
  EXPECT_EQ(1u, log.Count("[CTimerDeleteT::Launch, Schedule() failed! rv=10005]"));
  HeartBeat();
  EXPECT_EQ(0, deleted);
  delete object;  // the test's own clean-up
}

TEST(DeferredDelete, LaunchingTwiceIsRefused) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  struct Plain : CReferenceControlT<CSingleThreadMutexWrapper> {};
  auto* target = new Plain();
  CTimerDeleteT<Plain> deleter(target);
  EXPECT_EQ(RV_OK, deleter.Launch());
  LogCapture log;
  EXPECT_EQ(RV_ERROR_ALREADY_OPEN, deleter.Launch());
  EXPECT_EQ(1u, log.Count("Assert failed: !m_haveLaunched"));
  HeartBeat();  // deletes target through the deleter
}

}  // namespace
