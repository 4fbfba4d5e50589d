// The tool bar and pen picker on the interim document container: the bar shows only for a
// presenter with a document on show, and the picker follows the bar's clicks.
#include <gtest/gtest.h>

#include "app/annotation/qv_anno_tool_tag.h"
#include "app/annotation/qv_document_toolbar.h"
#include "app/chatwidgets/qv_pen_select_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/startup/interim_annotation_host.h"
#include "tests/support/qt/golden.h"

namespace {

// Starts each test as user 7 without the presenter role, with document 31 opened but none of its
// pages shown, so a test has to supply both conditions for the bar itself. hostAnnotationTools
// fills bar and picker; the fixture never deletes them, and they are not to be used once the
// container is reset.
class InterimAnnotationHost : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    joinAs(7);
    container.reset(platform::make<platform::View>(platform::Rect(0, 0, 800, 600)));
    hostAnnotationTools(container.get(), &bar, &picker);
    auto doc = std::make_shared<YWDocDocument>();
    doc->docID = 31;
    auto page = std::make_shared<YWDocPage>();
    page->docID = 31;
    page->pageID = 0;
    doc->pages.append(page);
    doc->pagesMap.insert("0", page);
    YWDocManager::sharedInstance()->OnDocOpened(doc);
    drain();
  }
  // The document manager is shared, so document 31 is closed here or it would still be open in the
  // next test. The container goes before the base fixture takes the meeting state down.
  void TearDown() override {
    YWDocManager::sharedInstance()->OnDocClosed(31);
    container.reset();
    MeetingTest::TearDown();
  }
  // The user record with the new role (2 or 0) arrives before the notification, so an observer
  // that looks the user up finds the role already changed. The IDs swap with the direction: 0 to 7
  // on gaining the role, 7 to 0 on losing it.
  void becomePresenter(bool presenter) {
    arrive(meeting_test::user(7, QStringLiteral("Me"), presenter ? 2 : 0));
    platform::NotificationCenter::defaultCenter().postNotificationName(
        presenter ? "broadcastManager:SetRoleLecturer" : "broadcastManager:CancelRoleLecturer",
        QVariantMap{{"userID", "7"}, {"oldRoleLecturer", presenter ? "0" : "7"}, {"newRoleLecturer", presenter ? "7" : "0"}});
    drain();
  }
  void click(QVBaseButton* button) {
    button->sendAction(button->action(), button->target());
    drain();
  }

  std::unique_ptr<platform::View> container;
  QVDocumentToolbar* bar = nullptr;
  QVPenSelectView* picker = nullptr;
};

}  // namespace

TEST_F(InterimAnnotationHost, TheBarShowsForAPresenterWithADocumentOnShowOnly) {
  EXPECT_TRUE(bar->isHidden());
  // Frames count y upward from the container's bottom: 564 + 36 = 600, the top edge.
  EXPECT_EQ(bar->frame(), platform::Rect(0, 564, 303, 36));
  becomePresenter(true);
  EXPECT_TRUE(bar->isHidden());  // no document on show yet
  YWDocManager::sharedInstance()->OnDocGotoPage(31, 0, 0);
  drain();
  EXPECT_FALSE(bar->isHidden());
  click(bar->toolItemPen);
  becomePresenter(false);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(bar->toolItemPen->state(), 0);
}

TEST_F(InterimAnnotationHost, ThePickerFollowsTheChosenTool) {
  becomePresenter(true);
  YWDocManager::sharedInstance()->OnDocGotoPage(31, 0, 0);
  drain();
  EXPECT_TRUE(picker->isHidden());
  EXPECT_EQ(picker->frame().size, platform::Size(251, 36));
  // The rows run in sequence on one bar, each starting from the state the last one left. Undo
  // therefore keeps the text picker open, and the second click on the rectangle switches that tool
  // off.
  struct Case {
    QVBaseButton* button;
    bool shown;
    qint64 showState, forTag;
  } cases[] = {{bar->toolItemPen, true, 0, kAnnoToolPen},       {bar->toolItemWord, true, 1, kAnnoToolText},
               {bar->toolItemUndo, true, 1, kAnnoToolText},     {bar->toolItemPoint, false, 1, kAnnoToolNone},
               {bar->toolItemRect, true, 0, kAnnoToolRect},     {bar->toolItemRect, false, 0, kAnnoToolNone}};
  for (const Case& c : cases) {
    click(c.button);
    EXPECT_EQ(picker->isHidden(), !c.shown) << c.button->tag();
    EXPECT_EQ(picker->selectForTag(), c.forTag) << c.button->tag();
    // A hidden picker's showState is not compared, so that column has no effect in rows where
    // shown is false.
    if (c.shown) EXPECT_EQ(picker->showState(), c.showState) << c.button->tag();
  }
  click(bar->toolItemLine);
  // The picker hangs directly under the bar, at y 528, with its left edge at the clicked button's.
  EXPECT_EQ(picker->frame().origin, platform::Point(bar->toolItemLine->frame().origin.x, 564 - 36));
  // No drain follows, so the picker has to hide during the post itself.
  platform::NotificationCenter::defaultCenter().postNotificationName("notification.clearmyself.broadcast.leave");
  EXPECT_TRUE(picker->isHidden());
}

TEST_F(InterimAnnotationHost, TheBarWithThePickerOpenForThePenAndForText) {
  becomePresenter(true);
  YWDocManager::sharedInstance()->OnDocGotoPage(31, 0, 0);
  drain();
  for (QVBaseButton* button : {bar->toolItemPen, bar->toolItemWord}) {
    click(button);
    QImage image(340, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF4, 0xF6, 0xF9));
    // DrawChildren leaves out the container's own background, hence the fill beforehand. The 80
    // rows from the top hold the bar (0 to 36) and the picker (36 to 72).
    container->render(&image, QPoint(0, 0), QRegion(0, 0, 340, 80), QWidget::DrawChildren);
    expectMatchesGolden(image, button == bar->toolItemPen ? "annotation_tools_pen" : "annotation_tools_text");
  }
}
