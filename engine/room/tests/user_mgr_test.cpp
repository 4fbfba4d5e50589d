// The room's user list: lookups (through its index) agree with the ordered list after every kind
// of change, the local user's own record included.
#include <gtest/gtest.h>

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

}  // namespace
