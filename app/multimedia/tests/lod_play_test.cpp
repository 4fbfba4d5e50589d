// Playing media in the multimedia area over the fake engine: the slider seeks once its drags
// have settled, to where a drag was released (and only with the controls on and a started item), the play limits asked for
// after each join, a failed start's warning for the client that sent it, the older play
// panel's texts and states, and the document menu's hover and delete over a media row.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include "app/docpanel/my_lod_slider_view.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/docpanel/qv_document_lod_cell.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/platform/foundation/run_loop.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/multimedia/qv_meeting_multi_media_view.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/multimedia/yw_lod_manager.h"
#include "app/multimedia/yw_lod_view.h"

namespace {

using platform::Rect;

const QString kClip = QStringLiteral("local*1*clip*/m/clip.mp4");

YWLiveodItemPtr record(const QString& id, uint64_t total_ms) {
  auto item = std::make_shared<YWLiveodItem>();
  item->strID = id;
  item->strName = id.section(QLatin1Char('*'), 2, 2);
  item->type = 1;
  item->dwTotalTime = total_ms;
  return item;
}

class LodPlay : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    QVMultiTitleViewManage::install();
    YWLodManager::install();
    joinAs(1);
    area = platform::make<QVMeetingMultiMediaView>(Rect(0, 0, 800, 600));
    lods()->OnLodResourceAdd(record(kClip, 0));  // announced without a length
    QVMultiTitleViewManage::sharedInstance()->setCurrentSelectLiveodItemID(kClip);
    fake().clearCalls();
    journal.clear();
  }
  void TearDown() override {
    delete area;
    lods()->OnLodStop(record(kClip, 0));
    lods()->OnLodJoinConfirm(true);
    QVMultiTitleViewManage::sharedInstance()->setViewShowMode(0);
    MeetingTest::TearDown();
  }
  static YWLodManager* lods() { return YWLodManager::sharedInstance(); }
  void post(const char* name, const YWLiveodItemPtr& item) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(name), QVariantMap{{"strID", item->strID}, {"liveodItem", QVariant::fromValue(item)}});
  }
  // This client starts the clip (12 s) and the engine reports it started, on a listed item.
  void startHere() {
    fake().answer(109, 1);
    ASSERT_TRUE(lods()->callLodStart(lods()->getLiveodItem(kClip)));
    const YWLiveodItemPtr started = record(kClip, 12000);
    lods()->OnLodStart(started);
    post("broadcastManager:didLodStart:", started);
    fake().clearCalls();
  }
  void drag(double value) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(MyLodSliderView::kValueChangedNotification),
        QVariantMap{{"MyLodSliderBar", QVariant::fromValue<QObject*>(area->doctitleView()->playSliderView())},
                    {"MyLodSliderBarValue", QStringLiteral("%1").arg(value, 0, 'f', 6)}});
  }
  std::vector<std::string> skips() { return commands({"LodSkip"}); }
  QVMeetingMultiMediaView* area = nullptr;
};

TEST_F(LodPlay, DragsSeekOnceTheyHaveSettled) {
  startHere();
  ASSERT_TRUE(area->doctitleView()->playSliderView()->isMouseEnabled());
  fake().answer(110, 1);
  for (double value : {0.2, 0.5, 0.75}) {
    drag(value);
    advance(100);
  }
  EXPECT_TRUE(skips().empty()) << "0.1 s after the last value";
  advance(150);
  EXPECT_EQ(skips(), (std::vector<std::string>{"LodSkip(" + kClip.toStdString() + ", 9000)"}));
  advance(1000);
  EXPECT_EQ(skips().size(), 1u);
}

// The slider posts at most one value per 0.08 s: a quick drag posts its press only, and its
// release place is what the user chose.
TEST_F(LodPlay, AQuickDragSeeksToWhereItWasReleased) {
  startHere();
  fake().answer(110, 1);
  std::unique_ptr<platform::Window> window(platform::make<platform::Window>(Rect(0, 0, 800, 600)));
  window->contentView()->addSubview(area);
  window->makeKeyAndOrderFront();
  MyLodSliderView* slider = area->doctitleView()->playSliderView();
  const Rect b = slider->bounds();
  ASSERT_GT(b.size.width, 100);
  const auto at = [&](double share) {
    return QPoint(int(slider->knobLeftFixSpace() + share * (b.size.width - 8)), int(b.size.height / 2));
  };
  QTest::mousePress(slider, Qt::LeftButton, {}, at(0.2));
  QTest::mouseMove(slider, at(0.5));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, at(0.75));
  advance(300);
  const std::vector<std::string> sent = skips();
  ASSERT_EQ(sent.size(), 1u);
  const std::string prefix = "LodSkip(" + kClip.toStdString() + ", ";
  ASSERT_EQ(sent[0].rfind(prefix, 0), 0u) << sent[0];
  EXPECT_NEAR(std::stod(sent[0].substr(prefix.size())), 9000, 100) << "12 s at 75 %";
  area->removeFromSuperview();
}

TEST_F(LodPlay, NoSeekWithTheControlsOffOrAfterAStop) {
  // An attendee: the item shown with its controls off.
  area->applyShowMode(1 | 16);
  drag(0.5);
  advance(400);
  EXPECT_TRUE(skips().empty());
  startHere();
  fake().answer(110, 1);
  // A stop while a drag settles drops it; a drag after the stop finds nothing to seek.
  drag(0.5);
  const YWLiveodItemPtr stopped = record(kClip, 12000);
  lods()->OnLodStop(stopped);
  post("broadcastManager:didLodStop:", stopped);
  advance(400);
  drag(0.6);
  advance(400);
  EXPECT_TRUE(skips().empty());
}

// The page's time text keeps the clip's length once an engine report gave it: the stop at the
// file's end reports a length of 0, and the listed item, picked again, knew none (00:00:00).
TEST_F(LodPlay, TheTimeTextKeepsTheLengthTheEngineReportedOnce) {
  QVDocumentTitleView* bar = area->doctitleView();
  const auto text = [bar] { return bar->playTimerLabel()->text(); };
  const auto pick = [] {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(QVDocumentItemView::kDidClickLodNotification),
        QVariantMap{{"lodID", kClip}, {"liveodItem", QVariant::fromValue(lods()->getLiveodItem(kClip))}});
  };
  pick();
  EXPECT_EQ(text(), "00:00:00/00:00:00");  // not played yet: no length known
  LiveodItem engine("clip", kClip.toStdString(), 1);
  engine.totalTime = 60000;
  manager()->OnLodStart(&engine);
  engine.currentTime = 3000;
  manager()->OnLodPlaying(&engine);
  drain();
  EXPECT_EQ(text(), "00:00:03/00:01:00");
  // The end of the file: played and total both 0.
  engine.currentTime = 0;
  engine.totalTime = 0;
  manager()->OnLodStop(&engine);
  drain();
  EXPECT_EQ(text(), "00:00:00/00:01:00");
  EXPECT_EQ(lods()->getLiveodItem(kClip)->dwTotalTime, 60000u);
  area->applyShowMode(1);
  bar->playTimerLabel()->setText(QString());
  pick();
  EXPECT_EQ(text(), "00:00:00/00:01:00");
  // A removed item's length is forgotten with it.
  lods()->OnLodResourceRemove(kClip);
  lods()->OnLodResourceAdd(record(kClip, 0));
  EXPECT_EQ(lods()->getLiveodItem(kClip)->dwTotalTime, 0u);
}

TEST_F(LodPlay, EachJoinAsksForPicturesUpTo720pAt30) {
  joinAs(1);
  EXPECT_EQ(commands({"LodSetPlayParam"}), (std::vector<std::string>{"LodSetPlayParam(1280, 720, 30, 0)"}));
}

TEST_F(LodPlay, AFailedStartWarnsOnlyTheClientThatSentIt) {
  // The manager lives as long as the process and keeps the item this client last commanded (the
  // clip, after the other tests here): a command for another item makes the clip's start someone
  // else's, whatever ran before.
  lods()->callLodSkip(record(QStringLiteral("local*1*other*/m/other.mp4"), 0));
  lods()->OnLodFailed(kClip);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("broadcastManager:didLodFailed:"), QVariantMap{{"strID", kClip}});
  EXPECT_TRUE(journal.filter("warning").isEmpty()) << "someone else's start";
  fake().answer(109, 1);
  lods()->callLodStart(lods()->getLiveodItem(kClip));
  lods()->OnLodFailed(kClip);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("broadcastManager:didLodFailed:"), QVariantMap{{"strID", kClip}});
  EXPECT_EQ(journal.filter("warning"), QStringList({"warning clip 播放失败"}));
  EXPECT_EQ(area->viewShowMode() & (16 | 32), 0);
}

class Recovery : public YWLodViewDelegate {
 public:
  void onLodStart(bool started) override { calls << QStringLiteral("start %1").arg(started); }
  void lodChangeStageStatus(const QString& status) override { calls << status; }
  void lodFailed() override { calls << QStringLiteral("failed"); }
  QStringList calls;
};

TEST(YWLodViewPanel, FollowsTheMediaEvents) {
  std::unique_ptr<YWLodView> view(platform::make<YWLodView>(Rect(0, 0, 360, 36)));
  Recovery recovery;
  view->setRecoveryDelegate(&recovery);
  EXPECT_TRUE(view->playPanel()->isHidden());
  auto item = record(kClip, 3723000);
  item->dwCurrentTime = 65000;
  item->nPlayTimes = 2;
  const std::pair<int64_t, bool> roles[] = {{0, false}, {2, false}, {1, true}, {4, true}};
  for (const auto& [role, shown] : roles) {
    view->setMyUserRole(role);
    view->OnLodStart(item);
    EXPECT_EQ(view->playPanel()->isHidden(), !shown) << role;
  }
  EXPECT_EQ(view->playingId, kClip);
  EXPECT_EQ(view->repeat, 2);
  EXPECT_EQ(view->playtime()->stringValue(), "00:01:05 / 01:02:03");
  EXPECT_EQ(view->playtimeline()->maxValue(), 3723000);
  EXPECT_EQ(view->playtimeline()->doubleValue(), 65000);
  EXPECT_EQ(view->pauseButtonImageName(), "startNormal");
  EXPECT_EQ(view->lodStatus, "start");
  EXPECT_TRUE(view->isLod);
  view->setMyUserRole(0);
  item->dwCurrentTime = 7000;
  view->OnLodPause(item);
  EXPECT_FALSE(view->playPanel()->isHidden()) << "a pause shows the panel to everyone";
  EXPECT_TRUE(view->isPause);
  EXPECT_FALSE(view->isLod);
  EXPECT_EQ(view->pauseButtonImageName(), "pauseNormal");
  EXPECT_EQ(view->playtime()->stringValue(), "00:00:07 / 01:02:03");
  view->playPause();
  EXPECT_FALSE(view->isPause);
  EXPECT_TRUE(view->imLoding);
  view->OnLodPlaying(item);
  view->OnLodStop(item);
  EXPECT_TRUE(view->playPanel()->isHidden());
  EXPECT_TRUE(view->playingId.isEmpty());
  view->OnLodFailed(kClip);
  EXPECT_EQ(recovery.calls.mid(8), QStringList({"pause", "start 0", "stop", "failed"}));
}

}  // namespace

// The document menu's rows light and offer their delete button under the pointer, as the media
// manager's rule allows: the owner of a local file and the host, not another presenter.
TEST_F(LodPlay, TheDocumentMenuOffersDeletionUnderThePointerByTheRule) {
  const QString theirs = QStringLiteral("local*2*talk*/m/talk.mp4");
  lods()->OnLodResourceAdd(record(theirs, 0));
  QVMultiTitleViewManage* titles = QVMultiTitleViewManage::sharedInstance();
  QVDocumentItemView* list = titles->doclistView();
  list->reloadData();
  QVMenu* menu = titles->menuDocSelectorWithUserRole(0, nullptr);
  ASSERT_NE(menu, nullptr);
  menu->qMenu()->popup(QPoint(100, 100));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu->qMenu()));
  const struct {
    int64_t role;
    QString id;
    bool offered;
  } cases[] = {{2, kClip, true}, {2, theirs, false}, {1, theirs, true}};
  for (const auto& c : cases) {
    arrive(meeting_test::user(1, QStringLiteral("Me"), c.role));
    drain();
    QVDocumentLodCell* cell = nullptr;
    for (qint64 row = 0; row < 2; ++row) {
      auto* at = dynamic_cast<QVDocumentLodCell*>(list->documentTableView()->viewAtColumn(0, row, false));
      if (at != nullptr && at->lodID() == c.id) cell = at;
    }
    ASSERT_NE(cell, nullptr) << c.id.toStdString();
    QTest::mouseMove(cell, QPoint(40, 20));
    advance(200, 16);  // the button fades in
    EXPECT_TRUE(cell->isLit()) << c.role << " " << c.id.toStdString();
    EXPECT_EQ(cell->isDeleteButtonShown(), c.offered) << c.role << " " << c.id.toStdString();
    EXPECT_EQ(!cell->deleteButton()->isHidden(), c.offered) << c.role << " " << c.id.toStdString();
    if (c.offered && c.role == 2) {  // the owner presses it: the item is asked to go
      fake().answer(114, 1);
      fake().clearCalls();
      QTest::mouseClick(cell->deleteButton(), Qt::LeftButton, {}, QPoint(8, 15));
      drain();
      EXPECT_EQ(commands({"LodRemove"}), (std::vector<std::string>{"LodRemove(" + kClip.toStdString() + ")"}));
    }
    QTest::mouseMove(menu->qMenu(), QPoint(menu->qMenu()->width() / 2, menu->qMenu()->height() - 1));
    advance(400, 16);
  }
  menu->cancelTracking();
}
