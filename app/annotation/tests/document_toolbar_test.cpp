// The annotation tool bar: its layout, what a click turns on and off and announces, the refusal
// without a document, and dropping the selection when the local user stops being presenter.
#include <gtest/gtest.h>

#include "app/annotation/qv_anno_tool_tag.h"
#include "app/annotation/qv_document_toolbar.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/state/tests/meeting_fixture.h"

namespace {

using platform::Rect;

// Runs the tool bar as user 7 with document 31 open, and logs each touch-up notice that arrives as
// one line in `clicks`. Turning the pen on, for example, gives "inside 2 state 1" and then
// "inside2 2 state 1".
class DocumentToolbar : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    center()->setMyUserID(7);
    bar.reset(platform::make<QVDocumentToolbar>(Rect(0, 0, QVDocumentToolbar::kWidth, QVDocumentToolbar::kHeight)));
    // Both notice names go into one log, so their order is checked too. The button's state is read
    // at delivery, not at the click. -1 marks a notice without a button, and " (other bar)" one
    // that another bar sent.
    for (const char* name : {QVDocumentToolbar::kTouchUpInside, QVDocumentToolbar::kTouchUpInside2}) {
      platform::NotificationCenter::defaultCenter().addObserver(&observer, QString::fromLatin1(name), {},
                                                                [this](const platform::Notification& n) {
        const QVariantMap info = n.object.toMap();
        auto* item = qobject_cast<QVBaseButton*>(info.value("itemView").value<QObject*>());
        clicks << QStringLiteral("%1 %2 state %3%4")
                      .arg(n.name.endsWith("2") ? "inside2" : "inside", info.value("itemID").toString())
                      .arg(item ? item->state() : -1)
                      .arg(info.value("toolbarView").value<QObject*>() == bar.get() ? "" : " (other bar)");
      });
    }
    // Clicks are refused without an open document, so one is opened here. Whatever the opening
    // posts is then drained and cleared, so that each test starts with empty logs.
    auto doc = std::make_shared<YWDocDocument>();
    doc->docID = 31;
    YWDocManager::sharedInstance()->OnDocOpened(doc);
    drain();
    clicks.clear();
    journal.clear();
  }
  // The observer goes first, because its callback uses `bar` and `clicks`. The shared document
  // manager outlives the test, so the document is closed for the next one.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);
    YWDocManager::sharedInstance()->OnDocClosed(31);
    bar.reset();
    center()->setMyUserID(0);
    MeetingTest::TearDown();
  }
  // Goes through the button's own action and target, then drains, since the notices are posted for
  // a later turn.
  void click(QVBaseButton* button) {
    button->sendAction(button->action(), button->target());
    drain();
  }
  // The tags of the buttons that are on.
  QList<qint64> on() const {
    // In the order of the bar, not of the clicks: pen and then undo reads {2, 6}.
    QList<qint64> tags;
    for (const QPointer<QVBaseButton>& b : bar->itemList())
      if (b->state() == 1) tags << b->tag();
    return tags;
  }

  std::unique_ptr<QVDocumentToolbar> bar;
  QObject observer;
  QStringList clicks;
};

}  // namespace

// A step of 32 is a button 28 wide and the gap of 4. A step of 5 is one of the three items that
// are no buttons, 1 wide, and the gap. The last one stands at 302 and so ends at 303.
TEST_F(DocumentToolbar, TwelveItemsFromFourWithGapsOfFourEndAtThreeHundredAndThree) {
  QList<double> xs;
  double end = 0;
  for (const QPointer<platform::View>& item : bar->toolList()) {
    xs << item->frame().origin.x;
    end = item->frame().origin.x + item->frame().size.width;
    EXPECT_EQ(item->frame().origin.y, (36 - item->frame().size.height) * 0.5);
  }
  EXPECT_EQ(xs, QList<double>({4, 9, 41, 73, 105, 137, 169, 201, 206, 238, 270, 302}));
  EXPECT_EQ(end, 303);
  QList<qint64> tags;
  for (const QPointer<QVBaseButton>& b : bar->itemList()) tags << b->tag();
  // Tags don't follow the places on the bar: the text tool, 9, stands between 3 and 4.
  EXPECT_EQ(tags, QList<qint64>({1, 2, 3, 9, 4, 5, 6, 7, 8}));
  EXPECT_EQ(bar->toolItemWord->toolTip(), QStringLiteral("文字"));
  bar->installAllSubviews();  // a second time adds nothing
  EXPECT_EQ(bar->toolList().size(), 12u);
}

// The cases: a mode replaces another mode, undo leaves the pen on beside it, the eraser turns the
// pen off, and a second click on the same mode turns it off, which is announced as well, with
// state 0.
TEST_F(DocumentToolbar, AClickTogglesItsButtonTurnsOtherModesOffAndAnnouncesItTwiceLater) {
  struct Case {
    qint64 before;  // the button on before, or 0
    qint64 clicked;
    QList<qint64> after;
    QStringList announced;
  } cases[] = {
      {kAnnoToolPointer, kAnnoToolPen, {2}, {"inside 2 state 1", "inside2 2 state 1"}},
      {kAnnoToolPen, kAnnoToolUndo, {2, 6}, {"inside 6 state 1", "inside2 6 state 1"}},
      {kAnnoToolPen, kAnnoToolEraser, {7}, {"inside 7 state 1", "inside2 7 state 1"}},
      {kAnnoToolText, kAnnoToolText, {}, {"inside 9 state 0", "inside2 9 state 0"}},
  };
  for (const Case& c : cases) {
    for (const QPointer<QVBaseButton>& b : bar->itemList()) b->setState(b->tag() == c.before ? 1 : 0);
    QVBaseButton* button = bar->itemWithTag(c.clicked);
    // Not click(), which would drain and so hide that nothing is posted during the action itself.
    button->sendAction(button->action(), button->target());
    EXPECT_TRUE(clicks.isEmpty()) << c.clicked;  // posted on a later turn
    drain();
    EXPECT_EQ(on(), c.after) << c.clicked;
    EXPECT_EQ(clicks, c.announced) << c.clicked;
    clicks.clear();
  }
}

TEST_F(DocumentToolbar, WithoutADocumentAClickIsRefusedWithAWarningAndNothingPosted) {
  YWDocManager::sharedInstance()->OnDocClosed(31);
  // On beforehand, so the empty list below shows that a refused click leaves the button off rather
  // than as it was.
  bar->toolItemLine->setState(1);
  click(bar->toolItemLine);
  EXPECT_EQ(on(), QList<qint64>());
  EXPECT_TRUE(clicks.isEmpty());
  EXPECT_TRUE(journal.contains(QStringLiteral("warning ") + QString::fromUtf8(QVDocumentToolbar::kNoDocumentWarning)));
}

// User 7 is the local user. Gaining the role from 3 keeps the rectangle tool on and posts nothing.
// Giving it back to 3 turns the tool off with the same two notices a click would post.
TEST_F(DocumentToolbar, LosingThePresenterRoleDropsTheSelectionThroughItsOwnAction) {
  click(bar->toolItemRect);
  clicks.clear();
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.postNotificationName("broadcastManager:SetRoleLecturer",
                              QVariantMap{{"userID", "7"}, {"oldRoleLecturer", "3"}, {"newRoleLecturer", "7"}});
  drain();
  EXPECT_EQ(on(), QList<qint64>({5}));
  EXPECT_TRUE(clicks.isEmpty());
  center.postNotificationName("broadcastManager:CancelRoleLecturer",
                              QVariantMap{{"userID", "7"}, {"oldRoleLecturer", "7"}, {"newRoleLecturer", "3"}});
  drain();
  EXPECT_EQ(on(), QList<qint64>());
  EXPECT_EQ(clicks, QStringList({"inside 5 state 0", "inside2 5 state 0"}));
  bar->cleanToolBarSelectItemSelectState();  // nothing selected: nothing happens
  drain();
  // Still the two from the lost role.
  EXPECT_EQ(clicks.size(), 2);
}
