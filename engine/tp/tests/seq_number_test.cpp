#include "engine/tp/seq_number.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

TEST(SeqNumber, NewerAcrossTheWrap) {
  struct Case {
    uint32_t a, b;
    bool newer, newerOrEqual;
  } cases[] = {
      {1, 0, true, true},
      {0, 1, false, false},
      {7, 7, false, true},
      {0, 0xFFFFFFFFu, true, true},  // the wrap: 0 follows the last number
      {0xFFFFFFFFu, 0, false, false},
      {5, 0xFFFFFFF0u, true, true},
      {0x7FFFFFFFu, 0, true, true},    // just under half the space ahead
      {0x80000001u, 0, false, false},  // more than half ahead is behind
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.newer, SeqNewer(c.a, c.b)) << c.a << " vs " << c.b;
    EXPECT_EQ(c.newerOrEqual, SeqNewerOrEqual(c.a, c.b)) << c.a << " vs " << c.b;
  }
}

TEST(SeqNumber, MapKeysStayInSendingOrderAcrossTheWrap) {
  std::map<uint32_t, int, SeqOrder> held;
  for (uint32_t sn : {1u, 0xFFFFFFFEu, 0u, 0xFFFFFFFFu, 2u}) held.emplace(sn, 0);
  std::vector<uint32_t> order;
  for (const auto& entry : held) order.push_back(entry.first);
  EXPECT_EQ((std::vector<uint32_t>{0xFFFFFFFEu, 0xFFFFFFFFu, 0u, 1u, 2u}), order);
  EXPECT_EQ(0xFFFFFFFEu, held.begin()->first);  // the oldest comes first
}

}  // namespace
