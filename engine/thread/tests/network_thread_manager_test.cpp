#include <gtest/gtest.h>

#include <memory>

#include "engine/base/result_codes.h"
#include "engine/thread/network_thread_manager.h"
#include "engine/thread/reactor_thread.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

using corvane_test::FakeClock;
using corvane_test::LogCapture;

namespace {

const DWORD kMinute = 60000;

// Two network threads (the default one and a second), a manager made after both, and a clock
// that moves the tick count.
class LoadBalanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, CThreadManager::Instance());
    auto* second = new CReactorThread();
    second->Initialize(CThreadManager::CreateNetworkReactor());
    ASSERT_EQ(RV_OK, second->Create(CThreadManager::TT_NETWORK, CThreadManager::TF_JOINABLE, -1));
    std::vector<CThreadWrapper*> list;
    CThreadManager::Instance()->GetNetworkThreadList(list);
    ASSERT_EQ(2u, list.size());
    low = list[0];  // ascending identifier value
    high = list[1];
    manager.reset(new CNetworkThreadManager());
  }
  CThreadWrapper* Balance(LBStrategy strategy, const std::string& group = "") {
    CThreadWrapper* thread = nullptr;
    EXPECT_EQ(RV_OK, manager->LoadBalance(thread, strategy, group));
    return thread;
  }
  DWORD Load(CThreadWrapper* thread) {
    DWORD load = 99;
    EXPECT_EQ(RV_OK, manager->GetThreadLoad(thread->GetId(), load));
    return load;
  }

  FakeClock clock;
  CThreadWrapper* low = nullptr;
  CThreadWrapper* high = nullptr;
  std::unique_ptr<CNetworkThreadManager> manager;
};

TEST_F(LoadBalanceTest, LeastLoadPrefersTheLowerIdentifierOnATie) {
  EXPECT_EQ(low, Balance(LB_LEAST_LOAD));
  EXPECT_EQ(RV_OK, manager->IncreaseThreadLoad(low->GetId(), LB_LEAST_LOAD, "", FALSE));
  EXPECT_EQ(high, Balance(LB_LEAST_LOAD));
  EXPECT_EQ(1u, Load(low));
  EXPECT_EQ(CThreadManager::Instance()->GetMainThread(), Balance(LB_CURRENT_THREAD));
  OS_THREAD_ID least{};
  DWORD load = 7;
  manager->GetThreadOfLeastLoad(least, &load);
  EXPECT_TRUE(IsThreadEqual(high->GetId(), least));
  EXPECT_EQ(0u, load);
  EXPECT_NE(nullptr, manager->FindThreadInfo(high->GetId())->GetReceiveScratch());
}

TEST_F(LoadBalanceTest, GroupKeepsItsThread) {
  EXPECT_EQ(low, Balance(LB_GROUP_ID, "g"));
  EXPECT_EQ(0, manager->GetGroupLoad("g"));  // balancing counts nothing
  manager->IncreaseThreadLoad(low->GetId(), LB_LEAST_LOAD, "", FALSE);
  manager->IncreaseThreadLoad(low->GetId(), LB_LEAST_LOAD, "", FALSE);
  EXPECT_EQ(low, Balance(LB_GROUP_ID, "g"));  // though the other thread is less loaded now
  EXPECT_EQ(high, Balance(LB_GROUP_ID, "fresh"));
}

TEST_F(LoadBalanceTest, GroupLeavesAtZeroUnlessKept) {
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(RV_OK, manager->IncreaseThreadLoad(high->GetId(), LB_GROUP_ID, "g", FALSE));
  EXPECT_EQ(2, manager->GetGroupLoad("g"));
  EXPECT_EQ(2u, Load(high));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(RV_OK, manager->DecreaseThreadLoad(high->GetId(), LB_GROUP_ID, "g", FALSE, FALSE));
  }
  EXPECT_EQ(-1, manager->GetGroupLoad("g"));
  EXPECT_FALSE(manager->IsGroupKept("g"));
  EXPECT_EQ(low, Balance(LB_GROUP_ID, "g"));  // chosen afresh
}

TEST_F(LoadBalanceTest, KeptGroupComesBackWithinItsTime) {
  auto leave = [&](CNetworkThreadManager& m) {
    m.IncreaseThreadLoad(high->GetId(), LB_GROUP_ID, "kept", FALSE);
    m.DecreaseThreadLoad(high->GetId(), LB_GROUP_ID, "kept", FALSE, TRUE);
    EXPECT_TRUE(m.IsGroupKept("kept"));
    EXPECT_EQ(-1, m.GetGroupLoad("kept"));
  };
  auto balance = [&](CNetworkThreadManager& m) {
    CThreadWrapper* thread = nullptr;
    EXPECT_EQ(RV_OK, m.LoadBalance(thread, LB_GROUP_ID, "kept"));
    return thread;
  };
  {
    CNetworkThreadManager m;  // its last sweep is now
    leave(m);
    clock.AdvanceMs(29 * kMinute);
    EXPECT_EQ(high, balance(m));  // swept, but kept for less than 30 minutes
    EXPECT_EQ(0, m.GetGroupLoad("kept"));
    EXPECT_FALSE(m.IsGroupKept("kept"));
  }
  {
    CNetworkThreadManager m;
    leave(m);
    clock.AdvanceMs(30 * kMinute);
    EXPECT_EQ(low, balance(m));  // the sweep dropped it: chosen afresh, the tie goes to the lower id
  }
  {
    CNetworkThreadManager m;
    leave(m);
    clock.AdvanceMs(25 * kMinute);
    CThreadWrapper* any = nullptr;
    m.LoadBalance(any, LB_LEAST_LOAD, "");  // a sweep; the group is kept
    clock.AdvanceMs(6 * kMinute);
    EXPECT_EQ(high, balance(m));  // 31 minutes, but no sweep is due yet
  }
}

TEST_F(LoadBalanceTest, RefusalsStillCountTheThread) {
  LogCapture log;
  EXPECT_EQ(RV_ERROR_FAILURE, manager->IncreaseThreadLoad(low->GetId(), LB_GROUP_ID, "", FALSE));
  EXPECT_EQ(1u, Load(low));
  EXPECT_EQ(1u, log.Count("Assert failed: inMulticastId.length()"));
  manager->IncreaseThreadLoad(low->GetId(), LB_GROUP_ID, "g", FALSE);
  manager->IncreaseThreadLoad(high->GetId(), LB_LEAST_LOAD, "", FALSE);
  EXPECT_EQ(RV_ERROR_NOT_FOUND, manager->DecreaseThreadLoad(high->GetId(), LB_GROUP_ID, "g", FALSE, FALSE));
  EXPECT_EQ(1u, log.Count("multicastid not found! multicastid=g threadid="));
  EXPECT_EQ(0u, Load(high));  // its own load went down all the same
  EXPECT_EQ(1, manager->GetGroupLoad("g"));
  CThreadWrapper* untouched = reinterpret_cast<CThreadWrapper*>(0x1);
  EXPECT_EQ(RV_ERROR_FAILURE, manager->LoadBalance(untouched, static_cast<LBStrategy>(3), ""));
  EXPECT_EQ(reinterpret_cast<CThreadWrapper*>(0x1), untouched);
  DWORD load = 5;
  EXPECT_EQ(RV_ERROR_NOT_FOUND,
            manager->GetThreadLoad(CThreadManager::Instance()->GetMainThread()->GetId(), load));
  EXPECT_EQ(5u, load);
  EXPECT_EQ(1u, log.Count("network thread not found! threadid="));
}

TEST_F(LoadBalanceTest, ResetAndGroupHelpers) {
  OS_THREAD_ID thread{};
  DWORD load = 0;
  EXPECT_EQ(RV_OK, manager->GetThreadOfLeastLeadWithGroupID("g", thread, TRUE, &load));
  EXPECT_TRUE(IsThreadEqual(low->GetId(), thread));
  EXPECT_EQ(1, manager->GetGroupLoad("g"));
  EXPECT_EQ(RV_ERROR_FAILURE, manager->GetThreadOfLeastLeadWithGroupID("", thread, TRUE, nullptr));
  manager->ResetGroupIDWithThread("g");
  EXPECT_EQ(-1, manager->GetGroupLoad("g"));
  EXPECT_EQ(0u, Load(low));
  CThreadWrapper* none = nullptr;
  EXPECT_EQ(RV_ERROR_NOT_FOUND, manager->GetThreadFromSave("g", none));
}

}  // namespace
