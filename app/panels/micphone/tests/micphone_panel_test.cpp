// The audio settings panel's fixed face: one "默认设备" in each pop-up, meters at 17 and 6 of 20,
// the controls' places as the container changes, the check box's log line, confirm closing with
// -1000 and cancel with 0, storing nothing either way.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/panels/tests/panel_fixture.h"
#include "app/panels/micphone/qv_meeting_micphone_view.h"
#include "app/panels/windows/qv_panel_window_controllers.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/golden.h"
#include "tests/support/qt/log_lines.h"

namespace {

using platform::Rect;

// Fixes the view type and window key for the tests; the qualified call is needed because this
// open() hides the base's template of the same name.
class MicphonePanel : public PanelTest {
 protected:
  static QVMeetingMicphoneView* open() { return PanelTest::open<QVMeetingMicphoneView>(kMicphoneWindowControllerKey); }

};

// Checks the frames at the first size and again after a resize: distances from the top must stay
// the same while the widths follow the container.
TEST_F(MicphonePanel, FixedFaceWithItsRowsAnchoredToTheTop) {
  QVMeetingMicphoneView* v = open();
  ASSERT_NE(v, nullptr);
  for (QVPopUpButton* popup : {v->popupSpeak(), v->popupMicphone()}) {
    EXPECT_EQ(popup->itemTitles(), QStringList{QStringLiteral("默认设备")});
  }
  EXPECT_EQ(v->levelSpeakView()->doubleValue(), 17);
  EXPECT_EQ(v->levelMicphoneView()->doubleValue(), 6);
  EXPECT_EQ(v->levelSpeakView()->maxValue(), 20);
  EXPECT_EQ(v->checkMicphoneAutoLevel()->tag(), 255);
  EXPECT_EQ(v->checkMicphoneAutoLevel()->state(), 0);
  // The container of a 460 × 450 panel is 400 × 262.
  const double h = 262, w = 400;
  EXPECT_EQ(v->containerView()->frame().size, platform::Size(w, h));
  // The 248 is the 144 between the rows plus the icon's own 104. In the same way the test button's
  // 213 below is 144 + 69.
  EXPECT_EQ(v->iconMicphoneView()->frame(), Rect(0, h - 248, 104, 104));
  EXPECT_EQ(v->levelSpeakView()->frame(), Rect(124, h - 66, w - 208, 20));
  EXPECT_EQ(v->butttonMicphoneTest()->frame(), Rect(w - 64, h - 213, 64, 26));
  EXPECT_EQ(v->checkMicphoneAutoLevel()->frame(), Rect(124, h - 255, 24, 25));
  EXPECT_EQ(v->labelMicphoneAutoLevel()->frame().origin, platform::Point(148, h - 254));
  expectMatchesGolden(views_fixtures::render(v), "micphone_panel");

  // The container stays 60 narrower and 188 lower than the panel, so 560 × 500 gives 500 × 312.
  // Setting the frame must be enough to move the controls, as no layout is called here.
  v->setFrame(Rect(0, 0, 560, 500));
  EXPECT_EQ(v->popupSpeak()->frame(), Rect(124, 312 - 26, 500 - 124, 24));
  EXPECT_EQ(v->butttonSpeakTest()->frame(), Rect(500 - 64, 312 - 69, 64, 26));
  EXPECT_EQ(v->iconSpeakView()->frame(), Rect(0, 312 - 104, 104, 104));
}

TEST_F(MicphonePanel, ControlsChangeNothingConfirmAndCancelClose) {
  QVMeetingMicphoneView* v = open();
  {
    peltrix_test::LogLines log;
    v->checkMicphoneAutoLevel()->performClick();
    v->butttonSpeakTest()->performClick();
    v->butttonMicphoneTest()->performClick();
    // Three clicks give one line: the two test buttons have empty handlers, and the box logs its
    // state after the click has changed it.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("checkTag: 255, state: 1")});
  }
  EXPECT_EQ(v->levelMicphoneView()->doubleValue(), 6);
  // The return code is read before the events are drained, while the closed view is still there to
  // ask. A QPointer turns null if its object is deleted, where a plain pointer would dangle.
  QPointer<QVMeetingMicphoneView> view(v);
  QTest::keyClick(v->window(), Qt::Key_Return);
  EXPECT_EQ(view->returnCode(), -1000);
  peltrix_test::drainEvents();
  EXPECT_FALSE(QVMeetingDelegate::sharedInstance()->hasWindowController(QString::fromLatin1(kMicphoneWindowControllerKey)));

  v = open();
  // The box was checked in the panel confirmed above, so 0 shows that confirm did not keep it.
  EXPECT_EQ(v->checkMicphoneAutoLevel()->state(), 0);  // a new panel
  view = v;
  QTest::keyClick(v->window(), Qt::Key_Escape);
  EXPECT_EQ(view->returnCode(), 0);
  peltrix_test::drainEvents();
}

}  // namespace
