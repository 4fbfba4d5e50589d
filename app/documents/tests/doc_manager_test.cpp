// The document manager over a recording document view, without an engine (the bridge answers
// NO): page changes and their notifications, page numbering, the delayed redraw after a rejoin
// (fake clock), ready pages, received and removed annotations, and the annotation requests'
// refusals.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include "app/docmodel/qv_doc_cache_data.h"
#include "app/documents/swf_player_manager.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/user_defaults.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/log_lines.h"

namespace {

struct RecordingView final : YWDocumentViewBase {
  QStringList seen;
  bool warning = false;
  bool memoryWarning() const override { return warning; }
  void setMemoryWarning(bool w) override { warning = w; }
  void drawPage(const YWDocPagePtr& page, bool reset) override {
    seen << QStringLiteral("draw %1%2").arg(page ? QString::number(page->pageID) : "none", reset ? " reset" : "");
  }
  void goToAnimationStep(int step) override { seen << QStringLiteral("step %1").arg(step); }
  void drawAnno(const YWAnnoBasePtr& anno, const YWDocPagePtr&) override { seen << QStringLiteral("anno %1").arg(anno->annoID); }
  void clearLastPageAndAnno() override { seen << "clear"; }
  void pageDataArrived() override { ++arrivals; }
  int arrivals = 0;
};

YWDocDocumentPtr document(int64_t id, int pages, int64_t owner = 0) {
  auto doc = std::make_shared<YWDocDocument>();
  doc->docID = id;
  doc->ownerID = owner;
  for (int i = 0; i < pages; ++i) {
    auto page = std::make_shared<YWDocPage>();
    page->docID = static_cast<uint64_t>(id);
    page->pageID = static_cast<uint64_t>(i);
    doc->pages.append(page);
    doc->pagesMap.insert(QString::number(i), page);
  }
  return doc;
}

class DocManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.setDocumentView(&view);
    for (const char* name : {YWDocManager::kChangeDocNotification, YWDocManager::kChangePageNotification}) {
      platform::NotificationCenter::defaultCenter().addObserver(&observer, QString::fromLatin1(name), {},
                                                                [this](const platform::Notification& n) {
        posted << n.name + " " + n.object.toMap().value("docID").toString() + "/" +
                      n.object.toMap().value("pageID").toString() + " old " +
                      n.object.toMap().value("oldDocID").toString() + "/" +
                      n.object.toMap().value("oldPageID").toString();
      });
    }
    manager.OnDocJoinConfirm(true);  // the process's first
  }
  void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserver(&observer); }
  QStringList settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return posted;
  }

  peltrix_test::FakePlatformClock clock;
  RecordingView view;
  YWDocManager manager;
  QObject observer;
  QStringList posted;
};

}  // namespace

TEST_F(DocManagerTest, PageChangesDrawAndPostWhatChanged) {
  manager.OnDocGotoPage(9, 0, 0);  // not open: nothing
  EXPECT_TRUE(view.seen.isEmpty());
  manager.OnDocOpened(document(4, 3));
  manager.OnDocOpened(document(5, 2));
  QVMeetingCenter::sharedInstance()->resetDefaults("save.doc.pageScale.value", "3");
  view.warning = true;
  manager.OnDocGotoPage(4, 1, 2);
  EXPECT_FALSE(view.warning);
  EXPECT_EQ(view.seen, QStringList({"draw 1 reset", "step 2"}));
  EXPECT_EQ(QVMeetingCenter::sharedInstance()->userDefaults("save.doc.pageScale.value").toString(), "10");
  EXPECT_EQ(settle(), QStringList({QString(YWDocManager::kChangeDocNotification) + " 4/1 old 0/0"}));
  posted.clear();
  manager.OnDocGotoPage(4, 2, 0);
  manager.OnDocGotoPage(4, 2, 1);  // same page: redrawn, nothing posted
  EXPECT_EQ(settle(), QStringList({QString(YWDocManager::kChangePageNotification) + " 4/2 old 0/1"}));
  EXPECT_EQ(manager.getDocument(4)->currentPageIndex, 2);
  EXPECT_EQ(manager.currentDocID(), 4u);
  EXPECT_EQ(manager.currentPageID(), 2u);
  // The last page: no next one (the player has no page open, so no further step).
  EXPECT_EQ(manager.getNextPageNumber(nullptr), -1);
  EXPECT_EQ(manager.getPrevPageNumber(), 1);
  manager.OnDocGotoPage(4, 0, 0);
  EXPECT_EQ(manager.getPrevPageNumber(), -1);
  EXPECT_EQ(manager.getNextPageNumber(nullptr), 1);
  EXPECT_FALSE(manager.DocGotoPage(4, 1, true));  // no engine: refused
  // Closing another document keeps the current one; closing the last clears it.
  view.seen.clear();
  manager.OnDocClosed(5);
  EXPECT_EQ(manager.currentDocID(), 4u);
  manager.OnDocClosed(4);
  EXPECT_EQ(view.seen, QStringList({"clear"}));
  EXPECT_EQ(manager.currentDocID(), 0u);
}

TEST_F(DocManagerTest, AfterARejoinTheCurrentPageIsRedrawnThreeSecondsLater) {
  auto readyPage = [](uint64_t id) {
    auto page = std::make_shared<YWDocPage>();
    page->pageID = id;
    page->aniStep = 4;
    return page;
  };
  manager.OnDocOpened(document(4, 3));
  manager.OnDocGotoPage(4, 1, 0);
  view.seen.clear();
  manager.OnDocPageReady(4, readyPage(1));  // the first join: at once
  EXPECT_EQ(view.seen, QStringList({"draw 1"}));
  EXPECT_EQ(manager.getDocPage(4, 1)->aniStep, 4u);
  manager.OnDocJoinConfirm(true);  // a rejoin empties the documents
  EXPECT_TRUE(manager.documents().isEmpty());
  EXPECT_TRUE(manager.reconnected());
  manager.OnDocOpened(document(4, 3));
  view.seen.clear();
  manager.OnDocPageReady(4, readyPage(2));  // not the current page: nothing, still waiting
  manager.OnDocPageReady(4, readyPage(1));
  EXPECT_FALSE(manager.reconnected());
  clock.advanceMs(2900);
  QCoreApplication::processEvents();
  EXPECT_TRUE(view.seen.isEmpty());
  manager.OnDocGotoPage(4, 2, 0);  // the page current when the timer fires is drawn
  view.seen.clear();
  clock.advanceMs(200);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.seen, QStringList({"draw 2"}));
  view.seen.clear();
  manager.OnDocPageReady(4, readyPage(2));  // the next one draws at once
  EXPECT_EQ(view.seen, QStringList({"draw 2"}));
}

// The view hears of every page of an open document that comes (it makes its set-up at the first).
TEST_F(DocManagerTest, TheViewHearsOfThePagesOfOpenDocumentsThatCome) {
  auto page = std::make_shared<YWDocPage>();
  manager.OnDocPageReady(4, page);  // no such document
  EXPECT_EQ(view.arrivals, 0);
  manager.OnDocOpened(document(4, 2));
  manager.OnDocPageReady(4, page);
  EXPECT_EQ(view.arrivals, 1);
  EXPECT_TRUE(view.seen.isEmpty());  // not the current page: nothing drawn
}

TEST_F(DocManagerTest, ReceivedAndRemovedAnnotationsDrawOnTheCurrentPage) {
  manager.OnDocOpened(document(4, 2));
  manager.OnDocGotoPage(4, 0, 0);
  view.seen.clear();
  auto rect = std::make_shared<YWAnnoRect>();
  rect->type = 6;
  rect->annoID = 11;
  manager.OnDocReceiveAnno(4, 0, rect);
  auto begin = std::make_shared<YWAnnoFreePenEx>();
  begin->type = 16;
  begin->annoID = 12;
  begin->stepType = 1;
  begin->isHighlight = true;
  manager.OnDocReceiveAnno(4, 0, begin);
  auto add = std::make_shared<YWAnnoFreePenEx>();
  add->type = 16;
  add->annoID = 12;
  add->stepType = 2;
  add->points = {QPointF(1, 1)};
  manager.OnDocReceiveAnno(4, 0, add);  // a highlighter step redraws the page
  manager.OnDocReceiveAnno(4, 1, rect);  // another page: kept, not drawn
  EXPECT_EQ(view.seen, QStringList({"anno 11", "anno 12", "draw 0 reset"}));
  EXPECT_EQ(manager.getDocPage(4, 0)->annos.size(), 2);
  view.seen.clear();
  manager.OnDocRemoveAnno(4, 0, 99);  // not held: no redraw
  manager.OnDocRemoveAnno(4, 0, 11);
  manager.OnDocRemoveAnno(4, 1, 0);  // all, of another page
  EXPECT_EQ(view.seen, QStringList({"draw 0 reset"}));
  EXPECT_TRUE(manager.getDocPage(4, 1)->annos.isEmpty());
}

TEST_F(DocManagerTest, AnnotationRequestsNeedAnOpenDocumentAndTheRightToErase) {
  peltrix_test::LogLines log;
  QVMeetingCenter::sharedInstance()->setMyUserID(5);
  ywSetLocalUserIDSource([] { return QVMeetingCenter::sharedInstance()->myUserID(); });
  manager.OnDocOpened(document(4, 1));
  auto rect = std::make_shared<YWAnnoRect>();
  rect->type = 6;
  rect->annoID = 3;
  EXPECT_EQ(manager.addAnnotation(rect, 0, 0), -1);
  EXPECT_EQ(manager.addAnnotation(rect, 4, 0), -1);  // the record names no document
  EXPECT_EQ(log.count("MyUser is can't add annotion"), 1);
  rect->docID = 4;
  EXPECT_EQ(manager.addAnnotation(rect, 4, 0), -1);  // allowed, but no engine
  EXPECT_EQ(log.count("MyUser is can't add annotion"), 1);
  rect->ownerID = 8;  // someone else's, and the local user is neither host nor presenter
  EXPECT_FALSE(manager.removeAnnotation(rect, 4, 0));
  EXPECT_EQ(log.count("MyUser is can't remove annotion"), 1);
  rect->ownerID = 5;
  EXPECT_TRUE(manager.canRemoveAnnotation(rect));
  rect->annoID = 0;
  EXPECT_FALSE(manager.removeAnnotation(rect, 4, 0));
  EXPECT_FALSE(manager.removeAllAnnotation(0, 0));
  EXPECT_TRUE(manager.canDeleteDocumentByDocID(4) == false);  // owner 0, local user 5, no role
  ywSetLocalUserIDSource(nullptr);
  QVMeetingCenter::sharedInstance()->setMyUserID(0);
}

TEST(DocManagerJoinTest, TheProcesssFirstJoinEmptiesThePageCacheAndARejoinKeepsIt) {
  QVDocCacheData& cache = *QVDocCacheData::shareDocumentCache();
  ASSERT_TRUE(cache.writePageData("a crashed run's page", 4, 0));
  YWDocManager manager;
  manager.OnDocJoinConfirm(true);
  EXPECT_FALSE(manager.reconnected());  // the first page then draws at once
  EXPECT_TRUE(cache.pageDataWithDocID(4, 0).isNull());
  ASSERT_TRUE(cache.writePageData("this meeting's page", 4, 0));
  manager.OnDocJoinConfirm(false);
  EXPECT_TRUE(manager.reconnected());
  EXPECT_EQ(cache.pageDataWithDocID(4, 0), QByteArray("this meeting's page"));
  QVDocCacheData::removeAllDocumentData();
}
