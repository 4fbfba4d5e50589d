// The host's dial-out column on the fake engine: only a host dials, the dialled number waits in
// callTelphoneJoinNumber until the attempt ends, and the answering line joins muted.
#include <gtest/gtest.h>

#include "app/telephony/qv_meeting_invite_call_view.h"
#include "app/telephony/tests/telephony_fixture.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/my_state_button.h"

namespace telephony_test {
namespace {

using platform::Rect;

// Dials out from the host's invite column and follows the number until the call ends. dial()
// builds a panel, enters the number and presses the button; the tests then move the fake clock,
// send a calling status or let a user arrive, and read the label, the button and the join list. A
// number is dialled as typed but waits in the join list under a reduced key, which is how an
// arriving user is matched to it. The centre and the fake engine carry over between table rows, so
// each row cleans up.
const QString kDialledNumber = QStringLiteral("010-12345678");
// The dialled number without its dash and leading zero: 010-12345678 becomes 01012345678 and then
// 1012345678. In this form it can equal a numeric user ID.
const QString kKey = QStringLiteral("1012345678");

class DialOut : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    arrive(user(kMe, QStringLiteral("我"), 1));  // the local user is host
    // Drops the calls made while the host arrived, so the tests see only what the panel causes.
    fake().clearCalls();
  }
  // The strip stands in for the title area where banners appear. It starts at y 244, right above
  // the panel, and its 56 units fill the 300-high window. Each call replaces the window and the
  // strip, so pointers from an earlier call must not be used.
  QVMeetingInviteCallView* make() {
    auto* view = platform::make<QVMeetingInviteCallView>(Rect(0, 0, 460, 244));
    strip = platform::make<QVBaseView>(Rect(0, 244, 460, 56));
    view->setTitleContainer(strip);
    window.reset(platform::make<platform::Window>(Rect(100, 100, 460, 300)));
    window->contentView()->addSubview(view);
    window->contentView()->addSubview(strip);
    window->makeKeyAndOrderFront();
    drain();
    return view;
  }
  QVMeetingInviteCallView* dial(const QString& number = kDialledNumber) {
    QVMeetingInviteCallView* view = make();
    view->textCallPhone()->setText(number);
    press(view);
    return view;
  }
  // Calls the handler directly, so it runs even while the button is disabled; the handler's own
  // checks decide the result.
  void press(QVMeetingInviteCallView* view) {
    view->callPhoneButtonDidPressed(QVariant::fromValue<QObject*>(view->buttonCallPhone()));
    drain();
  }
  QString label(QVMeetingInviteCallView* view) const { return view->labelCallState()->text(); }
  QVBaseView* strip = nullptr;
};

TEST_F(DialOut, LaysOutHeadingPromptFieldAndCentredButton) {
  QVMeetingInviteCallView* view = make();
  EXPECT_EQ(view->labelCallTitle()->text(), QStringLiteral("电话呼叫"));
  EXPECT_EQ(view->labelCallTitle()->frame(), Rect(30, 201, 400, 26));
  EXPECT_EQ(view->labelCallState()->frame(), Rect(30, 199, 400, 24));
  EXPECT_EQ(view->labelCallLabel()->frame(), Rect(30, 160, 400, 24));
  EXPECT_EQ(view->textCallPhone()->frame(), Rect(30, 126, 400, 26));
  // Centred: (460 - 168) / 2 = 146. The y axis points up, so the button at 45 lies below the field
  // at 126.
  EXPECT_EQ(view->buttonCallPhone()->frame(), Rect(146, 45, 168, 26));
  EXPECT_FALSE(view->buttonCallPhone()->isEnabled());
}

TEST_F(DialOut, AHostsCallWaitsInTheJoinListUntilItEnds) {
  struct Case {
    const char* name;
    std::function<void()> end;
    const char* shown;
  };
  const Case cases[] = {
      {"timed out", [this] { advance(60000, 500); }, "呼叫电话失败，请重试"},
      {"busy", [] {
         coordinator()->OnRoomPhoneCallingStatus(manager(), QStringLiteral("010-12345678"), 4, 5);
         drain();
       }, "参会人电话占线，请重试"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVMeetingInviteCallView* view = dial();
    EXPECT_EQ(sent({"RoomCallPhone"}), (std::vector<std::string>{"RoomCallPhone(010-12345678)"}));
    // The entry exists with the value "NO" while the call is pending, and is removed as soon as it
    // ends in either way.
    EXPECT_EQ(center()->callTelphoneJoinNumber().value(kKey), QStringLiteral("NO"));
    EXPECT_EQ(label(view), QStringLiteral("呼叫服务连接中，请稍后。。。"));
    // The countdown starts at once: the title shows 59 right after the press, before the clock has
    // moved.
    EXPECT_EQ(view->buttonCallPhone()->title(), QStringLiteral("(59)"));
    EXPECT_TRUE(sent({"RoomRename"}).empty());  // the host's own user data stays
    fake().clearCalls();
    c.end();
    EXPECT_EQ(label(view), QString::fromUtf8(c.shown));
    EXPECT_FALSE(center()->callTelphoneJoinNumber().contains(kKey));
    EXPECT_EQ(view->buttonCallPhone()->title(), QStringLiteral("呼叫"));
    EXPECT_TRUE(view->textCallPhone()->isEnabled());
    // Clears what the ending sent, so the next row again finds exactly one dial call.
    fake().clearCalls();
  }
}

TEST_F(DialOut, TheSixtiethSecondStopsTheDialling) {
  dial();
  fake().clearCalls();
  advance(60000, 500);
  // The cancel must carry the number as it was dialled, with the dash, and not the reduced key.
  EXPECT_EQ(sent({"RoomCancelCalling"}), (std::vector<std::string>{"RoomCancelCalling(010-12345678)"}));
}

TEST_F(DialOut, ARefusedCallLeavesNoEntry) {
  fake().answer(kCallPhone, 0);
  QVMeetingInviteCallView* view = dial();
  EXPECT_EQ(label(view), QStringLiteral("呼叫电话失败，请检查"));
  // A refused dial must leave no waiting number, or a later arrival could be taken for an answer
  // to this call.
  EXPECT_TRUE(center()->callTelphoneJoinNumber().isEmpty());
}

TEST_F(DialOut, TheAnsweringLineJoinsWithItsMicrophoneClosedAndThePanelStaysReady) {
  struct Case {
    const char* name;
    int64_t id;
    const char* userName;
  };
  // Either the user ID or the user name may identify the line. In the second row the ID 777 says
  // nothing, and the name 01012345678 matches once its leading zero is dropped.
  const Case cases[] = {
      {"by user ID", 1012345678, "座机"},
      {"by user name", 777, "01012345678"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVMeetingInviteCallView* view = dial();
    fake().clearCalls();
    engineKnows(c.id, c.userName, 8, 12);
    // The line arrives with its microphone open, so the close request checked below has something
    // to close.
    arrive(user(c.id, QString::fromUtf8(c.userName), 8, meeting_test::kHasMic | meeting_test::kMicOpen, 12));
    EXPECT_EQ(label(view), QStringLiteral("呼叫电话连接成功"));
    const std::vector<std::string> closes = sent({"RoomCloseUserAudio"});
    ASSERT_FALSE(closes.empty());
    // Only the first request is compared, since more than one may be sent for the same line.
    EXPECT_EQ(closes.front(), "RoomCloseUserAudio(" + std::to_string(c.id) + ")");
    EXPECT_EQ(view->textCallPhone()->text(), kDialledNumber);
    EXPECT_TRUE(view->textCallPhone()->isEnabled());
    EXPECT_TRUE(view->buttonCallPhone()->isEnabled());
    EXPECT_EQ(view->buttonCallPhone()->title(), QStringLiteral("呼叫"));
    EXPECT_FALSE(view->isTestCall());
    // The line has to leave before the next row, or dialling the same number would be refused as
    // already in the meeting. The join list is emptied for the same reason of a fresh start.
    coordinatorLeaves(c.id);
    center()->callTelphoneJoinNumber().clear();
  }
}

TEST_F(DialOut, RefusalsOfTheDialOut) {
  struct Case {
    const char* name;
    std::function<void()> set;
    const char* shown;
    const char* banner;
  };
  const Case cases[] = {
      {"not host", [this] { arrive(user(kMe, QStringLiteral("我"), 8)); },
       "您现在不是主持人，不能呼叫电话用户入会", nullptr},
      {"no service", [] { QVMeetingCenter::sharedInstance()->setMyPhoneServiceAvailable(false); },
       "电话呼叫服务未注册", "电话呼叫服务未注册"},
      {"already in the meeting", [this] {
         engineKnows(1012345678, "1012345678", 8, 12);
         arrive(user(1012345678, QStringLiteral("1012345678"), 8, 0, 12));
       }, "该电话号码已在会议中", nullptr},
      {"unreachable", [] { QVMeetingCenter::sharedInstance()->setIsMeetingReach(false); }, "",
       "本机网络连接已断开"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The obstacle is set before the panel exists, and the calls it causes are cleared, so the
    // expectations cover the dial attempt alone.
    c.set();
    fake().clearCalls();
    QVMeetingInviteCallView* view = dial();
    EXPECT_EQ(label(view), QString::fromUtf8(c.shown));
    // The refusals differ in where they show: two use only the label, the missing service uses
    // label and banner, and a lost connection uses only the banner and leaves the label empty.
    EXPECT_EQ(banners(strip), c.banner ? QStringList{QString::fromUtf8(c.banner)} : QStringList());
    EXPECT_TRUE(sent({"RoomCallPhone"}).empty());
    EXPECT_TRUE(center()->callTelphoneJoinNumber().isEmpty());
    arrive(user(kMe, QStringLiteral("我"), 1));
    center()->setMyPhoneServiceAvailable(true);
    center()->setIsMeetingReach(true);
    coordinatorLeaves(1012345678);
  }
}

// The leave notification arrives in the middle of a call, so the panel must drop the countdown
// title as well as the typed number.
TEST_F(DialOut, TheLocalUsersLeaveEmptiesTheFieldAndStopsTheCountdown) {
  QVMeetingInviteCallView* view = dial();
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("notification.clearmyself.broadcast.leave"));
  drain();
  EXPECT_EQ(view->textCallPhone()->text(), QString());
  EXPECT_FALSE(view->isTestCall());
  EXPECT_EQ(view->buttonCallPhone()->title(), QStringLiteral("呼叫"));
}

TEST_F(DialOut, AFreedPanelHearsNothingMore) {
  QVMeetingInviteCallView* view = dial();
  // Deleted while the call is pending and the countdown runs, the moment when the most callbacks
  // could still point at the panel.
  delete view;
  engineKnows(1012345678, "1012345678", 8, 12);
  arrive(user(1012345678, QStringLiteral("1012345678"), 8, 0, 12));  // would reach a freed panel
  coordinator()->OnRoomPhoneCallingStatus(manager(), kDialledNumber, 4, 5);
  drain();
  // Moves the clock two seconds on, so a countdown that outlived the panel would tick here. The
  // test has no value to compare; it passes by getting through these events.
  advance(2000, 500);
  SUCCEED();
}

}  // namespace
}  // namespace telephony_test
