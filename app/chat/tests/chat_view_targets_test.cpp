/*
 * Covers how the chat's target is chosen, lost and offered in the menu. A choice comes in as a
 * notification from a clicked name or as a direct call, and shows in sendTargetID() and the
 * selector's title. Users arrive and leave through the fixture and its coordinator, and the target
 * list is rebuilt from the people present. The fixture begins with Ann, user 7, as a possible
 * private target and user 5 as the panel's own user.
 */
#include "app/chat/tests/chat_panel_fixture.h"

#include "app/chat/qv_chat_select_user_view.h"
#include "app/platform/foundation/user_defaults.h"

namespace {

using chat_test::ChatPanelTest;

TEST_F(ChatPanelTest, AClickedNameChoosesThatUserOrSaysWhyNot) {
  struct Case {
    qint64 id;
    const char* shown;
    qint64 target;
    QStringList banners;
  } cases[] = {
      {7, "Ann", 7, {}},
      {5, "我", 7, {}},                                   // one's own name: nothing
      {9, "Gone", 7, {"查询用户失败，请确认用户是否在会议中"}},  // left the meeting
      {8, "Phone", 7, {"该用户类型目前不支持私聊！"}},        // telephone participant
      {0, "所有人", 0, {}},
  };
  // The cases build on each other: Ann is chosen first, the next three clicks must leave target 7
  // alone, and the last returns to everybody. Reordering them would change the expected targets.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The ID travels as a string in the notification, not as a number.
    QVariantMap object{{QStringLiteral("selectTargetID"), QString::number(c.id)},
                       {QStringLiteral("textUserName"), QString::fromUtf8(c.shown)}};
    platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("QVMeetingChatCell_cellClickUserName:"),
                                                                       object);
    drain();
    EXPECT_EQ(panel->sendTargetID(), c.target);
    EXPECT_EQ(banners(), c.banners);
  }
  EXPECT_EQ(panel->chatTargetSelector()->displayTitle(), QStringLiteral("所有人"));
}

TEST_F(ChatPanelTest, TheTargetLeavingReturnsToEverybody) {
  // Held at 1 only while the target is chosen, then overwritten with an invalid value, because the
  // standard defaults are shared beyond this panel.
  platform::UserDefaults::standardUserDefaults().setObject(1, QStringLiteral("save.msg.notif.user.system"));
  panel->chatSelectUserWithTextLinkOrMenuCellWithUserID(7, QString());
  platform::UserDefaults::standardUserDefaults().setObject(QVariant(), QStringLiteral("save.msg.notif.user.system"));
  EXPECT_EQ(popover(), QStringLiteral("私聊模式（Ann）"));
  // Reports the departure of the very user being chatted with. Target, title and list must all let
  // go of user 7, or the next private message would be addressed to someone who has left.
  coordinator()->didLoseOtherUser(manager(), 7);
  drain();
  EXPECT_EQ(panel->sendTargetID(), 0);
  EXPECT_EQ(panel->chatTargetSelector()->displayTitle(), QStringLiteral("所有人"));
  EXPECT_TRUE(banners().contains(QStringLiteral("聊天用户已离会，变更聊天用户为所有人")));
  for (const QVChatSelectUserInfoPtr& item : panel->selectUserView()->itemList()) EXPECT_NE(item->itemUserID, 7);
}

TEST_F(ChatPanelTest, TheListHoldsEverybodyAndPrivateTargetsInNameOrder) {
  // Arrival order is deliberately not the expected order: User10 comes before User2, and bob after
  // both.
  arrive(meeting_test::user(20, QStringLiteral("User10")));
  arrive(meeting_test::user(21, QStringLiteral("User2")));
  arrive(meeting_test::user(22, QStringLiteral("bob")));
  arrive(meeting_test::user(23, QStringLiteral("Tablet"), 0, 0, 4));
  QVChatSelectUserView* list = panel->selectUserView();
  list->updateResetAndInsertCurrentUserListInfo();
  QStringList names;
  for (const QVChatSelectUserInfoPtr& item : list->itemList()) names << item->itemUserName;
  // Everybody stays on top. Names are compared without regard to case, so "bob" comes before
  // "User2", and digits count as numbers, so 2 comes before 10. Tablet is present in the meeting
  // but not offered as a target.
  EXPECT_EQ(names, (QStringList{"所有人", "Ann", "bob", "User2", "User10"}));
}

TEST_F(ChatPanelTest, TheMenuIsSizedAfterItsRebuild) {
  struct Case {
    int rows;
    // The height is that of 1 to 8 rows of 22.995: no rows still gives one, 5 give 114.975, and 12
    // are held at 8, which is 183.96.
    double height;
  } cases[] = {{0, 22.995}, {1, 22.995}, {5, 5 * 22.995}, {12, 8 * 22.995}};
  for (const Case& c : cases) EXPECT_NEAR(panel->menuSizeFor(c.rows).height, c.height, 1e-9) << c.rows;
  EXPECT_EQ(panel->menuSizeFor(3).width, 160 - 6);
  // A user who joined since the last opening is counted at the next one.
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(platform::kPopUpButtonWillPopUpNotification),
      QVariant::fromValue<QObject*>(panel->chatTargetSelector()));
  EXPECT_EQ(panel->selectUserView()->frame().size.height, 2 * 22.995);  // everybody and Ann
  arrive(meeting_test::user(30, QStringLiteral("Late")));
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(platform::kPopUpButtonWillPopUpNotification),
      QVariant::fromValue<QObject*>(panel->chatTargetSelector()));
  // Now everybody, Ann and Late, 68.985 in all. The second opening notification has to rebuild the
  // list before measuring it, or the menu would be one row short.
  EXPECT_NEAR(panel->selectUserView()->frame().size.height, 3 * 22.995, 1e-9);
}

TEST_F(ChatPanelTest, BecomingHostShowsTheSwitchOfTheCurrentMode) {
  panel->chatSelectUserWithTextLinkOrMenuCellWithUserID(7, QString());
  // The role is set before the notification goes out, so that a handler looking up the session
  // already finds the host.
  center()->getUserSessionByID(5)->userInfo()->role = 1;
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("broadcastManager:SetRoleOrganizer"),
      QVariantMap{{QStringLiteral("userID"), QStringLiteral("5")}, {QStringLiteral("newRoleOrganizer"), QStringLiteral("5")},
                  {QStringLiteral("oldRoleOrganizer"), QStringLiteral("0")}});
  EXPECT_FALSE(panel->checkPrivate()->isHidden());
  EXPECT_TRUE(panel->checkPublic()->isHidden());
  // Becoming host must not disturb the private chat in progress.
  EXPECT_EQ(panel->sendTargetID(), 7);
}

}  // namespace
