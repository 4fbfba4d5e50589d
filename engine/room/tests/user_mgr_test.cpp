// The room's user list: lookups (through its index) agree with the ordered list after every kind
// of change, the local user's own record included.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/room/user_mgr.h"

namespace {

CUCRosterInfo RosterOf(LONGLONG id, const std::string& name) {
  CUCRosterInfo info;
  info.m_llUserId = static_cast<uint64>(id);
  info.m_strUserName = name;
  return info;
}

// Every lookup gives what a walk of the list gives, and unknown IDs nothing.
void ExpectLookupsMatchTheList(UserMgr& users, const std::vector<LONGLONG>& ids) {
  std::vector<LONGLONG> listed;
  for (const auto& [id, user] : users.m_users) {
    listed.push_back(id);
    EXPECT_EQ(users.QueryUserById(id), user) << id;
  }
  EXPECT_EQ(listed, ids);
  for (LONGLONG unknown : {LONGLONG{0}, LONGLONG{-1}, LONGLONG{99}})
    if (!users.m_users.count(unknown)) EXPECT_EQ(users.QueryUserById(unknown), nullptr) << unknown;
}

TEST(UserMgr, LookupsFollowEveryChangeOfTheList) {
  UserMgr users;
  users.m_myInfo.llUserID = 7;
  users.AddUser(RosterOf(30, "c"));
  users.AddUser(RosterOf(-5, "a"));
  UserInfo* me = users.AddUser(RosterOf(7, "me"));
  EXPECT_EQ(me, &users.m_myInfo);
  ExpectLookupsMatchTheList(users, {-5, 7, 30});

  // Refreshed in place: the same record, the new name.
  UserInfo* c = users.QueryUserById(30);
  EXPECT_EQ(users.AddUser(RosterOf(30, "c2")), c);
  EXPECT_EQ(users.UpdateUser(RosterOf(30, "c3")), c);
  EXPECT_EQ(c->strUserName, "c3");
  EXPECT_EQ(users.UpdateUser(RosterOf(99, "x")), nullptr);

  users.DeleteUser(-5);
  users.DeleteUser(-5);  // unknown now: ignored
  ExpectLookupsMatchTheList(users, {7, 30});
  users.DeleteUser(7);  // the local user leaves the list; its own record stays
  ExpectLookupsMatchTheList(users, {30});
  EXPECT_EQ(users.UpdateUser(RosterOf(7, "me2")), nullptr);
  users.AddUser(RosterOf(-5, "a again"));
  EXPECT_EQ(users.AddUser(RosterOf(7, "me3")), &users.m_myInfo);
  ExpectLookupsMatchTheList(users, {-5, 7, 30});
  EXPECT_EQ(users.QueryUserById(-5)->strUserName, "a again");
  EXPECT_EQ(users.m_myInfo.strUserName, "me3");
}

// Adds and removals in a random order, the table growing and its runs of neighbouring slots
// closing up after removals: every ID is found exactly while it is listed.
TEST(UserMgr, TheIndexFollowsManyAddsAndRemovals) {
  UserMgr users;
  users.m_myInfo.llUserID = 3;
  std::vector<LONGLONG> ids;
  for (LONGLONG i = -20; i < 300; ++i) ids.push_back(i);
  // IDs far apart that share their low bits, as server IDs do.
  for (LONGLONG i = 0; i < 200; ++i) ids.push_back((LONGLONG{1} << 54) + (i << 32));
  ids.push_back(LLONG_MIN);
  ids.push_back(LLONG_MAX);
  std::mt19937 rng(75);
  std::set<LONGLONG> listed;
  for (int step = 0; step < 20000; ++step) {
    const LONGLONG id = ids[rng() % ids.size()];
    // Mostly adds at first, mostly removals later, so the list grows and empties again.
    const bool add = static_cast<int>(rng() % 20000) >= step;
    if (add) {
      users.AddUser(RosterOf(id, "u"));
      listed.insert(id);
    } else {
      users.DeleteUser(id);
      listed.erase(id);
    }
    if (step % 97 != 0) continue;
    for (LONGLONG any : ids) {
      UserInfo* found = users.QueryUserById(any);
      ASSERT_EQ(found != nullptr, listed.count(any) == 1) << "step " << step << " id " << any;
      if (found) ASSERT_EQ(found->llUserID, any);
    }
  }
  ExpectLookupsMatchTheList(users, std::vector<LONGLONG>(listed.begin(), listed.end()));
}

}  // namespace
