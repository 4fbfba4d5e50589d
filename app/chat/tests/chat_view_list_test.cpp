/*
 * Feeds messages to the chat panel and checks the rows, cells and state file that come of them. A
 * message enters either through the fake engine's chat sink, which takes the whole receiving path,
 * or straight through insertMessageToShowList, which is enough for lists of hundreds or thousands.
 * The panel queues its table reload, so the tests drain the event loop before they look at the
 * table. Time comes from the fixture's fake clock, which makes gaps and time stamps exact.
 */
#include "app/chat/tests/chat_panel_fixture.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include "app/chat/qv_meeting_time_cell.h"
#include "app/meeting/coordinator/attendee_state_file.h"

namespace {

using chat_test::ChatPanelTest;

class ChatListTest : public ChatPanelTest {
 protected:
  // A public message from Ann through the engine's chat sink, the bridge and the coordinator.
  void receiveFromAnn(const char* rich, int type = 0) {
    // The type picks the list: 0 arrives as public, 2 as private.
    fake().sinks.chat->OnChatMessage(7, 5, "Ann", type, "<span>x</span>", rich, "m1");
    drain();
  }
  // A public message listed straight from the coordinator's record, without the engine.
  void list(const QString& rich, int64_t sender, const char* name) {
    auto message = std::make_shared<YWChatMessage>();
    message->setRichText(rich);
    // Here the closing true makes the message public, whatever the type. Nothing is drained, so a
    // caller can list thousands and let one queued reload cover them all.
    panel->insertMessageToShowList(coordinator()->receiveChatMessage(message, meeting_test::user(sender, name), nullptr, 2),
                                   true);
  }
  // Down the whole list, `step` rows at a time, each stop laid out.
  static void scrollThrough(QVTableView* table, qint64 step) {
    for (qint64 row = 0; row < table->numberOfRows(); row += step) {
      table->scrollRowToVisible(row);
      // Laying out at each stop makes the table ask for the cells of the rows now visible; without
      // it the stops in between might never fill the cache.
      table->tile();
    }
  }
  QList<int64_t> kinds() const {
    QList<int64_t> out;
    for (const QVMeetingChatItemPtr& item : panel->chatShowList()) out << item->messageType;
    return out;
  }
};

TEST_F(ChatListTest, AReceivedMessageIsListedAndAnnouncedWithItsRuns) {
  receiveFromAnn("<SPAN style =\"COLOR: #FF0000\">hi<IMG src=\"emotion/03.png\"></SPAN>");
  ASSERT_EQ(panel->publicChatList().size(), 1u);
  const YWChatMessageInfoPtr got = panel->publicChatList()[0];
  EXPECT_EQ(got->senderUserName, QStringLiteral("Ann"));
  EXPECT_EQ(got->chatContent, (QVariantList{"hi", "03.png"}));
  // The first message of an empty list gets a time row too, as there is none before it to measure
  // the gap from.
  EXPECT_EQ(kinds(), (QList<int64_t>{QVMeetingChatItem::kTimeRow, QVMeetingChatItem::kMessageRow}));
  const QStringList told = notifications.of(QStringLiteral("chatViewList_didReceiveChatMessageInfo:"));
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].contains(QStringLiteral("isPublic=1")));
  receiveFromAnn("<SPAN>p</SPAN>", 2);  // private
  EXPECT_EQ(panel->privateChatList().size(), 1u);
  EXPECT_TRUE(notifications.of(QStringLiteral("chatViewList_didReceiveChatMessageInfo:")).last().contains("isPublic=0"));
}

TEST_F(ChatListTest, ATimeRowStandsBeforeAMessageMoreThanAMinuteAfterThePrevious) {
  // Each gap is measured from the message listed just before. Exactly 60000 ms gives no time row,
  // since the gap must be more than 60 s, while 60500 ms gives one. A clock set back by 5 s gives
  // none, and neither does the message 10 ms after that. Five messages thus make seven rows.
  struct Step {
    double after_ms;
    bool time_row;
  } steps[] = {{0, true}, {60000, false}, {60500, true}, {-5000, false}, {10, false}};
  QList<int64_t> expected;
  for (const Step& step : steps) {
    clock.advanceMs(step.after_ms);
    receiveFromAnn("<SPAN>m</SPAN>");
    if (step.time_row) expected << QVMeetingChatItem::kTimeRow;
    expected << QVMeetingChatItem::kMessageRow;
  }
  EXPECT_EQ(kinds(), expected);
  // The cast relies on the first step, which puts a time row at index 0.
  const auto* time = static_cast<const QVMeetingChatTimeLabel*>(panel->chatShowList()[0].get());
  const YWChatMessageInfoPtr first = panel->chatAllList()[0];
  EXPECT_EQ(time->idValue, first->idValue - 1);
  EXPECT_EQ(time->strID, QStringLiteral("date_%1").arg(first->idValue - 1));
}

TEST_F(ChatListTest, RowsAreMeasuredAndOwnMessagesStandRight) {
  fake().answer(89, 1);
  receiveFromAnn("<SPAN>theirs</SPAN>");
  type(QStringLiteral("mine"));
  key(Qt::Key_Return);
  drain();
  QVTableView* table = panel->chatTableView();
  // One time row and two messages: the clock stands still between them, so the second message
  // brings no time row.
  ASSERT_EQ(table->numberOfRows(), 3);
  auto* theirs = qobject_cast<QVMeetingChatCell*>(table->viewAtColumn(0, 1, true));
  auto* mine = qobject_cast<QVMeetingChatCell*>(table->viewAtColumn(0, 2, true));
  ASSERT_NE(theirs, nullptr);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(theirs->messageContent()->frame().origin.x, 20);
  const platform::Rect own = mine->messageContent()->frame();
  EXPECT_DOUBLE_EQ(own.origin.x + own.size.width, mine->frame().size.width - 20);
  EXPECT_EQ(QVMeetingChatCell::senderText(*mine->messageInfo()), QStringLiteral("我"));
  EXPECT_TRUE(mine->isSenderFromMe());
  EXPECT_FALSE(theirs->isSenderFromMe());
  // A 300-point list gives a text at most 208 wide.
  const YWChatMessageInfoPtr info = panel->chatAllList()[0];
  // 208 is maxRadioWidth() of the width between two leftSpace() margins: 0.8 * (300 - 2 * 20).
  EXPECT_LE(panel->textViewHeightForMessageInfo(info, platform::Rect(0, 0, 300, 10)).width, 208);
  EXPECT_EQ(*table->delegate()->tableViewHeightOfRow(table, 0), QVMeetingTimeCell::cellHeight());
}

TEST_F(ChatListTest, TenThousandMessagesKeepAtMost256CellsAlive) {
  const QString rich = QStringLiteral("<SPAN>line</SPAN>");
  for (int i = 0; i < 10000; ++i) list(rich, 7, "Ann");
  drain();
  QVTableView* table = panel->chatTableView();
  // All messages carry the same clock time, so a single time row stands before the 10000.
  ASSERT_EQ(table->numberOfRows(), 10001);
  scrollThrough(table, 97);
  EXPECT_LE(panel->messageCellCount(), QVMeetingChatView::kCachedCells);
  drain();
  // Dropped cells go at the next turn of the event loop.
  drain();
  // A cell dropped from the cache may still stand in a live row, so the live rows are added to the
  // bound.
  EXPECT_LE(panel->findChildren<QVMeetingChatCell*>().size(), QVMeetingChatView::kCachedCells + table->liveRowViewCount());
}

// Past the cache a cell leaves one message for another: what it shows and whom its names
// answer for are the new message's, and the cells alive stay bounded.
TEST_F(ChatListTest, ACellGivenToAnotherMessageShowsThatMessage) {
  const char* const names[] = {"Ann", "Phone"};
  // Sender and text both follow from the index, so a cell that kept anything of its former message
  // is found out: even ones are Ann's (7), odd ones Phone's (8).
  for (int i = 0; i < 600; ++i) list(QStringLiteral("<SPAN>m%1</SPAN>").arg(i), i % 2 == 0 ? 7 : 8, names[i % 2]);
  drain();
  QVTableView* table = panel->chatTableView();
  ASSERT_EQ(table->numberOfRows(), 601);
  scrollThrough(table, 3);
  int checked = 0;
  for (qint64 row = 1; row < table->numberOfRows(); ++row) {
    // With false the table makes no new view: a row without one gives null and is skipped, and the
    // count at the end proves that some rows were checked.
    auto* cell = qobject_cast<QVMeetingChatCell*>(table->viewAtColumn(0, row, false));
    if (cell == nullptr) continue;
    // Row 0 is the time row, so message i stands in row i + 1.
    const int i = int(row - 1);
    SCOPED_TRACE(i);
    EXPECT_EQ(cell->messageContent()->string(), QStringLiteral("m%1").arg(i));
    EXPECT_EQ(cell->messageInfo(), panel->chatAllList()[size_t(i)]);
    auto* sender = qobject_cast<QVChatTextField*>(cell->senderLabel());
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(sender->stringValue(), QString::fromLatin1(names[i % 2]));
    EXPECT_EQ(sender->userID(), i % 2 == 0 ? 7 : 8);
    EXPECT_FALSE(cell->isSenderFromMe());
    // One field for the sender and one for the receiver; a third would be left over from the
    // message the cell showed before.
    EXPECT_EQ(cell->findChildren<QVChatTextField*>().size(), 2);
    ++checked;
  }
  EXPECT_GT(checked, 0);
  drain();
  // The 8 stands for the panel's private kSpareCells, the dropped cells it keeps for reuse.
  EXPECT_LE(panel->findChildren<QVMeetingChatCell*>().size(),
            QVMeetingChatView::kCachedCells + table->liveRowViewCount() + 8);
}

TEST_F(ChatListTest, TwoMessagesOfOneTickShowTheirOwnTexts) {
  receiveFromAnn("<SPAN>first</SPAN>");
  receiveFromAnn("<SPAN>second</SPAN>");  // the fake clock has not moved
  drain();
  // Cells and measured sizes are cached by strID, so two messages of one tick need different ones,
  // or both rows would ask for the same cell.
  QVTableView* table = panel->chatTableView();
  auto* a = qobject_cast<QVMeetingChatCell*>(table->viewAtColumn(0, 1, true));
  auto* b = qobject_cast<QVMeetingChatCell*>(table->viewAtColumn(0, 2, true));
  ASSERT_TRUE(a != nullptr && b != nullptr);
  EXPECT_EQ(a->messageContent()->string(), QStringLiteral("first"));
  EXPECT_EQ(b->messageContent()->string(), QStringLiteral("second"));
}

// The test state file's "chat" section: the rows as shown, with runs, style, the shown rows'
// frames inside the list, and the time of one's own send key or of another's first paint.
TEST_F(ChatListTest, TheStateFileListsTheRowsAsShownWithTheirTimes) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("state.json"));
  qputenv("PELTRIX_TEST_STATE_FILE", path.toUtf8());
  QVAttendeeStateFile::installFromEnvironment();
  // A file that can't be opened gives an empty object, which then fails at the row count.
  auto section = [&path] {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()).object().value("chat").toObject()
                                        : QJsonObject();
  };
  fake().answer(89, 1);
  clock.advanceMs(1000);
  receiveFromAnn("<SPAN style=\"FONT-WEIGHT: bold; COLOR: #FF0000\">hi<IMG src=\"emotion/03.png\"></SPAN>");
  // Painted at once, before the clock moves on, so the first paint falls on the time read below.
  panel->window()->repaint();
  drain();
  const qint64 painted = platform::Clock::steadyNs();
  clock.advanceMs(1500);
  panel->window()->repaint();  // a later paint keeps the first one's time
  type(QStringLiteral("mine"));
  // Read before Return is pressed. The clock then moves 700 ms before the next repaint, so a row
  // stamped with its paint time instead of its key time would differ.
  const qint64 pressed = platform::Clock::steadyNs();
  key(Qt::Key_Return);
  clock.advanceMs(700);
  panel->window()->repaint();
  drain();

  const QJsonObject chat = section();
  const QJsonArray rows = chat.value("rows").toArray();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].toObject().value("kind").toString(), QStringLiteral("time"));
  const QJsonObject theirs = rows[1].toObject();
  const QJsonObject mine = rows[2].toObject();
  EXPECT_EQ(theirs.value("type").toString(), QStringLiteral("public"));
  EXPECT_EQ(theirs.value("sender").toString(), QStringLiteral("Ann"));
  EXPECT_EQ(theirs.value("runs").toArray(), (QJsonArray{"hi", "03.png"}));
  EXPECT_EQ(theirs.value("style").toArray(), (QJsonArray{"bold", "#FF0000"}));
  EXPECT_EQ(theirs.value("steadyNs").toInteger(), painted);
  EXPECT_EQ(mine.value("type").toString(), QStringLiteral("mine"));
  EXPECT_EQ(mine.value("receiver").toString(), QStringLiteral("所有人"));
  EXPECT_EQ(mine.value("runs").toArray(), (QJsonArray{"mine"}));
  EXPECT_EQ(mine.value("steadyNs").toInteger(), pressed);
  // Both message rows are shown whole in the list's height, the later one below.
  const QJsonArray list = chat.value("list").toArray();
  ASSERT_EQ(list.size(), 4);
  const QRect inside(list[0].toInt(), list[1].toInt(), list[2].toInt(), list[3].toInt());
  // Starts at -1 so that a first row at y 0 still counts as below it.
  int last_top = -1;
  for (const QJsonObject& row : {theirs, mine}) {
    const QJsonArray f = row.value("frame").toArray();
    ASSERT_EQ(f.size(), 4);
    const QRect frame(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt());
    // QRect::bottom() is top + height - 1 for both rectangles, so a row that ends exactly at the
    // list's edge still counts as inside.
    EXPECT_TRUE(frame.top() >= inside.top() && frame.bottom() <= inside.bottom()) << frame.y() << "+" << frame.height();
    EXPECT_GT(frame.y(), last_top);
    last_top = frame.y();
  }
  qunsetenv("PELTRIX_TEST_STATE_FILE");
  // Run again without the variable, so that the tests after this one don't go on with a state file
  // in a folder that is deleted here.
  QVAttendeeStateFile::installFromEnvironment();
}

}  // namespace
