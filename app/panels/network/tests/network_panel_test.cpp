// The preferred data-centre panel over the fake engine: the rows and the marked one as the engine
// reports them, choosing by the check buttons, and confirm's checks in their order (network, user,
// no change, the hand lowered first, the switch and its refusal).
#include <gtest/gtest.h>

#include "app/panels/tests/panel_messages.h"
#include "app/panels/network/qv_meeting_network_view.h"
#include "app/panels/windows/qv_panel_window_controllers.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/golden.h"

namespace {

using meeting_test::MeetingTest;

// Runs the real panel, bridge and coordinator code against a fake engine, whose recorded commands
// show what confirm sent and in which order.
class NetworkPanel : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    // The coordinator is asked for the network panel's controller in open(), so the controllers
    // are registered before any test runs.
    registerPanelWindowControllers();
    fake().idcList = {{"bj", "北京"}, {"sh", "上海"}, {"gz", "广州"}};
    fake().currentIdc = "sh";
    fake().answer(44, 1);
    fake().answer(45, 1);
    fake().answer(46, 1);
    // The reachability flags and the user id make confirm's first two checks pass; a test then
    // breaks the one it is about.
    center()->setIsMeetingReach(true);
    center()->setIsLocalWiFiReach(true);
    center()->setIsInternetConnectionReach(true);
    center()->setMyUserID(7);
  }
  void TearDown() override {
    // The windows are let go and the queue drained while the meeting fixture is still up, so that
    // late events do not run after it has been taken down.
    QVMeetingDelegate::resetSharedInstanceForTests();
    drain();
    MeetingTest::TearDown();
  }
  QVMeetingNetworkView* open() {
    auto* p = qobject_cast<QVPanelWindowController*>(coordinator()->networkWindowController());
    EXPECT_NE(p, nullptr);
    // EXPECT_NE records a failure but does not stop, so the null case has to return by itself.
    if (p == nullptr) return nullptr;
    coordinator()->showNetworkWindowViewController(true);
    drain();
    // Drops the calls made while the panel was being built; what is recorded afterwards comes from
    // the test's own actions.
    fake().clearCalls();
    return qobject_cast<QVMeetingNetworkView*>(p->panelView());
  }
  // Asks without building a panel when none is registered.
  static bool isOpen() {
    // The key is asked about first, and && keeps the second half from running when there is no
    // controller.
    return coordinator()->hasWindowController(QString::fromLatin1(kNetworkWindowControllerKey)) &&
           coordinator()->networkWindowController()->window()->isVisible();
  }
  // The rows' marks, "1" for a marked row.
  static QString marks(QVMeetingNetworkView* v) {
    QString out;
    for (qint64 row = 0; row < v->settingTableView()->numberOfRows(); ++row) {
      auto* cell = qobject_cast<QVSettingNetworkCell*>(v->settingTableView()->viewAtColumn(0, row, true));
      // A row whose cell cannot be had counts as unmarked, so the string still has one character
      // per row.
      out += cell != nullptr && cell->selectButton()->state() == 1 ? '1' : '0';
    }
    return out;
  }
  static void choose(QVMeetingNetworkView* v, qint64 row) {
    // The cell is fetched anew each time, because a choice reloads the table and may put another
    // cell in the row. Draining afterwards lets the notification and the reload take effect.
    auto* cell = qobject_cast<QVSettingNetworkCell*>(v->settingTableView()->viewAtColumn(0, row, true));
    ASSERT_NE(cell, nullptr);
    cell->selectButton()->performClick();
    drain();
  }
  // Keeps both commands in one list, so a test can check their order and also that neither was
  // sent.
  std::vector<std::string> switches() { return commands({"RoomIDCSetCurrent", "RoomHanddown"}); }

  // A fixed screen of 1440 × 900 keeps window placement independent of the machine running the
  // tests.
  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
};

TEST_F(NetworkPanel, RowsShowTheEnginesListWithTheCurrentOneMarked) {
  QVMeetingNetworkView* v = open();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->originIDCId(), QStringLiteral("sh"));
  EXPECT_EQ(v->settingTableView()->numberOfRows(), 3);
  // "sh" is the second of the three, hence "010".
  EXPECT_EQ(marks(v), QStringLiteral("010"));
  auto* first = qobject_cast<QVSettingNetworkCell*>(v->settingTableView()->viewAtColumn(0, 0, true));
  EXPECT_EQ(first->idcNameLabel()->text(), QStringLiteral("北京"));
  // The 54 is the button's 24 plus a margin of 30, and y 4 centres 24 in a row of 32.
  EXPECT_EQ(first->selectButton()->frame(),
            platform::Rect(v->settingTableView()->frame().size.width - 54, 4, 24, 24));
  // The scroll view has the panel's whole width of 460 and the height left after 56 and 72 are
  // taken off, which is 204.
  EXPECT_EQ(v->scrollView()->frame(), platform::Rect(0, 0, 460, 332 - 56 - 72));
  EXPECT_EQ(v->emptyListLabel(), nullptr);
  expectMatchesGolden(views_fixtures::render(v), "network_panel");

  choose(v, 2);
  EXPECT_EQ(marks(v), QStringLiteral("001"));
  // The button turns itself off on this click, and the reload that follows must mark the row
  // again.
  choose(v, 2);  // the marked row stays marked
  EXPECT_EQ(marks(v), QStringLiteral("001"));
  EXPECT_EQ(v->currentIDCId(), QStringLiteral("gz"));
}

TEST_F(NetworkPanel, NoCurrentDataCentreMarksNothingAndAnEmptyListGivesNoRows) {
  fake().currentIdc.clear();
  QVMeetingNetworkView* v = open();
  // The panel then holds "(null)" as both the first and the chosen id, and no row has that id.
  EXPECT_EQ(marks(v), QStringLiteral("000"));
  // With both ids equal, confirm takes the path without a change: the panel closes and the engine
  // gets no command.
  v->enterButton()->performClick();
  drain();
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(switches(), std::vector<std::string>{});

  fake().idcList.clear();
  fake().answer(44, 0);
  // The list is read when a panel is built, so the first one has to be gone for open() to show the
  // emptied list.
  ASSERT_FALSE(coordinator()->hasWindowController(QString::fromLatin1(kNetworkWindowControllerKey)));
  QVMeetingNetworkView* empty = open();
  EXPECT_EQ(empty->settingTableView()->numberOfRows(), 0);
  // The panel says why it is empty rather than looking broken.
  ASSERT_NE(empty->emptyListLabel(), nullptr);
  EXPECT_EQ(empty->emptyListLabel()->text(), QStringLiteral("当前会议没有可选的网络"));
  EXPECT_FALSE(empty->emptyListLabel()->isHidden());
  expectMatchesGolden(views_fixtures::render(empty), "network_panel_empty");
}

TEST_F(NetworkPanel, ConfirmChecksNetworkAndUserFirstThenSwitchesWithTheHandLowered) {
  QVMeetingNetworkView* v = open();
  // Unreachable: the network warning even without another choice.
  center()->setIsMeetingReach(false);
  // Nothing has been chosen yet, so if the comparison of ids came first the panel would close here
  // without a warning.
  v->enterButton()->performClick();
  drain();
  center()->setIsMeetingReach(true);
  center()->setMyUserID(0);
  // With the network back and no user id, choosing another row makes sure that the warning comes
  // from the user check.
  choose(v, 0);
  v->enterButton()->performClick();
  drain();
  EXPECT_EQ(panelMessages(v), (QStringList{QStringLiteral("本机网络连接已断开"),
                                            QStringLiteral("用户标识不能为空，请先确认用户是否已经入会")}));
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(switches(), std::vector<std::string>{});

  // A refused switch keeps the panel and its choice, and a lowered hand stays lowered.
  center()->setMyUserID(7);
  // User 7 now has a session with the hand raised, which is what confirm looks for before it
  // switches.
  arrive(meeting_test::user(7, QStringLiteral("Me"), 0, meeting_test::kHandUp));
  fake().answer(46, 0);
  fake().clearCalls();
  v->enterButton()->performClick();
  drain();
  // The hand goes down before the switch is asked for, and this holds even though the switch is
  // then refused.
  EXPECT_EQ(switches(), (std::vector<std::string>{"RoomHanddown(0)", "RoomIDCSetCurrent(bj)"}));
  EXPECT_EQ(panelMessages(v).last(), QStringLiteral("优选网络设置失败，请先确认状态后再重试！"));
  EXPECT_TRUE(isOpen());
  // The choice outlives the refusal, so the next confirm can try "bj" again without another click
  // on the row.
  EXPECT_EQ(v->currentIDCId(), QStringLiteral("bj"));

  fake().answer(46, 1);
  fake().clearCalls();
  v->enterButton()->performClick();
  drain();
  // Looks at the last command alone, so the test does not depend on whether the hand is lowered a
  // second time.
  EXPECT_EQ(switches().back(), "RoomIDCSetCurrent(bj)");
  EXPECT_FALSE(isOpen());
}

TEST_F(NetworkPanel, GoingBackToTheMarkedRowClosesWithoutASwitchOrLoweringTheHand) {
  arrive(meeting_test::user(7, QStringLiteral("Me"), 0, meeting_test::kHandUp));
  QVMeetingNetworkView* v = open();
  // Choosing row 0 and then row 1 brings the choice back to "sh", the id the panel started with.
  choose(v, 0);
  choose(v, 1);
  v->enterButton()->performClick();
  drain();
  EXPECT_FALSE(isOpen());
  // The hand is still up here, so an empty list shows that confirm compared the ids before it came
  // to lowering the hand.
  EXPECT_EQ(switches(), std::vector<std::string>{});
}

}  // namespace
