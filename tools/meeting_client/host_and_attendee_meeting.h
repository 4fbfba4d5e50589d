// HostAndAttendeeMeeting: a meeting of two engine clients for the module meeting tests, Ann the
// host and Ben an attendee, each joined and confirmed by its module's join event, with a scratch
// folder that goes with the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tools/meeting_client/engine_meeting_fixture.h"

namespace corvane_test {

class HostAndAttendeeMeeting : public EngineMeetingTest {
 protected:
  static constexpr long long kAnn = 5000000001;
  static constexpr long long kBen = 5000000002;

  void TearDown() override {
    EngineMeetingTest::TearDown();
    if (!tmp.empty()) ASSERT_EQ(0, std::system(("rm -rf " + tmp).c_str()));
  }
  // Starts the meeting and joins both; joinLine is the module's event of a confirmed join.
  // annRole: Ann's role bits (1 host; 3 host and presenter).
  void Meet(const std::string& sessions, const std::string& conf, const std::string& joinLine, int annRole = 1) {
    char dir[] = "/tmp/module_meeting_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    tmp = dir;
    StartMeeting(sessions, conf);
    if (HasFatalFailure()) return;
    BeforeJoin(kAnn);
    ann = &Join(kAnn, "Ann", annRole);
    BeforeJoin(kBen);
    ben = &Join(kBen, "Ben", 8);
    for (auto [c, user] : {std::pair{ann, kAnn}, std::pair{ben, kBen}}) {
      ASSERT_TRUE(Joined(*c, user)) << Tail(*c);
      ASSERT_TRUE(Until([c = c, &joinLine] { return c->Has(joinLine); })) << Tail(*c);
    }
  }

  // Runs before the member's client starts, which inherits the test's environment then.
  virtual void BeforeJoin(long long /*user*/) {}

  std::string tmp;
  ClientProcess* ann = nullptr;
  ClientProcess* ben = nullptr;
};

}  // namespace corvane_test
