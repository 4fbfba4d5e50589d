// The pace of the command link held against the figures it must give: the server's report
// (give way to what the server receives, grow by a tenth when it keeps up, unlimited from
// 128 KiB/s) and the growth while nothing holds it back.
#include <gtest/gtest.h>

#include "engine/conference/conference_pace.h"

namespace corvane_test {
namespace {

using conference_pace::kUnlimited;

TEST(ConferencePaceTest, TheServersReport) {
  struct Case {
    const char* name;
    uint32 bw;
    uint16 voice;
    uint32 data;
    uint32 lastBefore;
    bool sets;
    uint32 pace;
    uint32 lastAfter;
  };
  const Case cases[] = {
      {"unlimited from 0x20000", 0x20000, 100, 0, 7000, true, kUnlimited, 7000},
      {"a quiet data link: nothing", 5000, 100, 512, kUnlimited, false, 0, kUnlimited},
      {"5000, the server gets less: the floor", 5000, 1000, 1050, kUnlimited, true, 2048, 2048},
      {"10000, the server gets less", 10000, 1000, 1050, kUnlimited, true, 5904, 5904},
      {"below 4096: left alone", 4095, 1000, 2000, 3000, false, 0, 3000},
      {"the server keeps up: a tenth more", 10000, 2000, 1000, 5904, true, 6494, 6494},
      {"keeps up before any report: nothing", 10000, 2000, 1000, kUnlimited, false, 0, kUnlimited},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32 last = c.lastBefore, pace = 0;
    EXPECT_EQ(conference_pace::PaceFromReport(c.bw, c.voice, c.data, last, pace), c.sets);
    if (c.sets) {
      EXPECT_EQ(pace, c.pace);
    }
    EXPECT_EQ(last, c.lastAfter);
  }
}

TEST(ConferencePaceTest, GrowthWhileNothingHoldsItBack) {
  bool doubled = true;
  EXPECT_EQ(conference_pace::GrownPace(5000, 20000, doubled), 6000u);  // a fifth below 8192
  EXPECT_FALSE(doubled);
  EXPECT_EQ(conference_pace::GrownPace(10000, 20000, doubled), 11000u);  // a tenth from 8192 on
  EXPECT_EQ(conference_pace::GrownPace(10000, 60001, doubled), 20000u);  // a minute untouched
  EXPECT_TRUE(doubled);
  EXPECT_EQ(conference_pace::GrownPace(0x10000, 60001, doubled), kUnlimited);
  EXPECT_EQ(conference_pace::GrownPace(0x1F000, 20000, doubled), kUnlimited);
  EXPECT_EQ(conference_pace::GrownPace(kUnlimited, 60001, doubled), kUnlimited);
  EXPECT_EQ(conference_pace::GrownPace(0xF0000000u, 60001, doubled), kUnlimited);  // no wrap
}

}  // namespace
}  // namespace corvane_test
