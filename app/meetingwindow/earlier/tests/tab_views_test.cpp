// The earlier layout's drawn pieces: the tab view's edge lines, the tab item's background by
// window activity, the tab strip over a bound tab view, and the bottom bar's window-level work.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include <memory>

#include "app/meetingwindow/earlier/qv_bottom_bar.h"
#include "app/meetingwindow/earlier/qv_tab_view.h"
#include "app/meetingwindow/earlier/tab_bar_control.h"
#include "app/platform/appkit/application.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"

namespace {

using platform::Rect;
using views_fixtures::render;

// The grey of the edge lines (calibrated white 0.666).
bool isLineGrey(const QColor& c) { return c.alpha() == 255 && std::abs(c.red() - 170) <= 2 && c.red() == c.blue(); }

TEST(QVTabView, EdgeLinesFollowTheFlagsAlongTheBounds) {
  struct Case {
    const char* name;
    bool plain_init;  // the frame-less initialiser
    bool top, left, right, bottom;
  };
  const Case cases[] = {
      {"made with a frame", false, false, false, false, false},
      {"plain init", true, false, true, true, true},
      {"top only", false, true, false, false, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QVTabView> view(c.plain_init ? QVTabView::init() : platform::make<QVTabView>(Rect()));
    view->setFrame(Rect(0, 0, 40, 20));
    if (std::string(c.name) == "top only") view->setIsDrawLineTop(true);
    const QImage image = render(view.get());
    // Qt rows run downwards: the top edge is row 0 of the unflipped view.
    EXPECT_EQ(isLineGrey(image.pixelColor(20, 0)), c.top) << c.name;
    EXPECT_EQ(isLineGrey(image.pixelColor(0, 10)), c.left) << c.name;
    EXPECT_EQ(isLineGrey(image.pixelColor(39, 10)), c.right) << c.name;
    EXPECT_EQ(isLineGrey(image.pixelColor(20, 19)), c.bottom) << c.name;
    EXPECT_EQ(image.pixelColor(20, 10).alpha(), 0) << c.name;  // nothing inside
  }
}

class TabItemBackground : public ::testing::Test {
 protected:
  void TearDown() override { platform::Application::shared()->setActiveOverride(std::nullopt); }
};

TEST_F(TabItemBackground, GradientWhileActiveWindowColourOtherwise) {
  platform::Application* app = platform::Application::shared();
  views_fixtures::ShownWindow key(Rect(100, 100, 200, 100));
  auto plain = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(400, 100, 200, 100)));
  auto panel = std::unique_ptr<platform::Panel>(platform::make<platform::Panel>(Rect(700, 100, 200, 100)));
  app->setKeyWindow(key.window.get());
  app->setActiveOverride(true);
  auto* active = platform::make<QVTabItemView>(Rect(0, 0, 40, 40), key.content());
  auto* inactive = platform::make<QVTabItemView>(Rect(0, 0, 40, 40), plain->contentView());
  auto* in_panel = platform::make<QVTabItemView>(Rect(0, 0, 40, 40), panel->contentView());

  // White at the bottom, 0.929 at the top; the inset leaves the top and bottom rows empty.
  for (QVTabItemView* view : {active, in_panel}) {
    const QImage image = render(view);
    EXPECT_GE(image.pixelColor(20, 37).red(), 250);
    EXPECT_NEAR(image.pixelColor(20, 2).red(), 237, 2);
    EXPECT_EQ(image.pixelColor(20, 0).alpha(), 0);
  }
  const QImage flat = render(inactive);
  EXPECT_EQ(flat.pixelColor(20, 37), flat.pixelColor(20, 2));
  EXPECT_EQ(flat.pixelColor(20, 20), QColor(0xEC, 0xEC, 0xEC));

  // A panel counts as active only while the application is.
  app->setActiveOverride(false);
  EXPECT_FALSE(in_panel->isWindowActive());
  EXPECT_TRUE(active->isWindowActive());
}

TEST_F(TabItemBackground, TooSmallForTheInsetDrawsNothing) {
  views_fixtures::ShownWindow key;
  platform::Application::shared()->setKeyWindow(key.window.get());
  for (const Rect& frame : {Rect(0, 0, 1, 30), Rect(0, 0, 30, 2)}) {
    auto* view = platform::make<QVTabItemView>(frame, key.content());
    const QImage image = render(view);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixelColor(x, y).alpha(), 0) << x << "," << y;
  }
}

// Records what the strip tells its delegate.
struct StripDelegate : earlier::TabBarControlDelegate {
  void tabViewTabViewItemMouseEvent(earlier::TabView*, earlier::TabViewItem* item, const platform::Event& e) override {
    events << QStringLiteral("%1 %2").arg(item->identifier()).arg(static_cast<int>(e.type));
  }
  QStringList events;
};

TEST(TabBarControl, MirrorsTheBoundTabViewBothWays) {
  views_fixtures::ShownWindow shown(Rect(100, 100, 400, 200));
  auto* tabs = platform::make<QVTabView>(Rect(0, 0, 400, 160), shown.content());
  tabs->setTabViewType(earlier::kNoTabsNoBorder);
  auto* strip = platform::make<earlier::TabBarControl>(Rect(0, 160, 400, 32), shown.content());
  StripDelegate delegate;
  strip->setTabStripHeight(32);
  strip->setDisableTabClose(true);
  strip->setShowAddTabButton(false);
  strip->setStyleNamed(QStringLiteral("Card"));
  strip->setCellMaxWidth(200);
  strip->setDrawsSelectedTabOnly(true);
  strip->setTabView(tabs);
  strip->setDelegate(&delegate);
  EXPECT_EQ(tabs->delegate(), strip);

  platform::View* views[2];
  const char* ids[2] = {"1", "2"};
  const QString labels[2] = {QStringLiteral("起始页"), QStringLiteral("文档")};
  for (int i = 0; i < 2; ++i) {
    auto item = std::make_unique<earlier::TabViewItem>(QString::fromLatin1(ids[i]));
    item->setLabel(labels[i]);
    views[i] = platform::make<QVTabItemView>(Rect());
    item->setView(views[i]);
    tabs->addTabViewItem(std::move(item));
  }
  QTabBar* bar = strip->tabBar();
  ASSERT_EQ(bar->count(), 2);
  EXPECT_EQ(bar->tabText(1), labels[1]);
  EXPECT_FALSE(bar->tabsClosable());
  EXPECT_TRUE(strip->addTabButton()->isHidden());
  // The first item is selected and fills the tab view; the other is hidden.
  EXPECT_EQ(bar->currentIndex(), 0);
  EXPECT_EQ(views[0]->frame(), Rect(0, 0, 400, 160));
  EXPECT_TRUE(views[1]->isHidden());

  // Tab view to strip.
  tabs->selectLastTabViewItem();
  EXPECT_EQ(bar->currentIndex(), 1);
  EXPECT_TRUE(views[0]->isHidden());
  EXPECT_FALSE(views[1]->isHidden());

  // A click on a tab selects its item and tells the delegate of the press and the release.
  peltrix_test::drainEvents();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
  EXPECT_EQ(tabs->selectedTabViewItem()->identifier(), QStringLiteral("1"));
  EXPECT_EQ(delegate.events, QStringList({QStringLiteral("1 1"), QStringLiteral("1 2")}));
  EXPECT_LE(bar->tabRect(0).width(), 200);
}

TEST(QVBottomBar, ItsDeferredPassRemovesOtherBarsOfTheContentViewOnly) {
  views_fixtures::ShownWindow shown(Rect(100, 100, 400, 200));
  auto* holder = platform::make<platform::View>(Rect(0, 40, 400, 100), shown.content());
  QPointer<QVBottomBar> nested = QVBottomBar::initWithFrame(Rect(0, 0, 400, 28), 28, holder);
  peltrix_test::drainEvents();
  QPointer<QVBottomBar> first = QVBottomBar::initWithFrame(Rect(0, 0, 400, 28), 28, shown.content());
  peltrix_test::drainEvents();  // its pass leaves the nested bar
  ASSERT_TRUE(first && nested);
  EXPECT_EQ(first->superview(), shown.content());
  QPointer<QVBottomBar> second = QVBottomBar::initWithFrame(Rect(0, 0, 400, 28), 28, shown.content());
  peltrix_test::drainEvents();
  EXPECT_TRUE(!first || first->superview() == nullptr);
  ASSERT_TRUE(second && nested);
  EXPECT_EQ(second->superview(), shown.content());
  EXPECT_EQ(nested->superview(), holder);

  // Asked for 28, the bar keeps 0 and leaves the window's border alone.
  EXPECT_EQ(second->thickness(), 0);
  EXPECT_EQ(QVBottomBar::contentBorderThicknessForEdge(shown.window.get(), kQVMinYEdge), 0);

  // A bar outside any window removes nothing.
  std::unique_ptr<QVBottomBar> loose(QVBottomBar::initWithFrame(Rect(0, 0, 10, 10), 0));
  peltrix_test::drainEvents();
  EXPECT_EQ(second->superview(), shown.content());
}

TEST(QVBottomBar, AddBottomBarSetsTheBorderExceptOnTexturedWindows) {
  views_fixtures::ShownWindow shown(Rect(100, 100, 400, 200));
  auto* bar = QVBottomBar::initWithFrame(Rect(0, 0, 400, 28), 28, shown.content());
  platform::Window* window = shown.window.get();
  QVBottomBar::setContentBorderThickness(window, 5, kQVMinYEdge);
  bar->addBottomBar();  // thickness 0 is set too
  EXPECT_EQ(QVBottomBar::contentBorderThicknessForEdge(window, kQVMinYEdge), 0);

  bar->setThickness(28);
  window->setStyleMask(window->styleMask() | 0x100);
  bar->addBottomBar();
  EXPECT_EQ(QVBottomBar::contentBorderThicknessForEdge(window, kQVMinYEdge), 0);
  window->setStyleMask(window->styleMask() & ~quint64(0x100));
  bar->addBottomBar();
  EXPECT_EQ(QVBottomBar::contentBorderThicknessForEdge(window, kQVMinYEdge), 28);
}

}  // namespace
