/*
 * Measures the pop-up button cell's layout, drives the button's item model, follows one click from
 * press to closed menu, and compares painted buttons with a golden image. The layout tests render
 * first, because painting is what adds the side views, and then read frames in the button's
 * coordinates. In the click test a string log is shared by the action target, the menu delegate,
 * the notification recorder and a menu signal, so one list comparison proves the order across
 * these channels. Buttons sit in a shown window, except in the item model test, which needs no
 * painting.
 */
#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include <memory>

#include "app/platform/foundation/run_loop.h"
#include "app/viewkit/controls/qv_pop_up_button.h"
#include "app/viewkit/controls/tests/controls_fixtures.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Color;
using platform::Rect;
using views_fixtures::ShownWindow;

TEST(QVPopUpButtonCell, GeometryOfA120By24Control) {
  ShownWindow shown;
  auto* button = platform::make<QVPopUpButton>(Rect(10, 10, 120, 24), shown.content());
  QVPopUpButtonCell* cell = button->popUpCell();
  const Rect inner(2.5, 0, 115, 24);  // the bounds inset by 2.5 on the left and right
  // The title fills the gap between the side views: it starts at 8, where the spacer ends, and 8 +
  // 98 = 106 is where the triangle begins. One point is left free above and below.
  EXPECT_EQ(cell->titleRectForBounds(inner), Rect(8, 1, 98, 22));
  views_fixtures::render(button);  // the first painting adds and places the side views
  ASSERT_EQ(cell->leftView()->superview(), button);
  // The 14-point spacer is centred in the height of 24: (24 - 14) / 2 = 5.
  EXPECT_EQ(cell->leftView()->frame(), Rect(0, 5, 8, 14));
  // The triangle's y of 5.5 made integral widens it to 15.
  EXPECT_EQ(cell->rightView()->frame(), Rect(106, 5, 9, 15));

  // Mode 0 takes no room for the spacer, which is still placed; a 16-point image moves the title by 20.
  cell->setLeftViewMode(0);
  EXPECT_EQ(cell->titleRectForBounds(inner).origin.x, 2);
  cell->setLeftViewMode(3);
  cell->setImage(platform::Image::imageWithSize(QSizeF(16, 10)));
  // The title's right edge stays at 28 + 78 = 106, so the image takes its room from the title and
  // not from the triangle. The image covers 8 to 24, which leaves a gap of 4.
  EXPECT_EQ(cell->titleRectForBounds(inner), Rect(28, 1, 78, 22));
  EXPECT_EQ(cell->imageRectForBounds(inner), Rect(8, 1, 16, 22));
}

TEST(QVPopUpButtonCell, SideViewsKeepTheirSizeAtAFractionalWidthThroughRepaints) {
  ShownWindow shown;
  auto* button = platform::make<QVPopUpButton>(Rect(10, 10, 189.5, 26), shown.content());
  button->addItemWithTitle(QStringLiteral("白板"));
  QVPopUpButtonCell* cell = button->popUpCell();
  views_fixtures::render(button);
  const Rect triangle = cell->rightView()->frame();
  EXPECT_EQ(triangle.size, (platform::Size{9, 15}));
  // The frame must be the same after each painting. A layout that worked from the last frame and
  // rounded it again would grow or drift here.
  for (int i = 0; i < 5; ++i) views_fixtures::render(button);
  EXPECT_EQ(cell->rightView()->frame(), triangle);
  EXPECT_EQ(cell->leftView()->frame().size, (platform::Size{8, 14}));
  Rect inner = button->bounds();
  inner.origin.x += 2.5;
  inner.size.width -= 5;
  // By the same sum as at width 120, the inner width of 184.5 less 17 for the side views leaves
  // 167.5, so 160 allows for rounding.
  EXPECT_GE(cell->titleRectForBounds(inner).size.width, 160);  // the title keeps its room
}

TEST(QVPopUpButton, ItemModelSelectsByIndexTitleAndTag) {
  std::unique_ptr<QVPopUpButton> button(platform::make<QVPopUpButton>(Rect(0, 0, 120, 24)));
  button->addItemsWithTitles({"one", "two", "three"});
  // Adding items to an empty button selects the first one without a call to select.
  EXPECT_EQ(button->indexOfSelectedItem(), 0);
  button->itemAtIndex(2)->setTag(7);
  EXPECT_TRUE(button->selectItemWithTag(7));
  EXPECT_EQ(button->titleOfSelectedItem(), QStringLiteral("three"));
  button->insertItemWithTitle(QStringLiteral("zero"), 0);
  EXPECT_EQ(button->titleOfSelectedItem(), QStringLiteral("three"));  // the selection follows its item
  EXPECT_EQ(button->lastItem()->title(), QStringLiteral("three"));
  button->selectItemWithTitle(QStringLiteral("one"));
  // The insertion at the front moved "one" from index 0 to 1.
  EXPECT_EQ(button->indexOfSelectedItem(), 1);
  // An index past the four items clears the selection; it neither keeps the old one nor picks the
  // last item.
  button->selectItemAtIndex(9);
  EXPECT_EQ(button->selectedItem(), nullptr);
  EXPECT_EQ(button->indexOfSelectedItem(), -1);
  EXPECT_FALSE(button->selectItemWithTag(99));
  button->removeAllItems();
  EXPECT_EQ(button->numberOfItems(), 0);
  EXPECT_TRUE(button->titleOfSelectedItem().isEmpty());
}

class ActionSink : public QObject {
  Q_OBJECT
 public:
  // Borrowed, and must be set before the action fires, since changed() uses it unchecked.
  QStringList* log = nullptr;
  // Q_INVOKABLE lets the button find the method by the name given to setAction. The title is read
  // at the moment of sending, so the logged text shows that the selection had already changed. The
  // cast is unchecked: the sender must be a QVPopUpButton.
  Q_INVOKABLE void changed(QObject* sender) {
    log->append(QStringLiteral("action:") + static_cast<QVPopUpButton*>(sender)->titleOfSelectedItem());
  }
};

struct MenuLog : platform::MenuDelegate {
  QStringList* log = nullptr;
  void menuWillOpen(platform::Menu*) override { log->append("willOpen"); }
  void menuDidClose(platform::Menu*) override { log->append("didClose"); }
};

TEST(QVPopUpButton, AClickAnnouncesThePopUpThenChoosingSelectsAndSends) {
  ShownWindow shown;
  auto* button = platform::make<QVPopUpButton>(Rect(20, 100, 120, 24), shown.content());
  button->addItemsWithTitles({"first", "second"});
  QStringList log;
  ActionSink sink;
  sink.log = &log;
  button->setTarget(&sink);
  button->setAction("changed");
  MenuLog menu_log;
  menu_log.log = &log;
  button->menu()->setDelegate(&menu_log);
  auto notifications =
      controls_fixtures::NotificationLog(&log, button, {{platform::kPopUpButtonWillPopUpNotification, "will-pop-up"}});
  QObject::connect(button->menu()->qMenu(), &QMenu::aboutToShow, [&] {
    log.append(QStringLiteral("shown in ") + platform::RunLoop::main()->currentMode());
  });
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(30, 12));
  // The menu's state is read after the events queued by the click have run.
  peltrix_test::drainEvents();
  ASSERT_TRUE(button->menu()->isOpen());
  EXPECT_GE(button->menu()->qMenu()->width(), 120);
  // Triggering the item's action stands in for a choice made in the menu. Tracking is cancelled
  // afterwards, which is why "action:second" comes before "didClose".
  button->itemAtIndex(1)->qAction()->trigger();
  button->menu()->cancelTracking();
  peltrix_test::drainEvents();
  EXPECT_EQ(log, (QStringList{"will-pop-up", "willOpen", QStringLiteral("shown in ") + platform::kEventTrackingRunLoopMode,
                              "action:second", "didClose"}));
  EXPECT_EQ(button->indexOfSelectedItem(), 1);
  EXPECT_FALSE(button->menu()->isOpen());
  EXPECT_EQ(platform::RunLoop::main()->currentMode(), QString::fromLatin1(platform::kDefaultRunLoopMode));
  // menu_log is destroyed before the window, so the menu must let go of it first.
  button->menu()->setDelegate(nullptr);
}

TEST(QVPopUpButton, GoldenRestDisabledEmptyAndHighlighted) {
  ShownWindow shown(Rect(100, 100, 140, 120));
  QImage canvas(140, 120, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(QColor(236, 236, 236));
  struct Case { double y; const char* title; bool enabled; bool highlighted; };
  const Case cases[] = {{90, "视频 720p", true, false}, {60, "disabled", false, false}, {30, "", true, false},
                        {0, "highlighted", true, true}};
  for (const Case& c : cases) {
    auto* b = platform::make<QVPopUpButton>(Rect(10, c.y + 3, 120, 24), shown.content());
    // The empty case adds no item at all, so it paints a button without a selection.
    if (*c.title != 0) b->addItemWithTitle(QString::fromUtf8(c.title));
    b->popUpCell()->setParentEnabled(c.enabled);
    b->popUpCell()->setHighlightedTextColor(Color::colorWithDeviceRed(0.1, 0.4, 0.9, 1));
    b->popUpCell()->setHighlighted(c.highlighted);
    b->popUpCell()->setShadowColor(c.highlighted ? Color::colorWithDeviceWhite(0.7, 1) : Color());
  }
  // This first painting puts the side views in place; the image drawn below comes from the second
  // one.
  views_fixtures::render(shown.content());
  QPainter painter(&canvas);
  painter.drawImage(0, 0, views_fixtures::render(shown.content()));
  painter.end();
  expectMatchesGolden(canvas, "pop_up_buttons");
}

}  // namespace

#include "pop_up_button_test.moc"
