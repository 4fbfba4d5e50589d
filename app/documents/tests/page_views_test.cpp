// The page views offscreen (software drawing): the document view's scale modes with centring
// and scroll point, what reaches the page drawing view and its annotation layer, the blank page,
// the memory warning, and the panel handing its view to the manager.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QScrollBar>

#include "app/documents/qv_multi_media_document.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/views/qv_view.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Rect;

// A layer that writes down what reaches it.
class RecordingLayer final : public YWAnnoLayerBase {
 public:
  static QStringList& seen() {
    static QStringList lines;
    return lines;
  }
  int tag = -1;
  void drawPage(const YWDocPagePtr& page, int step) override {
    seen() << QStringLiteral("page %1 step %2 scale %3").arg(page ? QString::number(page->pageID) : "none").arg(step).arg(scale);
  }
  void drawAnno(const YWAnnoBasePtr& anno, const YWDocPagePtr&) override { seen() << QStringLiteral("anno %1").arg(anno->annoID); }
  void resetDrawDocPageAnnotions() override { seen() << "reset"; }
  int selectTag() const override { return tag; }
};

YWDocPagePtr page(uint64_t id, int64_t w, int64_t h) {
  auto p = std::make_shared<YWDocPage>();
  p->docID = 4;
  p->pageID = id;
  p->pageWidth = w;
  p->pageHeight = h;
  return p;
}

class PageViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("PELTRIX_RESOURCES", peltrix_test::sourceTreePath(QStringLiteral("app/documents/resources")).toUtf8());
    YWAnnoLayerFactory::install([](const Rect& frame, platform::View* parent) -> YWAnnoLayerBase* {
      return platform::make<RecordingLayer>(frame, parent);
    });
    RecordingLayer::seen().clear();
    QVMeetingCenter::sharedInstance()->resetDefaults("save.doc.pageScale.value", "10");
    window.reset(platform::make<platform::Window>(Rect(0, 0, 400, 300)));
    view = platform::make<MyDocumentView>(Rect(0, 0, 400, 300), window->contentView());
  }
  void TearDown() override {
    window.reset();
    YWAnnoLayerFactory::install(nullptr);
    qunsetenv("PELTRIX_RESOURCES");
  }
  MyPageDrawingView* drawing() const { return view->pageDrawingView(); }
  RecordingLayer* layer() const { return static_cast<RecordingLayer*>(drawing()->drawingView()); }

  std::unique_ptr<platform::Window> window;
  MyDocumentView* view = nullptr;
};

}  // namespace

TEST_F(PageViewsTest, ScaleModesSizeAndCentreThePage) {
  struct Case {
    int mode;
    double scale;
  };
  // A 500 x 300 page in a 400 x 300 view: fit page min(400/535, 300/335), width 400/535,
  // height 300/335; fixed modes their factors; anything else fit page.
  const Case cases[] = {{1, 0.25}, {2, 0.5}, {4, 1.0}, {7, 2.0}, {8, 4.0}, {9, 1.0}, {10, 400.0 / 535},
                        {11, 400.0 / 535}, {12, 300.0 / 335}, {0, 400.0 / 535}, {13, 400.0 / 535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    QVMeetingCenter::sharedInstance()->resetDefaults("save.doc.pageScale.value", QString::number(c.mode));
    view->drawPage(page(static_cast<uint64_t>(c.mode) + 100, 500, 300), false);
    const double w = std::floor(500 * c.scale), h = std::floor(300 * c.scale);
    const double cw = std::max(400.0, w + 20), ch = std::max(300.0, h + 20);
    EXPECT_NEAR(drawing()->scale, c.scale, 1e-6);  // fit page is single precision
    EXPECT_EQ(drawing()->frame(), Rect((cw - w) * 0.5, (ch - h) * 0.5, w, h));
    EXPECT_EQ(view->pageContentView()->frame().size, platform::Size(cw, ch));
    EXPECT_EQ(view->lastScrollPoint, platform::Point(std::max(w / 2 - 200, 0.0), std::max(h / 2 - 150, 0.0)));
  }
}

// The scrollers follow the page the scale made: a zoomed page larger than the view has them, a
// page fitted again has none, also when the view shrank while the page was zoomed.
TEST_F(PageViewsTest, TheScrollersFollowThePageTheScaleMade) {
  QVMeetingCenter::sharedInstance()->resetDefaults("save.doc.pageScale.value", "10");
  view->drawPage(page(1, 500, 300), false);
  auto scrollers = [&] { return !view->verticalScroller()->isHidden() || !view->horizontalScroller()->isHidden(); };
  EXPECT_FALSE(scrollers());
  view->resetContentViewByScaleValue(2.0, true, false);
  EXPECT_TRUE(scrollers());
  view->resetContentViewBySavedScaleMode(true);
  EXPECT_FALSE(scrollers());
  view->resetContentViewByScaleValue(2.0, true, false);
  view->setFrame(Rect(0, 0, 300, 200));
  EXPECT_FALSE(scrollers()) << "fitted after the resize";
  EXPECT_EQ(view->contentView()->frame().size, platform::Size(300, 200));
}

TEST_F(PageViewsTest, APageIsOpenedEachTimeButTheLayerResetsOnlyForANewOne) {
  const YWDocPagePtr first = page(1, 400, 300);
  auto& seen = RecordingLayer::seen();
  seen.clear();
  view->drawPage(first, 0);
  EXPECT_TRUE(seen.contains("reset"));
  seen.clear();
  view->drawPage(first, 2);  // the same page at another step: opened again, no reset
  EXPECT_FALSE(seen.contains("reset"));
  EXPECT_EQ(seen.filter("page 1 step 2").size(), 1);
  seen.clear();
  view->drawPage(page(2, 400, 300), 0);
  EXPECT_TRUE(seen.contains("reset"));
  seen.clear();
  view->drawPage(page(2, 400, 300), true);  // a reset asked for
  EXPECT_EQ(seen.filter("reset").size(), 1);
  EXPECT_EQ(drawing()->currentPageID, 2u);
  EXPECT_TRUE(SwfPlayerManager::shareSwfPlayerManager()->isFileOpened());  // the blank page: no data cached
  RecordingLayer::seen().clear();
  view->drawAnno(std::make_shared<YWAnnoRect>(), first);
  EXPECT_TRUE(drawing()->isDrawingSingleAnno);
  EXPECT_EQ(RecordingLayer::seen(), QStringList({"anno 0"}));
  view->setMemoryWarning(true);
  EXPECT_EQ(drawing()->currentPageID, MyPageDrawingView::kNone);
  EXPECT_EQ(drawing()->docPage->pageWidth, 1024);
}

TEST_F(PageViewsTest, TheToolDecidesTheTrackingArea) {
  for (int tag : {2, 6, 7, 8, 9, 1}) {
    layer()->tag = tag;
    platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("MyAnnoDrawingView:changeAnnotionStatus:"));
    EXPECT_EQ(view->hasTrackingArea(), tag == 1 || tag == 2 || tag == 7) << tag;
  }
}

TEST_F(PageViewsTest, ThePanelFillsItselfAndHandsItsViewToTheManager) {
  auto* panel = platform::make<QVMultiMediaDocument>(Rect(0, 0, 300, 200), window->contentView());
  EXPECT_EQ(YWDocManager::shareDocumentManager()->documentView(), panel->documentView());
  panel->installAllSubviews();
  EXPECT_EQ(panel->findChildren<MyDocumentView*>().size(), 1);
  panel->setFrame(Rect(5, 5, 320, 240));
  EXPECT_EQ(panel->documentView()->frame(), Rect(0, 0, 320, 240));
  delete panel;
  EXPECT_EQ(YWDocManager::shareDocumentManager()->documentView(), nullptr);
}

TEST_F(PageViewsTest, TheEndOfALiveResizeLaysOutAgainATenthOfASecondLater) {
  peltrix_test::FakePlatformClock clock;
  view->drawPage(page(1, 500, 300), false);
  view->viewDidEndLiveResize();
  // What the layout reads changes in between: only the later pass can see it.
  QVMeetingCenter::sharedInstance()->resetDefaults("save.doc.pageScale.value", "4");
  clock.advanceMs(90);
  QCoreApplication::processEvents();
  EXPECT_NEAR(drawing()->scale, 400.0 / 535, 1e-6);
  clock.advanceMs(20);
  QCoreApplication::processEvents();
  EXPECT_DOUBLE_EQ(drawing()->scale, 1.0);
}
