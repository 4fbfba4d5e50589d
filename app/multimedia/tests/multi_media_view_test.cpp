// The multimedia area: the page and title bar group each show mode gives, the media events,
// shares, list selections and the presenter role changing the mode, the keys, and the pen picker
// beside the annotation tools.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "app/annotation/qv_anno_tool_tag.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/multimedia/multi_media_local_files.h"
#include "app/multimedia/qv_meeting_multi_media_view.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/multimedia/yw_lod_manager.h"
#include "app/platform/appkit/event.h"

namespace {

using platform::Rect;

class MultiMediaArea : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    QVMultiTitleViewManage::install();
    joinAs(1);
    area = platform::make<QVMeetingMultiMediaView>(Rect(0, 0, 800, 600));
  }
  void TearDown() override {
    delete area;
    YWLodManager::sharedInstance()->OnLodJoinConfirm(true);
    QVMultiTitleViewManage::sharedInstance()->setViewShowMode(0);
    MeetingTest::TearDown();
  }
  // "document", "share" or "media", then the title bar's group: "doc", "media on", "media off", "none".
  // The document page is the one chosen when neither other shows (hidden while no document is).
  std::string shown() const {
    std::string page = !area->asstreamMedia()->isHidden() ? "share" : !area->lodshareMedia()->isHidden() ? "media" : "document";
    QVDocumentTitleView* bar = area->doctitleView();
    std::string group = !bar->docToolSuper()->isHidden() ? "doc"
                        : bar->lodToolSuper()->isHidden() ? "none"
                        : bar->playPauseButton()->isEnabled() ? "media on" : "media off";
    return page + " / " + group;
  }
  void post(const char* name, const QVariantMap& object = {}) {
    platform::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name), object);
  }
  // The record as the media manager leaves it before the coordinator posts (started: 2).
  QVariantMap lod(const QString& id, int64_t state = 0) {
    auto item = std::make_shared<YWLiveodItem>();
    item->strID = id;
    item->lodState = state;
    return {{"strID", id}, {"liveodItem", QVariant::fromValue(item)}};
  }
  QVMeetingMultiMediaView* area = nullptr;
};

TEST_F(MultiMediaArea, EachShowModeHasItsPageAndTitleBarGroup) {
  EXPECT_EQ(area->viewShowMode(), 1);
  EXPECT_EQ(shown(), "document / doc");
  const std::pair<int64_t, const char*> cases[] = {
      {1 | 4 | 16, "share / none"}, {1 | 16, "media / media off"}, {1 | 8, "share / doc"},
      {1 | 16 | 32, "media / media off"}, {1 | 32, "media / media on"}, {1, "document / doc"},
  };
  for (const auto& [mode, expected] : cases) {
    area->applyShowMode(mode);
    EXPECT_EQ(shown(), expected) << mode;
  }
  // The head strip keeps 44 points at the top; the bar sits 4 points above its bottom.
  area->setFrame(Rect(0, 0, 900, 500));
  EXPECT_EQ(area->headContainer()->frame(), Rect(0, 456, 900, 44));
  EXPECT_EQ(area->doctitleView()->frame(), Rect(0, 4, 900, 36));
  EXPECT_EQ(area->documentMedia()->frame(), Rect(0, 0, 900, 456));
}

TEST_F(MultiMediaArea, MediaEventsSharesAndSelectionsMoveTheBits) {
  const QString listed = QStringLiteral("local*1*clip*/tmp/clip.mp4");
  auto item = std::make_shared<YWLiveodItem>();
  item->strID = listed;
  YWLodManager::sharedInstance()->OnLodResourceAdd(item);
  post("broadcastManager:didLodStart:", lod(QStringLiteral("unlisted")));
  EXPECT_EQ(shown(), "media / media off");
  post("broadcastManager:didActivateDesktopShare:", {{"userID", "2"}});
  EXPECT_EQ(shown(), "share / none");
  post("broadcastManagerDidInactivateDesktopShare:");
  EXPECT_EQ(shown(), "media / media off");
  post("broadcastManager:didLodStop:", lod(QStringLiteral("unlisted")));
  EXPECT_EQ(shown(), "document / doc");
  post("broadcastManager:didLodStart:", lod(listed, 2));
  EXPECT_EQ(shown(), "media / media on");
  EXPECT_EQ(area->doctitleView()->playPauseButton()->tag(), 21);
  post(QVDocumentItemView::kDidSlideToPageNotification);
  EXPECT_EQ(shown(), "document / doc");
  post(QVDocumentItemView::kDidClickLodNotification);
  EXPECT_EQ(area->viewShowMode() & 32, 32);
  // The presenter role moving away from the local user drops bit 32; between others nothing.
  post("broadcastManager:CancelRoleLecturer", {{"userID", "3"}, {"oldRoleLecturer", "3"}, {"newRoleLecturer", "2"}});
  EXPECT_EQ(area->viewShowMode() & 32, 32);
  post("broadcastManager:SetRoleLecturer", {{"userID", "2"}, {"oldRoleLecturer", "1"}, {"newRoleLecturer", "2"}});
  EXPECT_EQ(shown(), "document / doc");
  post("broadcastManager:didLodFailed:", {{"strID", listed}});
  EXPECT_EQ(area->viewShowMode(), 1);
}

TEST_F(MultiMediaArea, ThePopUpsNameTheDocumentOnShowAndItsPage) {
  QVDocumentTitleView* bar = area->doctitleView();
  EXPECT_EQ(bar->docSelector()->cell()->title(), "点击选择将要打开的文件...");
  EXPECT_TRUE(area->documentMedia()->isHidden());  // no document yet
  auto doc = std::make_shared<YWDocDocument>();
  doc->docID = 6;
  doc->docName = QStringLiteral("deck.pdf");
  for (int i = 0; i < 3; ++i) doc->pages.append(std::make_shared<YWDocPage>());
  YWDocManager* docs = YWDocManager::shareDocumentManager();
  docs->OnDocOpened(doc);
  docs->OnDocGotoPage(6, 1, 0);
  drain();
  EXPECT_EQ(bar->docSelector()->cell()->title(), "deck.pdf");
  EXPECT_EQ(bar->docPageSelector()->cell()->title(), "2/3");
  EXPECT_FALSE(area->documentMedia()->isHidden());
  docs->OnDocClosed(6);
  coordinator()->didCloseDocument(manager(), 6);
  drain();
  EXPECT_EQ(bar->docSelector()->cell()->title(), "点击选择将要打开的文件...");
  EXPECT_TRUE(area->documentMedia()->isHidden());
}

TEST_F(MultiMediaArea, ArrowsTurnPagesOnlyInTheDocumentViewAndEscapeAsksToLeaveFullScreen) {
  platform::Event left;
  left.keyCode = 123;
  area->keyDown(&left);  // no document: nothing
  EXPECT_TRUE(commands({"DocGotoPage"}).empty());
  bool full = false;
  QVMeetingMultiMediaView::setRegionFullScreenQuery([&] { return full; });
  platform::Event escape;
  escape.keyCode = 53;
  notifications.lines.clear();
  area->keyDown(&escape);
  EXPECT_TRUE(notifications.of(QVMeetingMultiMediaView::kExitFullScreenNotification).isEmpty());
  full = true;
  area->keyDown(&escape);
  EXPECT_EQ(notifications.of(QVMeetingMultiMediaView::kExitFullScreenNotification).size(), 1);
  QVMeetingMultiMediaView::setRegionFullScreenQuery(nullptr);
  // The full-screen button's two looks.
  post("meetingWindow_viewWillEnterFullScreen:");
  EXPECT_EQ(area->doctitleView()->fullScreenButton()->state(), 1);
  post("meetingWindow_viewWillExitFullScreen:");
  EXPECT_EQ(area->doctitleView()->fullScreenButton()->state(), 0);
}

}  // namespace

namespace {

TEST_F(MultiMediaArea, ThePenPickerFollowsTheAnnotationToolBar) {
  QVPenSelectView* picker = area->penSelectView();
  QVDocumentToolbar* tools = area->doctitleView()->annoToolbar();
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(picker->isHidden());
  auto press = [&](qint64 tag, qint64 state) {
    QVBaseButton* item = tools->itemWithTag(tag);
    item->setState(state);
    post(QVDocumentToolbar::kTouchUpInside, {{"itemView", QVariant::fromValue<QObject*>(item)}});
  };
  press(kAnnoToolText, 1);
  EXPECT_FALSE(picker->isHidden());
  EXPECT_EQ(picker->selectForTag(), kAnnoToolText);
  const platform::Rect text = tools->itemWithTag(kAnnoToolText)->convertRectToView(
      tools->itemWithTag(kAnnoToolText)->bounds(), area);
  EXPECT_DOUBLE_EQ(picker->frame().origin.x, text.origin.x);  // its left edge at the chosen tool
  EXPECT_DOUBLE_EQ(picker->frame().origin.y, area->multiContainer()->frame().size.height - 36);
  press(kAnnoToolUndo, 1);  // undo leaves it
  EXPECT_FALSE(picker->isHidden());
  press(kAnnoToolPen, 0);  // a tool switched off
  EXPECT_TRUE(picker->isHidden());
  EXPECT_EQ(picker->selectForTag(), kAnnoToolNone);
  press(kAnnoToolPen, 1);
  press(kAnnoToolPointer, 1);
  EXPECT_TRUE(picker->isHidden());
  press(kAnnoToolLine, 1);
  // Over a media item or a share the tool bar is away and so is the picker, until the document
  // page returns with the tool still chosen.
  const std::pair<const char*, QVariantMap> away[] = {
      {"broadcastManager:didLodStart:", lod(QStringLiteral("unlisted"))},
      {"broadcastManager:didActivateDesktopShare:", {{"userID", "2"}}},
  };
  const char* back[] = {"broadcastManager:didLodStop:", "broadcastManagerDidInactivateDesktopShare:"};
  for (size_t i = 0; i < 2; ++i) {
    post(away[i].first, away[i].second);
    EXPECT_TRUE(picker->isHidden()) << away[i].first;
    post(back[i], lod(QStringLiteral("unlisted")));
    EXPECT_EQ(shown(), "document / doc");
    EXPECT_FALSE(picker->isHidden()) << back[i];
    EXPECT_EQ(picker->selectForTag(), kAnnoToolLine);
  }
  post("notification.clearmyself.broadcast.leave");
  EXPECT_TRUE(picker->isHidden());
}

}  // namespace

namespace {

// The presenter's own media file opens as soon as the engine announces it, as a pick in the list
// would: the media page with its controls and the item on the selector. Another's item, another
// name, or a second announcement open nothing.
TEST_F(MultiMediaArea, ThePresentersNewClipOpensOnceTheEngineAnnouncesItAsTheirs) {
  arrive(meeting_test::user(1, QStringLiteral("Me"), 2));
  fake().answer(113, 1);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("clip.mp4"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  ASSERT_TRUE(multi_media_local_files::LodOpenRemoteFromPath(path));
  EXPECT_EQ(shown(), "document / doc") << "nothing before the announcement";
  auto announce = [&](const QString& id, const char* name) {
    auto item = std::make_shared<YWLiveodItem>();
    item->strID = id;
    item->strName = QString::fromUtf8(name);
    item->type = 1;
    YWLodManager::sharedInstance()->OnLodResourceAdd(item);
    coordinator()->didLodResourceAdd(manager(), item);
    drain();
  };
  announce(QStringLiteral("local*9*clip*/elsewhere/clip.mp4"), "clip");
  announce(QStringLiteral("local*1*talk*/tmp/talk.mp4"), "talk");
  EXPECT_EQ(shown(), "document / doc");
  const QString own = QStringLiteral("local*1*clip*") + path;
  announce(own, "clip");
  EXPECT_EQ(shown(), "media / media on");
  EXPECT_EQ(area->doctitleView()->docSelector()->cell()->title(), "clip");
  EXPECT_EQ(QVMultiTitleViewManage::sharedInstance()->currentSelectLiveodItemID(), own);
  post(QVDocumentItemView::kDidSlideToPageNotification);
  announce(own, "clip");
  EXPECT_EQ(shown(), "document / doc") << "once only";
  center()->selectDocumentNameMap().clear();
}

// A clip that ends, listed or not, gives every copy the document page back, fitted to the page
// as the saved scale says, with the document on the selector.
TEST_F(MultiMediaArea, AnEndedClipGivesTheDocumentPageBackFitted) {
  center()->resetDefaults(QStringLiteral("save.doc.pageScale.value"), QStringLiteral("10"));
  auto doc = std::make_shared<YWDocDocument>();
  doc->docID = 6;
  doc->docName = QStringLiteral("deck.pdf");
  auto page = std::make_shared<YWDocPage>();
  page->docID = 6;
  page->pageWidth = 1600;
  page->pageHeight = 1200;
  doc->pages.append(page);
  doc->pagesMap.insert(QStringLiteral("0"), page);
  YWDocManager* docs = YWDocManager::shareDocumentManager();
  docs->OnDocOpened(doc);
  docs->OnDocGotoPage(6, 0, 0);
  drain();
  const QString listed = QStringLiteral("local*1*clip*/tmp/clip.mp4");
  auto item = std::make_shared<YWLiveodItem>();
  item->strID = listed;
  YWLodManager::sharedInstance()->OnLodResourceAdd(item);
  MyDocumentView* view = area->documentMedia()->documentView();
  ASSERT_EQ(view->page(), page);
  for (const QString& id : {listed, QStringLiteral("unlisted")}) {
    post("broadcastManager:didLodStart:", lod(id, 2));
    EXPECT_EQ(shown().substr(0, 5), "media");
    view->resetContentViewByScaleValue(2.0, true, false);  // zoomed while the clip showed
    YWLodManager::sharedInstance()->OnLodStop(lod(id).value("liveodItem").value<YWLiveodItemPtr>());
    post("broadcastManager:didLodStop:", lod(id));
    EXPECT_EQ(shown(), "document / doc") << id.toStdString();
    EXPECT_EQ(area->doctitleView()->docSelector()->cell()->title(), "deck.pdf");
    EXPECT_DOUBLE_EQ(view->pageDrawingView()->scale, view->scaleOfMode(10)) << id.toStdString();
  }
  docs->OnDocClosed(6);
}

}  // namespace
