// The hand-up notice over the coordinator's hand events: the names newest first, the count
// ending above five, the switch, and the withdrawal once nobody's hand is recorded.
#include <gtest/gtest.h>

#include "app/attendees/handup/qv_hand_up_view_controller.h"
#include "app/attendees/tests/attendee_fixture.h"

namespace meeting_test {
namespace {

// Fixture that plugs the shared notice controller into the coordinator and swaps its delivery for
// a recorder, so each test reads what would have reached the desktop from the delivered list. A
// raise goes through the coordinator to the controller and ends as one entry there; a null entry
// is a withdrawal.
class HandUpNotice : public AttendeeTest {
 protected:
  void SetUp() override {
    AttendeeTest::SetUp();
    coordinator()->setHandUpNoticeService(&QVHandUpViewController::sharedInstance());
    QVHandUpViewController::sharedInstance().setDeliver([this](const platform::UserNotificationRef& note) {
      delivered.push_back(note);
    });
    center()->resetDefaults(QStringLiteral("save.msg.notif.user.handup"), QStringLiteral("1"));
    joinAs(1);
    arriveAs(1, QStringLiteral("Me"), 1);
  }
  // The controller is a singleton that outlives the fixture, and the deliver lambda holds this: it
  // has to be cleared here, or a later update would write into a destroyed vector.
  void TearDown() override {
    QVHandUpViewController::sharedInstance().setDeliver({});
    center()->removeDefaults(QStringLiteral("save.msg.notif.user.handup"));
    AttendeeTest::TearDown();
  }
  void raise(int64_t id) {
    coordinator()->handUpUser(manager(), id, QStringLiteral("q"));
    drain();
  }
  // Empty both when nothing was delivered and when the latest entry is a withdrawal, so tests that
  // must tell these apart look at delivered itself.
  QString last() const { return delivered.empty() || !delivered.back() ? QString() : delivered.back()->subtitle; }

  std::vector<platform::UserNotificationRef> delivered;
};

TEST_F(HandUpNotice, NamesNewestFirstWithTheCountAboveFive) {
  const QStringList names = {"Li", "Wang", "Zhao", "Sun", "Zhou", "Wu", "Zheng"};
  // Ids 10 to 16 follow the order of names. All seven arrive with the hand flag set, yet the first
  // raise lists Li alone: the names build up from the raise events.
  for (int i = 0; i < names.size(); ++i) arriveAs(10 + i, names[i], 0, kHandUp);
  raise(10);
  EXPECT_EQ(last(), QStringLiteral("Li"));
  EXPECT_EQ(delivered.back()->title, QStringLiteral("举手信息"));
  EXPECT_EQ(delivered.back()->informativeText, QStringLiteral(""));
  for (int i = 1; i < 5; ++i) raise(10 + i);
  EXPECT_EQ(last(), QStringLiteral("Zhou, Sun, Zhao, Wang, Li"));  // five: no ending
  raise(15);
  raise(16);
  EXPECT_EQ(last(), QStringLiteral("Zheng, Wu, Zhou, Sun, Zhao, Wang, Li等7人"));
  // A second raise of a listed participant keeps the order and replaces the notice.
  const size_t before = delivered.size();
  // Id 12 is Zhao, already fifth in the list; raising again neither moves the name to the front
  // nor turns 7 into 8.
  raise(12);
  EXPECT_EQ(delivered.size(), before + 1);
  EXPECT_EQ(last(), QStringLiteral("Zheng, Wu, Zhou, Sun, Zhao, Wang, Li等7人"));
}

TEST_F(HandUpNotice, AParticipantWithoutRecordIsLeftOutButCounted) {
  arriveAs(10, QStringLiteral("Li"), 0, kHandUp);
  raise(10);
  raise(99);  // nobody the state knows
  EXPECT_EQ(last(), QStringLiteral("Li"));
}

TEST_F(HandUpNotice, ANoticeNoServiceTookShowsInTheMeetingWindow) {
  arriveAs(10, QStringLiteral("Li"), 0, kHandUp);
  arriveAs(11, QStringLiteral("Wang"), 0, kHandUp);
  raise(10);
  raise(11);
  journal.clear();
  ASSERT_EQ(delivered.size(), 2u);
  ASSERT_TRUE(delivered.back()->undelivered);
  // Calls the callback by hand, in place of a service that refuses the notice; the banner joins
  // title and names.
  delivered.back()->undelivered();
  EXPECT_EQ(journal.filter(QStringLiteral("banner")), QStringList{"banner 举手信息：Wang, Li"});
}

TEST_F(HandUpNotice, TheSwitchAndTheWithdrawal) {
  arriveAs(10, QStringLiteral("Li"), 0, kHandUp);
  center()->resetDefaults(QStringLiteral("save.msg.notif.user.handup"), QStringLiteral("0"));
  raise(10);
  EXPECT_TRUE(delivered.empty());
  center()->resetDefaults(QStringLiteral("save.msg.notif.user.handup"), QStringLiteral("1"));
  raise(10);
  ASSERT_EQ(delivered.size(), 1u);
  // Nobody's hand recorded any more: the next update withdraws, whatever the switch says.
  coordinator()->handDownUser(manager(), 10);
  drain();
  center()->resetDefaults(QStringLiteral("save.msg.notif.user.handup"), QStringLiteral("0"));
  QVHandUpViewController::sharedInstance().updateHandUpInfoWithDictionary();
  // Exact on purpose: the lowered hand and the update together add a single entry.
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered.back(), nullptr);
}

}  // namespace
}  // namespace meeting_test
