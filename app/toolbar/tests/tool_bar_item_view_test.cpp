// One tool-bar item: its pictures by tag and state from the item table, the triangle button, the
// frames at a scale, the busy wheel, presses posted on a later pass, the network-state item's
// hover announcements from pointer motion, the reload on a network-picture change, and its looks.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/platform/appkit/progress_indicator.h"
#include "app/platform/appkit/window.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/toolbar/qv_left_tool_bar_info.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/toolbar/toolbar_notifications.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/golden.h"

namespace meeting_test {
namespace {

using platform::Rect;

const QString kLeftPressed = QString::fromLatin1(QVToolBarNotif::leftToolBarItem_leftButtonDidPressed_);
const QString kRightPressed = QString::fromLatin1(QVToolBarNotif::leftToolBarItem_rightButtonDidPressed_);
const QString kEntered = QString::fromLatin1(QVToolBarNotif::leftToolBarItem_netStateIsMouseEntered_);
const QString kExited = QString::fromLatin1(QVToolBarNotif::leftToolBarItem_netStateIsMouseExited_);

QVLeftToolBarItemInfo* entry(int64_t tag) { return QVLeftToolBarInfo::sharedInstance()->itemInfoByTag(tag); }

// The picture an entry caches for the name under `key`.
QVImageDataRef cached(int64_t tag, const char* key) {
  QVLeftToolBarItemInfo* info = entry(tag);
  return info->image(QVLeftToolBarInfo::imageNameSourceKey(info->text(QString::fromLatin1(key))));
}

class ToolBarItem : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    center()->setIsMeetingReach(true);
    QVLeftToolBarInfo::sharedInstance()->resetNetStateImageFileWithLevel(255);
    shown = std::make_unique<views_fixtures::ShownWindow>(Rect(100, 100, 400, 200));
    drain();
    notifications.lines.clear();
  }
  void TearDown() override {
    // The pointer leaves the window, or the next case's items would show it hovering over them.
    QTest::mouseMove(shown->content(), at(-50, 250));
    shown.reset();
    drain();
    MeetingTest::TearDown();
  }
  QVLeftToolBarItemView* item(int64_t tag, const Rect& frame = Rect(0, 0, 112, 84)) {
    auto* view = platform::make<QVLeftToolBarItemView>(frame, shown->content());
    view->setItemTag(tag);
    return view;
  }
  // A point of the content view in Qt's space, from Cocoa coordinates (content 200 high).
  static QPoint at(double x, double y) { return QPoint(static_cast<int>(x), static_cast<int>(200 - y)); }
  QStringList pressLines() {
    QStringList out;
    for (const QString& line : notifications.lines)
      if (line.startsWith(QLatin1String("leftToolBarItem_"))) out << line;
    return out;
  }

  std::unique_ptr<views_fixtures::ShownWindow> shown;
};

TEST_F(ToolBarItem, ShowsTheEntrysPicturesForTagAndState) {
  QVLeftToolBarItemView* view = item(0);
  EXPECT_EQ(view->leftBaseButton()->imageNormal(), nullptr);  // tag 0 has no entry
  const struct {
    int64_t tag;
    bool triangle;
    bool disable;
  } items[] = {{1, true, false}, {3, true, false}, {4, true, true},  {5, false, true},
               {6, false, false}, {7, false, false}, {8, false, false}, {9, false, false}};
  for (const auto& it : items) {
    for (int64_t state : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "tag " << it.tag << " state " << state);
      view->setItemTag(it.tag);
      view->setItemState(state);
      QVBaseButton* main = view->leftBaseButton();
      const bool on = state == 1;
      ASSERT_NE(main->imageNormal(), nullptr);  // the artwork loads
      EXPECT_EQ(main->imageNormal(), cached(it.tag, on ? "imageCheckNormal" : "imageNormal"));
      EXPECT_EQ(main->imageEnter(), cached(it.tag, on ? "imageCheckHover" : "imageHover"));
      EXPECT_EQ(main->imagePress(), cached(it.tag, on ? "imageCheckSelect" : "imageSelect"));
      EXPECT_EQ(main->imageStateOn(), cached(it.tag, on ? "imageCheckSelect" : "imageSelect"));
      if (it.disable) {
        EXPECT_EQ(main->imageDisable(), cached(it.tag, on ? "imageCheckDisable" : "imageDisable"));
      }
      EXPECT_EQ(view->rightBaseButton()->isHidden(), !it.triangle);
      if (it.triangle) {
        EXPECT_EQ(view->rightBaseButton()->imageNormal(), cached(16, "imageNormal"));
        EXPECT_EQ(view->rightBaseButton()->imageEnter(), cached(16, "imageHover"));
        EXPECT_EQ(view->rightBaseButton()->imagePress(), cached(16, "imageSelect"));
        // A greyed triangle has a greyed picture of its own.
        ASSERT_NE(view->rightBaseButton()->imageDisable(), nullptr);
        EXPECT_EQ(view->rightBaseButton()->imageDisable(), cached(16, "imageDisable"));
        EXPECT_NE(view->rightBaseButton()->imageDisable(), view->rightBaseButton()->imageNormal());
      }
    }
  }
}

// Each item's main button tells what a press does now, following its tag and state; the
// triangle says it opens the options.
TEST_F(ToolBarItem, ToolTipsSayWhatAPressDoesNow) {
  const struct {
    int64_t tag;
    const char* off;
    const char* on;
  } tips[] = {{1, "取消静音", "静音"}, {3, "取消静音", "静音"},         {4, "打开视频", "停止视频"},
              {5, "共享", "共享"},     {6, "聊天", "聊天（有新消息）"}, {7, "举手", "取消举手"},
              {8, "更多", "更多"},     {9, "网络状态", "网络状态"}};
  QVLeftToolBarItemView* view = item(1);
  for (const auto& tip : tips) {
    for (int64_t state : {0, 1}) {
      view->setItemTag(tip.tag);
      view->setItemState(state);
      EXPECT_EQ(view->leftBaseButton()->toolTip(), QString::fromUtf8(state == 1 ? tip.on : tip.off))
          << "tag " << tip.tag << " state " << state;
      EXPECT_EQ(view->rightBaseButton()->toolTip(), QStringLiteral("选项"));
    }
  }
}

TEST_F(ToolBarItem, OtherStatesKeepTheMainPicturesAndLoadsAreCachedPerEntry) {
  QVLeftToolBarItemView* view = item(4);
  const QVImageDataRef normal = view->leftBaseButton()->imageNormal();
  view->rightBaseButton()->setImageNormal(nullptr);
  view->setItemState(2);
  EXPECT_EQ(view->leftBaseButton()->imageNormal(), normal);
  EXPECT_EQ(view->rightBaseButton()->imageNormal(), cached(16, "imageNormal"));  // still refreshed
  // A second item of the same tag draws the very same decoded picture.
  EXPECT_EQ(item(4)->leftBaseButton()->imageNormal(), normal);
  // Setting the same tag again reloads.
  view->setItemState(0);
  view->leftBaseButton()->setImageNormal(nullptr);
  view->setItemTag(4);
  EXPECT_EQ(view->leftBaseButton()->imageNormal(), normal);
}

TEST_F(ToolBarItem, FramesFollowTheScaleButNotTheClipView) {
  QVLeftToolBarItemView* view = item(1);
  EXPECT_EQ(view->leftBaseButton()->frame(), Rect(0, 0, 84, 84));
  EXPECT_EQ(view->rightBaseButton()->frame(), Rect(84, 0, 28, 84));
  EXPECT_EQ(view->progressIndicator2()->frame(), Rect(18, 18, 48, 48));
  view->setFixSizeScale(0.5);
  EXPECT_EQ(view->leftBaseButton()->frame(), Rect(0, 0, 42, 42));
  EXPECT_EQ(view->rightBaseButton()->frame(), Rect(42, 0, 14, 42));
  EXPECT_EQ(view->progressIndicator2()->frame(), Rect(-3, -3, 48, 48));
  EXPECT_EQ(view->clipItemView()->frame(), Rect(0, 0, 112, 84));
  EXPECT_EQ(view->flashlightView()->frame(), Rect(0, 0, 42, 42));
}

TEST_F(ToolBarItem, BusyWheelTakesTheMainButtonsPlace) {
  QVLeftToolBarItemView* view = item(7);
  view->stopAnimation();  // nothing running: the button is still shown
  EXPECT_FALSE(view->leftBaseButton()->isHidden());
  view->startAnimation();
  view->startAnimation();
  EXPECT_TRUE(view->isProgressAnimation());
  EXPECT_TRUE(view->progressIndicator2()->isAnimating());
  EXPECT_TRUE(view->leftBaseButton()->isHidden());
  view->stopAnimation();
  EXPECT_FALSE(view->isProgressAnimation());
  EXPECT_FALSE(view->progressIndicator2()->isAnimating());
  EXPECT_FALSE(view->leftBaseButton()->isHidden());
}

TEST_F(ToolBarItem, PressesArePostedOnALaterPassWithTheValuesThen) {
  QVLeftToolBarItemView* view = item(1, Rect(10, 10, 112, 84));
  QTest::mouseMove(view->leftBaseButton(), QPoint(40, 40));  // the release is inside by the pointer
  QTest::mouseClick(view->leftBaseButton(), Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_TRUE(pressLines().isEmpty());  // not inline
  view->setItemTag(4);
  drain();
  EXPECT_EQ(pressLines(), QStringList({kLeftPressed + " {itemSender=, itemState=0, itemTag=4, itemView=}"}));
  platform::Notification seen;
  QObject observer;
  platform::NotificationCenter::defaultCenter().addObserver(&observer, kRightPressed, {},
                                                            [&](const platform::Notification& n) { seen = n; });
  notifications.lines.clear();
  view->setItemState(1);
  QTest::mouseMove(view->rightBaseButton(), QPoint(10, 40));
  QTest::mouseClick(view->rightBaseButton(), Qt::LeftButton, {}, QPoint(10, 40));
  drain();
  EXPECT_EQ(pressLines(), QStringList({kRightPressed + " {itemSender=, itemState=1, itemTag=4, itemView=}"}));
  const QVariantMap object = seen.object.toMap();
  EXPECT_EQ(object.value(QStringLiteral("itemSender")).value<QObject*>(), view->rightBaseButton());
  EXPECT_EQ(object.value(QStringLiteral("itemView")).value<QObject*>(), view);
  EXPECT_TRUE(seen.userInfo.isEmpty());
  platform::NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST_F(ToolBarItem, NetworkItemAnnouncesHoverFromPointerMotionOnly) {
  QVLeftToolBarItemView* net = item(9, Rect(0, 0, 112, 84));
  QVLeftToolBarItemView* chat = item(6, Rect(200, 0, 112, 84));
  drain();
  QTest::mouseMove(shown->content(), at(350, 150));
  QTest::mouseMove(shown->content(), at(40, 40));  // onto the network item's main button
  drain();
  // The background, the clip view and the button each hand the entry on: one post per source.
  const QString entered = kEntered + " {itemSender=, itemState=0, itemTag=9, itemView=}";
  EXPECT_FALSE(pressLines().isEmpty());
  EXPECT_EQ(pressLines().filter(entered).size(), pressLines().size());
  EXPECT_TRUE(net->isMouseEnter());
  EXPECT_EQ(QVLeftToolBarItemView::lastEnteredItemView(), net);
  notifications.lines.clear();
  QTest::mouseMove(shown->content(), at(240, 40));  // straight onto the chat item
  drain();
  EXPECT_EQ(pressLines(), QStringList({kExited + " {itemSender=, itemState=0, itemTag=9, itemView=}"}));
  EXPECT_FALSE(net->leftBaseButton()->isMouseEnter());
  EXPECT_EQ(QVLeftToolBarItemView::lastEnteredItemView(), chat);

  // An item shown under the resting pointer hears nothing until the pointer moves.
  notifications.lines.clear();
  QTest::mouseMove(shown->content(), at(350, 150));
  drain();
  notifications.lines.clear();
  QVLeftToolBarItemView* late = item(9, Rect(300, 100, 112, 84));
  late->show();
  drain();
  EXPECT_TRUE(pressLines().isEmpty());
  QTest::mouseMove(shown->content(), at(351, 151));
  drain();
  EXPECT_FALSE(pressLines().isEmpty());
  EXPECT_EQ(pressLines().filter(entered).size(), pressLines().size());
}

TEST_F(ToolBarItem, ReloadsOnANetworkPictureChangeForItsTagOnly) {
  QVLeftToolBarItemView* net = item(9);
  QVLeftToolBarItemView* chat = item(6);
  const QVImageDataRef chat_picture = chat->leftBaseButton()->imageNormal();
  QVLeftToolBarInfo::sharedInstance()->resetNetStateImageFileWithLevel(60);
  EXPECT_NE(net->leftBaseButton()->imageNormal(), cached(9, "imageNormal"));  // not before the announcement
  drain();
  ASSERT_NE(cached(9, "imageNormal"), nullptr);
  EXPECT_EQ(net->leftBaseButton()->imageNormal(), cached(9, "imageNormal"));
  EXPECT_EQ(chat->leftBaseButton()->imageNormal(), chat_picture);

  // Without "itemTag" the object reads as tag 0: no item reloads.
  net->leftBaseButton()->setImageNormal(nullptr);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(QVToolBarNotif::leftToolBarItem_resetNetStateImage_), QVariantMap());
  EXPECT_EQ(net->leftBaseButton()->imageNormal(), nullptr);
  QVariantMap object{{QStringLiteral("itemTag"), QStringLiteral("9")}};
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(QVToolBarNotif::leftToolBarItem_resetNetStateImage_), object);
  EXPECT_EQ(net->leftBaseButton()->imageNormal(), cached(9, "imageNormal"));
}

// The items' short names under their symbols, legible at 1x and drawn from the "@2x" art on a
// screen of twice the resolution (runs again at QT_SCALE_FACTOR=2): off and on, one row each.
TEST_F(ToolBarItem, LabelledItemsAt2x) {
  const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
  const int64_t tags[] = {1, 4, 5, 6, 7, 8};
  auto* sheet = platform::make<platform::View>(Rect(0, 0, 6 * 112, 2 * 84), shown->content());
  for (int column = 0; column < 6; ++column) {
    for (int64_t state : {0, 1}) {
      auto* view =
          platform::make<QVLeftToolBarItemView>(Rect(column * 112, (1 - state) * 84, 112, 84), sheet);
      view->setItemTag(tags[column]);
      view->setItemState(state);
    }
  }
  const QImage image = sheet->grab().toImage();
  ASSERT_EQ(image.size(), QSize(6 * 112, 2 * 84) * scale);
  expectMatchesGolden(image,
                      scale == 2 ? QStringLiteral("tool_bar_labels_2x") : QStringLiteral("tool_bar_labels"));
}

// Every item in normal, hover, pressed, checked, disabled and busy, one row per tag.
TEST_F(ToolBarItem, LooksInEveryState) {
  const int64_t tags[] = {1, 3, 4, 5, 6, 7, 8, 9};
  auto* sheet = platform::make<platform::View>(Rect(0, 0, 6 * 112, 8 * 84));
  int row = 0;
  for (int64_t tag : tags) {
    for (int column = 0; column < 6; ++column) {
      auto* view = platform::make<QVLeftToolBarItemView>(Rect(column * 112, (7 - row) * 84, 112, 84), sheet);
      view->setItemTag(tag);
      QVBaseButton* main = view->leftBaseButton();
      switch (column) {
        case 1: main->setIsMouseEnter(true); break;
        case 2: main->setIsMouseDown(true); break;
        case 3: view->setItemState(1); break;
        case 4: main->setEnabled(false); break;
        case 5: view->startAnimation(); break;
        default: break;
      }
    }
    ++row;
  }
  sheet->resize(6 * 112, 8 * 84);
  expectMatchesGolden(views_fixtures::render(sheet), QStringLiteral("tool_bar_items"));
  delete sheet;
}

}  // namespace
}  // namespace meeting_test
