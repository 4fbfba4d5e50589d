// The meeting information column and the invite panel: the copied invitation and its fallbacks,
// the short address arriving later, the opening's refresh, and the host and attendee layouts.
#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include "app/telephony/qv_invite_user_view_controller.h"
#include "app/telephony/qv_meeting_invite_user_view.h"
#include "app/telephony/tests/telephony_fixture.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/golden.h"

namespace telephony_test {
namespace {

using platform::Rect;

// Each test gets a joined meeting with the meeting details held twice: in the login information
// dictionary and in the centre's own fields. A test can then change one copy and see which of them
// the code reads. The panel is the content of the fixture's window, and the controller belongs to
// this class.
class InvitePanel : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The two password keys hold different values, so 999 in a result shows that "pcode" was used
    // and 246810 that "gPcode" was.
    center()->setLoginInfoDictionary({{"confName", "周会"},
                                      {"gPcode", "246810"},
                                      {"pcode", "999"},
                                      {"shortUrl", "https://k.example/s/ab"},
                                      {"joinWebUrl", "https://k.example/join/42"}});
    center()->setMeetingName(QStringLiteral("周会"));
    center()->setMeetingGPcode(QStringLiteral("246810"));
    center()->setMeetingShortUrl(QStringLiteral("https://k.example/s/ab"));
    center()->setMeetingJoinWebUrl(QStringLiteral("https://k.example/join/42"));
  }
  // The default size equals the invite window's default rectangle. Calling this again replaces
  // window, panel and controller, so views fetched from the earlier panel must be fetched anew.
  QVMeetingInviteUserView* make(double width = 922) {
    panel = show(platform::make<QVMeetingInviteUserView>(Rect(0, 0, width, 300)));
    controller = std::make_unique<QVInviteUserViewController>();
    controller->setView(panel);
    return panel;
  }
  void TearDown() override {
    // The controller goes first, while the window and the meeting state still exist; the base
    // class then takes those down. Left to the member's destructor, it would outlive both.
    controller.reset();
    DialogTest::TearDown();
  }
  QVMeetingInviteUserView* panel = nullptr;
  std::unique_ptr<QVInviteUserViewController> controller;
};

// The two fallbacks differ. A "gPcode" that is present wins even when empty, so "pcode" serves
// only when the key is missing; an empty "shortUrl" does give way to "joinWebUrl". Missing values
// leave their label in place with nothing after it.
TEST(InvitationText, CarriesNamePasswordAndAddressWithTheirFallbacks) {
  struct Case {
    const char* name;
    QVariantMap info;
    const char* text;
  };
  const Case cases[] = {
      {"all there", {{"confName", "周会"}, {"gPcode", "1"}, {"pcode", "2"}, {"shortUrl", "s"}, {"joinWebUrl", "j"}},
       "会议名称:周会\n会议密码:1\n会议地址:s\n"},
      {"no gPcode", {{"confName", "周会"}, {"pcode", "2"}, {"joinWebUrl", "j"}}, "会议名称:周会\n会议密码:2\n会议地址:j\n"},
      {"empty gPcode wins", {{"confName", "周会"}, {"gPcode", ""}, {"pcode", "2"}, {"shortUrl", "s"}},
       "会议名称:周会\n会议密码:\n会议地址:s\n"},
      {"empty shortUrl", {{"confName", "周会"}, {"gPcode", "1"}, {"shortUrl", ""}, {"joinWebUrl", "j"}},
       "会议名称:周会\n会议密码:1\n会议地址:j\n"},
      {"nothing at all", {}, "会议名称:\n会议密码:\n会议地址:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The comparison is exact, so the line break after the address is part of the expected text.
    EXPECT_EQ(QVMeetingInviteInfoView::invitationText(c.info).toUtf8(), QByteArray(c.text));
  }
}

TEST_F(InvitePanel, TheCopyPutsTheInvitationOnTheClipboardAndSaysSo) {
  make();
  QVMeetingInviteInfoView* info = panel->meetingNameInfo();
  center()->loginInfoDictionary().remove(QStringLiteral("gPcode"));  // read afresh: "pcode" now
  info->buttonCopyString()->performClick();
  drain();
  // The centre's own password field still holds 246810 here, so 999 shows that the copy is built
  // from the dictionary at the click.
  EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard).toUtf8(),
            QByteArray("会议名称:周会\n会议密码:999\n会议地址:https://k.example/s/ab\n"));
  // Comparing the whole list also proves that there is exactly one banner and that it sits
  // directly on the panel's title container.
  EXPECT_EQ(banners(panel->titleContainer()), QStringList{QStringLiteral("复制会议链接成功")});
}

TEST_F(InvitePanel, EachOpeningRefreshesTheFieldsAndALaterShortAddressReplacesOnlyTheAddress) {
  // With the centre's field emptied, the short address is left only in the dictionary.
  center()->setMeetingShortUrl(QString());
  make();
  controller->resetMeetingInviteInfoViewStrings();
  QVMeetingInviteInfoView* info = panel->meetingNameInfo();
  // The login information's short address is adopted without a request.
  EXPECT_EQ(center()->meetingShortUrl(), QStringLiteral("https://k.example/s/ab"));
  EXPECT_EQ(info->textMeetingName()->text(), QStringLiteral("周会"));
  EXPECT_EQ(info->textMeetingPassword()->text(), QStringLiteral("246810"));
  EXPECT_EQ(info->textMeetingJoinUrl()->text(), QStringLiteral("https://k.example/s/ab"));

  // Both sources of the short address are now empty, so the refresh has to show the join address.
  center()->setMeetingShortUrl(QString());
  center()->loginInfoDictionary().remove(QStringLiteral("shortUrl"));
  controller->resetMeetingInviteInfoViewStrings();
  EXPECT_EQ(info->textMeetingJoinUrl()->text(), QStringLiteral("https://k.example/join/42"));
  // The field is checked straight after the post, without draining, so the controller must update
  // it while the notification is being delivered.
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("broadcastManager:upgradedMeetingShortUrl:"), QVariantMap{{"shortUrl", "https://k.example/s/cd"}});
  EXPECT_EQ(info->textMeetingJoinUrl()->text(), QStringLiteral("https://k.example/s/cd"));
  EXPECT_EQ(info->textMeetingName()->text(), QStringLiteral("周会"));
  // A notification without an address clears the field; it does not bring the join address back.
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("broadcastManager:upgradedMeetingShortUrl:"), QVariantMap{});
  EXPECT_EQ(info->textMeetingJoinUrl()->text(), QString());
}

TEST_F(InvitePanel, AHostSeesTwoColumnsAndAnAttendeeTheInformationCentred) {
  struct Case {
    const char* name;
    double width;
    bool host;
    double infoX;
  };
  // For a host the call column takes 0 to 460 and the line one point, so the information starts at
  // 461 at either width. For an attendee it is centred: (922 - 460) / 2 = 231 and (1000 - 460) / 2
  // = 270.
  const Case cases[] = {
      {"host", 922, true, 461},
      {"attendee", 922, false, 231},
      {"host, wider", 1000, true, 461},
      {"attendee, wider", 1000, false, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.width);
    panel->setIsMyUserRoleOrganizer(c.host);
    EXPECT_EQ(panel->meetingNameInfo()->frame(), Rect(c.infoX, 0, 460, 244));
    EXPECT_EQ(panel->meetingUserCall()->isHidden(), !c.host);
    EXPECT_EQ(panel->separatorLine()->isHidden(), !c.host);
    if (c.host) {
      EXPECT_EQ(panel->meetingUserCall()->frame(), Rect(0, 0, 460, 244));
      EXPECT_EQ(panel->separatorLine()->frame(), Rect(460, 39, 1, 184));
    }
    // Both columns share the panel's title container whatever the role.
    EXPECT_EQ(panel->meetingUserCall()->titleContainer(), panel->titleContainer());
    EXPECT_EQ(panel->meetingNameInfo()->titleContainer(), panel->titleContainer());
  }
}

TEST_F(InvitePanel, ReturnDoesNothingAndEscapeCloses) {
  make();
  // Key events go to the first responder. Without this the Return check could pass merely because
  // the panel never got the key, hence the assertion.
  ASSERT_TRUE(window->makeFirstResponder(panel));
  QTest::keyClick(window.get(), Qt::Key_Return);
  drain();
  EXPECT_TRUE(window->isVisible());
  QTest::keyClick(window.get(), Qt::Key_Escape);
  drain();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(InvitePanel, AsHostAndAsAttendeeLookAsDrawn) {
  make();
  // The fields are filled before drawing, so both images show the fixture's meeting. The same
  // panel is drawn twice, which also covers the switch from host to attendee.
  controller->resetMeetingInviteInfoViewStrings();
  panel->setIsMyUserRoleOrganizer(true);
  expectMatchesGolden(views_fixtures::render(panel), "invite_host");
  panel->setIsMyUserRoleOrganizer(false);
  expectMatchesGolden(views_fixtures::render(panel), "invite_attendee");
}

}  // namespace
}  // namespace telephony_test
