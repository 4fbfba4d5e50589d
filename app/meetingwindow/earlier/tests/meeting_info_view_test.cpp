// The meeting information view over the meeting state and coordinator: filled from the quick
// login's information on join, emptied on leave, and the invitation it copies.
#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <memory>

#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meetingwindow/earlier/qv_meeting_info_view.h"
#include "app/meeting/state/tests/meeting_fixture.h"

namespace meeting_test {
namespace {

using platform::Rect;

// Gives each test a fresh view on top of the meeting fixture, whose state has to exist before the
// view and outlast it.
class MeetingInfoViewTest : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    view.reset(platform::make<QVMeetingInfoView>(Rect(0, 0, 480, 90)));
  }
  void TearDown() override {
    // The view goes first, so that clearing the login information and the base teardown cannot
    // reach it.
    view.reset();
    center()->setLoginInfoDictionary({});
    MeetingTest::TearDown();
  }
  QString nameField() const { return view->inputName()->text(); }
  QString passwordField() const { return view->inputPassword()->text(); }
  std::unique_ptr<QVMeetingInfoView> view;
};

// y runs upwards: the first frame spans 18 to 90, the top 72 points of a view 90 high. After
// layout the name spans 38 to 80 and the password -2 to 30, leaving 8 points between them.
TEST_F(MeetingInfoViewTest, StartsEmptyWithItsFieldsAtTheTop) {
  EXPECT_EQ(nameField(), QString());
  EXPECT_EQ(passwordField(), QString());
  // Made over the top 72 points; placed by the first layout after a size change.
  EXPECT_EQ(view->inputName()->frame(), Rect(0, 18, 480, 72));
  // The size equals the one the view was made with, yet the call must still bring about the
  // layout.
  view->setFrameSize(platform::Size{480, 90});
  EXPECT_EQ(view->inputName()->frame(), Rect(0, 38, 480, 42));
  EXPECT_EQ(view->inputPassword()->frame(), Rect(0, -2, 480, 32));
  EXPECT_FALSE(view->inputName()->isEditable());
  EXPECT_TRUE(view->inputName()->isSelectable());
}

TEST_F(MeetingInfoViewTest, JoinFillsFromTheMeetingInformationAndLeaveEmpties) {
  struct Case {
    const char* name;
    QVariantMap info;
    QString field_name, field_password;
  };
  // The cases fix the choice of code: gPcode wins whenever its key is present, even when empty,
  // and pcode counts only when that key is absent. So an empty gPcode beside pcode 2222 shows
  // nothing rather than 2222.
  const Case cases[] = {
      {"guest code preferred",
       {{"confName", "周会"}, {"hostName", "甲"}, {"gPcode", "1111"}, {"pcode", "2222"}, {"hPcode", "9999"}},
       QStringLiteral("周会"), QStringLiteral("会议密码：1111")},
      {"plain code without a guest code", {{"confName", "周会"}, {"pcode", "2222"}}, QStringLiteral("周会"),
       QStringLiteral("会议密码：2222")},
      {"empty guest code: no label", {{"confName", "周会"}, {"gPcode", ""}, {"pcode", "2222"}}, QStringLiteral("周会"),
       QString()},
      {"no meeting information", {}, QString(), QString()},
  };
  // One view serves all the cases, so each must end emptied for the next to start clean.
  for (const Case& c : cases) {
    // Set before joining, since the join is what fills the fields.
    center()->setLoginInfoDictionary(c.info);
    joinAs(7);
    EXPECT_EQ(nameField(), c.field_name) << c.name;
    EXPECT_EQ(passwordField(), c.field_password) << c.name;
    EXPECT_FALSE(passwordField().contains(QStringLiteral("9999"))) << c.name;
    // A connect result changes nothing.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(QVNotif::broadcastManager_didReceiveBroadcastConnectResult_));
    EXPECT_EQ(nameField(), c.field_name) << c.name;

    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(QVNotif::broadcastManager_didSelfLeaveBroadcastFor_));
    EXPECT_EQ(nameField(), QString()) << c.name;
    EXPECT_EQ(passwordField(), QString()) << c.name;
    // QString compares null and empty as equal, so isNull is needed to tell them apart: after
    // leaving, name and host are null while the password is empty but not null.
    EXPECT_TRUE(view->strMeetingName().isNull()) << c.name;
    EXPECT_TRUE(view->strMeetingHost().isNull()) << c.name;
    EXPECT_EQ(view->strMeetingPassword(), QStringLiteral("")) << c.name;
    EXPECT_FALSE(view->strMeetingPassword().isNull()) << c.name;
  }
}

// A missing value keeps its label and line break, so the text has three lines whatever the
// dictionary holds.
TEST_F(MeetingInfoViewTest, InvitationHasThreeLinesEvenWithAValueMissing) {
  EXPECT_EQ(QVMeetingInfoView::invitationText({{"confName", "周会"}, {"gPcode", "1111"}, {"pcode", "2222"}}),
            QStringLiteral("会议主题:周会\n会议链接:\n会议密码:1111\n"));
  EXPECT_EQ(QVMeetingInfoView::invitationText({}), QStringLiteral("会议主题:\n会议链接:\n会议密码:\n"));

  center()->setLoginInfoDictionary(
      {{"confName", "周会"}, {"shortUrl", "https://s.example/ab"}, {"pcode", "2222"}, {"hPcode", "9999"}});
  // No join comes first: the login information alone is enough for the copied text. It uses pcode,
  // as gPcode is absent, and leaves hPcode out.
  view->shareMeetingInfoOnLongPressTap();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("会议主题:周会\n会议链接:https://s.example/ab\n会议密码:2222\n"));
  EXPECT_TRUE(journal.contains(QStringLiteral("banner 复制会议链接成功"))) << journal.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MeetingInfoViewTest, ObserversGoWithTheView) {
  // Counted while the view is alive, so the difference is exactly the view's own three observers;
  // adding one to the view means changing this number.
  const int before = platform::NotificationCenter::defaultCenter().observerCount();
  view.reset();
  EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(), before - 3);
  center()->setLoginInfoDictionary({{"confName", "周会"}});
  // An observer left behind would be called on the deleted view here.
  joinAs(7);  // reaches no deleted view
}

}  // namespace
}  // namespace meeting_test
