// The claim-host and rename dialogs: their checks in order, the prefill rules, the field filters,
// and what a grant or a rename the engine refuses leaves behind.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/platform/services/credential_store.h"
#include "app/telephony/qv_meeting_room_host_view.h"
#include "app/telephony/qv_meeting_set_name_view.h"
#include "app/telephony/tests/telephony_fixture.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/golden.h"

namespace telephony_test {
namespace {

using platform::Rect;

// Drives the claim-host and rename panels against a fake engine and checks what a confirm sends,
// stores and shows. A test opens a panel with make(), sets the field or the shared meeting state,
// confirms, and then reads the recorded engine calls, the banners in the title container and the
// window's visibility. The passes of a table loop share the meeting centre, the credentials and
// the fake engine, so a pass must undo or overwrite what the one before it changed. The rename
// fixture builds on the claim-host one and reuses its confirm step.
class ClaimHost : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    center()->loginInfoDictionary().insert(QStringLiteral("hPcode"), QStringLiteral("8642"));
  }
  QVMeetingRoomHostView* make() { return show(platform::make<QVMeetingRoomHostView>(Rect(0, 0, 460, 215))); }
  // Calls the confirm handler directly, with the panel's own button as the sender it expects in a
  // QVariant. The drain lets work queued by the handler finish before the caller checks results.
  void confirm(QVMeetingBaseView* panel) {
    panel->enterButtonDidPressed(QVariant::fromValue<QObject*>(panel->enterButton()));
    drain();
  }
  // An empty optional means that nothing was stored, which is not the same as a stored empty
  // password.
  std::optional<QString> stored() { return credentials->secret(QStringLiteral("cache.user.hostPassword")); }
};

TEST_F(ClaimHost, EachFailedCheckSaysWhyAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void()> set;
    const char* typed;
    const char* warning;  // null: nothing at all
  };
  // Where a row breaks two conditions, its warning shows which check runs first. With no
  // connection and an empty field the connection is reported; with no host code, the typed "1"
  // gives the host-code message and not the wrong-password one. The user-ID row types the right
  // password, so only the missing ID can stop it.
  const Case cases[] = {
      {"already host", [this] { arrive(user(kMe, QStringLiteral("我"), 1)); }, "8642", nullptr},
      {"unreachable, empty field", [] { QVMeetingCenter::sharedInstance()->setIsMeetingReach(false); }, "",
       "本机网络连接已断开"},
      {"empty field", [] {}, "", "主持人密码不能为空，请先输入主持人密码"},
      {"no user ID", [] { QVMeetingCenter::sharedInstance()->setMyUserID(0); }, "8642",
       "用户标识不能为空，请先确认用户是否已经入会"},
      {"no host code", [] { QVMeetingCenter::sharedInstance()->loginInfoDictionary().remove(QStringLiteral("hPcode")); },
       "1", "主持人密码获取错误，请重新入会并再次偿试"},
      {"wrong password", [] {}, "8643", "主持人密码输入错误，请重新输入主持人密码"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVMeetingRoomHostView* panel = make();
    // The state changes after the panel is open, so the checks must read the meeting centre when
    // the user confirms, not when the panel is built.
    c.set();
    panel->hostPassword()->setText(QString::fromUtf8(c.typed));
    confirm(panel);
    EXPECT_EQ(banners(panel->titleContainer()), c.warning ? QStringList{QString::fromUtf8(c.warning)} : QStringList());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(panel->hostPassword()->text(), QString::fromUtf8(c.typed));
    // Neither engine call may go out and the password may not be stored, so all the checks have to
    // come before the first side effect.
    EXPECT_TRUE(sent({"RoomGrantHost", "RoomSetData"}).empty());
    EXPECT_FALSE(stored());
    // Puts back all that a row can change: role 8 takes the host role (1) away again, and the
    // connection, user ID and host code return. Without this the next row would stop at an earlier
    // check than the one it names.
    arrive(user(kMe, QStringLiteral("我"), 8));
    center()->setIsMeetingReach(true);
    center()->setMyUserID(kMe);
    center()->loginInfoDictionary().insert(QStringLiteral("hPcode"), QStringLiteral("8642"));
  }
}

// A matching password is stored before the engine's answer counts, so it stays stored after a
// refusal. The refused pass runs first; in the other order the stored value could be left over
// from the granted pass.
TEST_F(ClaimHost, TheRightPasswordIsStoredAndTheRoomHearsOnlyOfAGrantedRole) {
  for (const bool granted : {false, true}) {
    SCOPED_TRACE(granted);
    fake().answer(kGrantHost, granted ? 1 : 0);
    fake().clearCalls();
    QVMeetingRoomHostView* panel = make();
    panel->hostPassword()->setText(QStringLiteral("8642"));
    confirm(panel);
    EXPECT_EQ(stored(), std::optional<QString>(QStringLiteral("8642")));
    EXPECT_EQ(sent({"RoomGrantHost"}), (std::vector<std::string>{"RoomGrantHost(5)"}));
    // The room data that announces the new host goes out only after a grant. A refusal sends none,
    // keeps the window open and shows one banner, so the user can try again.
    EXPECT_EQ(sent({"RoomSetData"}),
              granted ? std::vector<std::string>{"RoomSetData(room.transfer.host, 5)"} : std::vector<std::string>{});
    EXPECT_EQ(window->isVisible(), !granted);
    EXPECT_EQ(banners(panel->titleContainer()),
              granted ? QStringList() : QStringList{QStringLiteral("获取主持人身份失败，请稍后重试")});
  }
}

TEST_F(ClaimHost, PrefillTakesTheStoredPasswordAndTheLoginOneOnlyOutsideALaunchedMeeting) {
  struct Case {
    const char* name;
    int64_t launcher;
    const char* login;
    const char* storedHost;
    const char* shown;
  };
  // A password is offered only if it equals the host code 8642, so "1" and "2" leave the field
  // empty. The launcher bits 0x02, 0x04, 0x20 and 0x40 each rule out the login password, while
  // 0x01 alone does not. The stored host password is still offered with 0x04 set.
  const Case cases[] = {
      {"login password, plain start", 0, "8642", nullptr, "8642"},
      {"stored host password", 0, nullptr, "8642", "8642"},
      {"neither matches", 0, "1", "2", ""},
      {"login password, launched (0x02)", 0x02, "8642", nullptr, ""},
      {"login password, joined (0x04)", 0x04, "8642", nullptr, ""},
      {"login password, reserved (0x20)", 0x20, "8642", nullptr, ""},
      {"login password, left (0x40)", 0x40, "8642", nullptr, ""},
      {"stored host password, joined", 0x04, nullptr, "8642", "8642"},
      {"the URL-scheme bit alone (0x01)", 0x01, "8642", nullptr, "8642"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    coordinator()->setLauncherState(c.launcher);
    // Both secrets are removed first, so a null in the row means absent and not left over from the
    // row before.
    credentials->removeSecret(QStringLiteral("loginPassword"));
    credentials->removeSecret(QStringLiteral("cache.user.hostPassword"));
    if (c.login) credentials->setSecret(QStringLiteral("loginPassword"), QString::fromUtf8(c.login));
    if (c.storedHost) credentials->setSecret(QStringLiteral("cache.user.hostPassword"), QString::fromUtf8(c.storedHost));
    // The panel is made last because the prefill is read as it opens; launcher state and secrets
    // must be in place by then.
    QVMeetingRoomHostView* panel = make();
    EXPECT_EQ(panel->hostPassword()->text(), QString::fromUtf8(c.shown));
    EXPECT_TRUE(panel->hostPassword()->isSecure());
  }
  // No host code: no prefill.
  center()->loginInfoDictionary().remove(QStringLiteral("hPcode"));
  // The last row left a matching login password behind. With the launcher state cleared too, the
  // missing host code is the only reason left for an empty field.
  coordinator()->setLauncherState(0);
  EXPECT_EQ(make()->hostPassword()->text(), QString());
}

TEST_F(ClaimHost, TheFieldKeepsAtMostFifteenAsciiDigits) {
  struct Case {
    const char* typed;
    const char* kept;
  };
  // Letters are dropped and the rest is cut to the first fifteen digits. The full-width digits
  // count as digits in Unicode, so the filter has to test for ASCII 0 to 9: of the three
  // characters typed, only the last stays.
  const Case cases[] = {
      {"12a34", "1234"},
      {"12345678901234567890", "123456789012345"},
      {"１２3", "3"},
      {"1234567890123456", "123456789012345"},
  };
  QVMeetingRoomHostView* panel = make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Text set from code passes through the same filter as typed text, and the same panel serves
    // all rows because each call replaces the content.
    panel->hostPassword()->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(panel->hostPassword()->text(), QString::fromUtf8(c.kept));
  }
  EXPECT_TRUE(QVMeetingRoomHostView::stringIsNumber(QStringLiteral("0123")));
  EXPECT_FALSE(QVMeetingRoomHostView::stringIsNumber(QStringLiteral("01a3")));
  // An empty string is not a number, so a plain loop that finds no bad character would give the
  // wrong answer here.
  EXPECT_FALSE(QVMeetingRoomHostView::stringIsNumber(QString()));
}

// Typed as a user does, in the field being edited: Return and keypad Enter confirm, Escape
// cancels, as on the panel itself.
TEST_F(ClaimHost, ReturnAndEscapeTypedInTheFieldActAsOnThePanel) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool grants;
  };
  const Case cases[] = {
      {"Return", Qt::Key_Return, Qt::NoModifier, true},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake().clearCalls();
    QVMeetingRoomHostView* panel = make();
    // A marker value: confirming must leave the 7 alone, while Escape has to overwrite it with 0.
    panel->setReturnCode(7);
    // The click opens the editor that the key events go to; the assertion stops the test before a
    // null editor is used.
    panel->hostPassword()->mouseDown(nullptr);
    ASSERT_NE(panel->hostPassword()->currentEditor(), nullptr);
    // After the Return pass the password is stored, so the next panel opens with 8642 already in
    // the field. Typing has to replace that text, since 86428642 would not match.
    QTest::keyClicks(panel->hostPassword()->currentEditor()->lineEdit(), QStringLiteral("8642"));
    QTest::keyClick(panel->hostPassword()->currentEditor()->lineEdit(), c.key, c.modifiers);
    drain();
    EXPECT_EQ(sent({"RoomGrantHost"}), c.grants ? std::vector<std::string>{"RoomGrantHost(5)"} : std::vector<std::string>{});
    EXPECT_EQ(panel->returnCode(), c.grants ? 7 : 0);
    EXPECT_FALSE(window->isVisible());
  }
}

TEST_F(ClaimHost, LooksAsDrawn) {
  expectMatchesGolden(views_fixtures::render(make()), "claim_host");
}

// Inherits confirm(), which works on the base view, while its own make() hides the claim-host one,
// so tests in this fixture open the rename panel.
class Rename : public ClaimHost {
 protected:
  QVMeetingSetNameView* make() { return show(platform::make<QVMeetingSetNameView>(Rect(0, 0, 460, 215))); }
};

TEST_F(Rename, TheFieldStartsWithTheSessionNameAndCutsAtThirtyUnitsBeforeAPair) {
  QVMeetingSetNameView* panel = make();
  EXPECT_EQ(panel->userName()->text(), QStringLiteral("我"));
  struct Case {
    const char* name;
    QString typed;
    QString kept;
  };
  // The limit is thirty UTF-16 units, and the character in pair takes two. After 29 letters it
  // would fill units 30 and 31, so a plain cut would leave half a pair; the whole character goes
  // and 29 units stay. After 28 letters it ends exactly at 30, so only the "e" is lost.
  const QString twentyNine(29, QLatin1Char('a'));
  const QString pair = QString::fromUtf8("\xf0\x9f\x98\x80");
  const Case cases[] = {
      {"thirty", QString(30, QLatin1Char('b')), QString(30, QLatin1Char('b'))},
      {"fifty", QString(50, QLatin1Char('c')), QString(30, QLatin1Char('c'))},
      {"a pair across the cut", twentyNine + pair, twentyNine},
      {"a pair before the cut", QString(28, QLatin1Char('d')) + pair + QStringLiteral("e"),
       QString(28, QLatin1Char('d')) + pair},
      {"blanks", QStringLiteral("  "), QStringLiteral("  ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString cut_message = QString::fromUtf8(QVMeetingSetNameView::kNameCutMessage);
    // The rows share one panel and its earlier banners may still be there, so the test compares
    // counts before and after instead of expecting an exact list.
    const qsizetype before = banners(panel->titleContainer()).count(cut_message);
    panel->userName()->setText(c.typed);
    EXPECT_EQ(panel->userName()->text(), c.kept);
    // A cut says so at the field.
    EXPECT_EQ(banners(panel->titleContainer()).count(cut_message) - before, c.kept != c.typed ? 1 : 0);
  }
}

// Typed as a user does: Return in the field confirms once, as the confirm button would.
TEST_F(Rename, ReturnTypedInTheFieldConfirms) {
  QVMeetingSetNameView* panel = make();
  fake().clearCalls();
  // Clears the session name first, so that "Ann" is the whole text whatever the editor selects
  // when it opens.
  panel->userName()->setText(QString());
  panel->userName()->mouseDown(nullptr);
  ASSERT_NE(panel->userName()->currentEditor(), nullptr);
  QTest::keyClicks(panel->userName()->currentEditor()->lineEdit(), QStringLiteral("Ann"));
  QTest::keyClick(panel->userName()->currentEditor()->lineEdit(), Qt::Key_Return);
  // The list must match exactly, so a Return handled by both the field and the panel would fail
  // here with two calls. The last argument is empty because no phone line is linked.
  EXPECT_EQ(sent({"RoomRename"}), (std::vector<std::string>{"RoomRename(5, Ann, )"}));
  EXPECT_FALSE(window->isVisible());
}

// The typed text must not reach the engine when editing ends through Escape, even though the
// field's content differs from the session name.
TEST_F(Rename, EscapeTypedInTheFieldOnlyCloses) {
  QVMeetingSetNameView* panel = make();
  fake().clearCalls();
  panel->userName()->mouseDown(nullptr);
  ASSERT_NE(panel->userName()->currentEditor(), nullptr);
  QTest::keyClicks(panel->userName()->currentEditor()->lineEdit(), QStringLiteral("Ann"));
  QTest::keyClick(panel->userName()->currentEditor()->lineEdit(), Qt::Key_Escape);
  EXPECT_TRUE(sent({"RoomRename"}).empty());
  EXPECT_FALSE(window->isVisible());
}

TEST_F(Rename, ChecksComeInOrderAndOnlyATakenRenameIsStored) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  // A known old name is stored up front, so each row can show that a failed rename left it
  // unchanged.
  defaults.setObject(QStringLiteral("旧名"), QStringLiteral("loginUserName"));
  struct Case {
    const char* name;
    std::function<void()> set;
    const char* typed;
    const char* warning;
  };
  const Case cases[] = {
      {"unreachable, empty", [] { QVMeetingCenter::sharedInstance()->setIsMeetingReach(false); }, "", "本机网络连接已断开"},
      {"empty", [] {}, "", "用户昵称不能为空，请先输入用户昵称"},
      {"no user ID", [] { QVMeetingCenter::sharedInstance()->setMyUserID(0); }, "乙二",
       "用户标识不能为空，请先确认用户是否已经入会"},
      {"refused", [this] { fake().answer(kRename, 0); }, "乙二", "修改姓名失败，请稍后重试"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVMeetingSetNameView* panel = make();
    c.set();
    panel->userName()->setText(QString::fromUtf8(c.typed));
    confirm(panel);
    EXPECT_EQ(banners(panel->titleContainer()), QStringList{QString::fromUtf8(c.warning)});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("loginUserName")), QStringLiteral("旧名"));
    center()->setIsMeetingReach(true);
    center()->setMyUserID(kMe);
    // Undoes the refused row's answer; the two lines before it restore the connection and the user
    // ID.
    fake().answer(kRename, 1);
  }
}

TEST_F(Rename, ATakenRenameIsStoredAndCarriesTheLineNumberWhileALineIsLinked) {
  // The pass without a line must come first, because the linked number and its user stay in the
  // meeting once they are added.
  for (const bool line : {false, true}) {
    SCOPED_TRACE(line);
    if (line) {
      center()->setMyTelphoneNumber(QStringLiteral("13900000001"));
      engineKnows(13900000001LL, "13900000001", 8, 12);
      arrive(user(13900000001LL, QStringLiteral("13900000001"), 8, 0, 12));
      ASSERT_TRUE(center()->myTelphoneIsActivate());
    }
    fake().clearCalls();
    QVMeetingSetNameView* panel = make();
    // The blanks at both ends are kept: the engine call and both stored names carry the text
    // exactly as typed.
    panel->userName()->setText(QStringLiteral(" 乙二 "));
    confirm(panel);
    EXPECT_EQ(sent({"RoomRename"}), (std::vector<std::string>{line ? "RoomRename(5,  乙二 , 13900000001)"
                                                                   : "RoomRename(5,  乙二 , )"}));
    EXPECT_FALSE(window->isVisible());
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("loginUserName")), QStringLiteral(" 乙二 "));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("testLoginUserName")), QStringLiteral(" 乙二 "));
  }
}

TEST_F(Rename, LooksAsDrawn) {
  expectMatchesGolden(views_fixtures::render(make()), "rename");
}

}  // namespace
}  // namespace telephony_test
