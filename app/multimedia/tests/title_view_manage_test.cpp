// The title manager: the three menus sized to their lists (one cached menu each, one item whose
// view is the list), the scale table, a scale choice saved before the document view hears of it,
// the page commands at the document's ends, and the selector faces under the show-mode gates.
#include <gtest/gtest.h>

#include <QtWidgets/QMenu>

#include "app/docpanel/qv_doc_select_page_view.h"
#include "app/docpanel/qv_doc_select_scale_view.h"
#include "app/docpanel/qv_document_item_cell.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/docpanel/tests/doc_panel_fixture.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/platform/drawing/resource_bundle.h"
#include "app/platform/foundation/localized_strings.h"

namespace docpanel_test {
namespace {

using platform::Rect;

// Fixture for the title manager's tests. The manager is a shared instance that outlives each test,
// while the title bar is made anew, so what a test leaves behind in the manager or in the saved
// defaults could reach the next one. Tests drive the manager directly, through docs() as the
// engine would, or through the coordinator, then read the bar's popup faces, the lists and the
// recorded commands. Where an effect is queued, drain() has to run before it can be checked.
class TitleManager : public DocPanelTest {
 protected:
  void SetUp() override {
    DocPanelTest::SetUp();
    bar = platform::make<QVDocumentTitleView>(Rect(0, 0, 1000, 36));
  }
  void TearDown() override {
    // The menus are closed while the bar still exists, since a menu may be open below one of its
    // popups. The manager keeps the menus themselves, so deleting the bar does not close them.
    titles->closeDocTitleSelectPopupButtonMenu();
    delete bar;
    // A saved scale would otherwise carry over into the next test; an empty string replaces it.
    center()->resetDefaults(QString::fromLatin1(QVMultiTitleViewManage::kPageScaleKey), QString());
    DocPanelTest::TearDown();
  }
  // Adds a document through the base fixture, then gives it blank pages, because page faces and
  // page commands read only the count. The id also picks the second argument of at(), kept below
  // 60 by the remainder: id 6 gives at(9, 6), and id 66 would give the same.
  YWDocDocumentPtr pagedDocument(int64_t id, int pages, const QString& name = QStringLiteral("deck.pdf")) {
    YWDocDocumentPtr doc = document(id, name, at(9, static_cast<int>(id % 60)));
    for (int i = 0; i < pages; ++i) doc->pages.append(std::make_shared<YWDocPage>());
    return doc;
  }
  static double height(QVMenu* menu) { return menu->itemAtIndex(0)->view()->height(); }
  // Reads the height from the list's own frame, which keeps fractions such as 47.25. The cast
  // relies on the item's view being a platform::View, which holds because the manager puts its
  // list there.
  static double contentHeight(QVMenu* menu) {
    return qobject_cast<platform::View*>(menu->itemAtIndex(0)->view())->frame().size.height;
  }
  static QString face(QVPopUpButton* popup) { return popup->cell()->title(); }
  static bool hasIcon(QVPopUpButton* popup) { return popup->cell()->image() != nullptr; }
  QVMultiTitleViewManage* titles = QVMultiTitleViewManage::sharedInstance();
  QVDocumentTitleView* bar = nullptr;
};

// Expected heights are row height x rows x growth factor, capped at a number of rows. For
// documents one row is 45 x 1.05 = 47.25 and the cap is 8 rows, 378; for pages one row is 21 x
// 1.095 = 22.995 and the cap is 12 rows, 275.94.
TEST_F(TitleManager, MenusFitTheirListsUpToTheirLimitsAndAreMadeOnce) {
  // A popup of zero width lets the floors show: 160 for the list and 140 for the menu. The bar's
  // own selector, used further down, is wider than both, so its width wins.
  QVPopUpButton* narrow = QVDocumentTitleView::popupButtonWithRect(Rect(0, 0, 0, 26));
  QVMenu* docsMenu = titles->menuDocSelectorWithUserRole(0, narrow);
  EXPECT_DOUBLE_EQ(contentHeight(docsMenu), 47.25);  // no row: one row high
  EXPECT_EQ(docsMenu->itemAtIndex(0)->view(), titles->doclistView());
  EXPECT_DOUBLE_EQ(titles->doclistView()->frame().size.width, 160);
  EXPECT_DOUBLE_EQ(docsMenu->minimumWidth(), 140);
  // Twenty rows would need 945, well past the cap, so the height below must come out as 378.
  for (int i = 0; i < 20; ++i) document(100 + i, QStringLiteral("d%1.pdf").arg(i), at(9, i));
  titles->doclistView()->reloadData();
  // The second call must hand back the cached menu, resized, even though it comes with another
  // popup.
  EXPECT_EQ(titles->menuDocSelectorWithUserRole(0, bar->docSelector()), docsMenu);
  EXPECT_EQ(docsMenu->numberOfItems(), 1);
  EXPECT_DOUBLE_EQ(contentHeight(docsMenu), 378);
  EXPECT_DOUBLE_EQ(titles->doclistView()->frame().size.width, bar->docSelector()->frame().size.width);
  EXPECT_DOUBLE_EQ(docsMenu->minimumWidth(), bar->docSelector()->frame().size.width);
  // The row the menu shows follows the list's size.
  EXPECT_DOUBLE_EQ(height(docsMenu), 378);

  titles->docpageView()->setDocID(0);
  titles->docpageView()->resetPageCount(30, 0);
  QVMenu* pagesMenu = titles->menuDocPageSelectWithUserRole(0, narrow);
  EXPECT_DOUBLE_EQ(contentHeight(pagesMenu), 275.94);
  EXPECT_DOUBLE_EQ(titles->docpageView()->frame().size.width, 40);
  // One page and no page give the same height, as the menu never gets lower than one row.
  titles->docpageView()->resetPageCount(1, 0);
  EXPECT_DOUBLE_EQ(contentHeight(titles->menuDocPageSelectWithUserRole(0, narrow)), 22.995);
  titles->docpageView()->resetPageCount(0, 0);
  delete narrow;
}

// The shown menu grows with its list: its window once shown kept the first list's height, so a
// media item added beside a whiteboard left one of the two rows out of the menu and a press there
// closed it.
TEST_F(TitleManager, TheShownDocumentMenuHoldsEveryRowAfterTheListGrew) {
  document(1015, QStringLiteral("白板"), at(10, 0), kMe, 32);
  titles->doclistView()->reloadData();
  QVMenu* menu = titles->menuDocSelectorWithUserRole(0, bar->docSelector());
  const double row = QVDocumentItemCell::cellHeight();
  // The hint is checked between whole rows, not for an exact figure: one row asks for 47.25, which
  // lies between 45 and 90, and two rows ask for 94.5, which is at least 90.
  EXPECT_GE(menu->qMenu()->sizeHint().height(), row);
  EXPECT_LT(menu->qMenu()->sizeHint().height(), 2 * row);
  media(QStringLiteral("local*2*clip*/tmp/clip.mp4"), QStringLiteral("clip"), at(10, 1));
  titles->doclistView()->reloadData();
  EXPECT_EQ(titles->menuDocSelectorWithUserRole(0, bar->docSelector()), menu);
  EXPECT_GE(menu->qMenu()->sizeHint().height(), 2 * row);
  // The size hint alone does not prove what is on screen, so the menu is really opened and its
  // window measured, then closed again before the list shrinks.
  menu->popUpBelow(bar->docSelector());
  EXPECT_GE(menu->qMenu()->height(), 2 * row);
  menu->cancelTracking();
  // And shrinks again with it.
  YWLodManager::sharedInstance()->OnLodResourceRemove(QStringLiteral("local*2*clip*/tmp/clip.mp4"));
  titles->doclistView()->reloadData();
  titles->menuDocSelectorWithUserRole(0, bar->docSelector());
  EXPECT_LT(menu->qMenu()->sizeHint().height(), 2 * row);
}

// Joined means a user ID other than 0. The same cached menu is asked for in both states, so the
// test also shows that the list is filled or emptied at each request and that the height follows:
// twelve rows give 275.94, none gives the height of one.
TEST_F(TitleManager, TheScaleMenuListsTheTableOnlyOnceJoined) {
  QVMenu* menu = titles->menuDocPageScaleWithUserRole(0, bar->docScaleSelector());
  EXPECT_EQ(titles->docscaleView()->itemList(), QVMultiTitleViewManage::selectPageScaleKeys());
  EXPECT_DOUBLE_EQ(contentHeight(menu), 275.94);
  EXPECT_EQ(QVMultiTitleViewManage::selectPageScaleKeys().join(','), "1,2,3,4,5,6,7,8,9,10,11,12");
  const QVDocSelectListView::Infos infos = QVMultiTitleViewManage::selectPageScaleInfos();
  // Values are text with six decimals, so 0.25 reads "0.250000". Entry 11 has the value 1 just as
  // entry 4 does; the tag tells them apart.
  EXPECT_EQ(infos.value("1").value("itemValue").toString(), "0.250000");
  EXPECT_EQ(infos.value("8").value("itemValue").toString(), "4.000000");
  EXPECT_EQ(infos.value("11").value("itemValue").toString(), "1.000000");
  EXPECT_EQ(infos.value("12").value("itemTag").toString(), "12");
  EXPECT_EQ(QVMultiTitleViewManage::selectPageScaleNames().size(), 12);
  center()->setMyUserID(0);  // as before joining
  EXPECT_EQ(titles->menuDocPageScaleWithUserRole(0, bar->docScaleSelector()), menu);
  EXPECT_TRUE(titles->docscaleView()->itemList().isEmpty());
  EXPECT_DOUBLE_EQ(contentHeight(menu), 22.995);
  // The ID is put back so that the rest of the test's life, teardown included, runs as joined.
  center()->setMyUserID(kMe);
}

// Runs valid and invalid tags through the choice handler. Tags 1 to 12 are saved as they are;
// anything else, including text that is no number, is saved as "10". The face and the notification
// still carry what was chosen, so tag "13" shows "t13" and is announced as 13 while "10" is saved.
TEST_F(TitleManager, AScaleChoiceIsShownAndSavedBeforeTheDocumentViewHears) {
  const QString key = QString::fromLatin1(QVMultiTitleViewManage::kPageScaleKey);
  const QString update = QString::fromLatin1(QVMultiTitleViewManage::kScaleUpdateNotification);
  const struct {
    QString tag;
    QString saved;
  } cases[] = {{"4", "4"}, {"12", "12"}, {"0", "10"}, {"13", "10"}, {"x", "10"}, {"", "10"}};
  for (const auto& c : cases) {
    QString savedWhenTold;
    // Records what was saved at the moment the notification goes out. Looking only after drain()
    // could not tell saving first from saving last.
    notifications.onPost = [&](const platform::Notification& n) {
      if (n.name == update) savedWhenTold = center()->userDefaults(key).toString();
    };
    titles->docSelectorCellDidScaleToPageOfDocStep({{"itemTag", c.tag}, {"itemTitle", "t" + c.tag}});
    EXPECT_EQ(face(bar->docScaleSelector()), "t" + c.tag);
    EXPECT_EQ(center()->userDefaults(key).toString(), c.saved) << c.tag.toStdString();
    EXPECT_TRUE(notifications.of(update).isEmpty());  // not from inside the handler
    drain();
    EXPECT_EQ(notifications.of(update), QStringList({update + " {itemTag=" + c.tag + ", itemTitle=t" + c.tag + "}"}));
    EXPECT_EQ(savedWhenTold, c.saved);
    // The hook captures a local of this loop pass by reference, so it must be gone before the pass
    // ends. Clearing the lines lets the next pass expect exactly one notification.
    notifications.onPost = nullptr;
    notifications.lines.clear();
  }
  // A newly shown document starts fitted to the view, whatever was chosen.
  pagedDocument(6, 2);
  // No scale handler is called here: showing the document is what resets the choice. The face is
  // the name at index 9, which belongs to tag 10, and the notification carries an empty map.
  docs()->OnDocGotoPage(6, 0, 0);
  drain();
  EXPECT_EQ(center()->userDefaults(key).toString(), "10");
  EXPECT_EQ(face(bar->docScaleSelector()), QVMultiTitleViewManage::selectPageScaleNames().at(9));
  EXPECT_EQ(notifications.of(update), QStringList({update + " {}"}));
}

// Pages count from 0, so a document of three ends at page 2. The last argument of the sent command
// tells whether others follow: 1 for the presenter, 0 for the viewer further down.
TEST_F(TitleManager, PageCommandsStopAtTheDocumentsEnds) {
  me(kPresenter);
  pagedDocument(6, 3);
  const struct {
    uint32_t page;
    bool next;
    const char* sent;
  } cases[] = {{0, false, nullptr},
               {2, false, "DocGotoPage(6, 1, 1)"},
               {1, true, "DocGotoPage(6, 2, 1)"},
               {2, true, nullptr}};
  for (const auto& c : cases) {
    docs()->OnDocGotoPage(6, c.page, 0);
    // Moving to the starting page may itself leave calls behind, so the record is cleared just
    // before the command under test.
    fake().clearCalls();
    c.next ? titles->titleBarGotoNextPage() : titles->titleBarGotoPrevPage();
    // Animation commands are collected too, so that a step sent in place of a page turn would also
    // fail the case.
    const std::vector<std::string> sent = commands({"DocGotoPage", "DocGotoAnimation"});
    EXPECT_EQ(sent, c.sent != nullptr ? std::vector<std::string>{c.sent} : std::vector<std::string>{})
        << c.page << (c.next ? " next" : " prev");
  }
  // A viewer turns only the own view.
  me(0);
  docs()->OnDocGotoPage(6, 0, 0);
  fake().clearCalls();
  titles->titleBarGotoNextPage();
  EXPECT_EQ(commands({"DocGotoPage"}), std::vector<std::string>{"DocGotoPage(6, 1, 0)"});
  // A current document the manager does not know: nothing.
  docs()->OnDocClosed(6);
  fake().clearCalls();
  titles->titleBarGotoNextPage();
  EXPECT_TRUE(commands({"DocGotoPage", "DocGotoAnimation"}).empty());
}

// One long run in which each step starts from the faces the previous one left, so the order of the
// steps matters. A refused change is seen by the old face staying. Page faces show the index plus
// one over the count: index 1 of 3 reads "2/3".
TEST_F(TitleManager, FacesFollowDocumentsSharesAndMediaAsTheGatesAllow) {
  EXPECT_EQ(face(bar->docSelector()), QVMultiTitleViewManage::kNoDocumentTitle);
  EXPECT_FALSE(hasIcon(bar->docSelector()));
  pagedDocument(6, 3);
  pagedDocument(7, 5, QStringLiteral("other.pdf"));
  titles->resetPopupButtonSelectorWithDocumentID(6, 1);
  EXPECT_EQ(face(bar->docSelector()), "deck.pdf");
  EXPECT_TRUE(hasIcon(bar->docSelector()));
  EXPECT_EQ(face(bar->docPageSelector()), "2/3");
  // The same document: only the selection moves; another one rebuilds the list.
  titles->resetPopupButtonSelectorWithDocumentID(6, 2);
  EXPECT_EQ(titles->docpageView()->selectTableView()->selectedRow(), 2);
  titles->resetPopupButtonSelectorWithDocumentID(7, 0);
  EXPECT_EQ(titles->docpageView()->itemList().size(), 5);
  EXPECT_EQ(face(bar->docPageSelector()), "1/5");
  // A share of another attendee begun in the engine: media items wait, documents do not.
  titles->setViewShowMode(8);
  // The face stays "other.pdf" because show mode 8 holds media items back; the document call after
  // it passes under the same mode.
  titles->resetPopupButtonSelectorWithLiveodItem(nullptr);
  EXPECT_EQ(face(bar->docSelector()), "other.pdf");
  titles->resetPopupButtonSelectorWithDocumentID(6, 0);
  EXPECT_EQ(face(bar->docSelector()), "deck.pdf");
  // An unlisted media item on show: no desktop share takes the selector; a listed one lets it.
  titles->setViewShowMode(16);
  EXPECT_FALSE(titles->isCanSetDocSelectorByDesktopShareStart());
  titles->resetPopupButtonSelectorWithDesktopShareUser(kOther);
  EXPECT_EQ(face(bar->docSelector()), "deck.pdf");
  titles->setViewShowMode(32);
  // With no session for the user the face falls back to a general desktop-share text; once the
  // user has arrived, the same call shows the name.
  titles->resetPopupButtonSelectorWithDesktopShareUser(kOther);  // no session
  EXPECT_EQ(face(bar->docSelector()), "桌面共享");
  EXPECT_TRUE(hasIcon(bar->docSelector()));
  arrive(meeting_test::user(kOther, QStringLiteral("Ann")));
  titles->resetPopupButtonSelectorWithDesktopShareUser(kOther);
  EXPECT_EQ(face(bar->docSelector()), "Ann");
  titles->setViewShowMode(0);
  titles->resetPopupButtonSelectorWithLiveodItem(nullptr);
  EXPECT_EQ(face(bar->docSelector()), "媒体播放");
  // While a media item runs a remote page change leaves both faces.
  auto clip = std::make_shared<YWLiveodItem>();
  clip->strID = QStringLiteral("local*1*clip*/c.mp4");
  clip->strName = QStringLiteral("clip.mp4");
  YWLodManager::sharedInstance()->OnLodStart(clip);
  // Page 3 of document 7 is announced twice. While the clip runs the faces keep the media text and
  // "1/3", left by document 6; after it stops the same call gives "other.pdf" and "4/5".
  coordinator()->didSlideToPage(manager(), 3, 7, 0);
  drain();
  EXPECT_EQ(face(bar->docSelector()), "媒体播放");
  EXPECT_EQ(face(bar->docPageSelector()), "1/3");
  YWLodManager::sharedInstance()->OnLodStop(clip);
  coordinator()->didSlideToPage(manager(), 3, 7, 0);
  drain();
  EXPECT_EQ(face(bar->docSelector()), "other.pdf");
  EXPECT_EQ(face(bar->docPageSelector()), "4/5");
}

// The engine's close comes first and the coordinator is told second, so the document is already
// gone when the faces are worked out. Closing document 7 while 6 is shown must leave the face on
// 6; only the last close brings the prompt.
TEST_F(TitleManager, ClosingTheLastDocumentBringsBackThePrompt) {
  pagedDocument(6, 3);
  pagedDocument(7, 2, QStringLiteral("other.pdf"));
  docs()->OnDocGotoPage(6, 0, 0);
  drain();
  docs()->OnDocClosed(7);
  coordinator()->didCloseDocument(manager(), 7);
  drain();
  EXPECT_EQ(face(bar->docSelector()), "deck.pdf");
  docs()->OnDocClosed(6);
  coordinator()->didCloseDocument(manager(), 6);
  drain();
  EXPECT_EQ(face(bar->docSelector()), QVMultiTitleViewManage::kNoDocumentTitle);
  EXPECT_EQ(face(bar->docPageSelector()), "");
  EXPECT_TRUE(titles->docpageView()->itemList().isEmpty());
}

// Types outside the table, negative ones included, must fall back to the unknown picture. The gaps
// at 11, 15, 31 and 33 check the neighbours of known types, so a range test in place of exact
// matches would fail.
TEST(TitleManagerIcons, EachDocumentTypeHasItsPicture) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "未知"}, {1, "ppt"}, {2, "word"}, {3, "txt"}, {4, "excel"}, {5, "jpg"}, {6, "jpg"}, {7, "pdf"}, {8, "jpg"},
      {9, "flash"}, {10, "ppt"}, {11, "未知"}, {15, "未知"}, {16, "flash"}, {31, "未知"}, {32, "白板"}, {33, "未知"},
      {-1, "未知"}};
  for (const auto& [type, kind] : cases) {
    EXPECT_EQ(QVMultiTitleViewManage::baseImageNameWithDocumentType(type), QStringLiteral("Document-type-") + kind) << type;
  }
}

}  // namespace
}  // namespace docpanel_test

namespace {

// The texts of the scale menu and of a new whiteboard, from the table the build puts beside the
// pictures (the program points its strings there at start).
TEST(MultimediaStrings, TheScalesAndTheWhiteboardHaveTheirTexts) {
  platform::LocalizedStrings& strings = platform::LocalizedStrings::shared();
  // The string table is shared by the whole test program, so the old path is kept and put back at
  // the end. The EXPECT checks do not leave the test on failure, so the last line is still
  // reached.
  const QString before = strings.resourcePath();
  strings.setResourcePath(platform::ResourceBundle::mainBundle().resourcePath());
  EXPECT_EQ(QVMultiTitleViewManage::selectPageScaleNames(),
            QStringList({"25%", "50%", "75%", "100%", "125%", "150%", "200%", "400%", "实际大小", "适应页面", "适应宽度",
                         "适应高度"}));
  EXPECT_EQ(platform::localizedStringFromTable("whiteboard", "Localizable"), "白板");
  EXPECT_EQ(platform::localizedStringFromTable("click.open", "Localizable"), "打开");
  strings.setResourcePath(before);
}

}  // namespace
