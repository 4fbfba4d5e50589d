/*
 * These tests open alerts as sheets and as modal runs over a parent window, then check layout,
 * keys, buttons, lifetime and pictures. An alert yields two codes: the view keeps the one of the
 * button or key, while the completion and doModal give the base controller's, which is 0
 * throughout. A closed alert stays alive until a later event turn, so tests read the view first
 * and drain events before they expect it gone.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "app/viewkit/windows/alert_window_controller.h"
#include "app/viewkit/windows/event_window.h"
#include "app/viewkit/windows/tests/windows_fixtures.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Rect;
using platform::Size;
using platform::Window;
using windows_fixtures::after;
using windows_fixtures::parentWindow;

struct Alerts : ::testing::Test {
  peltrix_test::FakePlatformClock clock;
  std::unique_ptr<Window> parent = parentWindow();
  void SetUp() override { clock.pump(20); }
  // Each test closes every alert it made: the registry keeps an alert until its window closes,
  // and the counts the tests check are the process's, whatever ran before in it.
  void TearDown() override {
    // Alerts leave the registry on a later turn, so pending work has to run before the count is
    // read.
    clock.pump(0);
    peltrix_test::drainEvents();
    EXPECT_EQ(QVAlertWindowController::registeredCount(), 0) << "an alert of this test is still open";
  }
  // A title left out is a null string, which hides the alternate or other button.
  static QVAlertWindowController* alert(const QString& message, const QString& informative, const QString& d,
                                        const QString& a = {}, const QString& o = {}) {
    return QVAlertWindowController::alertWithMessageText(message, informative, d, a, o);
  }
};

// Checks the geometry by recomputing it from the measured button and text sizes, so the
// expectations do not hold text widths that would change with the font.
TEST_F(Alerts, TheWindowIsSizedFromTheTitlesAndTextsAndTheButtonsKeepTheirSlots) {
  const QString longTitle = QStringLiteral("Leave the meeting and end it for all");
  const QString longMessage = QString(QStringLiteral("The connection to the meeting was lost. ")).repeated(6);
  struct Case {
    const char* name;
    QString message, defaultTitle, alternateTitle, otherTitle;
    // Whether the case should grow past the minimum content size of 480 by 150, in width or in
    // height.
    bool wider, taller;
  };
  const Case cases[] = {
      {"one OK button", QStringLiteral("Saved"), QStringLiteral("OK"), {}, {}, false, false},
      {"three short titles", QStringLiteral("Saved"), QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Later"),
       false, false},
      {"a wide default title", QStringLiteral("Saved"), longTitle, QStringLiteral("No"), QStringLiteral("Later"), true,
       false},
      {"a long message", longMessage, QStringLiteral("OK"), {}, {}, false, true},
      {"no alternate, an other", QStringLiteral("Saved"), QStringLiteral("OK"), {}, QStringLiteral("Later"), false, false},
  };
  for (const Case& c : cases) {
    QVAlertWindowController* a = alert(c.message, QString(), c.defaultTitle, c.alternateTitle, c.otherTitle);
    QVMeetingAlertView* view = a->alertView();
    ASSERT_NE(view, nullptr);
    const Size size = a->window()->contentRect().size;
    // Window content, view and the controller's reported size have to agree, or the view would be
    // cut off or leave a gap.
    EXPECT_EQ(view->frame().size, size) << c.name;
    EXPECT_EQ(a->contentSize(), size) << c.name;
    const Rect d = view->defaultButton()->frame();
    const Rect alt = view->alternateButton()->frame();
    const Rect other = view->otherButton()->frame();
    // The sum of 40 + each button + 40 only passes 480 when the default button is wider than 120.
    const double expected_width = std::max(480.0, 40 + d.size.width + 40 + alt.size.width + 40 + other.size.width + 40);
    EXPECT_EQ(size.width, expected_width) << c.name;
    EXPECT_EQ(size.width > 480, c.wider) << c.name;
    // Buttons are placed from the right edge. At width 480, with widths 120, 100 and 100, the
    // default starts at 480 - 40 - 120 = 320, the alternate at 180 and the other at 40.
    EXPECT_EQ(d.origin.x, size.width - 40 - d.size.width) << c.name;
    EXPECT_EQ(alt.origin.x, d.origin.x - 40 - alt.size.width) << c.name;
    EXPECT_EQ(other.origin.x, alt.origin.x - 40 - other.size.width) << c.name;  // also beside a hidden one
    EXPECT_EQ(view->alternateButton()->isHidden(), c.alternateTitle.isEmpty()) << c.name;
    EXPECT_EQ(view->otherButton()->isHidden(), c.otherTitle.isEmpty()) << c.name;
    EXPECT_EQ(d.size.height, 26);
    // The text column and the layout from the top: the message 24 below it, the text 10 under
    // that, the buttons 24 under the text; a taller window leaves its extra room at the bottom.
    const Rect m = view->messageView()->frame();
    const Rect i = view->informativeView()->frame();
    EXPECT_EQ(m.origin.x, 152) << c.name;
    // 192 is the 152 to the left of the column plus a right margin of 40; a 480 wide window leaves
    // 288 for text.
    EXPECT_EQ(m.size.width, size.width - 192) << c.name;
    // The y axis points up, so origin plus height is a view's top edge.
    EXPECT_EQ(m.origin.y + m.size.height, size.height - 24) << c.name;
    EXPECT_EQ(i.origin.y + i.size.height, m.origin.y - 10) << c.name;
    EXPECT_EQ(d.origin.y + d.size.height, i.origin.y - 24) << c.name;
    // 108 is 24 above the message, 10 between the texts, 24 above the buttons, their height of 26
    // and 24 below. Texts up to 42 high together fit the minimum of 150.
    EXPECT_EQ(size.height, std::max(150.0, m.size.height + i.size.height + 108)) << c.name;
    if (c.taller) {
      EXPECT_GT(size.height, 150) << c.name;
    }
    // Above the minimum there is no spare room, so the bottom margin is exactly 24. At 150, texts
    // 30 high together would put the buttons at 36.
    if (size.height > 150) {
      EXPECT_EQ(d.origin.y, 24) << c.name;
    }
    // The icon touches the top edge and ends at x 144, 8 short of the text column.
    EXPECT_EQ(view->iconLogoView()->frame(), Rect(24, size.height - 120, 120, 120)) << c.name;
    // Closing is what lets the registry drop the alert; without it the count in TearDown would not
    // be 0.
    a->window()->closeWindow();
  }
  // Null texts show their stand-ins.
  QVAlertWindowController* bare = alert({}, {}, {});
  EXPECT_EQ(bare->alertView()->messageView()->text(), QStringLiteral("Alert"));
  EXPECT_EQ(bare->alertView()->informativeView()->text(), QString());
  EXPECT_EQ(bare->alertView()->defaultButton()->title(), QStringLiteral("OK"));
  bare->window()->closeWindow();
}

TEST_F(Alerts, ReturnKeypadEnterAndEscapeCloseASheetAlertAtOnceUnlessKeysAreOff) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    qint64 code;
  };
  // Return and keypad Enter answer as the default button does. Escape leaves 0, not the alternate
  // button's -1001.
  for (const Case& c : {Case{Qt::Key_Return, {}, -1000}, Case{Qt::Key_Enter, Qt::KeypadModifier, -1000},
                        Case{Qt::Key_Escape, {}, 0}}) {
    QVAlertWindowController* a = alert(QStringLiteral("Saved"), {}, QStringLiteral("OK"), QStringLiteral("No"));
    // A QPointer, because the view is deleted during the drain below and the last check of the
    // loop has to see that.
    QPointer<QVMeetingAlertView> view = a->alertView();
    QList<qint64> codes;
    ASSERT_TRUE(a->showSheetForWindow(parent.get(), [&](qint64 code) { codes << code; }));
    // The view must hold the focus before the key is sent, since the window delivers keys to its
    // first responder.
    EXPECT_EQ(a->window()->firstResponder(), view.data());
    QTest::keyClick(a->window(), c.key, c.modifiers);
    EXPECT_FALSE(a->window()->isVisible()) << c.key;
    EXPECT_EQ(view->responesCode(), c.code) << c.key;
    EXPECT_EQ(codes, (QList<qint64>{0}));  // the base's own code, not the button's
    peltrix_test::drainEvents();
    EXPECT_TRUE(view.isNull());  // gone with its controller on a later turn
  }
  EXPECT_EQ(QVAlertWindowController::registeredCount(), 0);

  QVAlertWindowController* a = alert(QStringLiteral("Saved"), {}, QStringLiteral("OK"), QStringLiteral("No"));
  QVMeetingAlertView* view = a->alertView();
  // With the flag off all three keys must leave the sheet open, so none may reach a close by
  // another way.
  view->setIsActionKeyDownEvent(false);
  ASSERT_TRUE(a->showSheetForWindow(parent.get()));
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(a->window(), key);
  EXPECT_TRUE(a->window()->isVisible());
  view->alternateButton()->performClick();  // the buttons still work
  // The raw pointer is still good here because no events have been drained since the click.
  EXPECT_EQ(view->responesCode(), -1001);
  EXPECT_FALSE(a->window()->isVisible());
}

// Logs each code it is told, so comparing the whole list also catches a second call for one click.
class AlertDelegate : public QVAlertViewDelegate {
 public:
  QStringList log;
  bool alertViewSelect(QVMeetingAlertView*, qint64 code) override {
    log << QString::number(code);
    return true;
  }
};

TEST_F(Alerts, EachButtonClosesAModalAlertWithItsCodeAndTheRegistryLetsGoOnALaterTurn) {
  struct Case {
    // A pointer to the accessor lets one loop body click a different button in each case.
    MyStateButton* (QVMeetingAlertView::*button)() const;
    qint64 code;
  };
  for (const Case& c : {Case{&QVMeetingAlertView::defaultButton, -1000}, Case{&QVMeetingAlertView::alternateButton, -1001},
                        Case{&QVMeetingAlertView::otherButton, -1002}}) {
    QPointer<QVAlertWindowController> a =
        alert(QStringLiteral("Leave?"), QStringLiteral("The meeting goes on."), QStringLiteral("Leave"),
              QStringLiteral("Stay"), QStringLiteral("Later"));
    QVMeetingAlertView* view = a->alertView();
    // Lives in the loop body together with the drain, so it outlasts the view that points to it.
    AlertDelegate delegate;
    view->setMyDelegate(&delegate);
    EXPECT_EQ(QVAlertWindowController::registeredCount(), 1);
    // doModal blocks until the alert closes, so the checks and the click are scheduled before it;
    // without the click the run would not end.
    after(0.1, [&] {
      // The modal runner has taken the close button away: the window manager's close is refused.
      EXPECT_FALSE(a->window()->close());
      EXPECT_TRUE(a->window()->isVisible());
      EXPECT_EQ(a->window()->level(), 1);
      (view->*c.button)()->performClick();
    });
    // 0 is the base's code delivered by the completion. A refused show would give -1, so this also
    // shows that the alert ran.
    EXPECT_EQ(a->doModal(parent.get()), 0);
    EXPECT_EQ(view->responesCode(), c.code);  // readable when the show returns
    EXPECT_EQ(delegate.log, QStringList{QString::number(c.code)});
    // The run is over but the registry still holds the alert, which is why the view could be read
    // above.
    EXPECT_EQ(QVAlertWindowController::registeredCount(), 1);
    peltrix_test::drainEvents();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(QVAlertWindowController::registeredCount(), 0);
  }
}

// A modal alert takes the keys as it comes up: Return and Space answer with the default button.
TEST_F(Alerts, ReturnAndSpaceAnswerAModalAlertWithItsDefaultButton) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    QPointer<QVAlertWindowController> a =
        alert(QStringLiteral("Leave?"), {}, QStringLiteral("Leave"), QStringLiteral("Stay"));
    QVMeetingAlertView* view = a->alertView();
    after(0.1, [&] {
      // The view itself has the focus, not a button, so Space reaches the view's own key handling.
      EXPECT_EQ(a->window()->firstResponder(), view) << key;
      QTest::keyClick(a->window(), key);
    });
    a->doModal(parent.get());
    // The answer is read from the view, as doModal's result would not tell the buttons apart.
    EXPECT_EQ(view->responesCode(), -1000) << key;
    peltrix_test::drainEvents();
  }
}

TEST_F(Alerts, TwoAlertsAtOnceCloseIndependentlyAndTheTitleBarCloseOfASheetLeavesZero) {
  // Each sheet gets its own parent, so closing one cannot involve the other's window.
  auto second_parent = parentWindow(Rect(700, 100, 400, 300));
  QPointer<QVAlertWindowController> a = alert(QStringLiteral("One"), {}, QStringLiteral("OK"));
  QPointer<QVAlertWindowController> b = alert(QStringLiteral("Two"), {}, QStringLiteral("OK"));
  QList<qint64> codes;
  ASSERT_TRUE(a->showSheetForWindow(parent.get(), [&](qint64 code) { codes << code; }));
  // Adding 100 marks which alert reported: a code of 0 shows up as 100 in the shared list.
  ASSERT_TRUE(b->showSheetForWindow(second_parent.get(), [&](qint64 code) { codes << code + 100; }));
  EXPECT_EQ(QVAlertWindowController::registeredCount(), 2);
  QPointer<QVMeetingAlertView> view = a->alertView();
  a->window()->performClose();  // the title-bar close of a sheet
  // No button was chosen, so the view's code is still 0.
  EXPECT_EQ(view->responesCode(), 0);
  EXPECT_EQ(codes, (QList<qint64>{0}));
  peltrix_test::drainEvents();
  EXPECT_TRUE(a.isNull());
  // The drain that removes the first alert must leave the second one registered and open.
  EXPECT_FALSE(b.isNull());
  EXPECT_EQ(QVAlertWindowController::registeredCount(), 1);
  b->alertView()->defaultButtonDidPressed();
  peltrix_test::drainEvents();
  // The second alert's default button leaves -1000 in its view, but its completion gets 0, hence
  // 100 and not -900.
  EXPECT_EQ(codes, (QList<qint64>{0, 100}));
  EXPECT_EQ(QVAlertWindowController::registeredCount(), 0);
}

TEST_F(Alerts, AProposedResizeLeavesTheWindowAtItsSize) {
  QVAlertWindowController* a = alert(QStringLiteral("Saved"), {}, QStringLiteral("OK"));
  const Size size = a->window()->contentRect().size;
  // The request is larger in both directions, so a change of either side would show.
  a->window()->setContentSize(Size{900, 700});
  EXPECT_EQ(a->window()->contentRect().size, size);
  EXPECT_EQ(a->window()->styleMask(), 3u);
  a->window()->closeWindow();
}

TEST_F(Alerts, OneTwoAndThreeButtonsAndLongChineseTextsMatchTheirPictures) {
  struct Case {
    // Name of the stored picture the rendered view is compared with.
    const char* golden;
    QString message, informative, d, a, o;
  };
  const Case cases[] = {
      {"alert_one_button", QStringLiteral("温馨提示"), QStringLiteral("网络会议已经入会成功"), QStringLiteral("确定"), {}, {}},
      {"alert_two_buttons", QStringLiteral("温馨提示"), QStringLiteral("确定要离开会议吗？"), QStringLiteral("离开"),
       QStringLiteral("取消"), {}},
      {"alert_three_buttons", QStringLiteral("温馨提示"), QStringLiteral("会议即将结束。"), QStringLiteral("结束会议"),
       QStringLiteral("离开会议"), QStringLiteral("取消")},
      {"alert_long_chinese",
       QStringLiteral("网络连接已断开，系统正在尝试重新连接到会议服务器，请稍候再试或检查您的网络设置"),
       QStringLiteral("如果长时间无法恢复连接，请退出会议后重新进入。您也可以联系会议主持人获取帮助，或者检查防火墙与代理服务器"
                      "的设置是否允许本程序访问网络。"),
       QStringLiteral("重新连接"), QStringLiteral("退出会议"), {}},
  };
  for (const Case& c : cases) {
    QVAlertWindowController* a = alert(c.message, c.informative, c.d, c.a, c.o);
    // The view is drawn without being shown, so no run, parent or focus affects the picture.
    expectMatchesGolden(views_fixtures::render(a->alertView()), c.golden);
    a->window()->closeWindow();
  }
}

}  // namespace
