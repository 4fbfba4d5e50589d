// The document title bar: its layout at 1000 and 700 points with the annotation tool bar or the
// separator, the page buttons' state, the tool bar following the lecturer role, the full-screen
// request, the media looks for each item state with the time text and the slider, the media
// presses reaching the engine, the selectors' menus and the saved scale after joining.
#include <gtest/gtest.h>

#include "app/docpanel/qv_doc_select_page_view.h"
#include "app/docpanel/qv_doc_select_scale_view.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/docpanel/tests/doc_panel_fixture.h"
#include "app/multimedia/qv_multi_title_view_manage.h"

namespace docpanel_test {
namespace {

using platform::Rect;

class DocumentTitle : public DocPanelTest {
 protected:
  void TearDown() override {
    delete bar;
    DocPanelTest::TearDown();
  }
  // `tools`: the local user will present, so the annotation tool bar leads the document group.
  void make(double width, bool tools) {
    bar = platform::make<QVDocumentTitleView>(Rect(0, 0, width, 36));
    toolbar = bar->annoToolbar();
    presenting = tools;
  }
  // A document is on show (the local user presenting unless told otherwise).
  void presentADocument(int pages = 3) {
    me(presenting ? kPresenter : 0);
    document(6, QStringLiteral("deck.pdf"), at(9, 0));
    for (int i = 1; i < pages; ++i) docs()->getDocument(6)->pages.append(std::make_shared<YWDocPage>());
    docs()->getDocument(6)->pages.prepend(std::make_shared<YWDocPage>());
    docs()->OnDocGotoPage(6, 0, 0);
    coordinator()->didSlideToPage(manager(), 0, 6, 0);
    drain();
  }
  static void post(const char* name) {
    platform::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name), QVariantMap());
  }
  QVDocumentTitleView* bar = nullptr;
  QVDocumentToolbar* toolbar = nullptr;
  bool presenting = true;
};

TEST_F(DocumentTitle, GroupsShareTheWidthAndTheRightGroupFollowsWhenTooNarrow) {
  struct Case {
    double width;
    bool tools;
    double left;
    double right;
    double middle;
  } cases[] = {
      {1000, true, 300, 962, 648},  // the tool bar shown
      {700, true, 180, 733, 539},   // too narrow: past the right edge
      {700, false, 300, 662, 348},  // the separator
  };
  for (const Case& c : cases) {
    make(c.width, c.tools);
    presentADocument();
    if (!c.tools) ASSERT_EQ(bar->middocList().front(), bar->imageSeparView());
    EXPECT_EQ(bar->leftSuper()->frame(), Rect(10, 3, c.left, 30)) << c.width;
    EXPECT_DOUBLE_EQ(bar->rightSuper()->frame().origin.x, c.right) << c.width;
    EXPECT_EQ(bar->docToolSuper()->frame(), Rect(10 + c.left + 4, 3, c.middle, 30)) << c.width;
    EXPECT_EQ(bar->lodToolSuper()->frame(), bar->docToolSuper()->frame());
    EXPECT_EQ(bar->fullScreenButton()->frame(), Rect(3, 2.5, 25, 25));
    EXPECT_EQ(bar->docSelector()->frame().size.width, c.left);
    // Packed from the group's left edge; the 36-point tool bar stands out 3 points.
    EXPECT_DOUBLE_EQ(bar->middocList().front()->frame().origin.x, 0);
    if (c.tools) EXPECT_DOUBLE_EQ(toolbar->frame().origin.y, -3);
    EXPECT_DOUBLE_EQ(bar->prevPageButton()->frame().origin.x, c.tools ? 307 : 13);
    delete bar;
    bar = nullptr;
    docs()->OnDocClosed(6);
  }
}

TEST_F(DocumentTitle, TheSliderShrinksFirstAndNeverBelowZero) {
  make(1000, false);
  EXPECT_DOUBLE_EQ(bar->playSliderView()->frame().size.width, 260);
  const double others = 9 + 28 + 28 + bar->playTimerLabel()->frame().size.width + 5 * 4;
  bar->setFrame(Rect(0, 0, 2 * 10 + 180 + 4 + 29 + others + 100, 36));  // the separator's group: wide enough
  EXPECT_LE(bar->playSliderView()->frame().size.width, 260);
  bar->setFrame(Rect(0, 0, 300, 36));
  EXPECT_GE(bar->playSliderView()->frame().size.width, 0);
  EXPECT_EQ(bar->playPauseButton()->frame().size.width, 28);
}

TEST_F(DocumentTitle, PageButtonsAndTheToolBarFollowTheDocumentAndTheLecturer) {
  make(1000, true);
  EXPECT_FALSE(bar->prevPageButton()->isEnabled());
  EXPECT_FALSE(bar->nextPageButton()->isEnabled());
  EXPECT_EQ(bar->middocList().front(), bar->imageSeparView());
  presentADocument();
  EXPECT_FALSE(bar->prevPageButton()->isEnabled());
  EXPECT_TRUE(bar->nextPageButton()->isEnabled());
  EXPECT_EQ(bar->middocList().front(), toolbar);
  EXPECT_TRUE(bar->imageSeparView()->isHidden());
  // Handing the role to another user: the old lecturer is the local user.
  center()->getUserSessionByID(kMe)->userInfo()->role = 0;
  bar->roomDidChangeRoleLecturer({{"userID", "2"}, {"oldRoleLecturer", "3"}, {"newRoleLecturer", "2"}});
  EXPECT_EQ(bar->middocList().front(), toolbar);  // between two other users: left alone
  bar->roomDidChangeRoleLecturer({{"userID", "2"}, {"oldRoleLecturer", "1"}, {"newRoleLecturer", "2"}});
  EXPECT_EQ(bar->middocList().front(), bar->imageSeparView());
  EXPECT_TRUE(toolbar->isHidden());
  EXPECT_EQ(bar->middocList().size(), 5u);
  // The full-screen press posts once, queued, with the button's tag.
  notifications.lines.clear();
  bar->documentFullScreenDidPress();
  EXPECT_TRUE(notifications.of(QVDocumentTitleView::kFullScreenNotification).isEmpty());
  drain();
  ASSERT_EQ(notifications.of(QVDocumentTitleView::kFullScreenNotification).size(), 1);
  EXPECT_TRUE(notifications.of(QVDocumentTitleView::kFullScreenNotification).first().contains("itemID=0"));
}

TEST_F(DocumentTitle, MediaLooksFollowTheItemsState) {
  make(1000, false);
  EXPECT_EQ(bar->playPauseButton()->tag(), QVDocumentTitleView::kPlayTag);
  struct Case {
    int64_t state;
    qint64 tag;
    bool refreshed;
  } cases[] = {{0, 20, true}, {2, 21, false}, {4, 21, true}, {6, 21, false}, {8, 20, true}};
  for (const Case& c : cases) {
    bar->playTimerLabel()->setText(QStringLiteral("unchanged"));
    auto item = std::make_shared<YWLiveodItem>();
    item->lodState = c.state;
    item->dwTotalTime = 3723000;
    item->dwCurrentTime = 61500;
    bar->updateLodToolBarWithLiveodItem(item);
    EXPECT_EQ(bar->playPauseButton()->tag(), c.tag) << c.state;
    EXPECT_EQ(bar->playPauseButton()->state(), c.tag == 21 ? 1 : 0) << c.state;
    EXPECT_EQ(bar->playStopButton()->tag(), 22);
    EXPECT_EQ(bar->playStopButton()->state(), 1);
    EXPECT_EQ(bar->playTimerLabel()->text(), c.refreshed ? "00:01:01/01:02:03" : "unchanged") << c.state;
  }
  bar->playTimerLabel()->setText(QStringLiteral("unchanged"));
  bar->updateLodToolBarWithLiveodItem(nullptr);
  EXPECT_EQ(bar->playPauseButton()->tag(), 20);
  EXPECT_EQ(bar->playTimerLabel()->text(), "unchanged");
  const std::tuple<uint64_t, uint64_t, const char*> texts[] = {
      {0, 0, "00:00:00/00:00:00"}, {2000, 999, "00:00:00/00:00:02"}, {360000000, 360000000, "100:00:00/100:00:00"}};
  for (const auto& [total, current, text] : texts) {
    EXPECT_EQ(QVDocumentTitleView::timeTextLiveodItemTotalTime(total, current), text);
  }
  MyLodSliderView* slider = bar->playSliderView();
  slider->setLiveodItemTotalTime(0, 5);
  EXPECT_DOUBLE_EQ(slider->doubleValue(), 0);
  slider->setLiveodItemTotalTime(10, 50);
  EXPECT_DOUBLE_EQ(slider->doubleValue(), 1);
  slider->setLiveodItemTotalTime(10, 5);
  EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.5);
  const Rect before = slider->frame();
  slider->setFrame(Rect(0, 0, std::numeric_limits<double>::infinity(), 28));
  EXPECT_EQ(slider->frame(), before);
}

TEST_F(DocumentTitle, MediaPressesCommandTheItemOpenedFromTheList) {
  make(1000, false);
  const QString id = QStringLiteral("local*1*clip*/tmp/clip.mp4");
  media(id, QStringLiteral("clip"), at(9, 0));
  bar->playPauseButtonDidPressed();  // nothing selected
  EXPECT_TRUE(commands({"LodStart"}).empty());
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(QVDocumentItemView::kDidClickLodNotification), QVariantMap{{"lodID", id}});
  fake().answer(109, 1);
  bar->playPauseButtonDidPressed();
  EXPECT_EQ(commands({"LodStart"}), (std::vector<std::string>{"LodStart(" + id.toStdString() + ", 0, 1)"}));
  EXPECT_EQ(bar->playPauseButton()->tag(), 20);  // the look waits for the engine's event
  bar->updateLodToolBarPlayPauseUIState(1);
  fake().answer(112, 1);
  bar->playPauseButtonDidPressed();
  EXPECT_EQ(commands({"LodPause"}).size(), 1u);
}

// A press on a selector gives it the title manager's menu for it, the list inside reloaded;
// leaving drops the three menus; another pop-up of the program keeps its own.
TEST_F(DocumentTitle, EachSelectorOpensItsMenuUntilTheUserLeaves) {
  make(1000, true);
  presentADocument();
  QVMultiTitleViewManage* titles = QVMultiTitleViewManage::sharedInstance();
  const struct {
    QVPopUpButton* selector;
    QVMenu* (QVMultiTitleViewManage::*cached)() const;
    platform::View* list;
  } selectors[] = {{bar->docSelector(), &QVMultiTitleViewManage::doclistMenu, titles->doclistView()},
                   {bar->docPageSelector(), &QVMultiTitleViewManage::docpageMenu, titles->docpageView()},
                   {bar->docScaleSelector(), &QVMultiTitleViewManage::docscaleMenu, titles->docscaleView()}};
  for (const auto& s : selectors) {
    s.selector->performClick();
    QVMenu* menu = (titles->*s.cached)();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(s.selector->menu(), menu);
    EXPECT_TRUE(menu->isOpen());
    ASSERT_EQ(menu->numberOfItems(), 1);
    EXPECT_EQ(menu->itemAtIndex(0)->view(), s.list);
    menu->cancelTracking();
  }
  // The list was reloaded for the press: the document opened since the last opening is a row.
  document(7, QStringLiteral("later.pdf"), at(9, 5));
  bar->docSelector()->performClick();
  titles->doclistMenu()->cancelTracking();
  EXPECT_EQ(titles->doclistView()->numberOfRowsInTableView(titles->doclistView()->documentTableView()), 2);
  QVPopUpButton* other = QVDocumentTitleView::popupButtonWithRect(Rect(0, 0, 80, 26));
  other->performClick();
  EXPECT_EQ(other->menu(), other->cell()->ownMenu());
  other->menu()->cancelTracking();
  delete other;
  post("notification.clearmyself.broadcast.leave");
  for (const auto& s : selectors) EXPECT_EQ(s.selector->menu(), s.selector->cell()->ownMenu());
}

// After joining the scale selector names the saved scale; a saved value outside 1 to 12 is
// replaced by 10 and the replacement saved.
TEST_F(DocumentTitle, TheScaleSelectorShowsTheSavedScaleAfterJoining) {
  make(1000, true);
  const QString key = QStringLiteral("save.doc.pageScale.value");
  const QVDocSelectListView::Infos table = QVMultiTitleViewManage::selectPageScaleInfos();
  const struct {
    QString saved;
    QString shown;
    QString kept;
  } cases[] = {{"12", "12", "12"}, {"3", "3", "3"}, {"0", "10", "10"}, {"13", "10", "10"},
               {"-4", "10", "10"}, {"x", "10", "10"}, {"", "10", "10"}};
  for (const auto& c : cases) {
    center()->resetDefaults(key, c.saved);
    post("notification.joinsuccess.broadcast.receive");
    EXPECT_EQ(bar->docScaleSelector()->cell()->title(), table.value(c.shown).value("itemTitle").toString()) << c.saved.toStdString();
    EXPECT_EQ(center()->userDefaults(key).toString(), c.kept) << c.saved.toStdString();
  }
  center()->resetDefaults(key, QString());
}

}  // namespace
}  // namespace docpanel_test
