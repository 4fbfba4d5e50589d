// The message notification panel: the four "save.msg.notif." keys read into the boxes when it
// is built, all four written back as "1"/"0" on confirm, nothing on cancel or Escape, the hidden
// system box kept as loaded, and one log line per click.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/panels/tests/panel_fixture.h"
#include "app/panels/message/qv_meeting_message_view.h"
#include "app/panels/windows/qv_panel_window_controllers.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/golden.h"
#include "tests/support/qt/log_lines.h"

namespace {

// The order is public, private, raised hand, system. store(), stored() and boxes() share it, so
// one position means the same box in each; storedKeys() uses another order.
const char* const kKeys[] = {"save.msg.notif.chat.public", "save.msg.notif.chat.private", "save.msg.notif.user.handup",
                             "save.msg.notif.user.system"};

// The values live in the shared centre and not in the panel, so the fixture writes a known state
// before a test opens one.
class MessagePanel : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    store({"1", "1", "1", "1"});
  }
  static QVMeetingCenter* center() { return QVMeetingCenter::sharedInstance(); }
  static void store(const std::array<QVariant, 4>& values) {
    for (int i = 0; i < 4; ++i) center()->resetDefaults(QString::fromLatin1(kKeys[i]), values[i]);
  }
  // Reads through toString(), so the number 1 and the text "1" look alike here.
  static QStringList stored() {
    QStringList out;
    for (const char* key : kKeys) out << center()->userDefaults(QString::fromLatin1(key)).toString();
    return out;
  }
  static QVMeetingMessageView* open() { return PanelTest::open<QVMeetingMessageView>(kMessageWindowControllerKey); }
  static QString boxes(QVMeetingMessageView* v) {
    QString out;
    for (platform::Button* b : {v->checkPublic(), v->checkPrivate(), v->checkHandUp(), v->checkSysInfo()}) {
      out += b->state() == 1 ? '1' : '0';
    }
    return out;
  }
  // Closes nothing itself: it lets a close already asked for finish, then checks that the window
  // controller is gone, so that the next open() gets a new panel.
  static void close() {
    peltrix_test::drainEvents();
    EXPECT_FALSE(QVMeetingDelegate::sharedInstance()->hasWindowController(QString::fromLatin1(kMessageWindowControllerKey)));
  }

};

TEST_F(MessagePanel, BoxesShowTheKeysAndTheSystemBoxIsHidden) {
  // Of the text "0", the number 1, the text "x" and an empty list, just the 1 checks its box,
  // hence "0100".
  store({QStringLiteral("0"), 1, QStringLiteral("x"), QVariantList{}});
  QVMeetingMessageView* v = open();
  EXPECT_EQ(boxes(v), QStringLiteral("0100"));
  EXPECT_TRUE(v->checkSysInfo()->isHidden());
  EXPECT_TRUE(v->labelSysInfo()->isHidden());
  EXPECT_FALSE(v->checkHandUp()->isHidden());
  EXPECT_EQ(v->checkPublic()->frame(), platform::Rect(0, 77 - 73, 24, 25));
  EXPECT_EQ(v->labelPublic()->frame().origin, platform::Point(24, 77 - 72));
  // The private box starts 45 past the end of the public label, which itself starts at 24, the
  // right edge of its box.
  EXPECT_EQ(v->checkPrivate()->frame().origin.x, v->labelPublic()->frame().size.width + 24 + 45);
  expectMatchesGolden(views_fixtures::render(v), "message_panel");
}

TEST_F(MessagePanel, ConfirmWritesAllFourAsTextAndCancelWritesNone) {
  store({1, 1, 1, 0});
  QVMeetingMessageView* v = open();
  {
    peltrix_test::LogLines log;
    // The private box was loaded as 1, so one click leaves 0.
    v->checkPrivate()->performClick();
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("checkTag: 2, state: 0")});
  }
  v->checkHandUp()->performClick();
  // Two boxes differ from their keys by now, and Escape must drop both changes.
  QTest::keyClick(v->window(), Qt::Key_Escape);
  close();
  EXPECT_EQ(stored(), (QStringList{"1", "1", "1", "0"}));

  v = open();
  EXPECT_EQ(boxes(v), QStringLiteral("1110"));
  v->checkPrivate()->performClick();
  QTest::keyClick(v->window(), Qt::Key_Return);
  close();
  // The system "0" comes from the hidden box, which confirm writes back as it was loaded.
  EXPECT_EQ(stored(), (QStringList{"1", "0", "1", "0"}));
  EXPECT_EQ(boxes(open()), QStringLiteral("1010"));
}

}  // namespace
