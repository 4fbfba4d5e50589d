// The call-my-phone panel on the fake engine: number entry, the countdown, the call events, the
// joining line, numbers already in the meeting, refusals and the hang-up.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/meeting/state/qv_user_session.h"
#include "app/telephony/qv_meeting_call_phone_view.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/telephony/tests/telephony_fixture.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/golden.h"

namespace telephony_test {
namespace {

using platform::Rect;

const QString kNumber = QStringLiteral("13900000001");
constexpr int64_t kLine = 13900000001LL;

bool hangUpLook(MyStateButton* b) { return b->rectStroke() == platform::Color::colorWithDeviceBytes(195, 42, 50); }

class CallPhone : public DialogTest {
 protected:
  QVMeetingCallPhoneView* make() { return show(platform::make<QVMeetingCallPhoneView>(Rect(0, 0, 460, 215))); }
  void type(QVMeetingCallPhoneView* panel, const QString& text) { panel->textCallPhone()->setText(text); }
  void press(QVMeetingCallPhoneView* panel) {
    panel->callPhoneButtonDidPressed(QVariant::fromValue<QObject*>(panel->buttonCallPhone()));
    drain();
  }
  QString label(QVMeetingCallPhoneView* panel) const { return panel->labelCallState()->text(); }
  QString title(QVMeetingCallPhoneView* panel) const { return panel->buttonCallPhone()->title(); }
  // A dialling panel: the number typed, the call accepted.
  QVMeetingCallPhoneView* dialling() {
    QVMeetingCallPhoneView* panel = make();
    type(panel, kNumber);
    press(panel);
    fake().clearCalls();
    return panel;
  }
  void callEvent(const QString& number, int reason, int status) {
    coordinator()->OnRoomPhoneCallingStatus(manager(), number, reason, status);
    drain();
  }
  // The dialled telephone joins the meeting as a telephone participant.
  void lineJoins(int64_t id = kLine, const QString& data = QString()) {
    engineKnows(id, QString::number(id).toStdString(), 8, 12);
    arrive(user(id, QString::number(id), 8, 0, 12, data));
  }
};

TEST_F(CallPhone, TheFieldKeepsDigitsAndHyphensUpToThirtyAndTheButtonFollowsThePatterns) {
  struct Case {
    const char* typed;
    const char* kept;
    bool enabled;
  };
  const Case cases[] = {
      {"13900000001", "13900000001", true},
      {"139 0000a0001", "13900000001", true},
      {"010-12345678", "010-12345678", true},
      {"+8613900000001", "8613900000001", false},
      {"1234567890123456789012345678901234", "123456789012345678901234567890", false},
      {"１３９", "", false},
      {"", "", false},
  };
  QVMeetingCallPhoneView* panel = make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    type(panel, QString::fromUtf8(c.typed));
    EXPECT_EQ(panel->textCallPhone()->text(), QString::fromUtf8(c.kept));
    EXPECT_EQ(panel->buttonCallPhone()->isEnabled(), c.enabled);
    EXPECT_EQ(panel->status(), c.enabled ? qint64(CallPhoneStatusNumberValid) : 0);
    EXPECT_EQ(title(panel), QStringLiteral("呼叫"));
  }
  EXPECT_EQ(label(panel), QString());
  EXPECT_EQ(panel->viewTitleString(), QStringLiteral("呼叫我的电话"));
}

TEST_F(CallPhone, TheSavedNumberPrefillsTheFieldAtCreation) {
  platform::UserDefaults::standardUserDefaults().setObject(QStringLiteral("010-12345678"),
                                                           QStringLiteral("CallMyPhoneNumber"));
  QVMeetingCallPhoneView* panel = make();
  EXPECT_EQ(panel->textCallPhone()->text(), QStringLiteral("010-12345678"));
  EXPECT_TRUE(panel->buttonCallPhone()->isEnabled());
}

TEST_F(CallPhone, AnAcceptedCallCountsDownAndTheSixtiethSecondGivesUpAndStopsTheDialling) {
  QVMeetingCallPhoneView* panel = make();
  type(panel, QStringLiteral("139-0000-0001"));  // refused by every pattern
  EXPECT_FALSE(panel->buttonCallPhone()->isEnabled());
  type(panel, kNumber);
  press(panel);
  EXPECT_EQ(sent({"RoomCallPhone", "RoomRename"}),
            (std::vector<std::string>{"RoomCallPhone(13900000001)", "RoomRename(5, 我, 13900000001)"}));
  EXPECT_EQ(center()->myTelphoneNumber(), kNumber);
  EXPECT_EQ(label(panel), QStringLiteral("呼叫服务连接中，请稍后。。。"));
  EXPECT_EQ(panel->labelCallState()->textColor(), QVCallPhoneAttempt::normalLabelColor());
  EXPECT_EQ(title(panel), QStringLiteral("(59)"));
  EXPECT_FALSE(panel->buttonCallPhone()->isEnabled());
  EXPECT_FALSE(panel->textCallPhone()->isEnabled());
  EXPECT_EQ(panel->status() & CallPhoneStatusDialing, CallPhoneStatusDialing);
  advance(1000, 100);
  EXPECT_EQ(title(panel), QStringLiteral("(58)"));
  advance(58000, 250);
  EXPECT_EQ(title(panel), QStringLiteral("(0)"));
  fake().clearCalls();
  advance(1000, 100);
  EXPECT_EQ(label(panel), QStringLiteral("呼叫电话失败，请重试"));
  EXPECT_EQ(panel->labelCallState()->textColor(), QVCallPhoneAttempt::warningLabelColor());
  EXPECT_EQ(sent({"RoomCancelCalling", "RoomRename"}),
            (std::vector<std::string>{"RoomCancelCalling(13900000001)", "RoomRename(5, 我, )"}));
  EXPECT_EQ(title(panel), QStringLiteral("呼叫"));
  EXPECT_TRUE(panel->textCallPhone()->isEnabled());
  EXPECT_TRUE(panel->buttonCallPhone()->isEnabled());
  EXPECT_FALSE(panel->isTestCall());
  fake().clearCalls();
  advance(3000, 500);  // the countdown is gone: nothing more is sent
  EXPECT_TRUE(sent({"RoomCancelCalling", "RoomCallPhone"}).empty());
}

TEST_F(CallPhone, ARefusedCallSaysSoAndClearsTheUserData) {
  fake().answer(kCallPhone, 0);
  QVMeetingCallPhoneView* panel = make();
  type(panel, kNumber);
  press(panel);
  EXPECT_EQ(label(panel), QStringLiteral("呼叫电话失败，请检查"));
  EXPECT_EQ(sent({"RoomRename"}), (std::vector<std::string>{"RoomRename(5, 我, )"}));
  EXPECT_EQ(title(panel), QStringLiteral("呼叫"));
  EXPECT_TRUE(panel->buttonCallPhone()->isEnabled());
}

TEST_F(CallPhone, TheWaitEventOffersTheHangUpAndOtherNumbersChangeNothing) {
  QVMeetingCallPhoneView* panel = dialling();
  callEvent(QStringLiteral("13900000002"), 0, 3);
  callEvent(QStringLiteral("13900000002"), 4, 5);
  EXPECT_EQ(label(panel), QStringLiteral("呼叫服务连接中，请稍后。。。"));
  EXPECT_FALSE(panel->buttonCallPhone()->isEnabled());
  callEvent(QStringLiteral("013900000001"), 0, 3);  // the same value
  EXPECT_EQ(label(panel), QStringLiteral("电话连接中，请等待。。。"));
  EXPECT_TRUE(panel->buttonCallPhone()->isEnabled());
  EXPECT_TRUE(hangUpLook(panel->buttonCallPhone()));
  EXPECT_EQ(panel->status() & (CallPhoneStatusDialing | CallPhoneStatusRinging), CallPhoneStatusRinging);
  EXPECT_EQ(title(panel), QStringLiteral("(59)"));
  // A press now stops the dialling.
  press(panel);
  EXPECT_EQ(sent({"RoomCancelCalling"}), (std::vector<std::string>{"RoomCancelCalling(13900000001)"}));
  EXPECT_EQ(label(panel), QStringLiteral("呼叫电话挂断中，请稍后。。。"));
  EXPECT_FALSE(panel->buttonCallPhone()->isEnabled());
}

TEST_F(CallPhone, EveryEndOfTheAttemptShowsItsReasonAndRestoresTheCallButton) {
  struct Case {
    int reason;
    const char* shown;
  };
  const Case cases[] = {
      {0, "呼叫失败，请重试"},           {1, ""},
      {2, ""},                           {3, "电话未接通，请稍后重试"},
      {4, "参会人电话占线，请重试"},     {5, "呼叫失败(未知错误)，请重试"},
      {6, "呼叫失败(未知错误)，请重试"}, {7, "会议人数已满，请联系管理员"},
      {8, "会议室已锁定，请联系主持人"}, {9, "呼叫失败(9)，请重试"},
      {10, "呼叫失败(未知错误)，请重试"},
  };
  QVMeetingCallPhoneView* panel = make();
  type(panel, kNumber);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    press(panel);
    ASSERT_TRUE(panel->isTestCall());
    fake().clearCalls();
    callEvent(kNumber, c.reason, 5);
    EXPECT_EQ(label(panel), QString::fromUtf8(c.shown));
    EXPECT_EQ(sent({"RoomRename"}), (std::vector<std::string>{"RoomRename(5, 我, )"}));
    EXPECT_EQ(title(panel), QStringLiteral("呼叫"));
    EXPECT_EQ(panel->status(), CallPhoneStatusNumberValid);
    EXPECT_FALSE(panel->isTestCall());
    EXPECT_TRUE(panel->buttonCallPhone()->isEnabled());
  }
}

TEST_F(CallPhone, TheAnsweringLineBecomesOursAndThePanelClosesAfterTwoSecondsSavingTheNumber) {
  QVMeetingCallPhoneView* panel = dialling();
  callEvent(kNumber, 0, 3);
  lineJoins();
  EXPECT_TRUE(center()->myTelphoneIsActivate());
  EXPECT_EQ(center()->myTelphoneID(), kLine);
  EXPECT_EQ(label(panel), QStringLiteral("呼叫电话连接成功"));
  EXPECT_EQ(title(panel), QStringLiteral("挂断"));
  EXPECT_TRUE(panel->buttonCallPhone()->isEnabled());
  EXPECT_TRUE(hangUpLook(panel->buttonCallPhone()));
  EXPECT_FALSE(panel->textCallPhone()->isEnabled());
  EXPECT_FALSE(panel->isTestCall());
  // A late status event of the joined line changes nothing.
  callEvent(kNumber, 4, 5);
  EXPECT_EQ(label(panel), QStringLiteral("呼叫电话连接成功"));
  advance(1900, 100);
  EXPECT_TRUE(window->isVisible());
  advance(200, 100);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("CallMyPhoneNumber")), kNumber);
}

TEST_F(CallPhone, TheCountdownFindsALineThatJoinedWithoutItsEvent) {
  QVMeetingCallPhoneView* panel = dialling();
  center()->setMyTelphoneNumber(QStringLiteral("13900000009"));  // so the state does not link it
  lineJoins();
  center()->setMyTelphoneNumber(kNumber);
  ASSERT_TRUE(panel->isTestCall());
  advance(1000, 100);
  EXPECT_FALSE(panel->isTestCall());
  EXPECT_EQ(panel->testCount(), 0);
  EXPECT_FALSE(panel->textCallPhone()->isEnabled());
}

TEST_F(CallPhone, ANumberAlreadyInTheMeetingIsAdoptedOrNamesItsOwner) {
  struct Case {
    const char* name;
    int64_t owner;
    const char* ownerName;
    const char* shown;
    bool adopted;
  };
  const Case cases[] = {
      // "该电话号码已在会议中", then the adopted line connects.
      {"owned by nobody", 0, "", "呼叫电话连接成功", true},
      {"owned by us", kMe, "", "呼叫电话连接成功", true},
      {"another's, 12 characters", 7, "一二三四五六七八九十十一", "该电话号码已被一二三四五六七八九十...使用", false},
      {"another's, 10 characters", 7, "一二三四五六七八九十", "该电话号码已被一二三四五六七八九十使用", false},
      {"a pair at the cut", 7, "一二三四五六七八九\xf0\x9f\x98\x80末", "该电话号码已被一二三四五六七八九...使用", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    center()->setMyTelphoneNumber(QString());
    if (c.owner == 7) {
      engineKnows(7, c.ownerName, 8, 0, "13900000001");
      arrive(user(7, QString::fromUtf8(c.ownerName), 8, 0, 0, kNumber));
    } else if (c.owner == kMe) {
      arrive(user(kMe, QStringLiteral("我"), 8, 0, 0, kNumber));
    }
    lineJoins();
    ASSERT_FALSE(center()->myTelphoneIsActivate());
    fake().clearCalls();
    QVMeetingCallPhoneView* panel = make();
    type(panel, kNumber);
    press(panel);
    EXPECT_EQ(label(panel), QString::fromUtf8(c.shown));
    EXPECT_TRUE(sent({"RoomCallPhone"}).empty());
    EXPECT_EQ(center()->myTelphoneIsActivate(), c.adopted);
    if (c.adopted) {
      EXPECT_EQ(center()->myTelphoneID(), kLine);
      EXPECT_EQ(sent({"RoomRename"}).front(), "RoomRename(5, 我, 13900000001)");
    }
    coordinator()->didLoseOtherUser(manager(), kLine);
    coordinator()->didLoseOtherUser(manager(), 7);
    drain();
    center()->setMyTelphoneIsActivate(false);
    center()->setMyTelphoneID(0);
    arrive(user(kMe, QStringLiteral("我"), 8));
  }
}

TEST_F(CallPhone, RefusalsBeforeAnythingIsDialled) {
  struct Case {
    const char* name;
    std::function<void(DialogTest&)> set;
    const char* banner;
    const char* label;
  };
  const Case cases[] = {
      {"unreachable", [](DialogTest&) { QVMeetingCenter::sharedInstance()->setIsMeetingReach(false); },
       "本机网络连接已断开", ""},
      {"no user ID", [](DialogTest&) { QVMeetingCenter::sharedInstance()->setMyUserID(0); },
       "用户标识不能为空，请先确认用户是否已经入会", ""},
      {"no service", [](DialogTest&) { QVMeetingCenter::sharedInstance()->setMyPhoneServiceAvailable(false); },
       "电话呼叫服务未注册", ""},
      {"no host", [](DialogTest& t) { t.coordinatorLeaves(kHost); }, nullptr, "主持人不在会中，不能将语音切换为电话"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVMeetingCallPhoneView* panel = make();
    type(panel, kNumber);
    c.set(*this);
    press(panel);
    EXPECT_EQ(banners(panel->titleContainer()), c.banner ? QStringList{QString::fromUtf8(c.banner)} : QStringList());
    EXPECT_EQ(label(panel), QString::fromUtf8(c.label));
    EXPECT_TRUE(sent({"RoomCallPhone", "RoomRename"}).empty());
    EXPECT_FALSE(panel->isTestCall());
    center()->setIsMeetingReach(true);
    center()->setMyUserID(kMe);
    center()->setMyPhoneServiceAvailable(true);
    arrive(user(kHost, QStringLiteral("主持人"), 1));
  }
}

TEST_F(CallPhone, HangingUpTheLineClosesThePanelOnlyWhenTheEngineTakesTheEject) {
  for (const bool taken : {true, false}) {
    SCOPED_TRACE(taken);
    QVMeetingCallPhoneView* panel = dialling();
    lineJoins();
    advance(2100, 100);  // the connected panel closes itself
    ASSERT_FALSE(window->isVisible());
    window->makeKeyAndOrderFront();
    fake().answer(kEject, taken ? 1 : 0);
    fake().clearCalls();
    press(panel);
    EXPECT_EQ(sent({"RoomEjectUser"}), (std::vector<std::string>{"RoomEjectUser(13900000001, 0)"}));
    EXPECT_EQ(label(panel), taken ? QStringLiteral("呼叫电话断开中，请稍后。。。") : QStringLiteral("挂断电话失败，请检查"));
    advance(1600, 100);
    EXPECT_EQ(window->isVisible(), !taken);
    coordinator()->didLoseOtherUser(manager(), kLine);
    drain();
    EXPECT_FALSE(center()->myTelphoneIsActivate());
    EXPECT_EQ(title(panel), QStringLiteral("呼叫"));
    EXPECT_TRUE(panel->textCallPhone()->isEnabled());
  }
}

TEST_F(CallPhone, ReturnAndEscapeDoNothing) {
  QVMeetingCallPhoneView* panel = make();
  type(panel, kNumber);
  ASSERT_TRUE(window->makeFirstResponder(panel));
  QTest::keyClick(window.get(), Qt::Key_Return);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  drain();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(sent({"RoomCallPhone"}).empty());
}

TEST_F(CallPhone, TheLocalUsersLeaveResetsTheCountdownAndTheLine) {
  QVMeetingCallPhoneView* panel = dialling();
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("notification.clearmyself.broadcast.leave"));
  drain();
  EXPECT_FALSE(panel->isTestCall());
  EXPECT_EQ(center()->myTelphoneNumber(), QString());
  EXPECT_FALSE(center()->myPhoneServiceAvailable());
  EXPECT_TRUE(panel->textCallPhone()->isEnabled());
  EXPECT_FALSE(window->isVisible());
  fake().clearCalls();
  advance(61000, 1000);  // no countdown left to give up
  EXPECT_TRUE(sent({"RoomCancelCalling", "RoomRename"}).empty());
}

TEST_F(CallPhone, IdleCountingDownAndActiveLookAsDrawn) {
  QVMeetingCallPhoneView* panel = make();
  type(panel, kNumber);
  expectMatchesGolden(views_fixtures::render(panel), "call_phone_idle");
  press(panel);
  callEvent(kNumber, 0, 3);
  advance(3000, 500);
  expectMatchesGolden(views_fixtures::render(panel), "call_phone_counting");
  lineJoins();
  expectMatchesGolden(views_fixtures::render(panel), "call_phone_active");
}

}  // namespace
}  // namespace telephony_test
