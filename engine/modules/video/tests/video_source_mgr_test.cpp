// The video source table's rules.
#include "engine/modules/video/video_source_mgr.h"

#include <gtest/gtest.h>

namespace {

std::vector<LONGLONG> Subscribed(const CVideoSourceMgr& table, BYTE flag) {
  std::vector<LONGLONG> users;
  table.GetSubscribeVideo(users, flag);
  return users;
}

TEST(VideoSourceMgr, OneEntryPerUserAndFirstMatchLookups) {
  CVideoSourceMgr table(nullptr);
  EXPECT_EQ(0, table.GetChanIDFromUserID(7));
  EXPECT_EQ(0, table.GetUserIDFromChanID(0));

  table.AddVideoSource(7, 0x10);
  table.AddVideoSource(9, 0x20);
  table.SetSubcribeInfo(7, 1);
  // Again with a new channel: the same entry moves and is no longer counted as subscribed.
  table.AddVideoSource(7, 0x30);
  ASSERT_EQ(2u, table.Sources().size());
  EXPECT_EQ(0x30u, table.GetChanIDFromUserID(7));
  EXPECT_EQ(0, table.GetUserIDFromChanID(0x10));
  EXPECT_TRUE(Subscribed(table, 1).empty());

  // A channel in two entries: the first one answers.
  table.AddVideoSource(11, 0x20);
  EXPECT_EQ(9, table.GetUserIDFromChanID(0x20));
}

TEST(VideoSourceMgr, SubscribedListsAppendInTableOrder) {
  CVideoSourceMgr table(nullptr);
  for (LONGLONG user : {3, 4, 5}) table.AddVideoSource(user, static_cast<DWORD>(user * 16));
  table.SetSubcribeInfo(4, 1);
  table.SetSubcribeInfo(5, 1);
  table.SetSubcribeInfo(5, 0);
  std::vector<LONGLONG> users{99};
  table.GetSubscribeVideo(users, 0);
  EXPECT_EQ((std::vector<LONGLONG>{99, 3, 5}), users);
  EXPECT_EQ((std::vector<LONGLONG>{4}), Subscribed(table, 1));
}

TEST(VideoSourceMgr, AbsentUsersChangeNothing) {
  CVideoSourceMgr table(nullptr);
  table.AddVideoSource(3, 0x30);
  table.RemoveVideoSource(8, 0x30);  // the channel is not what is compared
  table.SetSubcribeInfo(8, 1);
  ASSERT_EQ(1u, table.Sources().size());
  EXPECT_EQ(0, table.Sources()[0].bSub);
  table.RemoveVideoSource(3, 0);
  EXPECT_TRUE(table.Sources().empty());
}

}  // namespace
