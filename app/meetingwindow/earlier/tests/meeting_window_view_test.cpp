// The earlier tabbed layout built whole offscreen: its picture at 1280 x 800, the tabs it
// shows, the regions' frames at several sizes, and the tool buttons' log line.
#include <gtest/gtest.h>

#include <QtWidgets/QTabBar>

#include <memory>

#include "app/meetingwindow/earlier/qv_meeting_window_view.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/golden.h"
#include "tests/support/qt/log_lines.h"

namespace {

using platform::Rect;

std::unique_ptr<QVMeetingWindowView> makeLayout(double w, double h) {
  return std::unique_ptr<QVMeetingWindowView>(platform::make<QVMeetingWindowView>(Rect(0, 0, w, h)));
}

TEST(EarlierLayout, BuiltAt1280x800MatchesItsPictureAndShowsTheDocumentAndAttendeeTabs) {
  auto layout = makeLayout(1280, 800);
  expectMatchesGolden(views_fixtures::render(layout.get()), "earlier_layout");

  EXPECT_EQ(layout->leftTabView()->selectedTabViewItem()->identifier(), QStringLiteral("2"));
  EXPECT_EQ(layout->leftTabBar()->tabBar()->currentIndex(), 1);
  EXPECT_EQ(layout->leftTabBar()->tabBar()->tabText(0), QStringLiteral("起始页"));
  EXPECT_EQ(layout->rightTabView()->selectedTabViewItem()->identifier(), QStringLiteral("10"));
  EXPECT_EQ(layout->rightTabView()->numberOfTabViewItems(), 2);
  EXPECT_FALSE(layout->multiMediaView()->isHidden());
  EXPECT_TRUE(layout->tabStartView()->isHidden());
  EXPECT_EQ(layout->contactView()->superview(), layout->tabContactView());
  EXPECT_EQ(layout->tabChatView()->subviews().size(), 0u);
  EXPECT_EQ(layout->videoView(), nullptr);
  // Edge lines: the left tab view none, the right one its top only.
  EXPECT_FALSE(layout->leftTabView()->isDrawLineLeft() || layout->leftTabView()->isDrawLineTop());
  EXPECT_TRUE(layout->rightTabView()->isDrawLineTop());
  EXPECT_FALSE(layout->rightTabView()->isDrawLineBottom());
  // The logo source is not in the image table; the rates never change.
  EXPECT_EQ(layout->logoBar()->imageNormal(), nullptr);
  EXPECT_EQ(layout->bytesSendLabel()->text(), QStringLiteral("0.00Kbps"));
  EXPECT_EQ(layout->bottomBar()->thickness(), 0);

  // A second install adds nothing.
  const size_t before = layout->subviews().size();
  layout->installAllSubviews();
  EXPECT_EQ(layout->subviews().size(), before);
}

TEST(EarlierLayout, TheStartPageShowsTheMeetingAndItsThreeButtons) {
  auto layout = makeLayout(1280, 800);
  layout->leftTabView()->selectTabViewItemAtIndex(0);
  EXPECT_EQ(layout->leftTabBar()->tabBar()->currentIndex(), 0);
  EXPECT_TRUE(layout->multiMediaView()->superview()->superview()->isHidden());
  layout->meetingInfoView()->setMeetingName(QStringLiteral("产品周会"));
  layout->meetingInfoView()->setMeetingPassword(QStringLiteral("123456"));
  EXPECT_EQ(layout->selectInvite()->bottomButton()->title(), QStringLiteral("复制会议地址"));
  EXPECT_EQ(layout->selectAudio()->topButton()->title(), QStringLiteral("计算机音频"));
  EXPECT_EQ(layout->selectAudio()->delegate(), nullptr);
  expectMatchesGolden(views_fixtures::render(layout.get()), "earlier_layout_start");
}

TEST(EarlierLayout, RegionFramesFollowTheBounds) {
  auto layout = makeLayout(1280, 800);
  EXPECT_EQ(layout->logoBar()->frame(), Rect(10, 10, 134, 12));
  EXPECT_EQ(layout->bottomBar()->frame(), Rect(0, 772, 1280, 28));
  EXPECT_EQ(layout->leftContainer()->frame(), Rect(0, 0, 896, 772));
  EXPECT_EQ(layout->rightContainer()->frame(), Rect(896, 0, 384, 772));
  EXPECT_EQ(layout->leftTabView()->frame(), Rect(0, 0, 896, 708));
  EXPECT_EQ(layout->leftTabBar()->frame(), Rect(0, 707, 896, 32));
  EXPECT_EQ(layout->rightTabView()->frame(), Rect(0, 0, 384, 708));
  EXPECT_EQ(layout->rightToolsBar()->frame(), Rect(896, -4, 384, 64));
  // Tool buttons right to left without gaps.
  EXPECT_EQ(layout->moreButton()->frame(), Rect(308, 0, 76, 60));
  EXPECT_EQ(layout->recordButton()->frame().origin.x, 232);
  EXPECT_EQ(layout->chatButton()->frame().origin.x, 156);
  EXPECT_EQ(layout->contactButton()->frame().origin.x, 80);
  // Bottom bar, right to left from a 20-point margin, centred in its 28 points.
  EXPECT_EQ(layout->selectNetButton()->frame(), Rect(1234, 1, 26, 26));
  EXPECT_EQ(layout->bytesRecvLabel()->frame(), Rect(1162, 3, 72, 22));
  EXPECT_EQ(layout->bytesRecvState()->frame().origin.x, 1136);
  EXPECT_EQ(layout->bytesSendLabel()->frame().origin.x, 1064);
  EXPECT_EQ(layout->bytesSendState()->frame().origin.x, 1038);
  EXPECT_EQ(layout->multiMediaView()->frame(), Rect(0.5, 1, 895, 707));

  // The start page: equal gaps when wide, 40-point gaps and a 620-point info view when narrow,
  // the buttons 40 points under the info view when low.
  struct Case {
    double w, h;
    Rect info;
    double x1, x2, x3, y;
  };
  const Case cases[] = {
      {1280, 800, Rect(40, 576, 814, 90), 88.5, 357, 625.5, 181.5},
      {1000, 800, Rect(40, 576, 620, 90), 40, 260, 480, 181.5},
      {1280, 400, Rect(40, 176, 814, 90), 88.5, 357, 625.5, -77},
  };
  for (const Case& c : cases) {
    layout->setFrameSize(platform::Size{c.w, c.h});
    const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_EQ(layout->meetingInfoView()->frame(), c.info) << at;
    EXPECT_EQ(layout->selectAudio()->frame(), Rect(c.x1, c.y, 180, 213)) << at;
    EXPECT_EQ(layout->selectASStream()->frame().origin.x, c.x2) << at;
    EXPECT_EQ(layout->selectInvite()->frame().origin.x, c.x3) << at;
  }
}

TEST(EarlierLayout, ToolButtonsOnlyLogTheirTitles) {
  auto layout = makeLayout(1280, 800);
  peltrix_test::LogLines log;
  layout->moreButton()->performClick();
  layout->contactButton()->performClick();
  EXPECT_EQ(log.lines(), QStringList({QStringLiteral("rightToolsItemButtonPress: 更多"),
                                      QStringLiteral("rightToolsItemButtonPress: 参会人")}));
  EXPECT_EQ(layout->leftTabView()->selectedTabViewItem()->identifier(), QStringLiteral("2"));
}

}  // namespace
