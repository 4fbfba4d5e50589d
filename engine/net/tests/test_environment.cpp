// After the last test of the process: the deletions that wait for a timer pass (transports,
// ports, proxies) get their pass before the engine exits, so that none is reported as leaked.
#include <gtest/gtest.h>

#include <vector>

#include "engine/net/tests/net_test_util.h"

namespace {

class DrainEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    CThreadManager* manager = CThreadManager::Existing();
    if (!manager || manager->GetCurrentThread() != manager->GetMainThread()) return;
    std::vector<CThreadWrapper*> threads;
    manager->GetNetworkThreadList(threads);
    for (int round = 0; round < 3; ++round) {
      HeartBeat();
      for (CThreadWrapper* thread : threads)
        if (!thread->IsStopped()) corvane_test::Drain(thread);
    }
  }
};

::testing::Environment* const g_drain = ::testing::AddGlobalTestEnvironment(new DrainEnvironment);

}  // namespace
