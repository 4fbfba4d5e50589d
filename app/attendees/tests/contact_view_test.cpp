// The attendee table over the meeting state: the rebuild from the room's events (one per main
// loop turn), the count, the search by pinyin and initials, telephone lines folded into their
// owners, the rows kept by the sessions, and the reset at leave and join.
#include <gtest/gtest.h>

#include "app/attendees/rows/qv_contact_view_cell.h"
#include "app/attendees/table/qv_contact_view.h"
#include "app/attendees/tests/attendee_fixture.h"
#include "app/meeting/coordinator/attendee_state_file.h"

#include <QtCore/QFile>
#include <QtWidgets/QScrollBar>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include "app/platform/appkit/scroll_view.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/controls/search_field.h"
#include "app/viewkit/views/state_button.h"

namespace meeting_test {
namespace {

constexpr int64_t kViewer = 1;

class ContactTable : public AttendeeTest {
 protected:
  void SetUp() override {
    AttendeeTest::SetUp();
    table = platform::make<QVContactView>(platform::Rect(0, 0, 300, 400));
    search = platform::make<QVSearchField>(platform::Rect(0, 0, 100, 26));
    count = platform::make<QVBaseLabel>(platform::Rect(0, 0, 100, 26));
    table->setSearchField(search);
    table->setContactCountLabel(count);
    joinAs(kViewer);
    arriveAs(kViewer, QStringLiteral("Me"));
  }
  void TearDown() override {
    delete table;
    delete search;
    delete count;
    AttendeeTest::TearDown();
  }
  std::vector<int64_t> shown() const {
    std::vector<int64_t> ids;
    for (const QVContactViewItemPtr& item : table->showList()) ids.push_back(item->itemUserID);
    return ids;
  }
  void type(const QString& text) {
    search->setText(text);
    table->reloadContactUserListBySearchField(true);
  }

  QPointer<QVContactView> table;
  QPointer<QVSearchField> search;
  QPointer<QVBaseLabel> count;
};

TEST_F(ContactTable, EventsRebuildOncePerTurnInDisplayOrder) {
  EXPECT_EQ(shown(), (std::vector<int64_t>{kViewer}));
  EXPECT_EQ(count->text(), QStringLiteral("(1)"));
  // A burst of arrivals posts one notification each; the table sorts once, at the next turn.
  coordinator()->didReceiveOtherUser(manager(), user(3, QStringLiteral("张三")));
  coordinator()->didReceiveOtherUser(manager(), user(2, QStringLiteral("Ann")));
  coordinator()->didReceiveOtherUser(manager(), user(4, QStringLiteral("Host"), 1));
  drain();
  EXPECT_FALSE(table->isRebuildPending());
  EXPECT_EQ(shown(), (std::vector<int64_t>{4, kViewer, 2, 3}));
  EXPECT_EQ(count->text(), QStringLiteral("(4)"));
  EXPECT_EQ(table->contractTableView()->numberOfRows(), 4);

  // A rename re-sorts; a state change refreshes rows but keeps the order until a rebuild.
  updateAs(2, QStringLiteral("Zed"), 0, kHandUp);
  EXPECT_EQ(shown(), (std::vector<int64_t>{4, kViewer, 2, 3}));  // Z: ASCII before 张
  // A pin moves the participant up; the host role moving re-sorts the top.
  updateAs(3, QStringLiteral("张三"), 0, 0, 1);
  EXPECT_EQ(shown(), (std::vector<int64_t>{4, kViewer, 3, 2}));
  updateAs(2, QStringLiteral("Zed"), 0, 0, 2);
  EXPECT_EQ(shown(), (std::vector<int64_t>{4, kViewer, 2, 3}));  // both pinned: by name again
  coordinator()->didLoseOtherUser(manager(), 3);
  drain();
  EXPECT_EQ(shown(), (std::vector<int64_t>{4, kViewer, 2}));
  EXPECT_EQ(count->text(), QStringLiteral("(3)"));
}

TEST_F(ContactTable, SearchByNamePinyinAndInitials) {
  arriveAs(2, QStringLiteral("张三"));
  arriveAs(3, QStringLiteral("李四"));
  arriveAs(4, QStringLiteral("乙"));
  arriveAs(5, QStringLiteral("Bob"));
  const struct {
    const char* key;
    std::vector<int64_t> hits;
  } cases[] = {
      {"zs", {2}}, {"ZS", {2}}, {"张", {2}}, {"zhangsan", {2}}, {"yi", {4}}, {"si", {3}},
      {"b", {5}}, {"qq", {}}, {"", {kViewer, 5, 3, 4, 2}},
  };
  for (const auto& c : cases) {
    type(QString::fromUtf8(c.key));
    EXPECT_EQ(shown(), c.hits) << c.key;
    EXPECT_EQ(count->text(), QStringLiteral("(5)")) << c.key;  // the count shows everybody
  }
}

TEST_F(ContactTable, TelephoneLinesFoldIntoTheirOwners) {
  // A line that a participant's user data names is folded into it; one nobody names is listed.
  arrive(user(2, QStringLiteral("Ann"), 0, 0, 0, QStringLiteral("90")));
  arrive(user(90, QStringLiteral("Ann's line"), 0, kMicOpen, 12));
  arrive(user(91, QStringLiteral("Lone line"), 0, 0, 12));
  EXPECT_EQ(shown(), (std::vector<int64_t>{kViewer, 2, 91}));
  EXPECT_EQ(center()->getUserSessionByID(2)->userPhoneID(), 90);
}

TEST_F(ContactTable, RowsAreKeptBySessionsAcrossReloads) {
  arriveAs(2, QStringLiteral("Ann"));
  table->contractTableView()->tile();
  auto* row = qobject_cast<QVContactViewCell*>(center()->getUserSessionByID(2)->userContactCell());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->identifier(), QStringLiteral("ContactViewCell(2)"));
  EXPECT_EQ(row->userID(), 2);
  for (int i = 0; i < 3; ++i) {
    table->reloadContactUserListIfNeeded(true);
    type(i % 2 ? QStringLiteral("a") : QString());
    table->contractTableView()->tile();
  }
  EXPECT_EQ(center()->getUserSessionByID(2)->userContactCell(), row);
  EXPECT_FALSE(table->tableViewShouldSelectRow(table->contractTableView(), 0).value_or(true));
  EXPECT_EQ(table->currentTableHeight(table->contractTableView()), 2 * 38.0);
  EXPECT_EQ(table->scrollView()->frame(), platform::Rect(0, 0, 302, 400));
  // Taller for a while, then back: rows that all fit bring up no scroller.
  table->setFrame(platform::Rect(0, 0, 300, 700));
  table->setFrame(platform::Rect(0, 0, 300, 400));
  table->reloadContactUserListIfNeeded(true);
  EXPECT_TRUE(table->scrollView()->verticalScroller()->isHidden());
  // Made smaller with no reload after it (the window fitted to a small screen): still none.
  table->setFrame(platform::Rect(0, 0, 300, 700));
  table->reloadContactUserListIfNeeded(true);
  table->setFrame(platform::Rect(0, 0, 300, 400));
  EXPECT_TRUE(table->scrollView()->verticalScroller()->isHidden());
}

// The engine closing the local microphone (a reconnect begins) reaches the own row at once,
// before the room sends the local record again.
TEST_F(ContactTable, TheEnginesReportOfTheOwnMicrophoneRefreshesTheOwnRow) {
  coordinator()->broadcastManagerDidActivateMicrophone(manager());
  arriveAs(kViewer, QStringLiteral("Me"), 0, kHasMic | kMicOpen);
  table->contractTableView()->tile();
  auto* own = qobject_cast<QVContactViewCell*>(center()->getUserSessionByID(kViewer)->userContactCell());
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(own->micphoneButton()->selected());
  coordinator()->broadcastManagerDidInactivateMicrophone(manager());
  drain();
  EXPECT_FALSE(own->micphoneButton()->selected());
}

TEST_F(ContactTable, LeaveEmptiesAndLowersTheOwnHandAndJoinStartsEmpty) {
  arriveAs(2, QStringLiteral("Ann"));
  updateAs(kViewer, QStringLiteral("Me"), 0, kHandUp);
  fake().clearCalls();
  // The leave as the table hears it while the state still shows the hand up.
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("broadcastManager:didSelfLeaveBroadcastFor:"), QVariantMap{{"userID", "1"}});
  EXPECT_TRUE(table->userList().empty());
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(count->text(), QStringLiteral("(0)"));  // the count goes with the rows
  EXPECT_EQ(commands({"RoomHanddown"}), (std::vector<std::string>{"RoomHanddown(0)"}));
  table->reloadContactUserListIfNeeded(true);
  EXPECT_EQ(shown().size(), 2u);
  // The real leave: the state is cleared first, so there is no hand to lower any more.
  fake().clearCalls();
  coordinator()->didSelfLeaveBroadcastFor(manager(), 0);
  drain();
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(count->text(), QStringLiteral("(0)"));
  EXPECT_TRUE(commands({"RoomHanddown"}).empty());
  // Joining again: empty until the announcements come.
  joinAs(kViewer);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(count->text(), QStringLiteral("(0)"));
  arriveAs(kViewer, QStringLiteral("Me"));
  EXPECT_EQ(shown(), (std::vector<int64_t>{kViewer}));
  EXPECT_EQ(count->text(), QStringLiteral("(1)"));
}

}  // namespace
}  // namespace meeting_test

namespace meeting_test {
namespace {

TEST_F(ContactTable, TheStateFileListsTheRowsAsShown) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("state.json"));
  qputenv("PELTRIX_TEST_STATE_FILE", path.toUtf8());
  QVAttendeeStateFile::installFromEnvironment();
  arriveAs(2, QStringLiteral("Ann"), 1, kHasMic | kMicOpen | kHandUp);
  arriveAs(3, QStringLiteral("张三"), 0, kHasCamera, 2);
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QJsonObject rows = QJsonDocument::fromJson(in.readAll()).object().value("attendeeRows").toObject();
  qunsetenv("PELTRIX_TEST_STATE_FILE");
  QVAttendeeStateFile::installFromEnvironment();
  EXPECT_EQ(rows.value("count").toString(), QStringLiteral("(3)"));
  QStringList shownRows;
  for (const QJsonValue& row : rows.value("rows").toArray()) {
    const QJsonObject r = row.toObject();
    shownRows << QStringList{r.value("name").toString(), r.value("role").toString(), r.value("hand").toString(),
                             r.value("camera").toString(), r.value("micphone").toString()}
                     .join('|');
  }
  EXPECT_EQ(shownRows, (QStringList{"Ann|(主持人)|selected|hidden|selected", "Me|(我)|hidden|hidden|hidden",
                                    "张三|(置顶)|hidden|shown|hidden"}));
}

}  // namespace
}  // namespace meeting_test
